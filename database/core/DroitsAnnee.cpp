/*
 * Answers whether the session's login may read or write, by asking the server and comparing with
 * session_user. Checks on reading query the rights tables directly, while checks on writing call a
 * database function belonging to the entity's table. A refusal goes out through the procedure
 * context with code 20100. Outside PostgreSQL the checks pass at once, so the same procedures run
 * unchanged on the embedded file.
 */
#include "database/core/DroitsAnnee.h"

#include "access/Model.h"
#include "foundation/Value.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvanel {

namespace {

// The right's check, its rows narrowed by `filtre` (over dd, the rights row, and h, its diploma
// year) with its values bound.
void verifier(database::ProcedureContext& c, const QString& droit, const QString& filtre, const QVariantList& valeurs)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    const QString login = c.table("VrelDroitLogin");
    // The first branch lets through a session absent from the login table, whatever its rights. A
    // login that is present but not valid ('O') matches neither branch and gets 0. The parentheses
    // around %4 matter: without them an OR list of rights would escape the conditions on the
    // login.
    const auto r = c.rows(QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = session_user) THEN 1 "
                                         "WHEN EXISTS (SELECT 1 FROM %2 dd JOIN %1 dl ON dl.DLOG_KEY = dd.DLOG_KEY JOIN %3 h ON h.FHAB_KEY = dd.FHAB_KEY "
                                         "WHERE lower(dl.DLOG_LOGIN) = session_user AND dl.DLOG_VALIDE = 'O' AND (%4) AND %5) "
                                         "THEN 1 ELSE 0 END")
                              .arg(login, c.table("VrelDroitDiplome"), c.table("VrelFormationHabilitation"), droit, filtre),
                          valeurs);
    if (r.isEmpty() || r.first().value(0).toInt() != 1)
        c.refuse(20100, QStringLiteral("Vous n'avez pas les droits !"));
}

} // namespace

void verifierEcriture(database::ProcedureContext& c, const QString& entite, const QVariantMap& ligne, const QString& groupe)
{
    if (!peutEcrire(c, entite, ligne, groupe))
        c.refuse(20100, QStringLiteral("Vous n'avez pas les droits !"));
}

bool peutEcrire(database::ProcedureContext& c, const QString& entite, const QVariantMap& ligne, const QString& groupe)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return true;
    const orm::Entity& e = c.model().entityOrThrow(entite);
    QJsonObject json;
    // Each key must be a declared attribute of the entity, since its column is looked up here.
    // Column names are lowered because jsonb keys are case-sensitive and PostgreSQL folds unquoted
    // names to lower case.
    for (auto it = ligne.cbegin(); it != ligne.cend(); ++it)
        json.insert(e.attribute(it.key())->column.toLower(), QJsonValue::fromVariant(it.value()));
    // to_regprocedure gives NULL for an unknown function instead of raising an error, so its
    // absence can be tested without failing the caller's transaction. The argument types are part
    // of the lookup.
    const QString fonction = QStringLiteral("%1.orvanel_droit_%2").arg(e.nameSpace, e.table.toLower());
    // A database whose rights were never prepared has no guards either: its owner's alone.
    if (!c.scalar(QStringLiteral("SELECT to_regprocedure(?) IS NOT NULL"), {fonction + QStringLiteral("(text,jsonb)")}).toBool())
        return true;
    // A NULL answer converts to false, hence to a refusal.
    return c.scalar(QStringLiteral("SELECT %1(?, CAST(? AS jsonb))").arg(fonction),
                    {groupe, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))})
        .toBool();
}

void verifierLectureAnnee(database::ProcedureContext& c, const QVariant& fspnKey, const QVariant& fannKey, const QVariant& niveau)
{
    QStringList colonnes;
    for (const char* col : {"DDIP_MAQUETTES", "DDIP_COMPLEMENTS", "DDIP_CHARGES", "DDIP_IPEDAGOGIQUES", "DDIP_EXAMENS", "DDIP_BILAN",
                            "DDIP_STATISTIQUES"})
        colonnes << QStringLiteral("dd.%1 = 'A'").arg(QLatin1String(col));
    // The seven tests are joined into one condition, so a single 'A' is enough. The values must
    // stay in the order of the question marks: speciality, year, level.
    verifier(c, colonnes.join(QLatin1String(" OR ")), QStringLiteral("h.FSPN_KEY = ? AND h.FANN_KEY = ? AND h.FHAB_NIVEAU = ?"),
             {fspnKey, fannKey, niveau});
}

void verifierLoginDuParametre(database::ProcedureContext& c, const char* paramKey, const QString& message)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    // A known login is refused when the parameter has no row, just as when it names someone else.
    const auto r = c.rows(QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = session_user) THEN 1 "
                                         "WHEN EXISTS (SELECT 1 FROM %2 p WHERE p.PARAM_KEY = ? "
                                         "AND lower(p.PARAM_VALUE) = session_user) THEN 1 ELSE 0 END")
                              .arg(c.table("VrelDroitLogin"), c.table("Parametres")),
                          {QString::fromLatin1(paramKey)});
    if (r.isEmpty() || r.first().value(0).toInt() != 1)
        c.refuse(20100, message);
}

QVariant cleDeLaSession(database::ProcedureContext& c)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return {};
    // MIN without grouping returns one row even when no login matches, its value then being NULL,
    // which is what cleDuLogin tests. Should several rows differ only by case, the smallest key is
    // taken.
    return c.scalar(QStringLiteral("SELECT MIN(DLOG_KEY) FROM %1 WHERE lower(DLOG_LOGIN) = session_user").arg(c.table("VrelDroitLogin")));
}

QVariant cleDuLogin(database::ProcedureContext& c, const QVariant& envoyee)
{
    const QVariant session = cleDeLaSession(c);
    return foundation::isEmptyValue(session) ? envoyee : session;
}


} // namespace orvanel
