// The grade bands: the worked example of 23 graduates under both algorithms, no graduate, a
// spread rule that would leave a band below zero, percentages that do not total 100, and ranges
// that stop at the end of the graduates' list.
#include "BandesNotation.h"

#include <gtest/gtest.h>

using namespace bandes;

namespace {

std::array<Decimal, NombreBandes> pourcents(std::initializer_list<int> p)
{
    std::array<Decimal, NombreBandes> r{};
    int i = 0;
    for (int v : p)
        r[i++] = Decimal(v);
    return r;
}

using Effectifs = std::array<int, NombreBandes>;

TEST(BandesNotation, VingtTroisDiplomesSelonLesDeuxAlgorithmes)
{
    const auto p = pourcents({10, 25, 30, 25, 10});
    const Repartition r = repartir(p, 23, Algorithme::Repartition);
    QStringList parts;
    for (const Decimal& x : r.parts)
        parts << x.toString();
    EXPECT_EQ(parts, QStringList({"2.3", "5.75", "6.9", "5.75", "2.3"}));
    EXPECT_EQ(r.effectifs, (Effectifs{3, 5, 7, 5, 3}));
    EXPECT_EQ(repartir(p, 23, Algorithme::DerniereBande).effectifs, (Effectifs{2, 5, 6, 5, 5}));
    EXPECT_EQ(repartir(p, 0, Algorithme::Repartition).effectifs, (Effectifs{0, 0, 0, 0, 0}));
}

TEST(BandesNotation, UneRegleQuiLaisseraitUneBandeSousZeroNEstPasAppliquee)
{
    // 0, 4, 0, 0, 1 then C + 1 for d = -1; C < B would take D to -1.
    const Repartition r = repartir(pourcents({0, 80, 0, 0, 20}), 6, Algorithme::Repartition);
    EXPECT_EQ(r.effectifs, (Effectifs{0, 4, 1, 0, 1}));
}

TEST(BandesNotation, LesPourcentagesDoiventTotaliserCent)
{
    struct Cas {
        QStringList textes;
        bool lus;
        bool cent;
    };
    const QList<Cas> cas{
        {{"10", "25", "30", "25", "10"}, true, true},  {{"10", "25", "30", "25", "9"}, true, false},
        {{"10", "25", "30", "25", "11"}, true, false}, {{"12,5", "25", "25", "25", "12.5"}, true, true},
        {{"", "50", "", "", "50"}, true, true},        {{"dix", "25", "30", "25", "10"}, false, false},
        {{"-10", "45", "30", "25", "10"}, false, false}, {{"1e2", "", "", "", ""}, false, false},
    };
    for (const Cas& c : cas) {
        const auto p = lirePourcentages(c.textes);
        EXPECT_EQ(p.has_value(), c.lus) << c.textes.join('|').toStdString();
        if (p)
            EXPECT_EQ(totalisentCent(*p), c.cent) << c.textes.join('|').toStdString();
    }
}

TEST(BandesNotation, IntervallesDesMoyennesSansLirePasseLaFin)
{
    const QList<Decimal> moyennes{Decimal::fraction(1650, 100), Decimal(15), Decimal::fraction(1425, 100), Decimal(12), Decimal::fraction(1005, 100)};
    const auto t = intervalles({1, 2, 0, 1, 1}, moyennes);
    EXPECT_EQ(QList<QString>(t.begin(), t.end()), QList<QString>({"16.50 - 16.50", "14.25 - 15.00", " ", "12.00 - 12.00", "10.05 - 10.05"}));
    // More places than graduates: the band cut by the end shows what it has; past the end, a blank.
    const auto u = intervalles({3, 3, 1, 0, 0}, moyennes);
    EXPECT_EQ(QList<QString>(u.begin(), u.end()), QList<QString>({"14.25 - 16.50", "10.05 - 12.00", " ", " ", " "}));
    const auto v = intervalles({2, 2, 2, 2, 2}, {});
    EXPECT_EQ(QList<QString>(v.begin(), v.end()), QList<QString>(5, " "));
}

} // namespace
