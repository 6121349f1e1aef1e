/*
 * Reads typed points and question numbers, refusing bad text with an empty optional, and adds up
 * what a test is worth from the points above 0.
 */
#include "ReglesQcm.h"

#include <QRegularExpression>

namespace qcm {

using foundation::Decimal;

std::optional<Decimal> lirePoints(const QString& texte)
{
    static const QRegularExpression forme(QStringLiteral("^-?[0-9]{1,4}([.,][0-9]{1,2})?$"));
    const QString t = texte.trimmed();
    if (!forme.match(t).hasMatch())
        return std::nullopt;
    return Decimal::parse(t);
}

std::optional<int> lireQuestion(const QString& texte)
{
    bool ok = false;
    const int n = texte.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > nombreQuestions)
        return std::nullopt;
    return n;
}

QString titrePoints(const Decimal& points) { return points.toString(2, QLatin1Char('.')); }

Decimal total(const QList<Question>& questions)
{
    Decimal somme(0);
    for (const Question& q : questions) {
        bool uneCase = false;
        for (const auto& c : q.cases)
            if (c) {
                uneCase = true;
                // A box at -0.5 adds nothing but still counts as a box: with 1 point for no
                // answer, that question is worth 0, not 1.
                if (Decimal(0) < *c)
                    somme = somme + *c;
            }
        if (!uneCase && q.rien && Decimal(0) < *q.rien)
            somme = somme + *q.rien;
    }
    return somme;
}

} // namespace qcm
