/*
 * Turns a mark into a mention code, then looks up the number to store for it.
 */
#include "Mentions.h"

using foundation::Decimal;

Decimal arrondiDeuxDecimales(const Decimal& valeur) { return valeur.rounded(2); }

Mention mentionDeNote(const Decimal& note, const Decimal& seuil, const Decimal& base, const QList<PlancherMention>& planchers,
                      bool compense)
{
    static const Decimal vingtieme = *Decimal::parse(QStringLiteral("0.05"));
    // Floors are marks on 20, so base / 20 scales them: base 30 gives 1.50, and a floor of 12
    // becomes 18.
    const Decimal facteur = arrondiDeuxDecimales(base * vingtieme);
    // Rounding comes before the pass test: 9.995 becomes 10.00 and reaches a pass mark of 10.
    const Decimal m = arrondiDeuxDecimales(note);
    QString code;
    if (m < seuil) {
        code = compense ? QStringLiteral("RC") : QStringLiteral("Aj");
    } else if (!planchers.isEmpty()) {
        code = planchers.first().cmenCode;
        // Goes down from the highest floor so that the first one reached wins; with a single floor
        // the loop never runs.
        for (int i = qMin(3, int(planchers.size()) - 1); i >= 1; --i)
            if (planchers[i].plancher * facteur <= m) {
                code = planchers[i].cmenCode;
                break;
            }
    }
    return {code, codeDeMention(code, planchers)};
}

int codeDeMention(const QString& code, const QList<PlancherMention>& planchers)
{
    for (const auto& p : planchers)
        if (p.cmenCode == code)
            return int(p.cmenKey);
    if (code == QLatin1String("RC"))
        return 5;
    if (code == QLatin1String("Aj"))
        return 6;
    return 0;
}
