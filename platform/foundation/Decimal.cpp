#include "foundation/Decimal.h"

#include "foundation/Value.h"

#include <QLocale>
#include <QRegularExpression>

#include <vector>

namespace foundation {

namespace {

mpz_class puissanceDeDix(unsigned long n)
{
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, n);
    return p;
}

// The powers that marks and averages are written with, made once.
const mpz_class& petitePuissanceDeDix(int n)
{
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

void enregistrerConversions()
{
    static const bool faites = [] {
        QMetaType::registerConverter<Decimal, double>([](const Decimal& d) { return d.toDouble(); });
        QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
        return true;
    }();
    Q_UNUSED(faites);
}

} // namespace

std::optional<Decimal> Decimal::parse(const QString& text)
{
    static const QRegularExpression forme(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:[.,](\d*))?(?:[eE]([+-]?\d{1,4}))?\s*$)"));
    const auto m = forme.match(text);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    const QString entiere = m.captured(2), decimales = m.captured(3);
    mpz_class chiffres((entiere + decimales).isEmpty() ? std::string("0") : (entiere + decimales).toStdString(), 10);
    mpq_class v(chiffres, puissanceDeDix(static_cast<unsigned long>(decimales.size())));
    const int exposant = m.captured(4).toInt();
    if (exposant > 0)
        v *= mpq_class(puissanceDeDix(static_cast<unsigned long>(exposant)));
    else if (exposant < 0)
        v /= mpq_class(puissanceDeDix(static_cast<unsigned long>(-exposant)));
    if (m.captured(1) == QLatin1String("-"))
        v = -v;
    return Decimal(v);
}

std::optional<Decimal> Decimal::parseUnsigned(const QString& text)
{
    static const QRegularExpression forme(QStringLiteral(R"(^\s*[0-9]+(?:[.,][0-9]+)?\s*$)"));
    return forme.match(text).hasMatch() ? parse(text) : std::nullopt;
}

std::optional<Decimal> Decimal::fromVariant(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    switch (kindOf(v)) {
    case ValueKind::Integer:
        return Decimal(v.toLongLong());
    case ValueKind::Decimal:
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
    mpz_class entier = arrondiEntier(value_, decimals);
    if (sgn(value_) < 0)
        entier = -entier;
    return Decimal(mpq_class(entier, decimals <= 18 ? petitePuissanceDeDix(decimals) : puissanceDeDix(static_cast<unsigned long>(decimals))));
}

QString Decimal::toString(QChar mark) const
{
    // The denominator divides a power of ten for every sum and product of decimals; the limit
    // only guards a value that is not a decimal.
    unsigned long k = 0;
    const mpz_class& den = value_.get_den();
    while (k < 200 && puissanceDeDix(k) % den != 0)
        ++k;
    // The fewest decimals that write the value exactly: no trailing zero.
    return toString(int(k), mark);
}

QString Decimal::toString(int decimals, QChar mark) const
{
    if (decimals < 0)
        decimals = 0;
    const mpz_class n = arrondiEntier(value_, decimals);
    const bool negatif = sgn(value_) < 0 && sgn(n) != 0;
    QString chiffres = QString::fromStdString(n.get_str(10));
    if (chiffres.size() <= decimals)
        chiffres.prepend(QString(decimals - chiffres.size() + 1, QLatin1Char('0')));
    if (decimals > 0)
        chiffres.insert(chiffres.size() - decimals, mark);
    return negatif ? QLatin1Char('-') + chiffres : chiffres;
}

QVariant Decimal::toVariant() const
{
    enregistrerConversions();
    return QVariant::fromValue(*this);
}

} // namespace foundation
