/*
 * Computes exactly with fractions, so that sums, products and roundings of decimals carry no
 * binary error. A value is kept in lowest terms with a positive denominator, as two 64-bit
 * integers while both fit and otherwise as a shared GMP rational in big_. The operators try 64
 * bits first, then 128-bit intermediates through reduire, and GMP last, while fromRational brings
 * a GMP result back to machine integers when it can. Text comes in through parse and goes out
 * through write or toString, which share the rounding of arrondiEntier with rounded. Rounding and
 * printing read the denominator directly, so they depend on the lowest terms.
 */
#include "foundation/Decimal.h"

#include "foundation/Value.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace foundation {

namespace {

using Large = __int128;
// The reductions accept numerators from -kMax to kMax. Leaving INT64_MIN out keeps the range
// symmetric, so a sign can be changed without overflow.
constexpr std::int64_t kMax = INT64_MAX;
// The powers of ten that fit 64 bits.
constexpr std::int64_t kDix[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL, 1000000000LL,
                                 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL,
                                 1000000000000000LL, 10000000000000000LL, 100000000000000000LL, 1000000000000000000LL};

mpz_class puissanceDeDix(unsigned long n)
{
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, n);
    return p;
}

// The powers that marks and averages are written with, made once.
const mpz_class& petitePuissanceDeDix(int n)
{
    // Built on the first call and shared afterwards. The index is not checked, so n must lie
    // between 0 and 18.
    static const auto table = [] {
        std::vector<mpz_class> t;
        for (unsigned long k = 0; k <= 18; ++k)
            t.push_back(puissanceDeDix(k));
        return t;
    }();
    return table[size_t(n)];
}

// |value| x 10^decimals rounded a half up, as an integer.
mpz_class arrondiEntier(const mpq_class& value, int decimals)
{
    // The result is (2 * |num| * 10^decimals + den) / (2 * den), rounded down. Adding half a unit
    // before the division is what makes an exact half go up, and no fraction is ever formed.
    const mpz_class echelle = decimals <= 18 ? petitePuissanceDeDix(decimals) : puissanceDeDix(static_cast<unsigned long>(decimals));
    mpz_class num = abs(value.get_num());
    num *= echelle;
    num *= 2;
    num += value.get_den();
    mpz_class den = value.get_den();
    den *= 2;
    mpz_fdiv_q(num.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    return num;
}

// The same for two machine integers (den > 0, |num| < 2^63, decimals <= 18): no overflow in 128 bits.
unsigned __int128 arrondiEntier(std::int64_t num, std::int64_t den, int decimals)
{
    // Widened before the sign is changed, so that even the lowest 64-bit value has a positive
    // counterpart. For 1/8 with 2 decimals the steps give (1 * 100 * 2 + 8) / 16 = 13, which is
    // 0,13.
    const unsigned __int128 n = static_cast<unsigned __int128>(num < 0 ? -static_cast<Large>(num) : num);
    const unsigned __int128 d = static_cast<unsigned __int128>(den);
    const unsigned __int128 dividende = n * static_cast<unsigned __int128>(kDix[decimals]) * 2 + d;
    if (dividende <= UINT64_MAX && 2 * d <= UINT64_MAX) // 64-bit division: far cheaper
        return static_cast<std::uint64_t>(dividende) / static_cast<std::uint64_t>(2 * d);
    return dividende / (2 * d);
}

QString chiffresDe(unsigned __int128 n)
{
    // The largest 128-bit number has 39 digits, so 48 places are enough. The digits are filled in
    // from the right, and the do loops write one digit even for zero.
    char tampon[48];
    int i = sizeof tampon;
    if (n <= UINT64_MAX) { // 64-bit division: far cheaper
        std::uint64_t p = static_cast<std::uint64_t>(n);
        do {
            tampon[--i] = char('0' + int(p % 10));
            p /= 10;
        } while (p != 0);
    } else {
        do {
            tampon[--i] = char('0' + int(n % 10));
            n /= 10;
        } while (n != 0);
    }
    return QString::fromLatin1(tampon + i, int(sizeof tampon) - i);
}

// The digits written with that many decimals, the mark between.
QString ecrire(QString chiffres, bool negatif, int decimals, QChar mark)
{
    // Pads until one digit is left before the mark. With 2 decimals, "5" becomes "005" and then
    // "0,05".
    if (chiffres.size() <= decimals)
        chiffres.prepend(QString(decimals - chiffres.size() + 1, QLatin1Char('0')));
    if (decimals > 0)
        chiffres.insert(chiffres.size() - decimals, mark);
    return negatif ? QLatin1Char('-') + chiffres : chiffres;
}

void enregistrerConversions()
{
    static const bool faites = [] {
        QMetaType::registerConverter<Decimal, double>([](const Decimal& d) { return d.toDouble(); });
        QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
        return true;
    }();
    Q_UNUSED(faites);
}

bool chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Binary: shifts rather than the divisions of Euclid's, on every sum and mark read.
std::int64_t pgcd(std::int64_t a, std::int64_t b)
{
    std::uint64_t u = static_cast<std::uint64_t>(a < 0 ? -a : a), v = static_cast<std::uint64_t>(b < 0 ? -b : b);
    // Zeros are answered first, because counting the trailing zero bits of 0 is undefined.
    if (u == 0)
        return static_cast<std::int64_t>(v);
    if (v == 0)
        return static_cast<std::int64_t>(u);
    // The twos shared by both numbers are set aside and put back at the end. In the loop both
    // numbers are odd when subtracted, so the difference is even and shrinks by at least one
    // shift. For 12 and 18: one shared two, then 3 and 9, 3 and 3, and 3 shifted back gives 6.
    const int commun = __builtin_ctzll(u | v);
    u >>= __builtin_ctzll(u);
    do {
        v >>= __builtin_ctzll(v);
        if (u > v)
            std::swap(u, v);
        v -= u;
    } while (v != 0);
    return static_cast<std::int64_t>(u << commun);
}

// a / b (b > 1) in lowest terms. The twos and fives that decimals are made of come out by shifts
// and divisions by the constant 5 (multiplications); the gcd and its divisions run only on what
// else the denominator holds, which a sum or product of marks seldom has.
void enTermesReduits(std::int64_t& a, std::int64_t& b)
{
    // Zero has a single form, 0/1. It also has to leave here because its trailing zero bits cannot
    // be counted.
    if (a == 0) {
        b = 1;
        return;
    }
    const bool negatif = a < 0;
    std::uint64_t x = static_cast<std::uint64_t>(negatif ? -a : a), y = static_cast<std::uint64_t>(b);
    // Takes 1250/100 to 625/50 in one shift. The loop on 5 then gives 125/10 and 25/2.
    const int deux = std::min(__builtin_ctzll(x), __builtin_ctzll(y));
    x >>= deux;
    y >>= deux;
    while (y % 5 == 0 && x % 5 == 0) {
        x /= 5;
        y /= 5;
    }
    // What is left of the denominator without its twos and fives. The shared ones are already
    // gone, so any remaining common factor must divide this part. For 25/2 it is 1 and no gcd is
    // needed, while for 6/9 it is 9 and the gcd 3 gives 2/3.
    std::uint64_t reste = y >> __builtin_ctzll(y);
    while (reste % 5 == 0)
        reste /= 5;
    if (reste != 1) {
        const std::uint64_t g = static_cast<std::uint64_t>(pgcd(static_cast<std::int64_t>(x), static_cast<std::int64_t>(reste)));
        if (g != 1) {
            x /= g;
            y /= g;
        }
    }
    a = negatif ? -static_cast<std::int64_t>(x) : static_cast<std::int64_t>(x);
    b = static_cast<std::int64_t>(y);
}

} // namespace

// A fraction of two 128-bit integers (d != 0) in lowest terms, as machine integers when it fits.
Decimal Decimal::reduire(__int128 n, __int128 d)
{
    // The sign is moved to the numerator, since the rest of the class reads it from there and
    // takes the denominator as positive.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    if (n >= -static_cast<Large>(kMax) && n <= kMax && d <= kMax) {
        std::int64_t a = static_cast<std::int64_t>(n), b = static_cast<std::int64_t>(d);
        if (b != 1)
            enTermesReduits(a, b);
        return Decimal(a, b);
    }
    return reduireGrand(n, d);
}

// Past 64 bits: kept apart so that the common case above stays a small function.
__attribute__((noinline)) Decimal Decimal::reduireGrand(__int128 n, __int128 d)
{
    // Euclid's method on 128 bits, because pgcd takes only 64. As d is positive, a ends as a gcd
    // of at least 1 and can be divided by.
    unsigned __int128 a = static_cast<unsigned __int128>(n < 0 ? -n : n), b = static_cast<unsigned __int128>(d);
    while (b != 0) {
        const unsigned __int128 r = a % b;
        a = b;
        b = r;
    }
    n /= static_cast<Large>(a);
    d /= static_cast<Large>(a);
    // Tested again after the division, since a fraction too large as given may fit once reduced.
    if (n >= -static_cast<Large>(kMax) && n <= kMax && d <= kMax)
        return Decimal(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d));
    // GMP takes at most an unsigned long here, so the number is passed as its high 64 bits,
    // shifted, plus its low 64 bits. The sign is put back last.
    const auto grand = [](Large v) {
        const bool negatif = v < 0;
        unsigned __int128 u = static_cast<unsigned __int128>(negatif ? -v : v);
        mpz_class z(static_cast<unsigned long>(u >> 64));
        z <<= 64;
        z += mpz_class(static_cast<unsigned long>(u & ~0UL));
        return negatif ? mpz_class(-z) : z;
    };
    return fromRational(mpq_class(grand(n), grand(d)));
}

Decimal Decimal::fraction(qlonglong num, qlonglong den) { return reduire(num, den); }

// The value is digits / 10^decimals, so 1250 with 2 decimals becomes 25/2. The table is read
// without a check: decimals must lie between 0 and 18.
Decimal Decimal::fromDigits(qlonglong digits, int decimals) { return reduire(digits, kDix[decimals]); }

Decimal Decimal::fromRational(mpq_class v)
{
    // Has to come before the size test: a fraction such as one just multiplied by a power of ten
    // may fit 64 bits only in lowest terms.
    v.canonicalize();
    if (mpz_fits_slong_p(v.get_num_mpz_t()) && mpz_fits_slong_p(v.get_den_mpz_t())) {
        const long n = v.get_num().get_si(), d = v.get_den().get_si();
        if (n != INT64_MIN)
            return Decimal(n, d);
    }
    Decimal r;
    // The rational is const and shared, so copies of a large value can point to the same one
    // without a change in one reaching another.
    r.big_ = std::make_shared<const mpq_class>(std::move(v));
    return r;
}

mpq_class Decimal::rational() const
{
    if (big_)
        return *big_;
    mpq_class q;
    mpq_set_si(q.get_mpq_t(), num_, static_cast<unsigned long>(den_));
    return q;
}

// Only the sign of the result has a meaning. The machine path gives -1, 0 or 1, but GMP promises
// no more than negative, zero or positive.
int Decimal::compare(const Decimal& o) const
{
    if (!big_ && !o.big_) {
        if (den_ == o.den_)
            return num_ < o.num_ ? -1 : num_ > o.num_ ? 1 : 0;
        // Cross multiplication is valid because both denominators are positive. Each product stays
        // below 2^126 and so fits in 128 bits.
        const Large a = Large(num_) * o.den_, b = Large(o.num_) * den_;
        return a < b ? -1 : a > b ? 1 : 0;
    }
    return cmp(rational(), o.rational());
}

Decimal Decimal::operator+(const Decimal& o) const
{
    if (!big_ && !o.big_) {
        if (num_ == 0) // a sum started from nothing
            return o;
        if (o.num_ == 0)
            return *this;
        // In 64 bits while it fits: the 128-bit reduction is for the rare values past them.
        std::int64_t n = 0, d = 0, a = 0, b = 0;
        // With a common denominator the numerators are simply added, yet the sum may still reduce:
        // 1/4 + 1/4 gives 2/4 and then 1/2.
        if (den_ == o.den_) { // integers, or marks with as many decimals
            if (!__builtin_add_overflow(num_, o.num_, &n) && n != INT64_MIN) {
                d = den_;
                if (d != 1)
                    enTermesReduits(n, d);
                return Decimal(n, d);
            }
            return reduire(Large(num_) + o.num_, den_);
        }
        if (!__builtin_mul_overflow(num_, o.den_, &a) && !__builtin_mul_overflow(o.num_, den_, &b) && !__builtin_add_overflow(a, b, &n)
            && n != INT64_MIN && !__builtin_mul_overflow(den_, o.den_, &d)) {
            enTermesReduits(n, d); // d > 1: the denominators differ
            return Decimal(n, d);
        }
        // Computed again from the members, as the 64-bit attempt may have left wrapped values
        // behind. Two products below 2^126 add up to less than 2^127, so this cannot overflow.
        return reduire(Large(num_) * o.den_ + Large(o.num_) * den_, Large(den_) * o.den_);
    }
    return fromRational(mpq_class(rational() + o.rational()));
}

// Relies on the negation keeping lowest terms, so the sum needs no case of its own for
// subtraction.
Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator-() const
{
    if (!big_)
        return Decimal(-num_, den_);
    return fromRational(mpq_class(-*big_));
}

Decimal Decimal::operator*(const Decimal& o) const
{
    if (!big_ && !o.big_) {
        if (den_ == 1 && o.den_ == 1)
            return reduire(Large(num_) * o.num_, 1);
        // Returning the other factor as it stands is right because it is already reduced.
        if (o.num_ == 1 && o.den_ == 1) // a coefficient of 1
            return *this;
        if (num_ == 1 && den_ == 1)
            return o;
        std::int64_t produit = 0, denominateur = 0;
        if (!__builtin_mul_overflow(num_, o.num_, &produit) && produit != INT64_MIN && !__builtin_mul_overflow(den_, o.den_, &denominateur)) {
            if (denominateur != 1)
                enTermesReduits(produit, denominateur);
            return Decimal(produit, denominateur);
        }
        // Cross reduced first: the product of two fractions in lowest terms is then in lowest terms.
        const std::int64_t g1 = o.den_ == 1 ? 1 : pgcd(num_, o.den_), g2 = den_ == 1 ? 1 : pgcd(o.num_, den_);
        const Large n = Large(num_ / g1) * (o.num_ / g2);
        const Large d = Large(den_ / g2) * (o.den_ / g1);
        if (n == 0)
            return Decimal();
        if (n >= -static_cast<Large>(kMax) && n <= kMax && d <= kMax)
            return Decimal(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d)); // lowest terms already
        return reduire(n, d);
    }
    return fromRational(mpq_class(rational() * o.rational()));
}

Decimal Decimal::operator/(const Decimal& o) const
{
    // Multiplies by the reciprocal, moving the divisor's sign to its new numerator so that the
    // denominator stays positive: dividing by -1/4 multiplies by -4/1. The caller must rule out a
    // zero divisor, which goes on to GMP and is a division by zero there.
    if (!big_ && !o.big_ && o.num_ != 0)
        return *this * Decimal(o.num_ < 0 ? -o.den_ : o.den_, o.num_ < 0 ? -o.num_ : o.num_);
    return fromRational(mpq_class(rational() / o.rational()));
}

double Decimal::toDouble() const
{
    // Below 2^53 both integers convert to double without loss, so the only rounding is that of the
    // division.
    constexpr std::int64_t exact = std::int64_t(1) << 53;
    if (!big_ && num_ > -exact && num_ < exact && den_ < exact) {
        // As GMP gives it: the quotient truncated, not rounded to the nearest double.
        const double n = double(num_), d = double(den_);
        double q = n / d;
        // The fused operation gives q * d - n without rounding the product. A remainder with the
        // sign of the number means that q lies too far from zero, and it is moved one step back.
        // For 1/10 the nearest double is slightly above, so the one just below is returned.
        const double reste = std::fma(q, d, -n); // its sign is exact
        if ((num_ > 0 && reste > 0) || (num_ < 0 && reste < 0))
            q = std::nextafter(q, 0.0);
        return q;
    }
    return rational().get_d();
}

std::optional<Decimal> Decimal::parse(const QString& text)
{
    // The plain forms first, without the regular expression: marks are read by the thousand.
    {
        const int n = int(text.size());
        int i = 0;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        bool negatif = false;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            negatif = text[i++] == QLatin1Char('-');
        std::int64_t chiffres = 0;
        int avant = 0, apres = 0;
        // Eighteen digits at most, before and after the mark together, so the number stays under
        // 10^18 and cannot overflow. A nineteenth digit stops the scan early, and the text goes to
        // the regular expression and GMP instead.
        for (; i < n && chiffre(text[i]) && avant + apres < 18; ++i, ++avant)
            chiffres = chiffres * 10 + (text[i].unicode() - '0');
        if (i < n && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(',')))
            for (++i; i < n && chiffre(text[i]) && avant + apres < 18; ++i, ++apres)
                chiffres = chiffres * 10 + (text[i].unicode() - '0');
        int fin = i;
        while (fin < n && text[fin] == QLatin1Char(' '))
            ++fin;
        // Accepts "12,", ",5" and blanks on either side, but not a mark without digits. "12,50"
        // arrives as 1250 with 2 decimals and leaves as 25/2.
        if (fin == n && avant + apres > 0 && (i == n || text[i] == QLatin1Char(' ')))
            return fromDigits(negatif ? -chiffres : chiffres, apres);
    }
    // Takes what the scan left: long numbers, other white space and exponents. The exponent is
    // held to four digits, which bounds the power of ten to be computed at 10^9999.
    static const QRegularExpression forme(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:[.,](\d*))?(?:[eE]([+-]?\d{1,4}))?\s*$)"));
    const auto m = forme.match(text);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    const QString entiere = m.captured(2), decimales = m.captured(3);
    // The digits are read as one integer and divided by a power of ten for those after the mark.
    // The base 10 is given because GMP would otherwise be free to read leading zeros as octal.
    mpz_class chiffres((entiere + decimales).isEmpty() ? std::string("0") : (entiere + decimales).toStdString(), 10);
    mpq_class v(chiffres, puissanceDeDix(static_cast<unsigned long>(decimales.size())));
    const int exposant = m.captured(4).toInt();
    if (exposant > 0)
        v *= mpq_class(puissanceDeDix(static_cast<unsigned long>(exposant)));
    else if (exposant < 0)
        v /= mpq_class(puissanceDeDix(static_cast<unsigned long>(-exposant)));
    if (m.captured(1) == QLatin1String("-"))
        v = -v;
    return fromRational(std::move(v));
}

std::optional<Decimal> Decimal::parseUnsigned(const QString& text)
{
    // The plain form (digits, a point or a comma, digits) is told without the regular expression:
    // a computation reads marks by the thousand.
    {
        const qsizetype n = text.size();
        qsizetype i = 0, avant = 0, apres = 0;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9')
            ++i, ++avant;
        if (i < n && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(',')))
            for (++i; i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9'; ++i)
                ++apres;
        // Stricter than parse: a sign, an exponent, ",5" and "12," are refused. The last character
        // is looked at because "12," has passed the scan with nothing after its mark.
        if (i == n && avant > 0 && (apres > 0 || (text.back().unicode() != '.' && text.back().unicode() != ',')))
            return parse(text);
    }
    static const QRegularExpression forme(QStringLiteral(R"(^\s*[0-9]+(?:[.,][0-9]+)?\s*$)"));
    return forme.match(text).hasMatch() ? parse(text) : std::nullopt;
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& v)
{
    // Asked before the kinds, so that a Decimal is passed on exactly and never goes through a
    // double.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    switch (kindOf(v)) {
    case ValueKind::Integer:
        return Decimal(v.toLongLong());
    case ValueKind::Decimal:
        // The shortest text that reads back as the same double is parsed, so 0.1 becomes exactly
        // 1/10 and not the long binary fraction stored. Infinity and not-a-number become words
        // that parse refuses, which gives no value.
        return parse(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
    case ValueKind::Text:
        return parse(v.toString());
    default:
        return std::nullopt;
    }
}

Decimal Decimal::rounded(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (!big_ && decimals <= 18) {
        // In lowest terms, a denominator that divides 10^decimals means the value needs no more
        // places: 5/2 is returned unchanged for 2 decimals, as 100 is a multiple of 2.
        if (kDix[decimals] % den_ == 0) // already written with no more decimals
            return *this;
        const unsigned __int128 entier = arrondiEntier(num_, den_, decimals);
        // The rounding worked on the absolute value and the sign comes back here, so halves go
        // away from zero: -2.5 with no decimals gives -3.
        return reduire(num_ < 0 ? -static_cast<Large>(entier) : static_cast<Large>(entier), kDix[decimals]);
    }
    mpz_class entier = arrondiEntier(rational(), decimals);
    if (isNegative())
        entier = -entier;
    return fromRational(mpq_class(entier, decimals <= 18 ? petitePuissanceDeDix(decimals) : puissanceDeDix(static_cast<unsigned long>(decimals))));
}

QString Decimal::toString(QChar mark) const
{
    // The denominator divides a power of ten for every sum and product of decimals; the limit
    // only guards a value that is not a decimal.
    if (!big_) {
        std::int64_t d = den_;
        int deux = 0, cinq = 0;
        while (d % 2 == 0) {
            d /= 2;
            ++deux;
        }
        while (d % 5 == 0) {
            d /= 5;
            ++cinq;
        }
        // The number of decimals needed is the larger of the two counts. For 3/40 the denominator
        // is 2 * 2 * 2 * 5, so three places write it as 0,075. If another factor remains, as in
        // 1/3, the digits have no end and 200 are written.
        if (d == 1)
            return toString(std::max(deux, cinq), mark);
        return toString(200, mark);
    }
    unsigned long k = 0;
    const mpz_class& den = big_->get_den();
    while (k < 200 && puissanceDeDix(k) % den != 0)
        ++k;
    // The fewest decimals that write the value exactly: no trailing zero.
    return toString(int(k), mark);
}

// Writes into the caller's buffer without allocating, and the view returned points into it, so it
// is good only while the buffer lives unchanged. An empty view means that the value is too large
// or has too many decimals for this method, and toString then takes another way.
QStringView Decimal::write(Buffer& tampon, int decimals, QChar mark) const
{
    if (decimals < 0)
        decimals = 0;
    if (big_ || decimals > 18)
        return {};
    const unsigned __int128 n = arrondiEntier(num_, den_, decimals);
    if (n > UINT64_MAX)
        return {};
    // Written from the right.
    int i = int(tampon.size());
    std::uint64_t p = static_cast<std::uint64_t>(n);
    // Goes on through the decimals and at least one digit before the mark, even when p has run
    // out. With 2 decimals, 5 gives 5, 0, the mark and 0, read as 0,05, and 1250 gives 12,50.
    for (int k = 0; k < decimals || p != 0 || k == decimals; ++k) {
        if (k == decimals && decimals > 0)
            tampon[size_t(--i)] = mark.unicode();
        tampon[size_t(--i)] = char16_t(u'0' + p % 10);
        p /= 10;
        if (k >= decimals && p == 0)
            break;
    }
    // A small negative that rounds to nothing is written without a sign: -0.004 with 2 decimals is
    // 0,00.
    if (num_ < 0 && n != 0)
        tampon[size_t(--i)] = u'-';
    return QStringView(tampon.data() + i, qsizetype(tampon.size()) - i);
}

QString Decimal::toString(int decimals, QChar mark) const
{
    if (decimals < 0)
        decimals = 0;
    Buffer tampon;
    // The quick way comes first. What it turns down goes to 128 bits when the fraction is still in
    // machine integers, and to GMP for large values or more than 18 decimals. All three round
    // alike, so the size of a value never changes how it is written.
    if (const QStringView ecrit = write(tampon, decimals, mark); !ecrit.isEmpty())
        return ecrit.toString();
    if (!big_ && decimals <= 18) {
        const unsigned __int128 n = arrondiEntier(num_, den_, decimals);
        return ecrire(chiffresDe(n), num_ < 0 && n != 0, decimals, mark);
    }
    const mpq_class q = rational();
    const mpz_class n = arrondiEntier(q, decimals);
    return ecrire(QString::fromStdString(n.get_str(10)), sgn(q) < 0 && sgn(n) != 0, decimals, mark);
}

QVariant Decimal::toVariant() const
{
    // Registered before the variant leaves, so that whoever receives it can convert it at once.
    enregistrerConversions();
    return QVariant::fromValue(*this);
}

} // namespace foundation
