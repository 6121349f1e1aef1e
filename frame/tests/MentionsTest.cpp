// The mention of a mark, on the floors of a speciality, as every jury computes it.
#include "Mentions.h"

#include <gtest/gtest.h>

namespace {

using foundation::Decimal;

Decimal d(const char* texte) { return *Decimal::parse(QLatin1String(texte)); }

// Floors 10 P, 12 AB, 14 B, 16 TB (keys 1 to 4), then as many more as asked.
QList<PlancherMention> planchers(int combien = 4)
{
    const PlancherMention tous[] = {{d("10"), 1, "P"}, {d("12"), 2, "AB"}, {d("14"), 3, "B"}, {d("16"), 4, "TB"}, {d("18"), 7, "F"}};
    QList<PlancherMention> out;
    for (int i = 0; i < combien; ++i)
        out << tous[i];
    return out;
}

TEST(MentionsTest, TheMentionOfAMark)
{
    struct Cas {
        const char *note, *seuil, *base;
        int nombreDePlanchers;
        bool compense;
        const char* code;
        int codeStocke;
    };
    const Cas cas[] = {
        // Below the pass mark, with and without compensation, whatever the floors.
        {"9.99", "10", "20", 4, false, "Aj", 6},
        {"9.99", "10", "20", 4, true, "RC", 5},
        {"9.99", "10", "20", 0, true, "RC", 5},
        // Each floor reached exactly.
        {"10", "10", "20", 4, false, "P", 1},
        {"12", "10", "20", 4, false, "AB", 2},
        {"14", "10", "20", 4, false, "B", 3},
        {"16", "10", "20", 4, false, "TB", 4},
        {"19", "10", "20", 4, false, "TB", 4},
        {"11.99", "10", "20", 4, false, "P", 1},
        // Rounded to two decimals first, a half away from zero.
        {"11.996", "10", "20", 4, false, "AB", 2},
        {"11.995", "10", "20", 4, false, "AB", 2},
        {"11.994", "10", "20", 4, false, "P", 1},
        {"9.995", "10", "20", 4, false, "P", 1},
        {"9.994", "10", "20", 4, true, "RC", 5},
        // A base of 30: floors times 1.5, the pass mark on the same scale.
        {"21", "15", "30", 4, false, "B", 3},
        {"20.99", "15", "30", 4, false, "AB", 2},
        {"15", "15", "30", 4, false, "P", 1},
        // A base of 10 (factor 0.5) and of 100 (factor 5).
        {"6", "5", "10", 4, false, "AB", 2},
        {"5.99", "5", "10", 4, false, "P", 1},
        {"4.99", "5", "10", 4, true, "RC", 5},
        {"80", "50", "100", 4, false, "TB", 4},
        {"79.99", "50", "100", 4, false, "B", 3},
        {"49.99", "50", "100", 4, false, "Aj", 6},
        // A base whose factor is rounded: 33.3 / 20 = 1.665 gives 1.67, so 12 x 1.67 = 20.04.
        {"20.04", "16.65", "33.3", 4, false, "AB", 2},
        {"20.03", "16.65", "33.3", 4, false, "P", 1},
        // A pass mark above the lowest floor: from the pass mark the lowest floor's mention.
        {"11", "11", "20", 2, false, "P", 1},
        {"10.5", "11", "20", 2, false, "Aj", 6},
        {"10.5", "11", "20", 2, true, "RC", 5},
        // Floors past the fourth are never reached.
        {"19", "10", "20", 5, false, "TB", 4},
        // One floor: every mark from the pass mark.
        {"8", "8", "20", 1, false, "P", 1},
        {"19.5", "10", "20", 1, false, "P", 1},
        // No floor at all: nothing to give from the pass mark.
        {"15", "10", "20", 0, false, "", 0},
    };
    for (const Cas& c : cas) {
        const Mention m = mentionDeNote(d(c.note), d(c.seuil), d(c.base), planchers(c.nombreDePlanchers), c.compense);
        EXPECT_EQ(m, (Mention{QLatin1String(c.code), c.codeStocke}))
            << c.note << " / " << c.seuil << " on " << c.base << " with " << c.nombreDePlanchers << " floors: " << m.code.toStdString();
    }
}

TEST(MentionsTest, StoredCodes)
{
    EXPECT_EQ(codeDeMention("RC", {}), 5);
    EXPECT_EQ(codeDeMention("Aj", {}), 6);
    EXPECT_EQ(codeDeMention("", {}), 0);
    EXPECT_EQ(codeDeMention("B", planchers()), 3);
    // A floor of the speciality whose mention is coded "RC" keeps its own key.
    EXPECT_EQ(codeDeMention("RC", {{d("10"), 9, "RC"}}), 9);
    EXPECT_EQ(codeDeMention("rc", planchers()), 0);
}

TEST(MentionsTest, TwoDecimalsAHalfAwayFromZero)
{
    const struct {
        const char *valeur, *arrondi;
    } cas[] = {{"2.675", "2.68"}, {"2.665", "2.67"}, {"2.6749", "2.67"}, {"-2.675", "-2.68"}, {"1.005", "1.01"}, {"12", "12"}};
    for (const auto& c : cas)
        EXPECT_EQ(arrondiDeuxDecimales(d(c.valeur)), d(c.arrondi)) << c.valeur;
}

} // namespace
