#pragma once
// Whether a C2I certificate validated by marks is obtained, from the grades of its parts and the
// year's settings. Plain functions over values, no database: the procedures store what they
// answer and the final list shows the same mean.
#include "foundation/Decimal.h"

#include <QList>

#include <array>
#include <optional>

namespace orvanel::c2i {

// One part of a candidate: its grade (none without a mark), and whether the part is validated
// otherwise than by its grade (an exemption that validates it).
struct PartieNotee {
    std::optional<foundation::Decimal> note;
    bool valideeAutrement = false;
};

// The year's settings of a certificate by marks: its number of parts, the pass average
// ("Moyenne d'obtention"), and per part whether its constraint is ticked and its obtaining mark.
// An average or obtaining mark left empty in the settings is 10.
struct ExigencesC2I {
    int nbNiveau = 0;
    foundation::Decimal moyenne{10};
    std::array<bool, 3> contrainte{};
    std::array<foundation::Decimal, 3> obtention{foundation::Decimal(10), foundation::Decimal(10), foundation::Decimal(10)};
};

// The mean over parts 1 to nbNiveau (parts beyond the list count as empty ones):
// - a part with a grade adds it to the sum and counts once;
// - a part without a grade, not validated otherwise, makes the mean empty;
// - a part without a grade validated otherwise is left out of the mean;
// - no part counted: the mean is empty.
// The sum over the count is exact, then rounded to two decimals, half away from zero.
std::optional<foundation::Decimal> moyenneDesParties(const QList<PartieNotee>& parties, int nbNiveau);

// Obtained when the certificate has at least one part, every part has a grade or is validated
// otherwise, each part whose constraint is ticked is validated otherwise or has a grade at least
// its obtaining mark, and the mean over the parts (two decimals, as the final list shows it) is
// at least the pass average. A certificate whose every part is validated otherwise has no mean
// to reach and is obtained.
bool certificatObtenu(const ExigencesC2I& exigences, const QList<PartieNotee>& parties);

} // namespace orvanel::c2i
