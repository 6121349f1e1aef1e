/*
 * Turns a mark into a mention by comparing it, rounded to two decimals, with floors rescaled from
 * 20 to the mark's base. The constructor looks up the stored codes once; the floors of a base are
 * computed on first use and kept in a small cache, so repeated calls on that base reuse them. The
 * cache changes inside const methods without a lock, so one object must not serve several threads
 * at once.
 */
#include "Mentions.h"

using foundation::Decimal;

Decimal arrondiDeuxDecimales(const Decimal& valeur) { return valeur.rounded(2); }

Mention mentionDeNote(const Decimal& note, const Decimal& seuil, const Decimal& base, const QList<PlancherMention>& planchers,
                      bool compense)
{
    return EchelleMentions(planchers).mention(note, seuil, base, compense);
}

EchelleMentions::EchelleMentions(const QList<PlancherMention>& planchers) : planchers_(planchers)
{
    for (int i = 0; i < qMin(4, int(planchers.size())); ++i)
        codes_[size_t(i)] = codeDeMention(planchers[i].cmenCode, planchers);
    codeRC_ = codeDeMention(QStringLiteral("RC"), planchers);
    codeAj_ = codeDeMention(QStringLiteral("Aj"), planchers);
}

const EchelleMentions::Echelle& EchelleMentions::echelle(const Decimal& base) const
{
    for (const Echelle& e : echelles_)
        if (e.base == base)
            return e;
    if (echelles_.size() >= 16) // bases of their own, student by student: kept few
        echelles_.clear();
    static const Decimal vingtieme = *Decimal::parse(QStringLiteral("0.05"));
    // The factor is rounded before it multiplies the floors: base 25.50 gives 1.275, hence 1.28,
    // and a floor of 12 becomes 15.36.
    const Decimal facteur = arrondiDeuxDecimales(base * vingtieme);
    Echelle e{base, {}};
    for (int i = 1; i < qMin(4, int(planchers_.size())); ++i)
        e.planchers[size_t(i - 1)] = planchers_[i].plancher * facteur;
    echelles_.append(e);
    // The reference points into the cache, so it holds only until the next call that adds a base
    // or clears it.
    return echelles_.last();
}

Mention EchelleMentions::mention(const Decimal& note, const Decimal& seuil, const Decimal& base, bool compense) const
{
    static const QString RC = QStringLiteral("RC"), Aj = QStringLiteral("Aj");
    const Decimal m = arrondiDeuxDecimales(note);
    if (m < seuil)
        return compense ? Mention{RC, codeRC_} : Mention{Aj, codeAj_};
    if (planchers_.isEmpty())
        return {QString(), codeDeMention(QString(), planchers_)};
    const Echelle& e = echelle(base);
    for (int i = qMin(3, int(planchers_.size()) - 1); i >= 1; --i)
        if (e.planchers[size_t(i - 1)] <= m)
            return {planchers_[i].cmenCode, codes_[size_t(i)]};
    return {planchers_.first().cmenCode, codes_[0]};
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
