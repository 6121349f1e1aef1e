#include "database/core/DroitsAnnee.h"

#include "access/Model.h"
#include "foundation/Value.h"

namespace orvanel {

namespace {

// The right's check, its rows narrowed by `filtre` (over dd, the rights row, and h, its diploma
// year) with its values bound.
void verifier(database::ProcedureContext& c, const QString& droit, const QString& filtre, const QVariantList& valeurs)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    const QString login = c.table("VrelDroitLogin");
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

void verifierDroitAnnee(database::ProcedureContext& c, const char* colonneDroit, const QVariant& fspnKey, const QVariant& fannKey,
                        const QVariant& niveau)
{
    verifier(c, QStringLiteral("dd.%1 = 'A'").arg(QLatin1String(colonneDroit)), QStringLiteral("h.FSPN_KEY = ? AND h.FANN_KEY = ? AND h.FHAB_NIVEAU = ?"),
             {fspnKey, fannKey, niveau});
}

void verifierLectureAnnee(database::ProcedureContext& c, const QVariant& fspnKey, const QVariant& fannKey, const QVariant& niveau)
{
    QStringList colonnes;
    for (const char* col : {"DDIP_MAQUETTES", "DDIP_COMPLEMENTS", "DDIP_CHARGES", "DDIP_IPEDAGOGIQUES", "DDIP_EXAMENS", "DDIP_BILAN",
                            "DDIP_STATISTIQUES"})
        colonnes << QStringLiteral("dd.%1 = 'A'").arg(QLatin1String(col));
    verifier(c, colonnes.join(QLatin1String(" OR ")), QStringLiteral("h.FSPN_KEY = ? AND h.FANN_KEY = ? AND h.FHAB_NIVEAU = ?"),
             {fspnKey, fannKey, niveau});
}

void verifierDroitSurUneAnnee(database::ProcedureContext& c, const char* colonneDroit, const QVariant& fannKey)
{
    verifier(c, QStringLiteral("dd.%1 = 'A'").arg(QLatin1String(colonneDroit)), QStringLiteral("dd.FANN_KEY = ?"), {fannKey});
}

void verifierLoginDuParametre(database::ProcedureContext& c, const char* paramKey, const QString& message)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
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
    return c.scalar(QStringLiteral("SELECT MIN(DLOG_KEY) FROM %1 WHERE lower(DLOG_LOGIN) = session_user").arg(c.table("VrelDroitLogin")));
}

QVariant cleDuLogin(database::ProcedureContext& c, const QVariant& envoyee)
{
    const QVariant session = cleDeLaSession(c);
    return foundation::isEmptyValue(session) ? envoyee : session;
}

void verifierDroitExamen(database::ProcedureContext& c, const char* colonneDroit, const QVariant& eentKey)
{
    verifier(c, QStringLiteral("dd.%1 = 'A'").arg(QLatin1String(colonneDroit)),
             QStringLiteral("EXISTS (SELECT 1 FROM %1 t JOIN %2 re ON re.MEC_KEY = t.MEC_KEY AND re.FANN_KEY = t.FANN_KEY "
                            "JOIN %3 ru ON ru.MUE_KEY = re.MUE_KEY AND ru.FANN_KEY = re.FANN_KEY "
                            "JOIN %4 rs ON rs.MSEM_KEY = ru.MSEM_KEY AND rs.FANN_KEY = ru.FANN_KEY JOIN %5 p ON p.MPAR_KEY = rs.MPAR_KEY "
                            "JOIN %6 s ON s.MSEM_KEY = rs.MSEM_KEY WHERE t.EENT_KEY = ? AND t.FANN_KEY = h.FANN_KEY AND p.FSPN_KEY = h.FSPN_KEY "
                            "AND (s.MSEM_ORDRE + 1) / 2 = h.FHAB_NIVEAU AND s.MSEM_ORDRE % 2 = t.EENT_SEMESTRE)")
                 .arg(c.table("VrelExamenEntete"), c.table("VrelMaquetteRepartitionEc"), c.table("VrelMaquetteRepartitionUe"),
                      c.table("VrelMaquetteRepartitionSem"), c.table("VrelMaquetteParcours"), c.table("VrelMaquetteSemestre")),
             {eentKey});
}

} // namespace orvanel
