/*
 * Composes two print headings as text from the reference year and a diploma year record, changing
 * neither.
 */
#include "EntetesEditions.h"

#include "Superviseur.h"
#include "foundation/Value.h"

namespace entetes {

QString annee(const Superviseur& app)
{
    const QVariant annee = app.anneeReference();
    // Only the exact text "NON" gives the pair: 2025 becomes "2025 / 2026".
    if (app.anneeCivile() == QLatin1String("NON"))
        return QStringLiteral("%1 / %2").arg(foundation::displayText(annee)).arg(annee.toInt() + 1);
    return foundation::displayText(annee);
}

QString diplome(const orm::RecordPtr& d)
{
    // A null record gives an empty text for every path asked.
    auto texte = [&](const char* chemin) { return d ? foundation::displayText(d->valueForKeyPath(QLatin1String(chemin))) : QString(); };
    return QStringLiteral("%1 %2 - %3 %4")
        .arg(texte("toVrelFormationDiplome.fgraCode"))
        .arg(d ? d->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau")).toInt() : 0)
        .arg(texte("toVrelFormationDiplome.fdipLibelle"), texte("toVrelFormationSpecialisation.fspnLibelle"));
}

} // namespace entetes
