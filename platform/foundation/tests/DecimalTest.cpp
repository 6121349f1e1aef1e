/*
 * Checks that Decimal stays exact from text to text: parsing, building from digits, arithmetic,
 * rounding and the trip through a QVariant. Most cases go through d(), which parses a literal, and
 * compare the written form, since that shows both the value and any trailing zero left over.
 * Several tests push values past 64 bits and back, where the representation may change but
 * equality and order must not.
 */
#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

using foundation::Decimal;

namespace {

Decimal d(const char* text)
{
    const auto v = Decimal::parse(QString::fromUtf8(text));
    // EXPECT and not ASSERT, which works only in functions returning void. A bad literal is
    // reported, then counts as zero so that the test goes on.
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Decimal());
}

TEST(Decimal, ParsesBothMarksAndRefusesWhatIsNotANumber)
{
    const struct { const char* text; const char* exact; } cases[] = {
        {"12,5", "12.5"}, {"12.5", "12.5"}, {" -4,25 ", "-4.25"}, {",5", "0.5"}, {"12,", "12"},
        {"+7", "7"}, {"1,5e2", "150"}, {"25e-3", "0.025"}, {"0,10", "0.1"}, {"-0", "0"},
        {"123456789012345678901234567890,000000000000000000001", "123456789012345678901234567890.000000000000000000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d(c.text).toString(), c.exact) << c.text;
    // The whole text must be a number: "12 5" has a blank inside, "1e" lacks the digits of its
    // exponent, and "8h30" and "1,5e2x" start well but end badly.
    for (const char* bad : {"", " ", "abc", "-", ",", "1,2,3", "12 5", "1e", "8h30", "1,5e2x"})
        EXPECT_FALSE(Decimal::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Decimal, ReadsAnUnsignedMarkOnlyInItsPlainForm)
{
    const struct { const char* text; const char* exact; } cases[] = {
        {"12", "12"}, {"12,5", "12.5"}, {"12.50", "12.5"}, {" 8,25 ", "8.25"}, {"\t7\n", "7"}, {"007", "7"},
        {"123456789012345678901234567890,5", "123456789012345678901234567890.5"},
    };
    for (const auto& c : cases) {
        const auto v = Decimal::parseUnsigned(QString::fromUtf8(c.text));
        // ASSERT here, because the next line reads the optional.
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->toString(), c.exact) << c.text;
    }
    // A sign, an exponent, a mark without digits on one side, other digits than 0 to 9: no mark.
    for (const char* bad : {"", " ", "ABI", "-3", "+3", "1e3", "12,", "12.", ",5", "1,2,3", "12 5", "\xef\xbc\x91\xef\xbc\x92", "\xd9\xa3"})
        EXPECT_FALSE(Decimal::parseUnsigned(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Decimal, FromDigitsIsInLowestTerms)
{
    // Written back with no trailing zero only when the fraction was reduced.
    const struct { qlonglong digits; int decimals; const char* exact; } cases[] = {
        {10, 2, "0.1"}, {1250, 2, "12.5"}, {-1250, 3, "-1.25"}, {2675, 3, "2.675"}, {1000, 3, "1"},
        {0, 4, "0"}, {25, 2, "0.25"}, {-7, 0, "-7"}, {123456789012345678LL, 18, "0.123456789012345678"},
    };
    for (const auto& c : cases) {
        const Decimal v = Decimal::fromDigits(c.digits, c.decimals);
        EXPECT_EQ(v.toString(), c.exact) << c.digits << "e-" << c.decimals;
        qlonglong den = 1;
        // Builds the power of ten that matches the decimals: 1250 with 2 decimals is 1250 / 100,
        // or 25 / 2. The largest case needs 10^18, which still fits a qlonglong.
        for (int k = 0; k < c.decimals; ++k)
            den *= 10;
        EXPECT_EQ(v, Decimal::fraction(c.digits, den)) << c.digits << "e-" << c.decimals;
        // Sends the value through addition and subtraction, which must give back the same reduced
        // fraction.
        EXPECT_EQ((v + Decimal(1) - Decimal(1)).toString(), c.exact);
    }
}

TEST(Decimal, ArithmeticAndComparisonAreExact)
{
    // 0.1 + 0.2 is 0.3, which binary doubles do not give.
    EXPECT_EQ(d("0,1") + d("0,2"), d("0,3"));
    EXPECT_EQ((d("2,675") * Decimal(3)).toString(), "8.025");
    EXPECT_EQ((d("1,5") - d("2")).toString(), "-0.5");
    EXPECT_LT(d("9,99"), d("10"));
    // Below zero the order turns round: -1.5 is the greater, though 1.51 has the larger digits.
    EXPECT_GT(d("-1,5"), d("-1,51"));
    EXPECT_EQ(d("12,50"), d("12.5"));
    // A quotient stays exact until it is written: 32 / 3 * 3 is 32 again, and writes 10.67.
    EXPECT_EQ(d("32") / Decimal(3) * Decimal(3), d("32"));
    EXPECT_EQ((d("32") / Decimal(3)).toString(2, QLatin1Char('.')), "10.67");
    EXPECT_TRUE((d("1,5") - d("1.5")).isZero());
}

TEST(Decimal, StaysExactPastMachineIntegers)
{
    // Products and sums that no longer fit 64 bits, and back.
    const Decimal p = d("123456789012.345678") * d("987654321098.765432");
    // Each factor has six decimals, so the exact product has twelve; its 36 digits are far beyond
    // 64 bits.
    EXPECT_EQ(p.toString(), "121932631137021794322511.812221002896");
    EXPECT_EQ((p / d("987654321098.765432")).toString(), "123456789012.345678");
    EXPECT_EQ((Decimal(INT64_MAX) + Decimal(1)).toString(), "9223372036854775808");
    // Goes one below the smallest 64-bit integer and returns; the result must equal the value
    // built directly.
    EXPECT_EQ((Decimal(INT64_MIN) - Decimal(1) + Decimal(1)), Decimal(INT64_MIN));
    // As doubles both sides would round to 2^63 and compare equal.
    EXPECT_LT(Decimal(INT64_MAX), Decimal(INT64_MAX) + d("0.5"));
    EXPECT_EQ((Decimal(1) / Decimal(3) + Decimal(2) / Decimal(3)), Decimal(1));
    // 10^30 fits no 64-bit integer, neither as numerator nor as denominator, yet the product is
    // plain 1.
    EXPECT_EQ((d("1e-30") * d("1e30")).toString(), "1");
    EXPECT_EQ((Decimal(1) / Decimal(3)).toString(2, QLatin1Char('.')), "0.33");
    EXPECT_EQ((Decimal(-2) / Decimal(3)).toString(3, QLatin1Char('.')), "-0.667");
    // As GMP converts: the quotient truncated towards zero.
    EXPECT_EQ(d("0.1").toDouble(), mpq_class(1, 10).get_d());
    // The double nearest to -0.1 is slightly larger in magnitude, so truncation stops one step
    // short of the literal. That is why the expected values come from GMP.
    EXPECT_EQ(d("-0.1").toDouble(), mpq_class(-1, 10).get_d());
    EXPECT_EQ(d("2.675").toDouble(), mpq_class(2675, 1000).get_d());
}

TEST(Decimal, RoundsAHalfAwayFromZero)
{
    // 2.674999 lies just under the half and goes down; 9.995 carries into the whole part; -0.001
    // becomes zero and must lose its sign; "3" is padded to one decimal.
    const struct { const char* value; int decimals; const char* expected; } cases[] = {
        {"2.675", 2, "2,68"}, {"-2.675", 2, "-2,68"}, {"2.674999", 2, "2,67"}, {"1.005", 2, "1,01"},
        {"0.5", 0, "1"}, {"-0.5", 0, "-1"}, {"0.4", 0, "0"}, {"12.5", 2, "12,50"}, {"-0.001", 2, "0,00"},
        {"9.995", 2, "10,00"}, {"3", 1, "3,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d(c.value).toString(c.decimals), c.expected) << c.value << " to " << c.decimals;
    EXPECT_EQ(d("2.675").rounded(2), d("2.68"));
    // A lone QChar selects the overload that writes every decimal without rounding. Its default
    // mark is a point, while the rounding overload used above defaults to a comma.
    EXPECT_EQ(d("12.5").toString(QLatin1Char(',')), "12,5");
}

TEST(Decimal, TravelsInAVariantAsADecimalValue)
{
    const QVariant v = d("2,675").toVariant();
    EXPECT_EQ(foundation::kindOf(v), foundation::ValueKind::Decimal);
    EXPECT_EQ(foundation::displayText(v), "2.675");
    // DOUBLE_EQ tolerates a few units in the last place, which leaves room for a conversion that
    // truncates beside a literal rounded to nearest.
    EXPECT_DOUBLE_EQ(v.toDouble(), 2.675) << "the access layer stores it as any decimal";
    EXPECT_EQ(v.toString(), "2.675");
    EXPECT_EQ(Decimal::fromVariant(v), d("2.675"));
    EXPECT_EQ(Decimal::fromVariant(2.675), d("2.675")) << "a double read back by its shortest text";
    EXPECT_EQ(Decimal::fromVariant(qlonglong(12)), Decimal(12));
    EXPECT_EQ(Decimal::fromVariant(QStringLiteral("12,5")), d("12.5"));
    // The database's null reads as no number, not as zero.
    EXPECT_FALSE(Decimal::fromVariant(foundation::null()).has_value());
}

} // namespace
