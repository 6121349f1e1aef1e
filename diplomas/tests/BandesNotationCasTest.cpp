// The grade bands of the grading rubric, checked against counts and ranges worked out by hand:
// the percentages as typed, their total, the counts of both algorithms and the bands' ranges.
#include "BandesNotation.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace bandes;

namespace {

// Precondition: the text is a valid number, as the result of parse is dereferenced directly.
// Percentages and averages thus stay decimal from the literal to the comparison, which the cases
// on whole shares depend on.
Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

// Fills the bands from A onwards. The array has a fixed size and the index is not tested, so give
// at most NombreBandes texts. It also builds the expected shares, which have the same shape.
std::array<Decimal, NombreBandes> pourcentages(std::initializer_list<const char*> textes)
{
    std::array<Decimal, NombreBandes> r{};
    int i = 0;
    for (const char* t : textes)
        r[i++] = d(t);
    return r;
}

// Gives the counts as one text such as "3,5,7,5,3", so a failure shows all the bands together and
// not just the first one that differs.
QString decrire(const std::array<int, NombreBandes>& effectifs)
{
    QStringList r;
    for (int e : effectifs)
        r << QString::number(e);
    return r.join(QLatin1Char(','));
}

// Expected shares go through the same parsing and the same toString as the computed ones, so the
// way a number was typed in a table does not matter.
QString decrire(const std::array<Decimal, NombreBandes>& parts)
{
    QStringList r;
    for (const Decimal& p : parts)
        r << p.toString();
    return r.join(QLatin1Char(' '));
}

// One row feeds both algorithms with the same percentages and number of graduates, so each case
// also shows where their counts part. When the shares are all whole, the two columns are equal.
struct CasRepartition {
    const char* nom;
    std::initializer_list<const char*> pourcentages;
    int diplomes;
    // Starts from the shares cut to whole numbers, then hands out the missing graduates. For 23
    // graduates: 2, 5, 6, 5, 2 make 20, so d is -3; C gets one, then A and E one each because A is
    // 2, giving 3, 5, 7, 5, 3.
    std::array<int, NombreBandes> repartition; // spread algorithm
    // A to D keep their shares cut to whole numbers and E takes all that remains. For 23
    // graduates: 2, 5, 6 and 5 make 18, so E gets 5 although its own share is 2.3.
    std::array<int, NombreBandes> derniereBande;
};

// Percentages totalling 100 leave a drift d of 0 to -4 (the five shares' fractions sum below 5).
const CasRepartition kCas[] = {
    // d = 0: nothing changes, not even the two final rules.
    {"d 0", {"10", "20", "40", "20", "10"}, 100, {10, 20, 40, 20, 10}, {10, 20, 40, 20, 10}},
    {"d 0, C < B et B < A laisses tels quels", {"30", "30", "10", "20", "10"}, 100, {30, 30, 10, 20, 10}, {30, 30, 10, 20, 10}},
    // d = -1: C + 1.
    {"d -1, A 2", {"20", "20", "25", "25", "10"}, 10, {2, 2, 3, 2, 1}, {2, 2, 2, 2, 2}},
    {"d -1, A 1", {"10", "30", "25", "25", "10"}, 10, {1, 3, 3, 2, 1}, {1, 3, 2, 2, 2}},
    // d = -2: A + 1 and E + 1, or B + 1 and D + 1 when A is 1.
    {"d -2, A 2", {"12.5", "22.5", "30", "22.5", "12.5"}, 20, {3, 4, 6, 4, 3}, {2, 4, 6, 4, 4}},
    {"d -2, A 2, puis B < A", {"25", "15", "30", "15", "15"}, 10, {2, 2, 3, 2, 1}, {2, 1, 3, 1, 3}},
    {"d -2, A 1", {"15", "25", "30", "15", "15"}, 10, {1, 3, 3, 2, 1}, {1, 2, 3, 1, 3}},
    {"d -2, A 1, puis C < B", {"15", "25", "20", "25", "15"}, 10, {1, 2, 4, 2, 1}, {1, 2, 2, 2, 3}},
    // d = -3: C + 1, then the rule of d = -2.
    {"d -3, exemple de 23 diplomes", {"10", "25", "30", "25", "10"}, 23, {3, 5, 7, 5, 3}, {2, 5, 6, 5, 5}},
    {"d -3, A 0, puis B < A", {"18.75", "18.75", "18.75", "18.75", "25"}, 4, {0, 1, 1, 1, 1}, {0, 0, 0, 0, 4}},
    {"d -3, A 1", {"19", "28", "35", "8", "10"}, 10, {1, 3, 4, 1, 1}, {1, 2, 3, 0, 4}},
    // d = -4: A, B, D and E + 1; the rule of A being 1 is not for -4.
    {"d -4, A 1", {"18", "18", "28", "18", "18"}, 10, {2, 2, 2, 2, 2}, {1, 1, 2, 1, 5}},
    {"d -4, A 2, puis C < B et B < A", {"28", "18", "18", "18", "18"}, 10, {2, 2, 3, 2, 1}, {2, 1, 1, 1, 5}},
    // The two final rules are tried once, C < B first (false at 1,0,0,0,9): B < A then makes it
    // true, and it stays so (the other order would give 0,0,2,0,8).
    {"C < B avant B < A, une seule fois", {"5", "5", "5", "5", "80"}, 10, {0, 1, 0, 1, 8}, {0, 0, 0, 0, 10}},
    // A rule that would leave a count below 0 is not applied at all.
    {"C < B avec D a 0", {"35", "35", "25", "0", "5"}, 10, {3, 4, 2, 1, 0}, {3, 3, 2, 0, 2}},
    {"B < A avec E a 0", {"50", "25", "25", "0", "0"}, 10, {5, 2, 3, 0, 0}, {5, 2, 2, 0, 1}},
    {"aucun diplome", {"10", "25", "30", "25", "10"}, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"aucun diplome, tout en E", {"0", "0", "0", "0", "100"}, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    // Whole shares that binary doubles put just below the whole number, depending on the order
    // of the operations (p / 100 x N, p x (N / 100)): the counts are the shares and d is 0.
    {"parts entieres 29, 57, 14", {"29", "57", "14", "0", "0"}, 100, {29, 57, 14, 0, 0}, {29, 57, 14, 0, 0}},
    {"parts entieres sur 125", {"5.6", "11.2", "22.4", "32.8", "28"}, 125, {7, 14, 28, 41, 35}, {7, 14, 28, 41, 35}},
    {"parts entieres sur 116", {"25", "50", "25", "0", "0"}, 116, {29, 58, 29, 0, 0}, {29, 58, 29, 0, 0}},
    {"parts entieres sur 200", {"14.5", "28.5", "57", "0", "0"}, 200, {29, 57, 114, 0, 0}, {29, 57, 114, 0, 0}},
    {"parts entieres sur 1000", {"14.1", "28.7", "14.3", "28.2", "14.7"}, 1000, {141, 287, 143, 282, 147}, {141, 287, 143, 282, 147}},
};

// After the drift, C < B moves one graduate from B and one from D to C: 1, 3, 2, 3, 1 becomes 1,
// 2, 4, 2, 1. Then B < A moves one from A to B and one from E to D: 3, 2, 3, 2, 2 becomes 2, 3, 3,
// 3, 1. Both keep the total unchanged, and each is skipped whole if a band would fall below 0.
TEST(RepartirCas, AlgorithmeDeRepartition)
{
    for (const CasRepartition& c : kCas) {
        SCOPED_TRACE(c.nom);
        const Repartition r = repartir(pourcentages(c.pourcentages), c.diplomes, Algorithme::Repartition);
        EXPECT_EQ(decrire(r.effectifs), decrire(c.repartition));
        // Adds up the expected counts, not the computed ones: it guards against a slip in a row
        // typed by hand. Together with the equality above, it also means that the spread neither
        // loses nor invents a graduate.
        int total = 0;
        for (int e : c.repartition)
            total += e;
        EXPECT_EQ(total, c.diplomes); // the table itself: every band's graduate counted once
    }
}

// The two final rules have no part here: 2, 1, 3, 1, 3 keeps B below A, where the spread algorithm
// turns the same input into 2, 2, 3, 2, 1.
TEST(RepartirCas, AlgorithmeDeLaDerniereBande)
{
    for (const CasRepartition& c : kCas) {
        SCOPED_TRACE(c.nom);
        const Repartition r = repartir(pourcentages(c.pourcentages), c.diplomes, Algorithme::DerniereBande);
        EXPECT_EQ(decrire(r.effectifs), decrire(c.derniereBande));
    }
}

// A share is the percentage times the number of graduates over 100, kept unrounded: 33.33 % of 7
// is 2.3331. The counts are cut from these values, so an error here could move a graduate to
// another band.
TEST(RepartirCas, PartsExactes)
{
    struct Cas {
        const char* nom;
        std::initializer_list<const char*> pourcentages;
        int diplomes;
        std::initializer_list<const char*> parts;
    };
    const Cas cas[] = {
        {"exemple de 23 diplomes", {"10", "25", "30", "25", "10"}, 23, {"2.3", "5.75", "6.9", "5.75", "2.3"}},
        {"aucun diplome", {"10", "25", "30", "25", "10"}, 0, {"0", "0", "0", "0", "0"}},
        {"14.1 sur 100", {"14.1", "28.7", "14.3", "28.2", "14.7"}, 100, {"14.1", "28.7", "14.3", "28.2", "14.7"}},
        {"parts entieres 29, 57, 14", {"29", "57", "14", "0", "0"}, 100, {"29", "57", "14", "0", "0"}},
        {"parts entieres sur 125", {"5.6", "11.2", "22.4", "32.8", "28"}, 125, {"7", "14", "28", "41", "35"}},
        {"parts entieres sur 116", {"25", "50", "25", "0", "0"}, 116, {"29", "58", "29", "0", "0"}},
        {"quarts", {"18.75", "18.75", "18.75", "18.75", "25"}, 4, {"0.75", "0.75", "0.75", "0.75", "1"}},
        {"centiemes", {"33.33", "33.33", "33.34", "0", "0"}, 7, {"2.3331", "2.3331", "2.3338", "0", "0"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The shares are worked out before any graduate is handed out, so the choice of algorithm
        // must leave them unchanged.
        for (Algorithme a : {Algorithme::Repartition, Algorithme::DerniereBande}) {
            const Repartition r = repartir(pourcentages(c.pourcentages), c.diplomes, a);
            EXPECT_EQ(decrire(r.parts), decrire(pourcentages(c.parts)));
        }
    }
}

// Reading judges each text by itself and not the total: five empty texts are accepted as five
// zeros, and it is totalisentCent that refuses their sum.
TEST(LirePourcentagesCas, VirguleOuPointVideZero)
{
    struct Cas {
        const char* nom;
        QStringList textes;
        std::initializer_list<const char*> attendu;
    };
    const Cas cas[] = {
        {"entiers", {"10", "25", "30", "25", "10"}, {"10", "25", "30", "25", "10"}},
        {"point", {"12.5", "22.5", "30", "22.5", "12.5"}, {"12.5", "22.5", "30", "22.5", "12.5"}},
        {"virgule", {"12,5", "22,5", "30", "22,5", "12,5"}, {"12.5", "22.5", "30", "22.5", "12.5"}},
        {"virgule et point melanges", {"33,33", "33.33", "33,34", "0", "0"}, {"33.33", "33.33", "33.34", "0", "0"}},
        {"vides comptent 0", {"", "", "100", "", ""}, {"0", "0", "100", "0", "0"}},
        {"tous vides", {"", "", "", "", ""}, {"0", "0", "0", "0", "0"}},
        {"blancs autour", {" 10", "25 ", " 30 ", "25", "10"}, {"10", "25", "30", "25", "10"}},
        {"zero ecrit", {"0", "0,0", "0.00", "100", "0"}, {"0", "0", "0", "100", "0"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto lus = lirePourcentages(c.textes);
        // Must be an ASSERT because the value is dereferenced on the next line. It leaves the
        // whole test, so the rows after a refused one are not tried.
        ASSERT_TRUE(lus.has_value());
        EXPECT_EQ(decrire(*lus), decrire(pourcentages(c.attendu)));
    }
}

// One bad text refuses all five, rather than counting as 0 like an empty one. Both rows with a
// negative number total exactly 100 (10 + 25 - 5 + 25 + 45, for one), so the check on the total
// would not catch them.
TEST(LirePourcentagesCas, TexteOuNegatifRefuse)
{
    struct Cas {
        const char* nom;
        QStringList textes;
    };
    const Cas cas[] = {
        {"texte", {"10", "abc", "30", "25", "10"}},
        {"nombre suivi de texte", {"10", "25", "30", "25", "10%"}},
        {"lettres apres chiffres", {"10a", "25", "30", "25", "10"}},
        {"negatif", {"10", "25", "-5", "25", "45"}},
        {"negatif a virgule", {"-0,5", "25", "30", "25", "20,5"}},
        {"deux separateurs", {"10", "25", "30", "2,5.0", "10"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_FALSE(lirePourcentages(c.textes).has_value());
    }
}

// The comparison has no tolerance: 33.33 + 33.33 + 33.34 passes, while 99.999999 fails. This
// matters to repartir, whose drift stays between 0 and -4 only when the percentages total 100.
TEST(TotalisentCentCas, ExactementCent)
{
    struct Cas {
        const char* nom;
        std::initializer_list<const char*> pourcentages;
        bool attendu;
    };
    const Cas cas[] = {
        {"100 en entiers", {"10", "25", "30", "25", "10"}, true},
        {"100 en decimales", {"33.33", "33.33", "33.34", "0", "0"}, true},
        // 10.1 + 20.2 + 30.3 + 19.7 + 19.7 is 100, not the sum of the nearest doubles.
        {"100 en dixiemes", {"10.1", "20.2", "30.3", "19.7", "19.7"}, true},
        {"100 en une bande", {"0", "0", "100", "0", "0"}, true},
        {"99", {"10", "25", "30", "25", "9"}, false},
        {"101", {"10", "25", "30", "25", "11"}, false},
        {"99.99", {"10", "25", "30", "25", "9.99"}, false},
        {"100.01", {"10", "25", "30", "25", "10.01"}, false},
        {"99.999999", {"10", "25", "30", "25", "9.999999"}, false},
        {"0", {"0", "0", "0", "0", "0"}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(totalisentCent(pourcentages(c.pourcentages)), c.attendu);
    }
}

// Keeps the order given. The lists passed to intervalles run from the highest average to the
// lowest, since the bands take their places from the front.
QList<Decimal> moyennes(std::initializer_list<const char*> textes)
{
    QList<Decimal> r;
    for (const char* t : textes)
        r.append(d(t));
    return r;
}

// Each band takes the next places of the list and prints its last average, then its first. With 1,
// 2, 2, 0, 1 and the six averages, A takes 16.5, B takes 15.25 and 14, C takes 12.333 and 11, and
// E the remaining 10. Equal averages are not kept together: a tie may fall across two bands.
TEST(IntervallesCas, PlusBasseMoyennePuisPlusHaute)
{
    // A band without graduates gives a single blank, not an empty string.
    const QString blanc = QStringLiteral(" ");
    struct Cas {
        const char* nom;
        // Written by hand instead of coming from repartir, so that a row can ask for more places
        // than there are averages.
        std::array<int, NombreBandes> effectifs;
        QList<Decimal> moyennes;
        std::array<QString, NombreBandes> attendu;
    };
    // The ten averages serve the rows that run past the end. With 3, 5, 7, 5, 3, A and B use up
    // eight, C gets only 10.5 and 10, and D and E find nothing left. With 4, 6, 1, 0, 2, C would
    // start right at the end and stays blank.
    const QList<Decimal> six = moyennes({"16.5", "15.25", "14", "12.333", "11", "10"});
    const QList<Decimal> dix = moyennes({"18", "17", "16", "15", "14", "13", "12", "11", "10.5", "10"});
    const Cas cas[] = {
        {"une bande par place",
         {1, 2, 2, 0, 1},
         six,
         {QStringLiteral("16.50 - 16.50"), QStringLiteral("14.00 - 15.25"), QStringLiteral("11.00 - 12.33"), blanc,
          QStringLiteral("10.00 - 10.00")}},
        // A band of 0 in the middle takes no place: E starts where D would have.
        {"bande vide au milieu",
         {2, 0, 2, 1, 1},
         six,
         {QStringLiteral("15.25 - 16.50"), blanc, QStringLiteral("12.33 - 14.00"), QStringLiteral("11.00 - 11.00"),
          QStringLiteral("10.00 - 10.00")}},
        {"ex aequo",
         {2, 1, 2, 0, 0},
         moyennes({"15", "15", "15", "12", "12"}),
         {QStringLiteral("15.00 - 15.00"), QStringLiteral("15.00 - 15.00"), QStringLiteral("12.00 - 12.00"), blanc, blanc}},
        {"ex aequo a cheval sur deux bandes",
         {1, 3, 1, 0, 0},
         moyennes({"17.5", "14", "14", "14", "13.999"}),
         {QStringLiteral("17.50 - 17.50"), QStringLiteral("14.00 - 14.00"), QStringLiteral("14.00 - 14.00"), blanc, blanc}},
        // The worked example's counts with ten graduates only: C is cut by the end of the list.
        {"plus de places que de diplomes",
         {3, 5, 7, 5, 3},
         dix,
         {QStringLiteral("16.00 - 18.00"), QStringLiteral("11.00 - 15.00"), QStringLiteral("10.00 - 10.50"), blanc, blanc}},
        {"bande commencant a la fin de la liste",
         {4, 6, 1, 0, 2},
         dix,
         {QStringLiteral("15.00 - 18.00"), QStringLiteral("10.00 - 14.00"), blanc, blanc, blanc}},
        {"une seule place de trop",
         {2, 2, 2, 2, 3},
         dix,
         {QStringLiteral("17.00 - 18.00"), QStringLiteral("15.00 - 16.00"), QStringLiteral("13.00 - 14.00"),
          QStringLiteral("11.00 - 12.00"), QStringLiteral("10.00 - 10.50")}},
        {"aucun diplome", {0, 0, 0, 0, 0}, {}, {blanc, blanc, blanc, blanc, blanc}},
        {"des places mais aucune moyenne", {3, 5, 7, 5, 3}, {}, {blanc, blanc, blanc, blanc, blanc}},
        {"tout en E", {0, 0, 0, 0, 3}, moyennes({"12", "11.005", "9.999"}), {blanc, blanc, blanc, blanc, QStringLiteral("10.00 - 12.00")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto r = intervalles(c.effectifs, c.moyennes);
        // Adding to a character gives an int, so the sum is turned back into a char: a failure
        // then names band C and not 67.
        for (int i = 0; i < NombreBandes; ++i)
            EXPECT_EQ(r[i], c.attendu[i]) << "bande " << char('A' + i);
    }
}

// The worked example end to end: 23 graduates, spread, then ranges.
TEST(IntervallesCas, ExempleDeVingtTroisDiplomes)
{
    // Built from whole hundredths, so each average is exact and the list falls by 0.50 from one
    // graduate to the next, highest first.
    QList<Decimal> m;
    for (int i = 0; i < 23; ++i)
        m.append(Decimal::fraction(1800 - 50 * i, 100)); // 18.00, 17.50, ... 7.00
    // The counts are 3, 5, 7, 5, 3. They total the 23 averages, so the bands use the list up: A
    // has places 0 to 2, B 3 to 7, C 8 to 14, D 15 to 19 and E 20 to 22. C thus runs from 1800 -
    // 50 x 14 = 1100 hundredths up to 1400, printed "11.00 - 14.00".
    const Repartition r = repartir(pourcentages({"10", "25", "30", "25", "10"}), 23, Algorithme::Repartition);
    const auto bandes = intervalles(r.effectifs, m);
    EXPECT_EQ(bandes[0], QStringLiteral("17.00 - 18.00"));
    EXPECT_EQ(bandes[1], QStringLiteral("14.50 - 16.50"));
    EXPECT_EQ(bandes[2], QStringLiteral("11.00 - 14.00"));
    EXPECT_EQ(bandes[3], QStringLiteral("8.50 - 10.50"));
    EXPECT_EQ(bandes[4], QStringLiteral("7.00 - 8.00"));
}

} // namespace
