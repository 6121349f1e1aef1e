#include "database/core/RolesServeur.h"
#include "database/core/DroitsProprietaire.h"
#include "database/core/PorteursInscription.h"

#include <QRegularExpression>

#include <functional>

#include <libpq-fe.h>
#include <sodium.h>

namespace orvanel {

using orm::Entity;
using orm::EntityGuard;
using orm::Model;

namespace {

// The guards are generated SQL (trigger bodies, which take no bound value): they hold only the
// model's names and the program's own constants, the latter quoted by litteral().

// The refusal the windows give, raised by the server for a row the user may not write.
const char* const kRefus = "Vous n''avez pas les droits !";


QString litteral(const QString& texte) { return QLatin1Char('\'') + QString(texte).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

QString tableDe(const Entity& e) { return e.nameSpace + QLatin1Char('.') + e.table; }

QString colonne(const Entity& e, const QString& attribut) { return e.attribute(attribut)->column; }

bool loginValable(const QString& login)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,49}$"));
    // The server keeps names starting with "pg_" for its own roles.
    return plain.match(login).hasMatch() && !login.startsWith(QLatin1String("pg_"));
}

// The values a key path reaches from a row, as SQL. `test` is the membership to append to an
// expression (" = ROW.COL", or " IN (SELECT ...)" through the relationships followed, to-many
// ones included: the row reaches whatever any related row reaches); `vide` is true (SQL) when a
// to-many hop reaches nothing. `ligne` qualifies the row's columns ("OLD." in a trigger, the
// table's name in a policy, so that a subquery's columns of the same name do not hide them).
struct Chemin {
    QString test;
    QString vide = QStringLiteral("false");
    QString valeur; // the value reached, as SQL (within `corps` when the path has hops)
    QString corps;  // "FROM ... WHERE ..." of the hops; empty for a column of the row itself
    QStringList cles; // the row's columns the path starts from
    QStringList alias; // the alias of each hop's row, in order
};

Chemin cheminDe(const Model& model, const Entity& depart, const QString& chemin, const QString& ligne, const EntityGuard* garde = nullptr)
{
    const QStringList pas = chemin.split(QLatin1Char('.'));
    const Entity* e = &depart;
    QString prefixe = ligne;
    QStringList from, where, cles, aliases;
    bool plusieurs = false;
    for (int i = 0; i < pas.size() - 1; ++i) {
        const orm::Relationship* r = e->relationship(pas[i]);
        if (!r)
            throw orm::ModelError(QStringLiteral("guard path %1 of %2: no relationship %3").arg(chemin, depart.name, pas[i]).toStdString());
        plusieurs = plusieurs || r->toMany;
        const Entity& d = model.entityOrThrow(r->destination);
        const QString alias = QStringLiteral("g%1").arg(i + 1);
        QStringList conditions;
        for (const auto& j : r->joins) {
            conditions << QStringLiteral("%1.%2 = %3%4").arg(alias, d.attribute(j.destinationAttribute)->column, prefixe,
                                                          e->attribute(j.sourceAttribute)->column);
            if (i == 0)
                cles << e->attribute(j.sourceAttribute)->column;
        }
        if (from.isEmpty()) {
            from << tableDe(d) + QLatin1Char(' ') + alias;
            where << conditions;
        } else {
            from << QStringLiteral("JOIN %1 %2 ON %3").arg(tableDe(d), alias, conditions.join(QStringLiteral(" AND ")));
        }
        prefixe = alias + QLatin1Char('.');
        aliases << alias;
        e = &d;
    }
    const orm::Attribute* a = e->attribute(pas.last());
    if (!a)
        throw orm::ModelError(QStringLiteral("guard path %1 of %2: no attribute %3").arg(chemin, depart.name, pas.last()).toStdString());
    // Only the rows the path's end is restricted to (a responsible person of type "R").
    if (garde && !garde->whereColumn.isEmpty())
        where << QStringLiteral("%1%2 = %3").arg(prefixe, e->attribute(garde->whereColumn)->column, litteral(garde->whereValue));
    Chemin c;
    c.alias = aliases;
    c.valeur = prefixe + a->column;
    if (from.isEmpty()) {
        c.test = QStringLiteral(" = ") + prefixe + a->column;
        c.cles << a->column;
        return c;
    }
    c.cles = cles;
    const QString corps = QStringLiteral("FROM %1 WHERE %2").arg(from.join(QLatin1Char(' ')), where.join(QStringLiteral(" AND ")));
    c.corps = corps;
    c.test = QStringLiteral(" IN (SELECT %1%2 %3)").arg(prefixe, a->column, corps);
    if (plusieurs)
        c.vide = QStringLiteral("NOT EXISTS (SELECT 1 %1)").arg(corps);
    return c;
}

// The value a path (year=, level=, semester=) reaches from a row, as SQL: a hop it shares with the
// guard's own path is the same related row (its alias within the guard's `corps`); otherwise a
// subquery through to-one hops.
QString valeurDuChemin(const Model& model, const Entity& e, const QString& chemin, const QString& ligne, const QString& cheminGarde, const Chemin& garde)
{
    const QStringList pas = chemin.split(QLatin1Char('.'));
    if (pas.size() == 1)
        return ligne + e.attribute(pas.first())->column;
    const QStringList pasGarde = cheminGarde.split(QLatin1Char('.'));
    const int sauts = int(pas.size()) - 1;
    if (sauts < pasGarde.size() && pas.mid(0, sauts) == pasGarde.mid(0, sauts) && sauts <= garde.alias.size()) {
        const Entity* x = &e;
        for (int i = 0; i < sauts; ++i)
            x = &model.entityOrThrow(x->relationship(pas[i])->destination);
        return garde.alias[sauts - 1] + QLatin1Char('.') + x->attribute(pas.last())->column;
    }
    const Chemin c = cheminDe(model, e, chemin, ligne);
    return QStringLiteral("(SELECT %1 %2 LIMIT 1)").arg(c.valeur, c.corps);
}

// The diploma years of a speciality `fspn` (SQL) a guard reaches: of the row's year and level
// where the guard says which.
QString anneesDeLaSpecialite(const Model& model, const Entity& e, const EntityGuard& g, const QString& ligne, const Chemin& c, const QString& fspn)
{
    QString annees = QStringLiteral("SELECT h.FHAB_KEY FROM %1 h WHERE h.FSPN_KEY = %2")
                         .arg(tableDe(model.entityOrThrow(QStringLiteral("VrelFormationHabilitation"))), fspn);
    if (!g.year.isEmpty())
        annees += QStringLiteral(" AND h.FANN_KEY = %1").arg(valeurDuChemin(model, e, g.year, ligne, g.path, c));
    if (!g.level.isEmpty())
        annees += QStringLiteral(" AND h.FHAB_NIVEAU = %1").arg(valeurDuChemin(model, e, g.level, ligne, g.path, c));
    if (!g.semester.isEmpty())
        annees += QStringLiteral(" AND h.FHAB_NIVEAU = (%1 + 1) / 2").arg(valeurDuChemin(model, e, g.semester, ligne, g.path, c));
    return annees;
}

QString droitsDuLogin(const Model& model)
{
    return QStringLiteral("FROM %1 dd JOIN %2 dl ON dl.DLOG_KEY = dd.DLOG_KEY WHERE lower(dl.DLOG_LOGIN) = session_user AND dl.DLOG_VALIDE = 'O'")
        .arg(tableDe(model.entityOrThrow(QStringLiteral("VrelDroitDiplome"))), tableDe(model.entityOrThrow(QStringLiteral("VrelDroitLogin"))));
}

// The session's login is on the parameter's list of logins.
QString surLaListe(const Model& model, const QString& parametre)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 p WHERE p.PARAM_KEY = %2 AND lower(p.PARAM_VALUE) = session_user)")
        .arg(tableDe(model.entityOrThrow(QStringLiteral("Parametres"))), litteral(parametre));
}

// The database's creator.
QString createur(const Model& model) { return surLaListe(model, parametreProprietaire()); }

// A row that no diploma year owns yet (an element no track uses, a block before its first track):
// the curriculum right on a diploma year of the row's year (of any year when the row names none),
// or the database's creator.
QString rangeeSansAnnee(const Model& model, const Entity& e, const QString& ligne)
{
    const orm::Attribute* annee = e.attribute(QStringLiteral("fannKey"));
    const QString surLAnnee = annee ? QStringLiteral(" AND dd.FANN_KEY = %1%2").arg(ligne, annee->column) : QString();
    return QStringLiteral("EXISTS (SELECT 1 %1 AND dd.DDIP_MAQUETTES = 'A'%2) OR %3").arg(droitsDuLogin(model), surLAnnee, createur(model));
}

QString conditionDesTextes(const Model& model, const Entity& e, const EntityGuard& g, const QString& ligne);

// True when the current user may write a row by one guard. With `sansAnneeOuvert`, a row whose
// path reaches no diploma year passes (what a registration names besides its student: nothing
// to check when it is no diploma year's).
QString conditionDeGarde(const Model& model, const Entity& e, const EntityGuard& g, const QString& ligne, bool sansAnneeOuvert = false)
{
    switch (g.kind) {
    case EntityGuard::Kind::Read:
        return QStringLiteral("false");
    case EntityGuard::Kind::Audit:
    case EntityGuard::Kind::Any:
        return QStringLiteral("true");
    case EntityGuard::Kind::Own:
        return QStringLiteral("EXISTS (SELECT 1 FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = session_user AND dl.DLOG_KEY%2)")
            .arg(tableDe(model.entityOrThrow(QStringLiteral("VrelDroitLogin"))), cheminDe(model, e, g.path, ligne, &g).test);
    case EntityGuard::Kind::Person:
        return QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE lower(c.CPT_LOGIN) = session_user AND c.PERS_ID%2)")
            .arg(tableDe(model.entityOrThrow(QStringLiteral("PalstCompte"))), cheminDe(model, e, g.path, ligne, &g).test);
    case EntityGuard::Kind::Parameter:
        return surLaListe(model, g.right);
    case EntityGuard::Kind::Texts:
        return conditionDesTextes(model, e, g, ligne);
    case EntityGuard::Kind::Right:
        break;
    }
    const Entity& droits = model.entityOrThrow(QStringLiteral("VrelDroitDiplome"));
    const orm::Attribute* drapeau = droits.attribute(g.right);
    if (!drapeau)
        throw orm::ModelError(QStringLiteral("guard of %1: no right %2").arg(e.name, g.right).toStdString());
    if (g.path == QLatin1String("anywhere"))
        return QStringLiteral("EXISTS (SELECT 1 %1 AND dd.%2 = 'A')").arg(droitsDuLogin(model), drapeau->column);
    const Chemin c = cheminDe(model, e, g.path, ligne, &g);
    const QString fin = g.path.section(QLatin1Char('.'), -1);
    const QString droitLogin = droitsDuLogin(model);
    const QString accorde = QStringLiteral("dd.%1 = 'A'").arg(drapeau->column);
    const QString habilitations = tableDe(model.entityOrThrow(QStringLiteral("VrelFormationHabilitation")));
    // What lets a login write a row that no diploma year owns yet.
    const QString sansAnnee = sansAnneeOuvert ? QStringLiteral("true")
                              : g.placed      ? QStringLiteral("(%1)").arg(createur(model))
                                              : QStringLiteral("(%1)").arg(rangeeSansAnnee(model, e, ligne));
    if (g.every && (fin == QLatin1String("fspnKey") || fin == QLatin1String("fhabKey")) && !c.corps.isEmpty()) {
        // Every diploma year reached: none of them without the right.
        const QString annees = fin == QLatin1String("fhabKey") ? QStringLiteral("dd.FHAB_KEY = %1").arg(c.valeur)
                                                               : QStringLiteral("dd.FHAB_KEY IN (%1)").arg(anneesDeLaSpecialite(model, e, g, ligne, c, c.valeur));
        return QStringLiteral("(NOT (%1) AND NOT EXISTS (SELECT 1 %2 AND NOT EXISTS (SELECT 1 %3 AND %4 AND %5))) OR ((%1) AND %6)")
            .arg(c.vide == QLatin1String("false") ? QStringLiteral("NOT EXISTS (SELECT 1 %1)").arg(c.corps) : c.vide, c.corps, droitLogin, accorde, annees, sansAnnee);
    }
    const bool itemPartage = fin == QLatin1String("mecKey") || fin == QLatin1String("mueKey");
    if (g.every && !itemPartage)
        throw orm::ModelError(QStringLiteral("guard path %1 of %2: every needs hops to a speciality or a diploma year, or a unit or an element").arg(g.path, e.name).toStdString());
    QString condition;
    if (fin == QLatin1String("fhabKey"))
        condition = QStringLiteral("EXISTS (SELECT 1 %1 AND %2 AND dd.FHAB_KEY%3)").arg(droitLogin, accorde, c.test);
    else if (fin == QLatin1String("fannKey"))
        condition = QStringLiteral("EXISTS (SELECT 1 %1 AND %2 AND dd.FANN_KEY%3)").arg(droitLogin, accorde, c.test);
    else if (fin == QLatin1String("fspnKey") && g.year.isEmpty() && g.level.isEmpty() && g.semester.isEmpty())
        condition = QStringLiteral("EXISTS (SELECT 1 %1 AND %2 AND dd.FHAB_KEY IN (SELECT h.FHAB_KEY FROM %3 h WHERE h.FSPN_KEY%4))")
                        .arg(droitLogin, accorde, habilitations, c.test);
    else if (fin == QLatin1String("fspnKey") && c.corps.isEmpty())
        condition = QStringLiteral("EXISTS (SELECT 1 %1 AND %2 AND dd.FHAB_KEY IN (%3))").arg(droitLogin, accorde, anneesDeLaSpecialite(model, e, g, ligne, c, c.valeur));
    else if (fin == QLatin1String("fspnKey"))
        // Through the related rows, each with its own year and level.
        condition = QStringLiteral("EXISTS (SELECT 1 %1 AND EXISTS (SELECT 1 %2 AND %3 AND dd.FHAB_KEY IN (%4)))")
                        .arg(c.corps, droitLogin, accorde, anneesDeLaSpecialite(model, e, g, ligne, c, c.valeur));
    else if (itemPartage) {
        // An element or a unit: the diploma years whose tracks use it; with "every", all of them.
        const Entity& recherche = model.entityOrThrow(fin == QLatin1String("mecKey") ? QStringLiteral("VVrelRechercheEc") : QStringLiteral("VVrelRechercheUe"));
        const QString colonne = fin == QLatin1String("mecKey") ? QStringLiteral("MEC_KEY") : QStringLiteral("MUE_KEY");
        const QString aucune = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 r WHERE r.%2%3 AND r.FSPN_KEY > 0)").arg(tableDe(recherche), colonne, c.test);
        if (g.every)
            condition = QStringLiteral("(%1 AND %2) OR (NOT %1 AND NOT EXISTS (SELECT 1 FROM %3 r WHERE r.%4%5 AND r.FSPN_KEY > 0 AND NOT EXISTS "
                                       "(SELECT 1 %6 AND %7 AND dd.FHAB_KEY IN (SELECT h.FHAB_KEY FROM %8 h WHERE h.FSPN_KEY = r.FSPN_KEY AND "
                                       "h.FHAB_NIVEAU = r.FHAB_NIVEAU AND h.FANN_KEY = r.FANN_KEY))))")
                            .arg(aucune, sansAnnee, tableDe(recherche), colonne, c.test, droitLogin, accorde, habilitations);
        else
            condition = QStringLiteral("(%1 AND %7) OR EXISTS (SELECT 1 %4 AND %5 AND "
                                       "dd.FHAB_KEY IN (SELECT h.FHAB_KEY FROM %2 r JOIN %6 h ON h.FSPN_KEY = r.FSPN_KEY AND h.FHAB_NIVEAU = "
                                       "r.FHAB_NIVEAU AND h.FANN_KEY = r.FANN_KEY WHERE r.%3))")
                            .arg(aucune, tableDe(recherche), colonne + c.test, droitLogin, accorde, habilitations, sansAnnee);
    } else {
        throw orm::ModelError(QStringLiteral("guard path %1 of %2 does not reach a diploma year").arg(g.path, e.name).toStdString());
    }
    // A to-many hop that reaches nothing yet (a block before its first track): a row of no diploma year.
    if (c.vide != QLatin1String("false"))
        condition = QStringLiteral("((%1) AND %2) OR %3").arg(c.vide, sansAnnee, condition);
    if (g.substitution) {
        // The jury of a diploma year that takes the student's over holds the row too.
        const Entity& inscriptions = model.entityOrThrow(QStringLiteral("VrelInscriptionEtudiant"));
        const Entity& substitutions = model.entityOrThrow(QStringLiteral("VrelMaquetteSubstitution"));
        const auto i = [&](const char* a) { return colonne(inscriptions, QLatin1String(a)); };
        const auto s = [&](const char* a) { return colonne(substitutions, QLatin1String(a)); };
        const orm::Relationship* r = e.relationship(g.path.section(QLatin1Char('.'), 0, 0));
        condition = QStringLiteral("(%1) OR EXISTS (SELECT 1 FROM %2 i JOIN %3 s ON s.%4 = i.%5 AND s.%6 = i.%7 AND s.%8 = i.%9 "
                                   "JOIN %10 h ON h.FSPN_KEY = s.%11 AND h.FHAB_NIVEAU = s.%12 AND h.FANN_KEY = s.%4 "
                                   "WHERE i.%13 = %14%15 AND EXISTS (SELECT 1 %16 AND %17 AND dd.FHAB_KEY = h.FHAB_KEY))")
                        .arg(condition, tableDe(inscriptions), tableDe(substitutions), s("fannKey"), i("fannKey"), s("fspnKeyFrom"), i("fspnKey"),
                             s("fhabNiveauFrom"), i("idiplAnneeSuivie"))
                        .arg(habilitations, s("fspnKeyTo"), s("fhabNiveauTo"), i("idiplNumero"), ligne, colonne(e, r->joins.first().sourceAttribute),
                             droitLogin, accorde);
    }
    if (g.also.isEmpty())
        return condition;
    // The same right on what the row names besides (the track or the unit of a registration).
    EntityGuard aussi;
    aussi.kind = EntityGuard::Kind::Right;
    aussi.right = g.right;
    aussi.path = g.also;
    return QStringLiteral("(%1) AND (%2)").arg(condition, conditionDeGarde(model, e, aussi, ligne, true));
}

// A text: some row that names its number, and that the user may write by one of its own guards.
QString conditionDesTextes(const Model& model, const Entity& e, const EntityGuard& g, const QString& ligne)
{
    const QString numero = ligne + e.attribute(g.path)->column;
    QStringList ou;
    for (const QString& nom : model.entityNames()) {
        const Entity& x = model.entityOrThrow(nom);
        if (x.texts.isEmpty())
            continue;
        QStringList nomme;
        for (const QString& a : x.texts)
            nomme << QStringLiteral("tx.%1 = %2").arg(x.attribute(a)->column, numero);
        for (const auto& gx : x.guards)
            if (gx.kind != EntityGuard::Kind::Read && gx.kind != EntityGuard::Kind::Texts)
                ou << QStringLiteral("EXISTS (SELECT 1 FROM %1 tx WHERE (%2) AND (%3))")
                          .arg(tableDe(x), nomme.join(QStringLiteral(" OR ")), conditionDeGarde(model, x, gx, QStringLiteral("tx.")));
    }
    return ou.isEmpty() ? QStringLiteral("false") : QLatin1Char('(') + ou.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Whether a column of the row (`ligne` "OLD." or "NEW.") holds nothing: null, 0 or empty.
QString vide(const orm::Attribute& a, const QString& ligne) { return database::emptyCondition(a, ligne); }

QString codeDExemption(const Entity& e, const QString& ligne)
{
    return QStringLiteral("COALESCE(%1%2, 0) > 0").arg(ligne, colonne(e, e.exemptionCode));
}

// The attributes of a group ("row": those no group names).
QStringList attributsDuGroupe(const Entity& e, const QString& groupe)
{
    QStringList a;
    for (const auto& x : e.attributes)
        if (e.groupOf(x.name) == groupe)
            a << x.name;
    return a;
}

QStringList groupesDe(const Entity& e)
{
    QStringList g{QStringLiteral("row")};
    for (const auto& c : e.columnGroups)
        g << c.name;
    return g;
}

// True (SQL) when the group changes from OLD to NEW.
QString groupeChange(const Entity& e, const QString& groupe)
{
    QStringList ou;
    for (const QString& a : attributsDuGroupe(e, groupe))
        ou << QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1").arg(colonne(e, a));
    return ou.isEmpty() ? QStringLiteral("false") : ou.join(QStringLiteral(" OR "));
}

// The value a column registered from the curriculum should hold on the row (SQL).
QString valeurDeLaMaquette(const Model& model, const Entity& e, const QString& chemin)
{
    return valeurDuChemin(model, e, chemin, QStringLiteral("NEW."), QString(), Chemin{});
}

// True (SQL) when a new row fills the group, but for what its maker registers with it (and, for
// a column registered from the curriculum, with the curriculum's value).
QString groupeRempli(const Model& model, const Entity& e, const QString& groupe)
{
    const orm::ColumnGroup* g = nullptr;
    for (const auto& c : e.columnGroups)
        if (c.name == groupe)
            g = &c;
    QStringList ou;
    for (const QString& a : attributsDuGroupe(e, groupe)) {
        if (!g || !g->registered.contains(a))
            ou << QStringLiteral("NOT (%1)").arg(vide(*e.attribute(a), QStringLiteral("NEW.")));
        else if (g->registeredFrom.contains(a))
            ou << QStringLiteral("(NEW.%1 IS NOT NULL AND NEW.%1 IS DISTINCT FROM %2)").arg(colonne(e, a), valeurDeLaMaquette(model, e, g->registeredFrom.value(a)));
    }
    return ou.isEmpty() ? QStringLiteral("false") : ou.join(QStringLiteral(" OR "));
}

// A carried result's credits: at most the curriculum's (SQL, "true" when none is declared).
QString creditsReportes(const Model& model, const Entity& e, const QString& groupe)
{
    QStringList et;
    for (const auto& c : e.columnGroups)
        if (c.name == groupe)
            for (auto it = c.registeredFrom.cbegin(); it != c.registeredFrom.cend(); ++it)
                et << QStringLiteral("COALESCE(NEW.%1, 0) <= COALESCE(%2, 0)").arg(colonne(e, it.key()), valeurDeLaMaquette(model, e, it.value()));
    return et.isEmpty() ? QStringLiteral("true") : et.join(QStringLiteral(" AND "));
}

QString valide(const Entity& e, const QString& ligne)
{
    QStringList ou;
    for (const QString& a : e.validated)
        ou << QStringLiteral("NOT (%1)").arg(vide(*e.attribute(a), ligne));
    return ou.isEmpty() ? QStringLiteral("false") : QLatin1Char('(') + ou.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// A change under an add-only guard: it fills the columns the entity lets it complete, while
// they are empty, and nothing else.
QString remplissageSeul(const Entity& e)
{
    if (e.completes.isEmpty())
        return QStringLiteral("false");
    QStringList et;
    for (const auto& a : e.attributes)
        et << (e.completes.contains(a.name) ? QStringLiteral("(OLD.%1 IS NULL OR NEW.%1 IS NOT DISTINCT FROM OLD.%1)")
                                           : QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1"))
                  .arg(a.column);
    return QLatin1Char('(') + et.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

enum class Operation { Ajout, Modification, Suppression };

// The columns that place a row (its to-one links) besides the registration it carries, which
// identification alone moves.
QStringList colonnesQuiPlacent(const Entity& e)
{
    const QStringList porteurs = porteursDInscription(e);
    QStringList colonnes;
    for (const auto& r : e.relationships)
        if (!r.toMany)
            for (const auto& j : r.joins)
                if (const orm::Attribute* a = e.attribute(j.sourceAttribute))
                    if (e.groupOf(a->name) == QLatin1String("row") && !porteurs.contains(a->name) && !colonnes.contains(a->column))
                        colonnes << a->column;
    return colonnes;
}

// The group of the exemption code, written by a limited guard only with a code set.
QString groupeDeLExemption(const Entity& e) { return e.exemptionCode.isEmpty() ? QString() : e.groupOf(e.exemptionCode); }

// What a guard needs besides its right to write a group by an operation (SQL), or an empty text
// when it does not write the group at all.
QString exigenceDeLaGarde(const Model& model, const Entity& e, const EntityGuard& g, const QString& groupe, Operation op)
{
    if (g.addOnly) {
        if (!g.writesGroup(groupe))
            return {};
        if (op == Operation::Ajout)
            return QStringLiteral("true");
        return op == Operation::Modification ? remplissageSeul(e) : QString();
    }
    QStringList et;
    if (!g.moves.isEmpty()) {
        // A row moved to another student, or deleted: nothing added, nothing else changed.
        if (op == Operation::Ajout || groupe != QLatin1String("row"))
            return {};
        if (op == Operation::Modification)
            for (const auto& a : e.attributes)
                if (!g.moves.contains(a.name))
                    et << QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1").arg(a.column);
    }
    const QString exemption = g.exempts ? groupeDeLExemption(e) : QString();
    // A result carried over from an earlier year: its code, its state set.
    const bool reporte = g.exempts && !g.writesGroup(groupe) && e.carriedCode > 0 && g.writesGroup(exemption) && groupe != QLatin1String("row");
    if (!g.writesGroup(groupe) && !reporte)
        return {};
    const QString nouveau = QStringLiteral("NEW."), ancien = QStringLiteral("OLD.");
    if (reporte) {
        // Carried with its code, state set and credits within the curriculum's; or given back
        // whole, the code cleared with all it carried.
        const QString code = colonne(e, e.exemptionCode);
        QString porte = QStringLiteral("(COALESCE(NEW.%1, 0) = %2 AND %3 AND %4)").arg(code).arg(e.carriedCode).arg(valide(e, nouveau), creditsReportes(model, e, groupe));
        if (op == Operation::Modification)
            porte = QStringLiteral("(%1 OR (COALESCE(OLD.%2, 0) = %3 AND COALESCE(NEW.%2, 0) <> %3 AND NOT %4 AND NOT (%5)))")
                        .arg(porte, code)
                        .arg(e.carriedCode)
                        .arg(valide(e, nouveau), groupeRempli(model, e, groupe));
        et << porte;
    }
    // Nothing written of what a validated row holds, nor its deletion; a carried result may be carried again.
    if (g.unvalidated && op != Operation::Ajout && !e.validated.isEmpty()) {
        QString ouvert = QStringLiteral("NOT %1").arg(valide(e, ancien));
        // A validated row stays where it is; only the registration it carries moves.
        if (groupe == QLatin1String("row") && op == Operation::Modification) {
            QStringList memes;
            for (const QString& c : colonnesQuiPlacent(e))
                memes << QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1").arg(c);
            ouvert = memes.isEmpty() ? QString() : QStringLiteral("(%1 OR (%2))").arg(ouvert, memes.join(QStringLiteral(" AND ")));
        } else if (e.carriedCode > 0 && op == Operation::Modification && g.exempts)
            // A carried result may be carried again, or given back with its state.
            ouvert = QStringLiteral("(%1 OR (COALESCE(OLD.%2, 0) = %3 AND (COALESCE(NEW.%2, 0) = %3 OR NOT %4)))")
                         .arg(ouvert, colonne(e, e.exemptionCode))
                         .arg(e.carriedCode)
                         .arg(valide(e, nouveau));
        if (!ouvert.isEmpty())
            et << ouvert;
    }
    if (!reporte && !exemption.isEmpty() && groupe == exemption && op != Operation::Suppression) {
        QString code = codeDExemption(e, nouveau);
        // What the exemption alone writes: its marks and mention, the code aside.
        QStringList videe, memes;
        for (const QString& a : attributsDuGroupe(e, exemption))
            if (a != e.exemptionCode && !e.exemptionFree.contains(a)) {
                videe << vide(*e.attribute(a), nouveau);
                memes << QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1").arg(colonne(e, a));
            }
        const auto tous = [](const QStringList& l) { return l.isEmpty() ? QStringLiteral("true") : l.join(QStringLiteral(" AND ")); };
        if (op == Operation::Modification)
            // A code cleared takes the exemption's marks and mention with it; the free columns
            // change without a code.
            code = QStringLiteral("(%1 OR (%2 AND %3) OR (NOT %2 AND NOT %1 AND %4))").arg(code, codeDExemption(e, ancien), tous(videe), tous(memes));
        else if (!e.exemptionFree.isEmpty())
            code = QStringLiteral("(%1 OR %2)").arg(code, tous(videe));
        et << code;
    }
    return et.isEmpty() ? QStringLiteral("true") : et.join(QStringLiteral(" AND "));
}

QString controle(const Model& model);

// The reopenings of the transactions in progress, written by the server alone: what a unit's or a
// semester's reopening stands on.
QString tableDesReouvertures(const Model& model)
{
    return model.entityOrThrow(QStringLiteral("VrelDroitLogin")).nameSpace + QStringLiteral(".orvanel_reouvertures");
}

// Whether another entity's reopening stands on this one's.
bool reouvertureSuivie(const Model& model, const Entity& e)
{
    for (const QString& nom : model.entityNames())
        if (model.entityOrThrow(nom).reopenAfter == e.name)
            return true;
    return false;
}

// What the server writes itself, whatever a checked statement says: the stamped columns, and the
// versions, which only move on by one from what was stored (a new row starts with none).
QString tamponsDuServeur(const Model& model, const Entity& e, const QString& indent)
{
    QString corps;
    const QString login = QStringLiteral("COALESCE((SELECT dl.DLOG_LOGIN FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = session_user ORDER BY dl.DLOG_KEY LIMIT 1), session_user)")
                              .arg(tableDe(model.entityOrThrow(QStringLiteral("VrelDroitLogin"))));
    for (const auto& [attribut, quoi] : e.stamps) {
        const QString valeur = quoi == QLatin1String("login") ? login : quoi == QLatin1String("pid") ? QStringLiteral("pg_backend_pid()") : QStringLiteral("LOCALTIMESTAMP");
        corps += QStringLiteral("%1IF TG_OP <> 'DELETE' THEN\n%1  NEW.%2 := %3;\n%1END IF;\n").arg(indent, colonne(e, attribut), valeur);
    }
    for (const QString& v : e.versions)
        corps += QStringLiteral("%1IF TG_OP = 'INSERT' THEN\n%1  NEW.%2 := NULL;\n%1ELSIF TG_OP = 'UPDATE' AND NEW.%2 IS DISTINCT FROM OLD.%2 THEN\n"
                                "%1  NEW.%2 := COALESCE(OLD.%2, 0) + 1;\n%1END IF;\n")
                     .arg(indent, colonne(e, v));
    return corps;
}

// The guards' trigger function body: for every group a write fills, changes or empties, one guard
// that writes it lets it through; each guard's right is read once, only when needed.
QString corpsDuGardien(const Model& model, const Entity& e, const QString& refus)
{
    QList<const EntityGuard*> gardes;
    for (const auto& g : e.guards)
        if (g.kind != EntityGuard::Kind::Read)
            gardes << &g;
    QString declarations;
    for (int i = 0; i < gardes.size(); ++i)
        declarations += QStringLiteral("  g%1 boolean;\n").arg(i + 1);
    // The guard's right on the row: the old row (kept in reach by the new one) for a change.
    const auto droit = [&](int i, Operation op) {
        const EntityGuard& g = *gardes[i];
        if (op == Operation::Ajout)
            return conditionDeGarde(model, e, g, QStringLiteral("NEW."));
        if (op == Operation::Suppression)
            return conditionDeGarde(model, e, g, QStringLiteral("OLD."));
        const QString avant = conditionDeGarde(model, e, g, QStringLiteral("OLD."));
        const QString apres = conditionDeGarde(model, e, g, QStringLiteral("NEW."));
        if (avant == apres)
            return avant;
        // The row stays where it was (every column its paths start from unchanged): the old row's
        // right is enough.
        QStringList memes;
        if (g.kind == EntityGuard::Kind::Right || g.kind == EntityGuard::Kind::Own || g.kind == EntityGuard::Kind::Person)
            if (g.path != QLatin1String("anywhere"))
                for (const QString& chemin : {g.path, g.year, g.level, g.semester, g.also})
                    if (!chemin.isEmpty())
                        for (const QString& cle : cheminDe(model, e, chemin, QStringLiteral("OLD.")).cles)
                            if (!memes.contains(QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1").arg(cle)))
                                memes << QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1").arg(cle);
        return memes.isEmpty() ? QStringLiteral("(%1) AND (%2)").arg(avant, apres)
                               : QStringLiteral("(%1) AND ((%2) OR (%3))").arg(avant, memes.join(QStringLiteral(" AND ")), apres);
    };
    const auto verifier = [&](const QString& groupe, Operation op, const QString& indent) {
        QString corps = indent + QStringLiteral("ok := false;\n");
        for (int i = 0; i < gardes.size(); ++i) {
            const QString exigence = exigenceDeLaGarde(model, e, *gardes[i], groupe, op);
            if (exigence.isEmpty() || exigence == QLatin1String("false"))
                continue;
            const QString v = QStringLiteral("g%1").arg(i + 1);
            corps += indent + QStringLiteral("IF NOT ok AND (%1) THEN\n").arg(exigence);
            corps += indent + QStringLiteral("  IF %1 IS NULL THEN\n").arg(v);
            corps += indent + QStringLiteral("    %1 := COALESCE(%2, false);\n").arg(v, droit(i, op));
            corps += indent + QStringLiteral("  END IF;\n");
            corps += indent + QStringLiteral("  ok := %1;\n").arg(v);
            corps += indent + QStringLiteral("END IF;\n");
        }
        corps += indent + QStringLiteral("IF NOT ok THEN\n%1  %2\n%1END IF;\n").arg(indent, refus);
        return corps;
    };
    QString corps = QStringLiteral("DECLARE\n  ok boolean;\n") + declarations + QStringLiteral("BEGIN\n  IF %1 THEN\n").arg(controle(model));
    // The login key of the session's own login.
    const QString cleDeLaSession = QStringLiteral("(SELECT dl.DLOG_KEY FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = session_user ORDER BY dl.DLOG_KEY LIMIT 1)")
                                       .arg(tableDe(model.entityOrThrow(QStringLiteral("VrelDroitLogin"))));
    if (!e.authorWhile.isEmpty())
        // Another login's row while his program runs (a live lock): neither changed nor deleted.
        corps += QStringLiteral("    IF TG_OP <> 'INSERT' AND OLD.%1 IS DISTINCT FROM %2 AND OLD.%3 IS NOT NULL "
                                "AND EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a WHERE a.pid = OLD.%3) THEN\n      %4\n    END IF;\n")
                     .arg(colonne(e, e.author), cleDeLaSession, colonne(e, e.authorWhile), refus);
    if (const QStringList porteurs = porteursDInscription(e); !porteurs.isEmpty()) {
        // A row leaves the registration it carries only as identification moves it: from an
        // unidentified registration onto a known one of the same diploma year. Any other move
        // would hand one student another's results.
        const Entity& inscriptions = model.entityOrThrow(QStringLiteral("VrelInscriptionEtudiant"));
        const auto ci = [&](const char* a) { return colonne(inscriptions, QLatin1String(a)); };
        QStringList deplacements;
        for (const QString& p : porteurs)
            deplacements << QStringLiteral("(OLD.%1 IS NOT NULL AND NEW.%1 IS DISTINCT FROM OLD.%1 AND NOT EXISTS (SELECT 1 FROM %2 o JOIN %2 n "
                                           "ON n.%3 = o.%3 AND n.%4 = o.%4 AND n.%5 = o.%5 WHERE o.%6 = OLD.%1 AND n.%6 = NEW.%1 "
                                           "AND trim(o.%7) = '9' AND COALESCE(trim(n.%7), '') <> '9'))")
                                .arg(colonne(e, p), tableDe(inscriptions), ci("fannKey"), ci("fspnKey"), ci("idiplAnneeSuivie"), ci("idiplNumero"),
                                     ci("idiplTypeInscription"));
        corps += QStringLiteral("    IF TG_OP = 'UPDATE' AND (%1) THEN\n      %2\n    END IF;\n").arg(deplacements.join(QStringLiteral(" OR ")), refus);
    }
    if (!e.within.isEmpty()) {
        // Added only within the row it stands on: no result row of a student with no semester.
        const Entity& dans = model.entityOrThrow(e.within);
        QStringList memes;
        for (const QString& a : e.withinColumns)
            memes << QStringLiteral("w.%1 = NEW.%2").arg(colonne(dans, a), colonne(e, a));
        corps += QStringLiteral("    IF TG_OP = 'INSERT' AND NOT EXISTS (SELECT 1 FROM %1 w WHERE %2) THEN\n      %3\n    END IF;\n")
                     .arg(tableDe(dans), memes.join(QStringLiteral(" AND ")), refus);
    }
    if (!e.texts.isEmpty()) {
        // A row names a new text only: the number of an existing one would bring that text within its reach.
        const Entity* textes = nullptr;
        const EntityGuard* garde = nullptr;
        for (const QString& nom : model.entityNames())
            for (const auto& g : model.entityOrThrow(nom).guards)
                if (g.kind == EntityGuard::Kind::Texts) {
                    textes = &model.entityOrThrow(nom);
                    garde = &g;
                }
        QStringList pris;
        for (const QString& a : e.texts)
            pris << QStringLiteral("(NEW.%1 IS NOT NULL AND (TG_OP = 'INSERT' OR NEW.%1 IS DISTINCT FROM OLD.%1) AND "
                                   "EXISTS (SELECT 1 FROM %2 t WHERE t.%3 = NEW.%1))")
                        .arg(colonne(e, a), tableDe(*textes), textes->attribute(garde->path)->column);
        corps += QStringLiteral("    IF TG_OP <> 'DELETE' AND (%1) THEN\n      %2\n    END IF;\n").arg(pris.join(QStringLiteral(" OR ")), refus);
    }
    if (!e.author.isEmpty())
        corps += QStringLiteral("    IF TG_OP <> 'DELETE' THEN\n      NEW.%1 := %2;\n    END IF;\n").arg(colonne(e, e.author), cleDeLaSession);
    corps += tamponsDuServeur(model, e, QStringLiteral("    "));
    corps += QStringLiteral("    IF TG_OP = 'INSERT' THEN\n");
    corps += verifier(QStringLiteral("row"), Operation::Ajout, QStringLiteral("      "));
    for (const QString& groupe : groupesDe(e).mid(1))
        corps += QStringLiteral("      IF %1 THEN\n%2      END IF;\n").arg(groupeRempli(model, e, groupe), verifier(groupe, Operation::Ajout, QStringLiteral("        ")));
    corps += QStringLiteral("    ELSIF TG_OP = 'UPDATE' THEN\n");
    const auto groupesChanges = [&](const QString& indent) {
        QString groupes;
        for (const QString& groupe : groupesDe(e))
            groupes += QStringLiteral("%1IF %2 THEN\n%3%1END IF;\n").arg(indent, groupeChange(e, groupe), verifier(groupe, Operation::Modification, indent + QStringLiteral("  ")));
        return groupes;
    };
    if (e.reopen.isEmpty()) {
        corps += groupesChanges(QStringLiteral("      "));
    } else {
        // A result of session 1 given up (1 back to 0), nothing else changed: whoever writes the row.
        QStringList autres;
        for (const auto& a : e.attributes)
            if (a.name != e.reopen)
                autres << QStringLiteral("NEW.%1 IS NOT DISTINCT FROM OLD.%1").arg(a.column);
        const QString r = colonne(e, e.reopen);
        QString condition = QStringLiteral("OLD.%1 = 1 AND NEW.%1 = 0 AND %2").arg(r, autres.join(QStringLiteral(" AND ")));
        if (!e.exemptionCode.isEmpty())
            condition += QStringLiteral(" AND NOT (%1)").arg(codeDExemption(e, QStringLiteral("OLD.")));
        if (!e.reopenAfter.isEmpty()) {
            // Only with a row it stands on, reopened by this very transaction.
            const Entity& avant = model.entityOrThrow(e.reopenAfter);
            QStringList memes;
            for (const QString& a : e.reopenAfterColumns)
                memes << QStringLiteral("r.LIGNE ->> %1 = NEW.%2::text").arg(litteral(avant.attribute(a)->column.toLower()), colonne(e, a));
            condition += QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 r WHERE r.XACT = pg_current_xact_id() AND r.ENTITE = %2 AND %3)")
                             .arg(tableDesReouvertures(model), litteral(avant.table), memes.join(QStringLiteral(" AND ")));
        }
        corps += QStringLiteral("      IF %1 THEN\n%2      ELSE\n%3      END IF;\n")
                     .arg(condition, verifier(QStringLiteral("row"), Operation::Modification, QStringLiteral("        ")),
                          groupesChanges(QStringLiteral("        ")));
    }
    corps += QStringLiteral("    ELSE\n");
    corps += verifier(QStringLiteral("row"), Operation::Suppression, QStringLiteral("      "));
    corps += QStringLiteral("    END IF;\n  END IF;\n  IF TG_OP = 'DELETE' THEN\n    RETURN OLD;\n  END IF;\n  RETURN NEW;\nEND");
    return corps;
}

bool ecritureOuverte(const Entity& e)
{
    for (const auto& g : e.guards)
        if (g.kind != EntityGuard::Kind::Read)
            return true;
    return false;
}

bool journal(const Entity& e)
{
    for (const auto& g : e.guards)
        if (g.kind == EntityGuard::Kind::Audit)
            return true;
    return false;
}

// The generated functions resolve names in the catalogue only, never in a session's own
// temporary tables: a user's search path changes nothing in them.
const char* const kCheminSur = "SET search_path = pg_catalog, pg_temp";

// The checking functions run their statements with plans made once per session: the first
// executions' own plans of a guard through the curriculum views take a quarter of a second each.
const char* const kPlansGeneriques = "SET plan_cache_mode = force_generic_plan";

// True (SQL) when the session is checked: everyone but the owner and the superusers. The session's
// own login decides, whatever role it has taken since (SET ROLE).
QString controle(const Model& model)
{
    return QStringLiteral("%1.orvanel_controle()").arg(model.entityOrThrow(QStringLiteral("VrelDroitLogin")).nameSpace);
}

QString fonctionDe(const Entity& e, const char* role) { return QStringLiteral("%1.orvanel_%2_%3").arg(e.nameSpace, QLatin1String(role), e.table.toLower()); }

} // namespace

QString identifiantServeur(const QString& nom)
{
    return QLatin1Char('"') + QString(nom).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString roleDesUtilisateurs(database::Database& proprietaire)
{
    QString base = proprietaire.rows(QStringLiteral("SELECT current_database()")).value(0).value(0).toString().toLower();
    // A role's name has at most 63 bytes.
    return base.left(50) + QStringLiteral("_utilisateurs");
}

// The body of the table's one answer to "may this session write this group of this row" (the
// row as JSON, columns in lower case), on the row's own diploma year: the guards the trigger asks
// for a new row filling that group. The procedures ask it before they write.
QString corpsDuDroit(const Model& model, const Entity& e)
{
    QList<const EntityGuard*> gardes;
    for (const auto& g : e.guards)
        if (g.kind != EntityGuard::Kind::Read)
            gardes << &g;
    QString cas;
    for (const QString& groupe : groupesDe(e)) {
        QStringList ou;
        for (const EntityGuard* g : gardes) {
            const QString exigence = exigenceDeLaGarde(model, e, *g, groupe, Operation::Ajout);
            if (exigence.isEmpty() || exigence == QLatin1String("false"))
                continue;
            ou << QStringLiteral("((%1) AND (%2))").arg(QString(exigence).replace(QStringLiteral("NEW."), QStringLiteral("nouvelle.")),
                                                        conditionDeGarde(model, e, *g, QStringLiteral("nouvelle.")));
        }
        cas += QStringLiteral("    WHEN %1 THEN RETURN COALESCE(%2, false);\n")
                   .arg(litteral(groupe), ou.isEmpty() ? QStringLiteral("false") : ou.join(QStringLiteral(" OR ")));
    }
    return QStringLiteral("DECLARE\n  nouvelle %1%ROWTYPE;\nBEGIN\n  IF NOT %2 THEN\n    RETURN true;\n  END IF;\n"
                          "  nouvelle := jsonb_populate_record(NULL::%1, ligne);\n  CASE groupe\n%3    ELSE RETURN false;\n  END CASE;\nEND")
        .arg(tableDe(e), controle(model), cas);
}

QStringList instructionsDeGarde(const Model& model, const Entity& e, const QString& groupe)
{
    const QString table = tableDe(e);
    const QString g = identifiantServeur(groupe);
    QStringList sql;
    sql << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(table) << QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(table, g);
    if (e.name == QLatin1String("PalstCompte")) {
        // The accounts without their hashes.
        QStringList colonnes;
        for (const auto& a : e.attributes)
            if (a.name != QLatin1String("cptHash"))
                colonnes << a.column;
        sql << QStringLiteral("GRANT SELECT (%1) ON %2 TO %3").arg(colonnes.join(QStringLiteral(", ")), table, g);
    } else {
        sql << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(table, g);
    }
    for (const char* p : {"lecture", "ajout", "modification", "suppression"})
        sql << QStringLiteral("DROP POLICY IF EXISTS orvanel_%1 ON %2").arg(QLatin1String(p), table);
    sql << QStringLiteral("DROP TRIGGER IF EXISTS orvanel_garde ON %1").arg(table)
        << QStringLiteral("DROP TRIGGER IF EXISTS orvanel_journal ON %1").arg(table)
        << QStringLiteral("DROP TRIGGER IF EXISTS orvanel_reouverture ON %1").arg(table);
    if (reouvertureSuivie(model, e)) {
        // A reopening is noted by the server, as the table's owner, for the rest of its transaction;
        // the notes of finished transactions go.
        const QString reouvertures = tableDesReouvertures(model);
        sql << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER %2 AS $orvanel$\nBEGIN\n"
                              "  DELETE FROM %3 WHERE XACT <> pg_current_xact_id() AND pg_xact_status(XACT) IS DISTINCT FROM 'in progress';\n"
                              "  INSERT INTO %3 (XACT, ENTITE, LIGNE) VALUES (pg_current_xact_id(), %4, row_to_json(NEW));\n"
                              "  RETURN NULL;\nEND\n$orvanel$")
                   .arg(fonctionDe(e, "reouverture"), QLatin1String(kCheminSur), reouvertures, litteral(e.table))
            << QStringLiteral("REVOKE ALL ON FUNCTION %1() FROM PUBLIC").arg(fonctionDe(e, "reouverture"))
            << QStringLiteral("CREATE TRIGGER orvanel_reouverture AFTER UPDATE ON %1 FOR EACH ROW WHEN (OLD.%2 = 1 AND NEW.%2 = 0) EXECUTE FUNCTION %3()")
                   .arg(table, colonne(e, e.reopen), fonctionDe(e, "reouverture"));
    }
    if (!ecritureOuverte(e)) {
        sql << QStringLiteral("ALTER TABLE %1 DISABLE ROW LEVEL SECURITY").arg(table);
        return sql;
    }
    sql << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table)
        << QStringLiteral("CREATE POLICY orvanel_lecture ON %1 FOR SELECT TO %2 USING (true)").arg(table, g);
    if (journal(e)) {
        // Rows are added, never changed or deleted; the server writes who added them.
        const orm::Attribute* login = e.attribute(QStringLiteral("dlogKey"));
        QString corps = QStringLiteral("BEGIN\n");
        for (const auto& a : e.attributes)
            if (a.name.endsWith(QLatin1String("Utilisateur")))
                corps += QStringLiteral("  NEW.%1 := session_user;\n").arg(a.column);
        if (login)
            corps += QStringLiteral("  IF %1 THEN\n    NEW.%2 := (SELECT dl.DLOG_KEY FROM %3 dl WHERE lower(dl.DLOG_LOGIN) = "
                                    "session_user ORDER BY dl.DLOG_KEY LIMIT 1);\n  END IF;\n")
                         .arg(controle(model), login->column, tableDe(model.entityOrThrow(QStringLiteral("VrelDroitLogin"))));
        if (!e.stamps.isEmpty())
            corps += QStringLiteral("  IF %1 THEN\n%2  END IF;\n").arg(controle(model), tamponsDuServeur(model, e, QStringLiteral("    ")));
        corps += QStringLiteral("  RETURN NEW;\nEND");
        sql << QStringLiteral("CREATE POLICY orvanel_ajout ON %1 FOR INSERT TO %2 WITH CHECK (true)").arg(table, g)
            << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql %2 AS $orvanel$\n%3\n$orvanel$")
                   .arg(fonctionDe(e, "journal"), QLatin1String(kCheminSur), corps)
            << QStringLiteral("CREATE TRIGGER orvanel_journal BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION %2()")
                   .arg(table, fonctionDe(e, "journal"))
            << QStringLiteral("GRANT INSERT ON %1 TO %2").arg(table, g);
        return sql;
    }
    const QString nom = litteral(e.table);
    // The functions the policies called before the trigger checked everything.
    for (const char* role : {"ajout", "modification"})
        sql << QStringLiteral("DROP FUNCTION IF EXISTS %1(anyelement)").arg(fonctionDe(e, role));
    // The policies let every row through; the trigger, which sees the old row and the new one,
    // checks each group of columns a write fills, changes or empties, and refuses aloud (a policy
    // would hide an old row it refuses: a silent no-op). The owner is let through first.
    sql << QStringLiteral("CREATE POLICY orvanel_ajout ON %1 FOR INSERT TO %2 WITH CHECK (true)").arg(table, g)
        << QStringLiteral("CREATE POLICY orvanel_modification ON %1 FOR UPDATE TO %2 USING (true) WITH CHECK (true)").arg(table, g)
        << QStringLiteral("CREATE POLICY orvanel_suppression ON %1 FOR DELETE TO %2 USING (true)").arg(table, g);
    const QString refus = QStringLiteral("RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = 'ORA-20100: %1 (' || %2 || ')';").arg(QLatin1String(kRefus), nom);
    sql << QStringLiteral("CREATE OR REPLACE FUNCTION %1(groupe text, ligne jsonb) RETURNS boolean LANGUAGE plpgsql STABLE %2 %3 AS $orvanel$\n%4\n$orvanel$")
               .arg(fonctionDe(e, "droit"), QLatin1String(kCheminSur), QLatin1String(kPlansGeneriques), corpsDuDroit(model, e))
        << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql %2 %3 AS $orvanel$\n%4\n$orvanel$")
               .arg(fonctionDe(e, "garde"), QLatin1String(kCheminSur), QLatin1String(kPlansGeneriques), corpsDuGardien(model, e, refus))
        << QStringLiteral("CREATE TRIGGER orvanel_garde BEFORE INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION %2()")
               .arg(table, fonctionDe(e, "garde"))
        << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(table, g);
    return sql;
}

void preparerDroitsServeur(database::Database& proprietaire)
{
    if (proprietaire.dialect() != orm::SqlDialect::PostgreSQL)
        return;
    const Model& model = proprietaire.model();
    const QString groupe = roleDesUtilisateurs(proprietaire);
    const QString g = identifiantServeur(groupe);
    const QString base = identifiantServeur(proprietaire.rows(QStringLiteral("SELECT current_database()")).value(0).value(0).toString());
    const QString nsDroits = model.entityOrThrow(QStringLiteral("VrelDroitLogin")).nameSpace;
    // Each table in a short transaction of its own: users wait on one table at a time at most.
    const bool ouverte = proprietaire.inTransaction();
    const auto etape = [&](const std::function<void()>& f) {
        if (ouverte) {
            f();
            return;
        }
        proprietaire.beginTransaction();
        try {
            f();
            proprietaire.commitTransaction();
        } catch (...) {
            proprietaire.rollbackTransaction();
            throw;
        }
    };
    etape([&] {
        if (proprietaire.rows(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {groupe}).isEmpty())
            proprietaire.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(g));
        // Nobody else connects; nobody makes temporary tables (the program uses none).
        proprietaire.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(base));
        proprietaire.exec(QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM %2").arg(base, g));
        proprietaire.exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(base, g));
        for (const QString& ns : model.nameSpaces()) {
            proprietaire.exec(QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM PUBLIC").arg(ns));
            proprietaire.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(ns, g));
            proprietaire.exec(QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(ns, g));
        }
        // The owner (who runs this) and the superusers write unchecked, as the tables' owner reads
        // and writes past the policies; every other session is checked by its own login.
        const QString proprietaireDuSchema = proprietaire.rows(QStringLiteral("SELECT current_user")).value(0).value(0).toString();
        proprietaire.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1.orvanel_controle() RETURNS boolean LANGUAGE sql STABLE %2 AS $orvanel$\n"
                                         "SELECT NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = session_user "
                                         "AND (r.rolsuper OR r.rolbypassrls OR r.rolname = %3))\n$orvanel$")
                              .arg(nsDroits, QLatin1String(kCheminSur), litteral(proprietaireDuSchema)));
        // The database's creator gets every right on each diploma year made, by whoever makes it:
        // the logins write no rights, so the server writes them, as the owner.
        const QString habilitations = tableDe(model.entityOrThrow(QStringLiteral("VrelFormationHabilitation")));
        proprietaire.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1.orvanel_droits_createur() RETURNS trigger LANGUAGE plpgsql "
                                         "SECURITY DEFINER %2 AS $orvanel$\nBEGIN\n"
                                         "  INSERT INTO %3 (DLOG_KEY, FANN_KEY, FHAB_KEY, DDIP_MAQUETTES, DDIP_COMPLEMENTS, DDIP_CHARGES, "
                                         "DDIP_IPEDAGOGIQUES, DDIP_EXAMENS, DDIP_BILAN, DDIP_STATISTIQUES)\n"
                                         "  SELECT l.DLOG_KEY, NEW.FANN_KEY, NEW.FHAB_KEY, 'A', 'A', 'A', 'A', 'A', 'A', 'A' FROM %4 l\n"
                                         "  WHERE l.DLOG_VALIDE = 'O' AND l.DLOG_LOGIN IN (SELECT p.PARAM_VALUE FROM %5 p WHERE p.PARAM_KEY = %6)\n"
                                         "  AND NOT EXISTS (SELECT 1 FROM %3 d WHERE d.DLOG_KEY = l.DLOG_KEY AND d.FHAB_KEY = NEW.FHAB_KEY);\n"
                                         "  RETURN NULL;\nEND\n$orvanel$")
                              .arg(nsDroits, QLatin1String(kCheminSur), tableDe(model.entityOrThrow(QStringLiteral("VrelDroitDiplome"))),
                                   tableDe(model.entityOrThrow(QStringLiteral("VrelDroitLogin"))),
                                   tableDe(model.entityOrThrow(QStringLiteral("Parametres"))), litteral(parametreProprietaire())));
        proprietaire.exec(QStringLiteral("REVOKE ALL ON FUNCTION %1.orvanel_droits_createur() FROM PUBLIC").arg(nsDroits));
        proprietaire.exec(QStringLiteral("DROP TRIGGER IF EXISTS orvanel_createur ON %1").arg(habilitations));
        proprietaire.exec(QStringLiteral("CREATE TRIGGER orvanel_createur AFTER INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION %2.orvanel_droits_createur()")
                              .arg(habilitations, nsDroits));
        const QString reouvertures = tableDesReouvertures(model);
        proprietaire.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (XACT xid8 NOT NULL, ENTITE text NOT NULL, LIGNE json NOT NULL)").arg(reouvertures));
        proprietaire.exec(QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(reouvertures));
        proprietaire.exec(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(reouvertures, g));
        for (const QString& nom : model.entityNames()) {
            const Entity& e = model.entityOrThrow(nom);
            if (!e.isView)
                continue;
            proprietaire.exec(QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(tableDe(e)));
            proprietaire.exec(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(tableDe(e), g));
        }
    });
    for (const QString& nom : model.entityNames()) {
        const Entity& e = model.entityOrThrow(nom);
        if (e.isView)
            continue;
        etape([&] {
            for (const QString& sql : instructionsDeGarde(model, e, groupe))
                proprietaire.exec(sql);
        });
    }
    // What the policies called before the guards were triggers; no policy names it any more.
    etape([&] { proprietaire.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1.orvanel_autorise(boolean, text)").arg(nsDroits)); });
}

void creerLoginServeur(database::Database& proprietaire, const QString& login)
{
    if (proprietaire.dialect() != orm::SqlDialect::PostgreSQL)
        return;
    if (!loginValable(login))
        throw database::DatabaseError(QStringLiteral("ORA-20101: login non valable : %1").arg(login));
    const QString groupe = roleDesUtilisateurs(proprietaire);
    if (proprietaire.rows(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {groupe}).isEmpty())
        throw database::DatabaseError(QStringLiteral("ORA-20103: la base n'a pas de rôle %1 : préparez-la avec --init-database").arg(groupe));
    // A login of another database of the server may become one of this one too; a role with
    // powers of its own (an administrator's, the owner's) never does.
    const auto role = proprietaire.rows(QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolcreatedb OR rolreplication OR rolbypassrls "
                                                       "OR NOT rolcanlogin OR rolname = current_user OR rolname = session_user "
                                                       "FROM pg_roles WHERE rolname = ?"),
                                        {login});
    if (!role.isEmpty() && role.first().value(0).toBool())
        throw database::DatabaseError(
            QStringLiteral("ORA-20102: le rôle %1 existe déjà sur le serveur et n'est pas un simple login : il ne devient pas un login de cette base").arg(login));
    // Two commands may make the same login at once: the second joins the role the first made.
    proprietaire.exec(QStringLiteral("DO $orvanel$ BEGIN\n"
                                     "  CREATE ROLE %1 LOGIN INHERIT NOSUPERUSER NOCREATEDB NOCREATEROLE;\n"
                                     "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;\nEND $orvanel$")
                          .arg(identifiantServeur(login)));
    // The group's grants reach the login through its membership (INHERIT).
    proprietaire.exec(QStringLiteral("GRANT %1 TO %2").arg(identifiantServeur(groupe), identifiantServeur(login)));
}

void definirMotDePasseServeur(database::Database& proprietaire, const QString& login, QByteArray& motDePasse)
{
    const auto effacer = [&] { sodium_memzero(motDePasse.data(), size_t(motDePasse.size())); };
    if (!loginValable(login)) {
        effacer();
        throw database::DatabaseError(QStringLiteral("ORA-20101: login non valable : %1").arg(login));
    }
    const QString groupe = roleDesUtilisateurs(proprietaire);
    // A direct member of the group with no power of its own: never an administrator's role.
    const auto role = proprietaire.rows(QStringLiteral("SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles r ON r.oid = m.member "
                                                       "WHERE r.rolname = ? AND g.rolname = ? AND NOT (r.rolsuper OR r.rolcreaterole OR r.rolcreatedb "
                                                       "OR r.rolreplication OR r.rolbypassrls) AND r.rolname <> current_user"),
                                        {login, groupe});
    if (role.isEmpty()) {
        effacer();
        throw database::DatabaseError(QStringLiteral("ORA-20104: %1 n'est pas un login de cette base : donnez-lui d'abord ses droits (--grant)").arg(login));
    }
    PGconn* conn = proprietaire.postgresConnection();
    if (!conn) {
        effacer();
        throw database::DatabaseError(QStringLiteral("ORA-20105: la connexion au serveur ne permet pas de chiffrer le mot de passe"));
    }
    const QByteArray nom = login.toUtf8();
    motDePasse.append('\0');
    char* verificateur = PQencryptPasswordConn(conn, motDePasse.constData(), nom.constData(), "scram-sha-256");
    effacer();
    if (!verificateur)
        throw database::DatabaseError(QStringLiteral("ORA-20105: le mot de passe n'a pas pu être chiffré : %1").arg(QString::fromUtf8(PQerrorMessage(conn))));
    const QString texte = QString::fromLatin1(verificateur);
    PQfreemem(verificateur);
    // The verifier is not the password: it may pass as a literal (ALTER ROLE takes no bound value).
    proprietaire.exec(QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(identifiantServeur(login), litteral(texte)));
}

} // namespace orvanel
