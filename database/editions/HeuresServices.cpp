/*
 * Converts hours by kind into tutorial-equivalent hours, from its arguments alone and with no
 * shared state. A function record is first read into a ContexteAgent, which decides the ratio that
 * practical work takes in the totals. The row total and the yearly total both convert through
 * heuresEquivalentTd(), and a value missing there makes the whole total missing instead of
 * counting as zero.
 */
#include "database/editions/HeuresServices.h"

#include <algorithm>

namespace services {

bool ratioValable(const RatioHoraire& ratio)
{
    return ratio.numerateur.has_value() && ratio.denominateur.has_value() && *ratio.denominateur != 0;
}

std::optional<Decimal> heuresEquivalentTd(const Decimal& heures, const RatioHoraire& ratio)
{
    if (heures.isZero())
        return Decimal();
    if (!ratioValable(ratio))
        return std::nullopt;
    return heures * Decimal(*ratio.numerateur) / Decimal(*ratio.denominateur);
}

ContexteAgent contexteDepuisFonction(const QString& fonction, const QString& abreviationEtablissement)
{
    ContexteAgent c;
    const QStringList items = fonction.split(QLatin1Char('$'));
    // Ten items closed by a "$" split into eleven parts, so a full record passes. The test also
    // keeps the indexes below within the list.
    if (fonction.isEmpty() || items.size() <= 9)
        return c;
    const bool deLEtablissement = items[2] == abreviationEtablissement;
    c.corps = items[3];
    if (!items[1].contains(QLatin1String("Vacataire")) && deLEtablissement)
        c.statutaireEtablissement = true;
    // Comes after the general rule because it replaces the corps read from item 3.
    if (items[7] == QLatin1String("DOCTORAL") && deLEtablissement) {
        c.statutaireEtablissement = true;
        c.corps = QStringLiteral("551");
    }
    return c;
}

bool tpAuTauxTd(const ContexteAgent& contexte)
{
    return contexte.statutaireEtablissement
        && (contexte.corps == QLatin1String("551") || contexte.corps == QLatin1String("553") || contexte.corps == QLatin1String("567"));
}

std::optional<Decimal> totalLigne(const LigneHeures& ligne, const ContexteAgent& contexte)
{
    const auto cm = heuresEquivalentTd(ligne.cm, ligne.ratioCm);
    const auto td = heuresEquivalentTd(ligne.td, ligne.ratioTd);
    const auto tp = heuresEquivalentTd(ligne.tp, tpAuTauxTd(contexte) ? ligne.ratioTd : ligne.ratioTp);
    if (!cm || !td || !tp)
        return std::nullopt;
    return *cm + *td + *tp + ligne.xx;
}

SommeHeures sommer(const QList<LigneHeures>& lignes, const ContexteAgent& contexte)
{
    SommeHeures s;
    s.total = Decimal();
    for (const LigneHeures& l : lignes) {
        s.cm = s.cm + l.cm;
        s.td = s.td + l.td;
        s.tp = s.tp + l.tp;
        s.xx = s.xx + l.xx;
        const auto t = totalLigne(l, contexte);
        // Once one row has no total, the sum stays empty to the end; the sums by kind go on.
        if (t && s.total)
            s.total = *s.total + *t;
        else
            s.total.reset();
    }
    return s;
}

TotalService totalDansLeService(const LigneHeures& heures, const ContexteAgent& contexte, const Decimal& service,
                                const Decimal& decharge)
{
    TotalService t;
    if (!tpAuTauxTd(contexte) || heures.tp.isZero()) {
        t.somme = totalLigne(heures, contexte);
        return t;
    }
    const auto cm = heuresEquivalentTd(heures.cm, heures.ratioCm);
    const auto td = heuresEquivalentTd(heures.td, heures.ratioTd);
    const auto tpAuTd = heuresEquivalentTd(heures.tp, heures.ratioTd);
    if (!cm || !td || !tpAuTd)
        return t;
    t.special = true;
    const Decimal autres = *cm + *td + heures.xx;
    const Decimal zero;
    // A discharge larger than the service leaves an obligation of 0, not a negative one.
    const Decimal obligation = std::max(service - decharge, zero);
    // With a service of 100, no discharge and 90 other hours, the place is 10. For 30 TP hours, TD
    // ratio 1/1 and TP ratio 2/3, 10 hours fill it and 20 count 13.33, so the total is 113.33.
    const Decimal place = std::max(obligation - autres, zero);
    if (*tpAuTd <= place) {
        t.somme = autres + *tpAuTd;
        return t;
    }
    // The TP hours that fill the place count at the tutorial ratio, the rest at their own; with
    // hours beyond the service, their own ratio must be usable.
    const Decimal heuresDansLeService = place * heures.tp / *tpAuTd;
    const auto reste = heuresEquivalentTd(heures.tp - heuresDansLeService, heures.ratioTp);
    if (!reste)
        return t;
    t.somme = autres + place + *reste;
    return t;
}

QString ecrireHeures(const std::optional<Decimal>& valeur, QChar marque)
{
    return valeur ? valeur->toString(2, marque) : QString();
}

} // namespace services
