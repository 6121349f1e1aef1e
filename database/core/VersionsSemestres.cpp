#include "database/core/VersionsSemestres.h"
#include "database/core/ChainesProcedures.h"
#include "database/core/NomEtudiant.h"
#include "database/core/SauvegardesPartagees.h"

#include <QHash>

namespace orvanel {

QList<qlonglong> semestresInscrits(database::ProcedureContext& c, qlonglong idipl)
{
    QList<qlonglong> out;
    for (const auto& r : c.rows(QStringLiteral("SELECT MRSEM_KEY FROM %1 WHERE IDIPL_NUMERO = ? ORDER BY MRSEM_KEY").arg(c.table(QStringLiteral("VrelInscriptionSemestre"))),
                                {idipl}))
        out << r.value(0).toLongLong();
    return out;
}

QList<qlonglong> semestresDeParite(database::ProcedureContext& c, qlonglong idipl, qlonglong fannKey, qlonglong parite)
{
    QList<qlonglong> out;
    for (const auto& r : c.rows(QStringLiteral("SELECT i.MRSEM_KEY FROM %1 i JOIN %2 rs ON rs.MRSEM_KEY = i.MRSEM_KEY JOIN %3 s ON s.MSEM_KEY = rs.MSEM_KEY "
                                               "WHERE i.IDIPL_NUMERO = ? AND i.FANN_KEY = ? AND s.MSEM_ORDRE % 2 = ? ORDER BY i.MRSEM_KEY")
                                    .arg(c.table(QStringLiteral("VrelInscriptionSemestre")), c.table(QStringLiteral("VrelMaquetteRepartitionSem")),
                                         c.table(QStringLiteral("VrelMaquetteSemestre"))),
                                {idipl, fannKey, parite % 2}))
        out << r.value(0).toLongLong();
    return out;
}

void avancerVersionsDesSemestres(database::ProcedureContext& c, qlonglong idipl, const QList<qlonglong>& mrsems)
{
    const auto refuser = [&](int code, const QString& texte) {
        c.refuse(code, texte.arg(nomEtNumero(c, idipl)));
    };
    if (c.isEmpty(QStringLiteral("versionchaine")))
        refuser(20944, QStringLiteral("Enregistrement sans la version chargee de la ligne de %1 : rechargez puis enregistrez de nouveau."));
    const QString table = c.table(QStringLiteral("VrelInscriptionSemestre"));
    QHash<qlonglong, qlonglong> versions;
    const auto items = lireChaine(c, c.text(QStringLiteral("versionchaine")), 3, 20945, QStringLiteral("Chaine mal formee : versionchaine"));
    for (const auto& i : items)
        if (i.value(0) == idipl)
            versions.insert(i.value(1), i.value(2));
    for (const qlonglong mrsem : mrsems) {
        // A semester the student is not registered to: the save's own check names it.
        if (c.rows(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ? AND MRSEM_KEY = ?").arg(table), {idipl, mrsem}).isEmpty())
            continue;
        if (!versions.contains(mrsem))
            refuser(20944, QStringLiteral("Enregistrement sans la version chargee de la ligne de %1 : rechargez puis enregistrez de nouveau."));
        if (!avancerVersion(c, QStringLiteral("VrelInscriptionSemestre"), QStringLiteral("imrsemVersion"),
                            {{QStringLiteral("idiplNumero"), idipl}, {QStringLiteral("mrsemKey"), mrsem}}, versions.value(mrsem)))
            refuser(20942, QStringLiteral("Les résultats de %1 ont été modifiés par un autre utilisateur depuis leur chargement : rien n'est "
                                          "enregistré. Rechargez puis enregistrez de nouveau."));
    }
    // The chain given back as the window now holds it, so that it saves on from there.
    QString rendue;
    for (const auto& i : items)
        rendue += QStringLiteral("%1$%2$%3$").arg(i.value(0)).arg(i.value(1)).arg(i.value(2) + (i.value(0) == idipl && mrsems.contains(i.value(1)) ? 1 : 0));
    c.setOutput(QStringLiteral("versionchaine"), rendue + QLatin1Char('$'));
}

} // namespace orvanel
