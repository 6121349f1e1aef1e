/*
 * Keeps one user's save of a candidate's results from overwriting another's. The version is moved
 * on first; when that fails for a checked version, a look for the row tells a record not made yet
 * from one changed meanwhile, and the second case is refused with the candidate's name. Students
 * and outside persons take the same path with other tables and columns.
 */
#include "database/c2i/VersionCandidatC2I.h"
#include "database/core/SauvegardesPartagees.h"

#include "foundation/Value.h"

namespace orvanel {

void avancerVersionDuCandidat(database::ProcedureContext& c, bool interne, const QVariant& candidat, const QVariant& certificat, const QVariant& annee,
                              const QVariant& chargee)
{
    const QString table = c.table(interne ? QStringLiteral("VrelInscriptionC2I") : QStringLiteral("VrelInscriptionC2IExternes"));
    const QString qui = interne ? QStringLiteral("ETUD_NUMERO") : QStringLiteral("PERS_ID");
    const bool verifiee = chargee.isValid() && !chargee.isNull();
    // The call stands before the test of verifiee so that the version moves even when there is
    // nothing to compare; a false answer then counts for nothing.
    if (avancerVersion(c, interne ? QStringLiteral("VrelInscriptionC2I") : QStringLiteral("VrelInscriptionC2IExternes"),
                       interne ? QStringLiteral("ic2iVersion") : QStringLiteral("ic2ixVersion"),
                       {{QStringLiteral("c2ieKey"), certificat}, {QStringLiteral("fannKey"), annee},
                        {interne ? QStringLiteral("etudNumero") : QStringLiteral("persId"), candidat}},
                       chargee)
        || !verifiee)
        return;
    // The row's presence decides between the two cases: 0 loaded and no row passes, whereas 0 with
    // a row there, or 3 with none, goes on to the refusal.
    const bool existe = !c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE C2IE_KEY = ? AND FANN_KEY = ? AND %2 = ?").arg(table, qui), {certificat, annee, candidat})
                             .isEmpty();
    // Loaded before it was made: nothing to move yet.
    if (!existe && chargee.toLongLong() == 0)
        return;
    // Several enrolment rows may carry the same student; the lowest IDIPL_NUMERO gives the name.
    const auto n = interne ? c.rows(QStringLiteral("SELECT ADR_NOM, ADR_PRENOM FROM %1 WHERE ETUD_NUMERO = ? ORDER BY IDIPL_NUMERO")
                                        .arg(c.table(QStringLiteral("VrelInscriptionEtudiant"))),
                                    {candidat})
                           : c.rows(QStringLiteral("SELECT PERS_LIBELLE, PERS_LC FROM %1 WHERE PERS_ID = ?").arg(c.table(QStringLiteral("PalstPersonne"))),
                                    {candidat});
    const QString nom = n.isEmpty() ? QString()
                                    : QStringLiteral("%1 %2 ").arg(foundation::displayText(n.first().value(0)), foundation::displayText(n.first().value(1)));
    c.refuse(20946, QStringLiteral("Les résultats C2I de %1(%2) ont été modifiés par un autre utilisateur depuis leur chargement : rien n'est "
                                   "enregistré. Rechargez puis enregistrez de nouveau.")
                        .arg(nom.simplified().isEmpty() ? QString() : nom.simplified() + QLatin1Char(' '), foundation::displayText(candidat)));
}

} // namespace orvanel
