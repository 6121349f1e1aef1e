#pragma once
// A C2I candidate's mean over the parts of a certificate validated by marks, as the final list
// shows it, filters on it and prints it. A plain function over values: no widget, no database.
#include "foundation/Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace orvanel::c2i {

// What one part of a candidate holds: its grade, as the record gives it (a decimal, a number, a
// text with "," or "." as the decimal mark, or nothing), and its state (0 while the part is not
// obtained; a null state counts as 0).
struct PartieCandidat {
    QVariant note;
    QVariant etat;
};

// The grade of a part as an exact decimal: nothing when it is empty (null, "", "<null>", "NaN",
// "*nil*") or is not a number ("abs"). "12,5" and "12.5" are the same grade.
std::optional<foundation::Decimal> notePartie(const QVariant& note);

// The mean over parts 1 to nbNiveau (parts beyond the list, or beyond nbNiveau, do not count):
// - a part with a grade adds it to the sum and counts once;
// - a part without a grade whose state is 0 (not obtained) makes the mean empty, whatever the
//   other parts hold;
// - a part without a grade whose state is not 0 (obtained another way) is left out of the mean
//   and does not make it empty;
// - no part counted (nbNiveau 0, or every part left out): the mean is empty.
// The sum over the count is exact, then rounded to two decimals, half away from zero: grades 12
// and 14 give 13; 12.345 and 13 give 12.67.
std::optional<foundation::Decimal> moyenneParties(const QList<PartieCandidat>& parties, int nbNiveau);

// The same mean as a record value: the decimal, or the null value when it is empty.
QVariant moyennePartiesValeur(const QList<PartieCandidat>& parties, int nbNiveau);

} // namespace orvanel::c2i
