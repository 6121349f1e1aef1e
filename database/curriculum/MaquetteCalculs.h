#pragma once
// The arithmetic of the curriculum that the database and the windows share.
#include <QVariant>

#include <optional>

namespace orvanel {

// Levels a diploma opens: one per year between its entry and exit levels (a licence goes from 0
// to 3), at least one.
int nombreDeNiveaux(qlonglong depart, qlonglong arrivee);

// Groups an enrolment needs: enrolment / group size rounded up. 0 when either is not above 0.
int nombreDeGroupes(qlonglong effectif, qlonglong seuil);

// Equivalent tutorial hours: hours x groups x numerator / denominator of the hour code, the
// multiplications first, in single precision. Nothing when the ratio is unknown or its
// denominator is 0.
std::optional<float> heuresEquivalentTd(float heures, float groupes, const QVariant& numerateur, const QVariant& denominateur);

} // namespace orvanel
