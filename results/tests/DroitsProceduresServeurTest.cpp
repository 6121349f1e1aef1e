// Who may write what, through the procedures: every procedure of the model is called with the
// arguments its window sends, by each login of the walks of the rights on its own connection, as
// the program would. Every row a call adds, changes or deletes is one the table of expected
// answers lets that login write. Each call is rolled back, so that every login starts from the
// same rows, and nothing of the walk stays.
#include "ArgumentsDesFenetres.h"
#include "BaseDroitsServeur.h"
#include "OracleDroits.h"
#include "VersionsEnregistrees.h"
#include "database/core/PorteursInscription.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using droits_attendus::Qui;

namespace {

// What the walk sees that the table does not expect, on purpose, with why: "procedure login
// entity.group operation" ("*" for every login).
struct Admis {
    const char* procedure;
    const char* login;
    const char* entiteGroupe;
    const char* operation;
    const char* pourquoi;
};
const Admis kAdmis[] = {
    {"pLmdUpdIecRefus", "ddipIpedagogiques", "VrelInscriptionEc.results", "modification",
     "an element's session-1 result refused sets it back to session 2: the registrations right's, inside that procedure only"},
};

// A table's rows by their key, each the values of its compared columns.
using Lignes = std::map<QString, QVariantList>;

// Empty, or a zero: fills no group of a row.
bool vide(const QVariant& v)
{
    bool nombre = false;
    const double d = v.toString().toDouble(&nombre);
    return foundation::isEmptyValue(v) || (nombre && d == 0);
}

// What a call wrote in one table: its rows before and after.
struct Changement {
    QString entite;
    Lignes avant, apres;
};

class DroitsProceduresServeurTest : public BaseDroitsServeur {
protected:
    void SetUp() override
    {
        BaseDroitsServeur::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fenetres = std::make_unique<ArgumentsDesFenetres>(*proprietaire, faculty, *this);
        ASSERT_NO_FATAL_FAILURE(fenetres->preparer());
        const int an = faculty.anneeCourante;
        // The persons: a responsible "R" of what the windows' saves write (the first unit and
        // element, the general track, the computing licence, every examination), and a member "E"
        // of every team.
        std::map<QString, qlonglong> personnes;
        qlonglong prochaine = 6001;
        for (const QString& p : kPersonnes) {
            personnes[p] = prochaine++;
            proprietaire->insertRow("PalstPersonne", {{"persId", personnes[p]}, {"persLibelle", p.toUpper()}});
        }
        const auto equipe = [&](const QString& quoi, qlonglong p, const char* type) {
            if (quoi == QLatin1String("R:ue"))
                proprietaire->insertRow("VrelMaquetteResponsableUe", {{"mueKey", ue1}, {"fannKey", an}, {"persId", p}, {"mbueType", type}});
            else if (quoi == QLatin1String("R:ec"))
                proprietaire->insertRow("VrelMaquetteResponsableEc", {{"mecKey", ec1}, {"fannKey", an}, {"persId", p}, {"mbecType", type}});
            else if (quoi == QLatin1String("R:parcours"))
                proprietaire->insertRow("VrelMaquetteResponsablePar", {{"mparKey", general}, {"fannKey", an}, {"persId", p}, {"mbparType", type}});
            else
                proprietaire->insertRow("VrelFormationResponsabilite", {{"fspnKey", faculty.speLicenceInfo}, {"fannKey", an}, {"persId", p}, {"fresType", type}});
        };
        for (const char* quoi : {"R:ue", "R:ec", "R:parcours", "R:diplome"}) {
            equipe(QLatin1String(quoi), personnes.at(QLatin1String(quoi)), "R");
            equipe(QLatin1String(quoi), personnes.at(QStringLiteral("equipe")), "E");
        }
        proprietaire->exec(QStringLiteral("UPDATE %1 SET PERS_ID = ?").arg(proprietaire->tableFor(QStringLiteral("VrelExamenEntete"))),
                           {personnes.at(QStringLiteral("resp:examen"))});
        creerLesLogins(personnes);
        // Each login saves through a connection of the program's own; no psql session is needed.
        for (const Qui& q : logins) {
            const QString login = (q.nom.left(12).remove(QLatin1Char(':')) + jeton).toLower();
            database::ConnectionSettings s = reglages;
            s.user = login;
            s.password = QStringLiteral("mdp-") + login;
            bases[q.nom] = std::make_unique<database::Database>(s, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
        }
        sessions.clear();
        for (const QString& nom : proprietaire->model().entityNames()) {
            const orm::Entity& e = proprietaire->model().entityOrThrow(nom);
            if (!e.isView)
                parTable[(e.nameSpace + QLatin1Char('.') + e.table).toLower()] = nom;
        }
    }

    // The columns compared of a table: all but its versions, which the server moves on at every
    // save, and what a login cannot read (a password's hash).
    static QList<const orm::Attribute*> comparees(const orm::Entity& e)
    {
        QList<const orm::Attribute*> l;
        for (const auto& a : e.attributes)
            if (!e.versions.contains(a.name) && !(e.name == QLatin1String("PalstCompte") && a.name == QLatin1String("cptHash")))
                l << &a;
        return l;
    }

    // The rows of a table by their key (all compared columns when it has none).
    static Lignes lignes(database::Database& db, const QString& nom)
    {
        const orm::Entity& e = db.model().entityOrThrow(nom);
        QStringList cles, colonnes;
        for (const auto* k : e.primaryKeys())
            cles << k->column;
        for (const auto* a : comparees(e))
            colonnes << a->column;
        Lignes l;
        for (const auto& r : db.rows(QStringLiteral("SELECT ROW(%1)::text, %2 FROM %3")
                                         .arg((cles.isEmpty() ? colonnes : cles).join(QStringLiteral(", ")), colonnes.join(QStringLiteral(", ")), db.tableFor(nom))))
            l[r.value(0).toString()] = r.mid(1);
        return l;
    }

    // A hash of every table's rows, by entity, in one statement: what stays of the walk.
    static std::map<QString, QString> empreinte(database::Database& db)
    {
        QStringList parties;
        for (const QString& nom : db.model().entityNames()) {
            const orm::Entity& e = db.model().entityOrThrow(nom);
            if (e.isView)
                continue;
            QStringList colonnes;
            for (const auto* a : comparees(e))
                colonnes << a->column;
            parties << QStringLiteral("SELECT '%1', md5(COALESCE(string_agg(x, chr(10) ORDER BY x), '')) FROM (SELECT ROW(%2)::text AS x FROM %3) t")
                           .arg(nom, colonnes.join(QStringLiteral(", ")), db.tableFor(nom));
        }
        std::map<QString, QString> h;
        for (const auto& r : db.rows(parties.join(QStringLiteral(" UNION ALL "))))
            h[r.value(0).toString()] = r.value(1).toString();
        return h;
    }

    // The rows each table of the model has had written so far in the session's transaction, as
    // the server counts them.
    std::map<QString, qlonglong> ecritures(database::Database& db) const
    {
        std::map<QString, qlonglong> n;
        for (const auto& r : db.rows(QStringLiteral("SELECT lower(schemaname || '.' || relname), n_tup_ins + n_tup_upd + n_tup_del FROM pg_stat_xact_user_tables "
                                                    "WHERE n_tup_ins + n_tup_upd + n_tup_del > 0")))
            if (const auto it = parTable.find(r.value(0).toString()); it != parTable.end())
                n[it->second] = r.value(1).toLongLong();
        return n;
    }

    // What a window calls before a save, in the same load: the saves of the jury's minutes are
    // made under the minutes' lock, which it took on opening them.
    QList<std::pair<QString, QVariantMap>> prealables(const QString& nom, const QVariantMap& a) const
    {
        if (!a.contains(QStringLiteral("bloksession")) || nom == QLatin1String("pLmdInsBlock"))
            return {};
        QVariantMap verrou = fenetres->envoi(*proprietaire->model().procedure(QStringLiteral("pLmdInsBlock")));
        for (const char* cle : {"fspnkey", "mrsemkey", "fannkey", "bloksession"})
            if (a.contains(QLatin1String(cle)))
                verrou.insert(QLatin1String(cle), a.value(QLatin1String(cle)));
        return {{QStringLiteral("pLmdInsBlock"), verrou}};
    }

    // One save as one login (`dlogKey`, which its window sends), after what its window called
    // first, rolled back: the rows it wrote, table by table; its error when refused.
    QList<Changement> appeler(database::Database& db, const QString& nom, QVariantMap arguments, qlonglong dlogKey, QString& erreur)
    {
        QList<Changement> changements;
        database::ProcedureRunner runner(db, orvanel::standardProcedures());
        const auto sienne = [dlogKey](QVariantMap a) {
            if (a.contains(QStringLiteral("dlogkey")))
                a.insert(QStringLiteral("dlogkey"), dlogKey);
            return a;
        };
        db.beginTransaction();
        for (const auto& [prealable, a] : prealables(nom, arguments))
            if (const auto r = runner.call(prealable, sienne(a)); !r.ok) {
                erreur = prealable + QStringLiteral(": ") + r.error;
                db.rollbackTransaction();
                return changements;
            }
        const auto avant = ecritures(db);
        db.exec(QStringLiteral("SAVEPOINT appel"));
        const auto r = runner.call(nom, sienne(arguments));
        if (!r.ok) {
            // Rolled back, as the program's own transaction would be: what would escape it shows
            // in the fingerprint of the whole walk.
            erreur = r.error;
            db.rollbackTransaction();
            return changements;
        }
        for (const auto& [table, n] : ecritures(db))
            if (!avant.count(table) || avant.at(table) != n)
                changements << Changement{table, {}, lignes(db, table)};
        db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT appel"));
        for (auto& c : changements)
            c.avant = lignes(db, c.entite);
        db.rollbackTransaction();
        return changements;
    }

    // The value a key path of the model ("toX.toY.attribute") reaches from a row.
    QVariant auBoutDe(const orm::Entity& e, std::map<QString, QVariant> ligne, const QString& chemin)
    {
        const QStringList pas = chemin.split(QLatin1Char('.'));
        const orm::Entity* courante = &e;
        for (int i = 0; i + 1 < pas.size(); ++i) {
            const orm::Relationship* r = courante->relationship(pas[i]);
            const orm::Entity& d = proprietaire->model().entityOrThrow(r->destination);
            QStringList colonnes, egalites;
            QVariantList valeurs;
            for (const auto& a : d.attributes)
                colonnes << a.column;
            for (const auto& j : r->joins) {
                egalites << d.attribute(j.destinationAttribute)->column + QStringLiteral(" = ?");
                valeurs << ligne[j.sourceAttribute];
            }
            const QVariantList suivante = proprietaire->rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                                                 .arg(colonnes.join(QStringLiteral(", ")), proprietaire->tableFor(d.name), egalites.join(QStringLiteral(" AND "))),
                                                             valeurs)
                                              .value(0);
            ligne.clear();
            for (int k = 0; k < int(d.attributes.size()); ++k)
                ligne[d.attributes[k].name] = suivante.value(k);
            courante = &d;
        }
        return ligne[pas.last()];
    }

    // The groups a new row fills: "row", and each group holding a value but for what its maker
    // registers with it (the curriculum's credits).
    std::set<QString> remplis(const orm::Entity& e, const QList<const orm::Attribute*>& attributs, const QVariantList& valeurs)
    {
        std::map<QString, QVariant> ligne;
        for (int k = 0; k < attributs.size(); ++k)
            ligne[attributs[k]->name] = valeurs.value(k);
        std::set<QString> g{QStringLiteral("row")};
        for (int k = 0; k < attributs.size(); ++k) {
            const QString& a = attributs[k]->name;
            if (vide(valeurs.value(k)))
                continue;
            const orm::ColumnGroup* groupe = nullptr;
            for (const auto& c : e.columnGroups)
                if (c.attributes.contains(a))
                    groupe = &c;
            if (groupe && groupe->registered.contains(a))
                continue;
            if (groupe && groupe->registeredFrom.contains(a) && valeurs.value(k).toDouble() == auBoutDe(e, ligne, groupe->registeredFrom.value(a)).toDouble())
                continue;
            g.insert(e.groupOf(a));
        }
        return g;
    }

    void marcher(int quart);

    std::unique_ptr<ArgumentsDesFenetres> fenetres;
    std::map<QString, std::unique_ptr<database::Database>> bases; // each login's connection, by its name
    std::map<QString, QString> parTable;                          // entities by "namespace.table"
};

// The procedures of one quarter of the model (by their order), so that each runs within a test's time.
void DroitsProceduresServeurTest::marcher(int quart)
{
    const orm::Model& model = *orvanel::standardModel();
    const QStringList procedures = model.procedureNames();
    const auto depart = empreinte(*proprietaire);
    // The writes the table does not let the login make, "procedure login entity.group operation",
    // with a row's key and what it holds or what changed.
    std::map<QString, QString> differences;
    int ecritesParLesLogins = 0;
    for (int i = 0; i < int(procedures.size()); ++i) {
        if (i % 4 != quart)
            continue;
        const QString nom = procedures.at(i);
        SCOPED_TRACE(nom.toStdString());
        const QVariantMap charge = testing_support::avecVersions(*proprietaire, nom, fenetres->envoi(*model.procedure(nom)));
        // A save its window's arguments cannot make even unchecked tells nothing of the rights.
        QString erreur;
        appeler(*proprietaire, nom, charge, faculty.agent, erreur);
        if (!erreur.isEmpty())
            continue;
        for (const Qui& q : logins) {
            const QList<Changement> changements = appeler(*bases.at(q.nom), nom, charge, cles.at(q.nom), erreur);
            if (!changements.isEmpty())
                ++ecritesParLesLogins;
            for (const Changement& c : changements) {
                const orm::Entity& e = model.entityOrThrow(c.entite);
                const QList<const orm::Attribute*> attributs = comparees(e);
                const QStringList porteurs = orvanel::porteursDInscription(e);
                int dlog = -1;
                for (int k = 0; k < attributs.size(); ++k)
                    if (attributs[k]->name == QLatin1String("dlogKey"))
                        dlog = k;
                // Whether the table lets the login do that to that group of the row.
                const auto permis = [&](const QString& groupe, const QString& operation, const QVariantList& ligne) {
                    const droits_attendus::Ligne* l = droits_attendus::ligne(c.entite, groupe);
                    QStringList jetons;
                    if (l)
                        jetons = QString::fromLatin1(operation == QLatin1String("ajout")          ? l->ajout
                                                     : operation == QLatin1String("modification") ? l->modification
                                                     : operation == QLatin1String("cle")          ? l->cle
                                                                                                  : l->suppression)
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    // "own": the login's own row.
                    if (jetons.removeAll(QStringLiteral("own")) && dlog >= 0 && ligne.value(dlog).toLongLong() == cles.at(q.nom))
                        return true;
                    // Left open by the table (a right on one of the row's diploma years) counts as let.
                    return droits_attendus::attendu(jetons.join(QLatin1Char(' ')), q, operation == QLatin1String("ajout")).value_or(true)
                           || droits_attendus::ecartVoulu(c.entite + QLatin1Char('.') + groupe, operation, q.nom);
                };
                const auto noter = [&](const QString& groupe, const QString& operation, const QString& detail) {
                    differences[QStringLiteral("%1 %2 %3.%4 %5").arg(nom, q.nom, c.entite, groupe, operation)] = detail;
                };
                for (const auto& [cle, ligne] : c.apres) {
                    const auto avant = c.avant.find(cle);
                    if (avant == c.avant.end()) {
                        for (const QString& g : remplis(e, attributs, ligne)) {
                            if (permis(g, QStringLiteral("ajout"), ligne))
                                continue;
                            QStringList valeurs;
                            for (int k = 0; k < attributs.size(); ++k)
                                if (e.groupOf(attributs[k]->name) == g && !vide(ligne.value(k)))
                                    valeurs << attributs[k]->name + QLatin1Char('=') + ligne.value(k).toString();
                            noter(g, QStringLiteral("ajout"), cle + QLatin1Char(' ') + valeurs.join(QLatin1Char(' ')));
                        }
                        continue;
                    }
                    for (int k = 0; k < attributs.size(); ++k) {
                        const QVariant& v = ligne.value(k);
                        const QVariant& w = avant->second.value(k);
                        if (v == w && v.isNull() == w.isNull())
                            continue;
                        // A key, or the student a row carries: the row moves elsewhere.
                        const orm::Attribute& a = *attributs[k];
                        const bool deplace = a.primaryKey || porteurs.contains(a.name);
                        const QString g = deplace ? QStringLiteral("row") : e.groupOf(a.name);
                        const QString operation = deplace ? QStringLiteral("cle") : QStringLiteral("modification");
                        if (!permis(g, operation, avant->second))
                            noter(g, operation, QStringLiteral("%1 %2: %3 -> %4").arg(cle, a.name, w.toString(), v.toString()));
                    }
                }
                for (const auto& [cle, ligne] : c.avant)
                    if (!c.apres.count(cle) && !permis(QStringLiteral("row"), QStringLiteral("suppression"), ligne))
                        noter(QStringLiteral("row"), QStringLiteral("suppression"), cle);
            }
        }
    }
    EXPECT_TRUE(empreinte(*proprietaire) == depart) << "a call wrote past its transaction";
    const auto admis = [](const QString& difference, const Admis& a) {
        const QStringList x = difference.split(QLatin1Char(' '));
        return x.value(0) == QLatin1String(a.procedure) && (QLatin1String(a.login) == QLatin1String("*") || x.value(1) == QLatin1String(a.login))
               && x.value(2) == QLatin1String(a.entiteGroupe) && x.value(3) == QLatin1String(a.operation);
    };
    QStringList nonAdmises;
    for (const auto& [d, detail] : differences) {
        bool vue = false;
        for (const Admis& a : kAdmis)
            vue = vue || admis(d, a);
        if (!vue)
            nonAdmises << d + QStringLiteral(" (") + detail + QLatin1Char(')');
    }
    EXPECT_TRUE(nonAdmises.isEmpty()) << "writes the table does not let the login make:\n  " << nonAdmises.join(QStringLiteral("\n  ")).toStdString();
    // A difference on purpose that the walk no longer sees is no longer one.
    for (const Admis& a : kAdmis) {
        if (procedures.indexOf(QLatin1String(a.procedure)) % 4 != quart)
            continue;
        bool vue = false;
        for (const auto& [d, detail] : differences)
            vue = vue || admis(d, a);
        EXPECT_TRUE(vue) << "no longer differs: " << a.procedure << " " << a.login << " " << a.entiteGroupe << " " << a.operation;
    }
    // The walk reaches the saves it is about.
    EXPECT_GT(ecritesParLesLogins, 40);
}

TEST_F(DroitsProceduresServeurTest, PremierQuartDesProcedures) { marcher(0); }
TEST_F(DroitsProceduresServeurTest, DeuxiemeQuartDesProcedures) { marcher(1); }
TEST_F(DroitsProceduresServeurTest, TroisiemeQuartDesProcedures) { marcher(2); }
TEST_F(DroitsProceduresServeurTest, QuatriemeQuartDesProcedures) { marcher(3); }

} // namespace
