#pragma once
// The grade bands of the supplement's grading rubric: the graduates of a track spread into five
// bands A to E from the bands' percentages, and the range of averages each band holds.
#include "foundation/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace bandes {

using foundation::Decimal;

constexpr int NombreBandes = 5; // A, B, C, D, E in this order

enum class Algorithme {
    Repartition,  // the drift is spread over the bands, the middle one first
    DerniereBande // the drift is taken on band E alone
};

// The five percentages as typed, digits with a decimal point or comma; an empty field is 0.
// Nothing when a field is anything else (a sign, an exponent, a text).
std::optional<std::array<Decimal, NombreBandes>> lirePourcentages(const QStringList& textes);

// Whether the five percentages total exactly 100: the bands are only computed then.
bool totalisentCent(const std::array<Decimal, NombreBandes>& pourcentages);

struct Repartition {
    std::array<Decimal, NombreBandes> parts;  // exact share of each band: p x N / 100
    std::array<int, NombreBandes> effectifs{}; // whole counts, adjusted, never negative
};

// The bands of `diplomes` graduates. Each count starts as the whole part of its share; the drift d
// is their total minus the graduates. The last-band algorithm takes d off band E. The spread
// algorithm, when d is not 0, applies in this order each rule whose condition holds for d: 1, 3 or
// 5: C - 1; -1, -3 or -5: C + 1; 4 or 5: A, B, D and E - 1; -4 or -5: A, B, D and E + 1; 2 or 3:
// B - 1 and D - 1 when A is 1, else A - 1 and E - 1; -2 or -3: B + 1 and D + 1 when A is 1, else
// A + 1 and E + 1; then, when C < B: C + 2, B - 1, D - 1; then, when B < A: B + 1, D + 1, A - 1,
// E - 1. A rule that would leave a count below 0 is not applied.
Repartition repartir(const std::array<Decimal, NombreBandes>& pourcentages, int diplomes, Algorithme algorithme);

// The range each band shows, from the graduates' averages sorted from the highest down: band A
// takes the first counts, B the next, and so on. A band with a positive count shows "%.2f - %.2f"
// (its lowest average, then its highest, two decimals with a point); a band with no graduate, or
// whose place lies past the end of the list, shows one blank. A band cut by the end of the list
// shows the averages it has.
std::array<QString, NombreBandes> intervalles(const std::array<int, NombreBandes>& effectifs, const QList<Decimal>& moyennesDecroissantes);

} // namespace bandes
