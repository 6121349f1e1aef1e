// Who may write each table of the shared database, tried with psql by members of staff with a
// login of their own, against the table of expected answers written by hand from what the windows
// check: each right alone on the row's diploma year, every right on the same diploma another year,
// at another level and on another diploma, persons responsible or only team members, and each list
// of logins of the parameters. The tables tried are every table the model lets a login write.
#include "OracleDroits.h"
#include "BaseDroitsServeur.h"
#include "LignesDeTables.h"
#include "database/core/PorteursInscription.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

using droits_attendus::attendu;
using droits_attendus::Qui;

namespace {

const QString kRefus = QStringLiteral("ORA-20100: Vous n'avez pas les droits !");

// Refused by the guards, or by the privileges of the logins' group (the audit is only added to).
bool refuse(const QString& erreur) { return erreur.contains(kRefus) || erreur.contains(QLatin1String("permission denied")); }

class DroitsAttendusServeurTest : public BaseDroitsServeur {
protected:
    void marcher(int quart);
};

// The walk over the tables of one quarter of the model (by their order), so that each quarter
// runs within a test's time.
void DroitsAttendusServeurTest::marcher(int quart)
{
    const orm::Model& model = *orvanel::standardModel();
    const int an = faculty.anneeCourante;
    const qlonglong idipl = inscrireAuSemestre1(*proprietaire, faculty, 42, "NEVEU");
    const qlonglong autreEtudiant = inscrireAuSemestre1(*proprietaire, faculty, 43, "AUTRE");

    // The persons: one responsible "R" of each kind, the examination's, and a team member "E" of all.
    std::map<QString, qlonglong> personnes;
    qlonglong prochaine = 6001;
    for (const QString& p : kPersonnes) {
        personnes[p] = prochaine++;
        proprietaire->insertRow("PalstPersonne", {{"persId", personnes[p]}, {"persLibelle", p.toUpper()}});
    }
    const Bloc2 b = bloc2(personnes["resp:examen"]);
    // A person of the unit, the element, the track or the diploma, with its type.
    const std::map<QString, std::function<void(qlonglong, const char*)>> equipes = {
        {"R:ue", [&](qlonglong p, const char* t) { proprietaire->insertRow("VrelMaquetteResponsableUe", {{"mueKey", ue3}, {"fannKey", an}, {"persId", p}, {"mbueType", t}}); }},
        {"R:ec", [&](qlonglong p, const char* t) { proprietaire->insertRow("VrelMaquetteResponsableEc", {{"mecKey", b.ec}, {"fannKey", an}, {"persId", p}, {"mbecType", t}}); }},
        {"R:parcours",
         [&](qlonglong p, const char* t) { proprietaire->insertRow("VrelMaquetteResponsablePar", {{"mparKey", general}, {"fannKey", an}, {"persId", p}, {"mbparType", t}}); }},
        {"R:diplome", [&](qlonglong p, const char* t) {
             proprietaire->insertRow("VrelFormationResponsabilite", {{"fspnKey", faculty.speLicenceInfo}, {"fannKey", an}, {"persId", p}, {"fresType", t}});
         }}};
    for (const auto& [personne, equipe] : equipes) {
        equipe(personnes[personne], "R");
        equipe(personnes["equipe"], "E");
    }

    creerLesLogins(personnes);

    LignesDeTables lignes(*proprietaire, an, connus(b, idipl, cles["aucun"], personnes["R:ue"]), valeursDuNiveau1());

    // What the server did that the table does not expect, "entity.group operation login", and
    // whether the table lets the login write.
    std::map<std::string, bool> differences;
    QStringList sansLigne;
    int essais = 0;
    const auto essayer = [&](const QString& nom, const QString& groupe, const char* operation, const QString& jetons, const QString& sql) {
        for (const Qui& q : logins) {
            const std::optional<bool> a = attendu(jetons, q, QLatin1String(operation) == QLatin1String("ajout"));
            const QString erreur = sessions.at(q.nom)->essayer({sql});
            ++essais;
            if (a && *a == refuse(erreur))
                differences[QStringLiteral("%1.%2 %3 %4").arg(nom, groupe, QLatin1String(operation), q.nom).toStdString()] = *a;
        }
    };
    for (int i = 0; i < int(model.entityNames().size()); ++i) {
        const QString nom = model.entityNames().at(i);
        if (i % 4 != quart)
            continue;
        const orm::Entity& e = model.entityOrThrow(nom);
        bool ecrite = false;
        for (const auto& g : e.guards)
            ecrite = ecrite || g.kind != orm::EntityGuard::Kind::Read;
        if (e.isView || !ecrite)
            continue;
        SCOPED_TRACE(nom.toStdString());
        std::map<QString, const droits_attendus::Ligne*> parGroupe;
        for (const auto& l : droits_attendus::kLignes)
            if (nom == QLatin1String(l.entite))
                parGroupe[QLatin1String(l.groupe)] = &l;
        QStringList groupes{QStringLiteral("row")};
        for (const auto& g : e.columnGroups)
            groupes << g.name;
        for (const QString& g : groupes)
            if (!parGroupe.count(g))
                sansLigne << nom + QLatin1Char('.') + g;
        if (!parGroupe.count(QStringLiteral("row")))
            continue;
        const QVariantMap cle = lignes.ligneDe(nom);
        if (cle.isEmpty())
            continue;
        const QVariantMap ligne = lignes.lire(nom, cle);
        const QString table = e.nameSpace + QLatin1Char('.') + e.table;
        const QString where = lignes.ou(nom, cle);
        const QStringList jointures = lignes.jointures(nom);
        QStringList remplis{QStringLiteral("row")}; // the groups a copy of the row fills
        for (const QString& groupe : groupes) {
            QString attribut;
            for (const auto& a : e.attributes) {
                const bool vide = foundation::isEmptyValue(ligne.value(a.name)) || ligne.value(a.name).toString() == QLatin1String("0");
                if (e.groupOf(a.name) == groupe && !vide)
                    remplis << groupe;
                // A plain column: none that names the row's place, its author, a text or a version.
                if (attribut.isEmpty() && e.groupOf(a.name) == groupe && !a.primaryKey && !jointures.contains(a.name) && !e.texts.contains(a.name)
                    && !lignes.nommeUnConnu(a.name) && a.name != e.author && !e.versions.contains(a.name) && a.name != e.exemptionCode
                    && a.type != orm::AttributeType::Date && a.type != orm::AttributeType::DateTime && a.type != orm::AttributeType::Data)
                    attribut = a.name;
            }
            if (attribut.isEmpty() || !parGroupe.count(groupe))
                continue;
            const orm::Attribute& a = *e.attribute(attribut);
            const QString valeur = a.type == orm::AttributeType::Text ? QStringLiteral("CASE WHEN %1 = 'x' THEN 'y' ELSE 'x' END").arg(a.column)
                                                                       : QStringLiteral("CASE WHEN COALESCE(%1, 0) = 4 THEN 5 ELSE 4 END").arg(a.column);
            // The exemption's marks go with its code.
            const QString code = !e.exemptionCode.isEmpty() && e.groupOf(e.exemptionCode) == groupe
                                     ? QStringLiteral(", %1 = 4").arg(e.attribute(e.exemptionCode)->column)
                                     : QString();
            essayer(nom, groupe, "modification", QLatin1String(parGroupe[groupe]->modification),
                    QStringLiteral("UPDATE %1 SET %2 = %3%4 WHERE %5").arg(table, a.column, valeur, code, where));
        }
        // A copy of the row: refused by its key once the guards let it through; those who add a
        // row filling each of the groups it fills.
        remplis.removeDuplicates();
        bool audit = false;
        for (const auto& g : e.guards)
            audit = audit || g.kind == orm::EntityGuard::Kind::Audit;
        QStringList ajout;
        for (const QString& groupe : remplis)
            if (parGroupe.count(groupe))
                ajout << QLatin1String(parGroupe[groupe]->ajout);
        for (const Qui& q : logins) {
            bool tous = true, incertain = false;
            for (const QString& jetons : ajout) {
                const auto a = attendu(jetons, q, true);
                incertain = incertain || !a;
                tous = tous && a.value_or(true);
            }
            const QString erreur = sessions.at(q.nom)->essayer({QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE %2").arg(table, where)});
            ++essais;
            if (!incertain && tous == refuse(erreur))
                differences[QStringLiteral("%1.row ajout %2").arg(nom, q.nom).toStdString()] = tous;
            // The table's own answer, which the procedures ask, says what its trigger does for the
            // row (the audit, only added to, has none; a row's texts and live locks are the trigger's).
            if (audit)
                continue;
            const bool reponse =
                sessions.at(q.nom)->valeur(QStringLiteral("SELECT %1.orvanel_droit_%2('row', to_jsonb(x)) FROM %3 x WHERE %4").arg(e.nameSpace, e.table.toLower(), table, where)).toBool();
            if (!refuse(erreur))
                EXPECT_TRUE(reponse) << "the table's answer refuses what its trigger lets through: " << nom.toStdString() << " " << q.nom.toStdString();
            else if (remplis == QStringList{QStringLiteral("row")} && e.texts.isEmpty() && e.authorWhile.isEmpty())
                EXPECT_FALSE(reponse) << "the table's answer lets through what its trigger refuses: " << nom.toStdString() << " " << q.nom.toStdString();
        }
        // The row moved onto another known student of the same diploma year: no window does it
        // (identification moves an unidentified registration's rows only).
        for (const QString& porteur : orvanel::porteursDInscription(e))
            if (!foundation::isEmptyValue(ligne.value(porteur)))
                essayer(nom, QStringLiteral("row"), "cle", QStringLiteral("-"),
                        QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(table, e.attribute(porteur)->column).arg(autreEtudiant).arg(where));
        essayer(nom, QStringLiteral("row"), "suppression", QLatin1String(parGroupe["row"]->suppression), QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where));
    }
    EXPECT_TRUE(sansLigne.isEmpty()) << "tables without their expected answers: " << sansLigne.join(", ").toStdString();
    // A difference on purpose: for one login, or for every login ("*").
    const auto ecart = [](const std::string& d) {
        const QString x = QString::fromStdString(d);
        return droits_attendus::ecartVoulu(x.section(QLatin1Char(' '), 0, 0), x.section(QLatin1Char(' '), 1, 1), x.section(QLatin1Char(' '), 2));
    };
    for (const auto& [d, permis] : differences)
        EXPECT_TRUE(ecart(d)) << "the server " << (permis ? "refuses" : "lets through") << ": " << d;
    // A difference said on purpose that the walk no longer sees is no longer one.
    for (const auto& e : droits_attendus::ecartsVoulus()) {
        if (int(model.entityNames().indexOf(e.entiteGroupe.section(QLatin1Char('.'), 0, 0))) % 4 != quart)
            continue;
        for (const QString& operation : e.operations) {
            bool vue = false;
            for (const auto& [d, permis] : differences) {
                const QString x = QString::fromStdString(d);
                vue = vue || (x.section(QLatin1Char(' '), 1, 1) == operation && e.couvre(x.section(QLatin1Char(' '), 0, 0), operation, x.section(QLatin1Char(' '), 2)));
            }
            EXPECT_TRUE(vue) << "no longer differs: " << e.entiteGroupe.toStdString() << " " << operation.toStdString() << " " << e.login.toStdString();
        }
    }
    EXPECT_GT(essais, 1000);
}

TEST_F(DroitsAttendusServeurTest, PremierQuartDesTables) { marcher(0); }
TEST_F(DroitsAttendusServeurTest, DeuxiemeQuartDesTables) { marcher(1); }
TEST_F(DroitsAttendusServeurTest, TroisiemeQuartDesTables) { marcher(2); }
TEST_F(DroitsAttendusServeurTest, QuatriemeQuartDesTables) { marcher(3); }

} // namespace
