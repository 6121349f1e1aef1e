#pragma once
// An exact decimal number, for marks, coefficients and credits: "2.675" is two and 675
// thousandths, not the binary double nearest to it, so that rounding to two decimals gives 2.68.
// A fraction in lowest terms: two machine integers while it fits them (every mark, coefficient
// and average of a grid, computed by the hundred thousand), a GMP rational beyond; sums and
// products of decimals stay decimals.
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <gmpxx.h>

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>

namespace foundation {

class Decimal {
public:
    Decimal() = default;
    Decimal(qlonglong n) : num_(n) // NOLINT: an integer is a decimal
    {
        if (n == INT64_MIN) // its opposite does not fit
            *this = fromRational(mpq_class(static_cast<signed long>(n)));
    }

    // The whole text, blanks around it allowed: a sign, digits, a decimal mark ("," or "."),
    // digits, and an exponent ("e2"). Nothing when the text is not such a number.
    static std::optional<Decimal> parse(const QString& text);
    // Stricter: digits, then optionally a decimal mark and digits ("12", "12,5", "0.25"), blanks
    // around allowed; no sign, no exponent. What a typed mark or count may be.
    static std::optional<Decimal> parseUnsigned(const QString& text);
    // A value read back from a record or typed: a decimal, an integer, a double (by its shortest
    // text, so 2.675 stored as a double reads as 2.675) or a text that parses.
    static std::optional<Decimal> fromVariant(const QVariant& v);
    // num / den exactly; den must not be zero.
    static Decimal fraction(qlonglong num, qlonglong den);
    // The number written with those digits, the last `decimals` of them after the mark (0 to 18).
    static Decimal fromDigits(qlonglong digits, int decimals);

    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    Decimal operator-() const;
    // The exact quotient (a mean such as 32 / 3 keeps every decimal until it is rounded or
    // written with a number of decimals). The divisor must not be zero.
    Decimal operator/(const Decimal& o) const;
    bool isZero() const { return big_ ? sgn(*big_) == 0 : num_ == 0; }
    bool operator==(const Decimal& o) const { return compare(o) == 0; }
    bool operator<(const Decimal& o) const { return compare(o) < 0; }
    std::strong_ordering operator<=>(const Decimal& o) const
    {
        const int c = compare(o);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }

    // Rounded to that many decimals, a half away from zero (2.675 -> 2.68, -2.675 -> -2.68).
    Decimal rounded(int decimals) const;
    bool isNegative() const { return big_ ? sgn(*big_) < 0 : num_ < 0; }

    // Every decimal and no trailing zero ("12.5", "-3", "0.125"), with the mark given.
    QString toString(QChar mark = QLatin1Char('.')) const;
    // Rounded as above and written with exactly that many decimals ("12,50").
    QString toString(int decimals, QChar mark = QLatin1Char(',')) const;
    // The same text written at the end of a buffer, without making a string, so that it can be
    // compared with the text it would replace. Empty for a value past the machine integers or
    // more than 18 decimals: toString then.
    using Buffer = std::array<char16_t, 48>;
    QStringView write(Buffer& buffer, int decimals, QChar mark) const;
    double toDouble() const;

    // In a QVariant; the variant converts to double and text, so the access layer stores it as
    // it stores any decimal.
    QVariant toVariant() const;

private:
    // Lowest terms, den > 0: the caller has reduced them.
    Decimal(std::int64_t num, std::int64_t den) : num_(num), den_(den) {}
    // Back to two integers when the value fits them.
    static Decimal fromRational(mpq_class v);
    static Decimal reduire(__int128 num, __int128 den);
    static Decimal reduireGrand(__int128 num, __int128 den);
    mpq_class rational() const;
    int compare(const Decimal& o) const;

    std::int64_t num_ = 0, den_ = 1; // when big_ is null
    std::shared_ptr<const mpq_class> big_; // shared: a value never changes once made
};

} // namespace foundation

Q_DECLARE_METATYPE(foundation::Decimal)
