/*
 * Computes a group count by rounding a quotient up, and scales hours by a fraction; neither
 * function keeps any state.
 */
#include "database/MaquetteCalculs.h"

#include "foundation/Value.h"

namespace orvanel {

int nombreDeGroupes(qlonglong effectif, qlonglong seuil)
{
    if (effectif <= 0 || seuil <= 0)
        return 0;
    // Hundredths of the quotient, rounded as "%.2f" would on the exact value.
    const qlonglong centiemes = (effectif * 200 + seuil) / (2 * seuil);
    // 2001 over 1000 gives 200 hundredths, hence 2 groups; 2010 gives 201, hence 3.
    return int(centiemes / 100 + (centiemes % 100 != 0 ? 1 : 0));
}

std::optional<float> heuresEquivalentTd(float heures, float groupes, const QVariant& numerateur, const QVariant& denominateur)
{
    if (foundation::isEmptyValue(numerateur) || foundation::isEmptyValue(denominateur))
        return std::nullopt;
    const float d = denominateur.toFloat();
    if (d == 0.0f)
        return std::nullopt;
    return heures * groupes * numerateur.toFloat() / d;
}

} // namespace orvanel
