#pragma once
// Tutorial-equivalent hours ("HTD") of the teaching services, apart from the widgets: the
// services window, its sheets, its exports and the totals' procedures all count with these
// functions, in exact decimals (10 hours at 2/3 are exactly 20/3, written 6.67 only when written
// out). Whether practical work counts at the tutorial ratio is decided here only (tpAuTauxTd).
#include "foundation/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace services {

using foundation::Decimal;

// The ratio of an hour code: mhcoNumerateur / mhcoDenominateur, each possibly missing (null in
// the row, or no hour code at all).
struct RatioHoraire {
    std::optional<qlonglong> numerateur;
    std::optional<qlonglong> denominateur;
};

// Whether the ratio can be used: a numerator is present and the denominator is present and not
// zero. A missing numerator, or a zero or missing denominator, gives no ratio.
bool ratioValable(const RatioHoraire& ratio);

// h hours of a code: h x numerator, then / denominator (the product taken first; exact, so the
// order changes nothing but keeps the rule visible). No value when the ratio is not usable.
// Zero hours need no ratio: they count 0 whatever the code holds.
std::optional<Decimal> heuresEquivalentTd(const Decimal& heures, const RatioHoraire& ratio);

// What the person's human-resources function record says about the TP rule.
struct ContexteAgent {
    // The position "OUI": statutory staff of the institution. Never set without a record.
    bool statutaireEtablissement = false;
    QString corps; // corps code (item 3), "551" for a doctoral contract of the institution
};

// The context read from a function record ("$"-separated items: 0 file complete, 1 position,
// 2 establishment abbreviation, 3 corps, 4 "CARRIERE", 5 service, 6 discharge, 7 "DOCTORAL",
// 8 category, 9 limit). With 9 items or fewer, nothing is read (not statutory, no corps).
// - statutory when the position (item 1) does not contain "Vacataire" and item 2 equals the
//   institution's abbreviation;
// - a doctoral contract (item 7 "DOCTORAL") of the institution (item 2 equals the abbreviation)
//   is statutory with corps "551", whatever items 1 and 3 say;
// - a person of another establishment is never statutory.
ContexteAgent contexteDepuisFonction(const QString& fonction, const QString& abreviationEtablissement);

// Statutory staff of the institution in corps "551", "553" or "567": their practical-work
// hours count at the tutorial ratio.
bool tpAuTauxTd(const ContexteAgent& contexte);

// One service row (level 3, 4 or 5 of a person's planned or realised service): hours by kind
// and the ratios of its three hour codes.
struct LigneHeures {
    Decimal cm, td, tp, xx; // cmSomme, tdSomme, tpSomme, xxSomme; a null value is 0
    RatioHoraire ratioCm, ratioTd, ratioTp;
};

// The row's tutorial-equivalent hours (its totalSomme): CM with the CM code's ratio, plus TD
// with the TD code's ratio, plus TP with the TP code's ratio (with the TD code's ratio instead
// when tpAuTauxTd(contexte)), plus XX unchanged (other hours carry no ratio).
// No value when any kind with non-zero hours has no usable ratio: the row is then not computed
// (shown empty, left out of sums) and the window alerts once per load, never once per person.
std::optional<Decimal> totalLigne(const LigneHeures& ligne, const ContexteAgent& contexte);

// Column sums of several rows (the "other structures" part of the exports): cm, td, tp and xx
// summed exactly; total the sum of the rows' totals, missing when any row's total is missing.
struct SommeHeures {
    Decimal cm, td, tp, xx;
    std::optional<Decimal> total;
};
SommeHeures sommer(const QList<LigneHeures>& lignes, const ContexteAgent& contexte);

// A person's total of the year, as the totals' procedures answer it, from the person's hours
// summed by kind with the three codes' ratios. When tpAuTauxTd(contexte), practical work counts
// at the tutorial ratio within the statutory service (service less discharge) that the other
// kinds leave, and at its own ratio beyond it; otherwise the total is totalLigne's.
struct TotalService {
    std::optional<Decimal> somme; // no value as totalLigne gives none
    bool special = false;         // the practical-work rule applied (some TP hours, rule on)
};
TotalService totalDansLeService(const LigneHeures& heures, const ContexteAgent& contexte, const Decimal& service,
                                const Decimal& decharge);

// A number as the sheets and exports write it: rounded to two decimals, half away from zero,
// with the mark given ("6.67"; "12,50" with ","). An empty text for no value.
QString ecrireHeures(const std::optional<Decimal>& valeur, QChar marque = QLatin1Char('.'));

} // namespace services
