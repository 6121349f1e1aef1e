// The rules of tutorial-equivalent hours, by case: the ratio with its product taken first, the
// TP-at-TD rule of the statutory staff of three corps, other hours without ratio, and a ratio
// that cannot be used.
#include "database/editions/HeuresServices.h"

#include <gtest/gtest.h>

namespace {

using namespace services;

// The first argument is the numerator and the second the denominator, so r(2, 3) is two thirds. A
// ratio with a missing side can't be built here; those cases write braces with std::nullopt.
RatioHoraire r(qlonglong n, qlonglong d) { return {n, d}; }
const QString fonction553 = QStringLiteral("OUI$Enseignant$UNIV$553$CARRIERE$192$0$$PEU$384$");

struct Cas {
    const char* nom;
    LigneHeures ligne;
    QString fonction;
    QString attendu; // "" for no value
};

TEST(HeuresServices, RowTotalsByCase)
{
    const RatioHoraire cm = r(3, 2), td = r(1, 1), tp = r(2, 3);
    // Each row gives its hours in the order CM, TD, TP, other hours, followed by the CM, TD and TP
    // ratios. "all kinds" thus adds 2 × 3/2 + 4 × 1 + 6 × 2/3 + 1 = 3 + 4 + 4 + 1 = 12.
    const QList<Cas> cas = {
        {"corps 553 of the institution: TP at the TD ratio", {0, 0, 10, 0, cm, td, tp}, fonction553, "10.00"},
        {"a Vacataire: TP at its own ratio", {0, 0, 10, 0, cm, td, tp}, "OUI$Vacataire$UNIV$553$$0$0$$EXT$0$", "6.67"},
        {"another establishment", {0, 0, 10, 0, cm, td, tp}, "OUI$Enseignant$AILLEURS$553$$192$0$$PEA$0$", "6.67"},
        {"corps 551 and 567 too", {0, 0, 3, 0, cm, td, tp}, "OUI$Enseignant$UNIV$567$$192$0$$PEU$0$", "3.00"},
        {"another corps", {0, 0, 3, 0, cm, td, tp}, "OUI$Enseignant$UNIV$554$$192$0$$PEU$0$", "2.00"},
        {"doctoral contract: corps 551", {0, 0, 3, 0, cm, td, tp}, "OUI$Doctorant$UNIV$999$$64$0$DOCTORAL$E3C$0$", "3.00"},
        {"no record: never the rule", {0, 0, 3, 0, cm, td, tp}, "", "2.00"},
        {"a record of 9 items: never the rule", {0, 0, 3, 0, cm, td, tp}, "OUI$Enseignant$UNIV$553$$192$0$$PEU", "2.00"},
        {"CM 3/2, product first", {10, 0, 0, 0, cm, td, tp}, fonction553, "15.00"},
        {"other hours without ratio", {0, 0, 0, Decimal::fromDigits(55, 1), cm, td, tp}, "", "5.50"},
        {"all kinds", {2, 4, 6, 1, cm, td, tp}, "", "12.00"},
        {"TP denominator zero", {0, 0, 10, 0, cm, td, r(2, 0)}, "", ""},
        {"TP denominator zero, TP at TD", {0, 0, 10, 0, cm, td, r(2, 0)}, fonction553, "10.00"},
        {"TD denominator missing", {0, 3, 0, 0, cm, {1, std::nullopt}, tp}, "", ""},
        {"no hour code, no hours", {0, 3, 0, 0, {}, td, {}}, "", "3.00"},
        {"numerator missing", {2, 0, 0, 0, {std::nullopt, 2}, td, tp}, "", ""},
    };
    for (const Cas& c : cas) {
        // UNIV is the institution the record is compared with, so the record carrying AILLEURS
        // keeps the TP ratio: 10 × 2/3, written 6.67.
        const ContexteAgent ctx = contexteDepuisFonction(c.fonction, QStringLiteral("UNIV"));
        // A total that can't be computed is written as an empty string, which is how the cases
        // expecting "" check for a missing value.
        EXPECT_EQ(ecrireHeures(totalLigne(c.ligne, ctx)), c.attendu) << c.nom;
    }
}

TEST(HeuresServices, ExactDecimalsAndTheirWriting)
{
    const auto v = heuresEquivalentTd(10, r(2, 3));
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, Decimal::fraction(20, 3)) << "not 6.67 before it is written";
    // The exact fraction makes three times 20/3 equal 20; adding 6.67 three times would give
    // 20.01.
    EXPECT_EQ(*v + *v + *v, Decimal(20));
    // The second argument of fromDigits is the number of decimal places: 125 with one place is
    // 12.5, written with two places.
    EXPECT_EQ(ecrireHeures(Decimal::fromDigits(125, 1), QLatin1Char(',')), "12,50");
    EXPECT_EQ(ecrireHeures(std::nullopt), "");
    EXPECT_EQ(*heuresEquivalentTd(6, r(2, 3)), Decimal(4));
    EXPECT_EQ(*heuresEquivalentTd(0, r(2, 0)), Decimal(0)) << "no hours need no ratio";
}

TEST(HeuresServices, SumsOfRowsKeepTheirColumnsAndLoseTheTotalWithAnUncomputedRow)
{
    const RatioHoraire cm = r(3, 2), td = r(1, 1), tp = r(2, 3);
    // Row a is worth 2 × 3/2 + 3 × 2/3 = 5 and row b 1 + 4 = 5, hence the total of 10.00. The row
    // sans has one TP hour over a zero denominator.
    const LigneHeures a{2, 0, 3, 0, cm, td, tp}, b{0, 1, 0, 4, cm, td, tp}, sans{0, 0, 1, 0, cm, td, r(1, 0)};
    const SommeHeures s = sommer({a, b}, {});
    EXPECT_EQ(s.cm, Decimal(2));
    EXPECT_EQ(s.tp, Decimal(3));
    EXPECT_EQ(ecrireHeures(s.total), "10.00");
    const SommeHeures t = sommer({a, sans}, {});
    // The TP column still adds the row that has no total: 3 + 1 = 4.
    EXPECT_EQ(t.tp, Decimal(4));
    EXPECT_FALSE(t.total.has_value());
}

} // namespace
