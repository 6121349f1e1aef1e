// The fill of the access diploma's work tables. Each call serves one run of the program (dlogkey
// and xsession) and replaces that run's rows only, so that two logins, or two runs of one login,
// building the same option's table at once never print each other's candidates.
#include "database/core/Schema.h"

#include "foundation/Value.h"

namespace orvanel {

namespace {

using database::ProcedureContext;

// On the shared server the continuing-education service is the logins listed in
// VREL_MORVA_AUTORISATION, and a login fills rows of his own only (even when the diploma year
// has no candidate, so that nothing is written); the owner, who is no login, passes; the
// embedded file serves one user.
void verifierDroitMorva(ProcedureContext& c)
{
    if (c.database().dialect() != orm::SqlDialect::PostgreSQL)
        return;
    const auto moi = c.rows(QStringLiteral("SELECT DLOG_KEY FROM %1 WHERE lower(DLOG_LOGIN) = session_user").arg(c.table("VrelDroitLogin")));
    if (!moi.isEmpty() && moi.first().value(0).toLongLong() != c.integer(QStringLiteral("dlogkey")))
        c.refuse(20804, QStringLiteral("Les editions d'un autre utilisateur ne sont pas les votres !"));
    const QVariant ok = c.scalar(QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 dl WHERE lower(dl.DLOG_LOGIN) = session_user) THEN 1 "
                                                "WHEN EXISTS (SELECT 1 FROM %2 p WHERE p.PARAM_KEY = 'VREL_MORVA_AUTORISATION' "
                                                "AND p.PARAM_VALUE = session_user) THEN 1 ELSE 0 END")
                                     .arg(c.table("VrelDroitLogin"), c.table("Parametres")));
    if (ok.toInt() != 1)
        c.refuse(20100, QStringLiteral("Vous n'avez pas les droits !"));
}

// The option a speciality is, by the parameters that name them ("" for neither); B wins when both
// parameters name the same speciality.
QString option(ProcedureContext& c, qlonglong specialite)
{
    auto parametre = [&](const char* cle) {
        const QVariant v = c.scalar(QStringLiteral("SELECT PARAM_VALUE FROM %1 WHERE PARAM_KEY = ?").arg(c.table("Parametres")), {QLatin1String(cle)});
        bool ok = false;
        const qlonglong n = foundation::displayText(v).trimmed().toLongLong(&ok);
        return ok ? n : -1;
    };
    if (parametre("VREL_MORVA_DAEU_B") == specialite)
        return QStringLiteral("VrelExportationDaeub");
    if (parametre("VREL_MORVA_DAEU_A") == specialite)
        return QStringLiteral("VrelExportationDaeua");
    return {};
}

QString resultat(const QVariant& obtention)
{
    const QString code = foundation::displayText(obtention).trimmed();
    if (code.isEmpty())
        return {};
    return code == QLatin1String("Aj") ? QStringLiteral("Ajourné") : QStringLiteral("Admis");
}

void remplirDaeu(ProcedureContext& c)
{
    if (c.isEmpty(QStringLiteral("dlogkey")) || c.text(QStringLiteral("xsession")).trimmed().isEmpty())
        c.refuse(20801, QStringLiteral("Edition sans session"));
    if (c.isEmpty(QStringLiteral("fspnkey")) || c.isEmpty(QStringLiteral("fannkey")))
        c.refuse(20802, QStringLiteral("Edition sans annee de diplome"));
    verifierDroitMorva(c);
    const QVariant dlog = c.argument(QStringLiteral("dlogkey")), session = c.argument(QStringLiteral("xsession"));
    const QVariant specialite = c.argument(QStringLiteral("fspnkey")), annee = c.argument(QStringLiteral("fannkey"));
    const QString entite = option(c, specialite.toLongLong());
    if (entite.isEmpty())
        c.refuse(20803, QStringLiteral("Ce diplome n'est pas une option du D.A.E.U."));

    c.exec(QStringLiteral("DELETE FROM %1 WHERE DLOG_KEY = ? AND X_SESSION = ?").arg(c.table(entite)), {dlog, session});
    const auto candidats = c.rows(QStringLiteral("SELECT IDIPL_NUMERO, ETUD_NUMERO, ADR_NOM, ADR_PRENOM FROM %1 WHERE FSPN_KEY = ? AND FANN_KEY = ? "
                                                 "ORDER BY ADR_NOM, ADR_PRENOM, IDIPL_NUMERO")
                                      .arg(c.table("VrelInscriptionEtudiant")),
                                  {specialite, annee});
    for (const auto& candidat : candidats) {
        const QVariant idipl = candidat.value(0);
        QVariantMap v{{QStringLiteral("dlogKey"), dlog},           {QStringLiteral("xSession"), session},
                      {QStringLiteral("fspnKey"), specialite},     {QStringLiteral("fannKey"), annee},
                      {QStringLiteral("idiplNumero"), idipl},      {QStringLiteral("etudNumero"), candidat.value(1)},
                      {QStringLiteral("adrNom"), candidat.value(2)}, {QStringLiteral("adrPrenom"), candidat.value(3)}};
        // His semesters, the last one first: it carries the result of the year, its mark the
        // latest session's.
        const auto semestres = c.rows(QStringLiteral("SELECT p.MPAR_LIBELLE, COALESCE(r.IMRSEM_SESSION, r.IMRSEM_SESSION2, r.IMRSEM_SESSION1), r.IMRSEM_POINTS, r.IMRSEM_OBTENTION FROM %1 r "
                                                     "JOIN %2 rs ON rs.MRSEM_KEY = r.MRSEM_KEY JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                                     "JOIN %4 p ON p.MPAR_KEY = rs.MPAR_KEY WHERE r.IDIPL_NUMERO = ? "
                                                     "ORDER BY s.MSEM_ORDRE DESC, r.IMRSEM_KEY")
                                          .arg(c.table("VrelInscriptionSemestre"), c.table("VrelMaquetteRepartitionSem"),
                                               c.table("VrelMaquetteSemestre"), c.table("VrelMaquetteParcours")),
                                      {idipl});
        if (!semestres.isEmpty()) {
            const QVariantList& dernier = semestres.first();
            v.insert(QStringLiteral("mparLibelle"), dernier.value(0));
            v.insert(QStringLiteral("xdaeMoyenne"), dernier.value(1));
            v.insert(QStringLiteral("xdaeResultat"), resultat(dernier.value(3)));
            double points = 0;
            bool aDesPoints = false;
            for (const auto& s : semestres)
                if (!foundation::isEmptyValue(s.value(2))) {
                    points += s.value(2).toDouble();
                    aDesPoints = true;
                }
            if (aDesPoints)
                v.insert(QStringLiteral("xdaePoints"), points);
        }
        const auto elements = c.rows(QStringLiteral("SELECT e.MEC_CODE, e.MEC_LIBELLE, COALESCE(ie.IMREC_SESSION2, ie.IMREC_SESSION1) FROM %1 ie "
                                                    "JOIN %2 re ON re.MREC_KEY = ie.MREC_KEY JOIN %3 e ON e.MEC_KEY = re.MEC_KEY "
                                                    "WHERE ie.IDIPL_NUMERO = ? ORDER BY e.MEC_CODE, ie.IMREC_KEY")
                                         .arg(c.table("VrelInscriptionEc"), c.table("VrelMaquetteRepartitionEc"), c.table("VrelMaquetteEc")),
                                     {idipl});
        for (int i = 0; i < elements.size() && i < 6; ++i) {
            const QString prefixe = QStringLiteral("xdaeEc%1").arg(i + 1);
            v.insert(prefixe + QStringLiteral("Code"), elements[i].value(0));
            v.insert(prefixe + QStringLiteral("Libelle"), elements[i].value(1));
            v.insert(prefixe + QStringLiteral("Note"), elements[i].value(2));
        }
        c.insert(entite, v);
    }
}

} // namespace

void registerEditionsDaeuProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdInsXdaeu"), remplirDaeu);
}

} // namespace orvanel
