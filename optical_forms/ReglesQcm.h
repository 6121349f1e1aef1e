#pragma once
// The rules of the multiple-choice grids, apart from the widgets: points typed, questions of a
// zone, and the total a test is worth.
#include "foundation/Decimal.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace qcm {

constexpr int nombreQuestions = 60;
constexpr int nombreCases = 4;

// Points as typed: an optional minus, digits, then at most two decimals after a comma or a point
// ("1,5" and "1.5" alike). Nothing when the text is not such a number.
std::optional<foundation::Decimal> lirePoints(const QString& texte);
// A question number of the grid (1 to 60), blanks around allowed; nothing otherwise.
std::optional<int> lireQuestion(const QString& texte);
// The title a stored value of points takes ("1.50").
QString titrePoints(const foundation::Decimal& points);

// The points of one question: boxes 1 to 4 and the no-answer column (nothing: not used).
struct Question {
    std::array<std::optional<foundation::Decimal>, nombreCases> cases;
    std::optional<foundation::Decimal> rien;
};
// What the test is worth: the boxes worth more than 0 of every question, and the no-answer
// points of the questions without any box.
foundation::Decimal total(const QList<Question>& questions);

} // namespace qcm
