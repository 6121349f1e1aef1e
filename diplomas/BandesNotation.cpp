/*
 * Spreads graduates over five bands and gives the range of averages each band covers. Typed
 * percentages pass through lirePourcentages(), then repartir() turns them into counts, and
 * intervalles() walks the sorted averages with those counts. repartir() does not check the total
 * itself, so the caller has to ask totalisentCent() beforehand.
 */
#include "BandesNotation.h"

namespace bandes {

namespace {

// These index the count arrays, so their order must match that of the bands.
enum { A, B, C, D, E };

// Adds each change to the counts, unless one of them would fall below 0.
void appliquer(std::array<int, NombreBandes>& n, const std::array<int, NombreBandes>& changement)
{
    // All five are checked before any is written, so a rule applies whole or not at all.
    for (int i = 0; i < NombreBandes; ++i)
        if (n[i] + changement[i] < 0)
            return;
    for (int i = 0; i < NombreBandes; ++i)
        n[i] += changement[i];
}

bool parmi(int d, std::initializer_list<int> valeurs)
{
    for (int v : valeurs)
        if (d == v)
            return true;
    return false;
}

} // namespace

std::optional<std::array<Decimal, NombreBandes>> lirePourcentages(const QStringList& textes)
{
    std::array<Decimal, NombreBandes> p{};
    for (int i = 0; i < NombreBandes; ++i) {
        const QString t = i < textes.size() ? textes.at(i).trimmed() : QString();
        if (t.isEmpty())
            continue;
        // A percentage as a mark is typed: digits and a decimal mark, no sign, no exponent.
        const auto v = Decimal::parseUnsigned(t);
        // One bad field discards the whole set, which keeps it distinct from five empty fields,
        // read as zeros.
        if (!v)
            return std::nullopt;
        p[i] = *v;
    }
    return p;
}

bool totalisentCent(const std::array<Decimal, NombreBandes>& pourcentages)
{
    Decimal total;
    for (const Decimal& p : pourcentages)
        total = total + p;
    return total == Decimal(100);
}

Repartition repartir(const std::array<Decimal, NombreBandes>& pourcentages, int diplomes, Algorithme algorithme)
{
    Repartition r;
    auto& n = r.effectifs;
    int total = 0;
    for (int i = 0; i < NombreBandes; ++i) {
        r.parts[i] = pourcentages[i] * Decimal(diplomes) / Decimal(100);
        // The double only gives a first guess; the two loops below settle it against the exact
        // share.
        n[i] = static_cast<int>(r.parts[i].toDouble() + 1e-9);
        // The whole part, read exactly: a share of 6.9999... stays 6.
        while (n[i] > 0 && Decimal(n[i]) > r.parts[i])
            --n[i];
        while (Decimal(n[i] + 1) <= r.parts[i])
            ++n[i];
        total += n[i];
    }
    // With percentages totalling 100, rounding down can only lose graduates, four at most. For 25
    // graduates at 10, 25, 30, 25 and 10, the counts 2, 6, 7, 6, 2 make 23 and d is -2; the spread
    // then gives 3, 6, 7, 6, 3.
    const int d = total - diplomes;
    if (algorithme == Algorithme::DerniereBande) {
        appliquer(n, {0, 0, 0, 0, -d});
        return r;
    }
    if (d == 0)
        return r;
    // d is not updated between rules, so those that match add up: -3 gives one to C here, then one
    // each to two other bands further down.
    if (parmi(d, {1, 3, 5}))
        appliquer(n, {0, 0, -1, 0, 0});
    if (parmi(d, {-1, -3, -5}))
        appliquer(n, {0, 0, 1, 0, 0});
    if (parmi(d, {4, 5}))
        appliquer(n, {-1, -1, 0, -1, -1});
    if (parmi(d, {-4, -5}))
        appliquer(n, {1, 1, 0, 1, 1});
    if (parmi(d, {2, 3}))
        appliquer(n, n[A] == 1 ? std::array<int, NombreBandes>{0, -1, 0, -1, 0} : std::array<int, NombreBandes>{-1, 0, 0, 0, -1});
    if (parmi(d, {-2, -3}))
        appliquer(n, n[A] == 1 ? std::array<int, NombreBandes>{0, 1, 0, 1, 0} : std::array<int, NombreBandes>{1, 0, 0, 0, 1});
    // The last two rules move graduates without changing the total, and the second sees the result
    // of the first: 2, 6, 5, 6, 2 becomes 2, 5, 7, 5, 2.
    if (n[C] < n[B])
        appliquer(n, {0, -1, 2, -1, 0});
    if (n[B] < n[A])
        appliquer(n, {-1, 1, 0, 1, -1});
    return r;
}

std::array<QString, NombreBandes> intervalles(const std::array<int, NombreBandes>& effectifs, const QList<Decimal>& moyennesDecroissantes)
{
    std::array<QString, NombreBandes> textes;
    textes.fill(QStringLiteral(" "));
    qsizetype position = 0;
    for (int i = 0; i < NombreBandes; ++i) {
        const int effectif = effectifs[i];
        if (effectif > 0 && position < moyennesDecroissantes.size()) {
            // With counts 3 and 6, A takes places 0 to 2 and B places 3 to 8, or 3 to 4 if only
            // five averages exist.
            const qsizetype derniere = std::min<qsizetype>(position + effectif, moyennesDecroissantes.size()) - 1;
            textes[i] = QStringLiteral("%1 - %2").arg(moyennesDecroissantes.at(derniere).toString(2, QLatin1Char('.')),
                                                      moyennesDecroissantes.at(position).toString(2, QLatin1Char('.')));
        }
        // The place moves on by each band's count, as the counts were given.
        position += effectif;
        // A negative count could otherwise move the place before the start of the list.
        if (position < 0)
            position = 0;
    }
    return textes;
}

} // namespace bandes
