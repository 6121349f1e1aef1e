#include "database/curriculum/MaquetteCalculs.h"

#include "foundation/Value.h"

namespace orvanel {

int nombreDeNiveaux(qlonglong depart, qlonglong arrivee) { return int(qMax<qlonglong>(1, arrivee - depart)); }

int nombreDeGroupes(qlonglong effectif, qlonglong seuil)
{
    if (effectif <= 0 || seuil <= 0)
        return 0;
    // The quotient rounded up, in integers: a single student over the size makes one more group.
    return int((effectif + seuil - 1) / seuil);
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
