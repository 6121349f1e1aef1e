/*
 * Judges a certificate first part by part, then on the mean of its grades. Both steps read the
 * parts through one bounded lookup, so a list shorter than the number of parts acts as if filled
 * up with empty ones.
 */
#include "database/c2i/ObtentionC2I.h"

#include <algorithm>

namespace orvanel::c2i {

using foundation::Decimal;

namespace {

PartieNotee partie(const QList<PartieNotee>& parties, int k) { return k < parties.size() ? parties.at(k) : PartieNotee{}; }

} // namespace

std::optional<Decimal> moyenneDesParties(const QList<PartieNotee>& parties, int nbNiveau)
{
    Decimal somme;
    qlonglong compte = 0;
    for (int k = 0; k < nbNiveau; ++k) {
        const PartieNotee p = partie(parties, k);
        if (p.note) {
            somme = somme + *p.note;
            ++compte;
        } else if (!p.valideeAutrement) {
            // A part neither graded nor validated leaves the candidate without a mean.
            return std::nullopt;
        }
    }
    if (compte == 0)
        return std::nullopt;
    return (somme / Decimal(compte)).rounded(2);
}

bool certificatObtenu(const ExigencesC2I& e, const QList<PartieNotee>& parties)
{
    // The settings hold three constraints and marks, so a larger nbNiveau must not index past
    // them.
    const int n = std::min(e.nbNiveau, 3);
    if (n <= 0)
        return false;
    for (int k = 0; k < n; ++k) {
        const PartieNotee p = partie(parties, k);
        if (p.valideeAutrement)
            continue;
        if (!p.note || (e.contrainte[k] && *p.note < e.obtention[k]))
            return false;
    }
    const auto moyenne = moyenneDesParties(parties, n);
    // Past the loop, an empty mean implies no grades at all. Grades 9 and 10.5 give 9.75, short of
    // 10.
    return !moyenne || !(*moyenne < e.moyenne);
}

} // namespace orvanel::c2i
