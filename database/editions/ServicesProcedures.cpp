// The procedures of the teaching services: a person's total of tutorial-equivalent hours,
// planned or realised, and the mark left on the planned lines when their sheet is printed.
#include "database/core/DroitsAnnee.h"
#include "database/core/Schema.h"

#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <QDate>

#include <optional>

namespace orvanel {

namespace {

using database::ProcedureContext;
using foundation::Decimal;

Decimal decimal(const QVariant& v)
{
    if (foundation::isEmptyValue(v))
        return {};
    return Decimal::fromVariant(v).value_or(Decimal());
}

struct Ratio {
    std::optional<qlonglong> n, d;
    bool valable() const { return n && d && *d != 0; }
};

Ratio ratioDuCode(ProcedureContext& c, const char* code)
{
    const auto r = c.rows(QStringLiteral("SELECT MHCO_NUMERATEUR, MHCO_DENOMINATEUR FROM %1 WHERE MHCO_CODE = ?")
                              .arg(c.table("VrelMaquetteHoraireCode")),
                          {QString::fromLatin1(code)});
    Ratio ratio;
    if (r.isEmpty())
        return ratio;
    if (!foundation::isEmptyValue(r.first().value(0)))
        ratio.n = r.first().value(0).toLongLong();
    if (!foundation::isEmptyValue(r.first().value(1)))
        ratio.d = r.first().value(1).toLongLong();
    return ratio;
}

// Hours times the ratio; nothing when hours need a ratio the code does not give.
std::optional<Decimal> equivalent(const Decimal& heures, const Ratio& r)
{
    if (heures.isZero())
        return Decimal();
    if (!r.valable())
        return std::nullopt;
    return heures * Decimal(*r.n) / Decimal(*r.d);
}

// The person's hours of the year by kind, read from the planned lines or the charges.
// Practical work counts at the tutorial ratio within the statutory service (service less
// discharge) for the institution's teachers ("PEU") of the corps that have that rule; beyond it,
// at its own ratio.
void calculer(ProcedureContext& c, const char* table, const char* valeur)
{
    if (c.isEmpty(QStringLiteral("persid")) || c.isEmpty(QStringLiteral("fannkey")))
        c.refuse(20330, QStringLiteral("Personne ou annee manquante"));
    const auto r = c.rows(QStringLiteral("SELECT SUM(CASE WHEN ap.MHCO_CODE = 'CM' THEN COALESCE(x.%3, 0) ELSE 0 END), "
                                         "SUM(CASE WHEN ap.MHCO_CODE = 'TD' THEN COALESCE(x.%3, 0) ELSE 0 END), "
                                         "SUM(CASE WHEN ap.MHCO_CODE = 'TP' THEN COALESCE(x.%3, 0) ELSE 0 END), "
                                         "SUM(CASE WHEN ap.MHCO_CODE IN ('CM', 'TD', 'TP') THEN 0 ELSE COALESCE(x.%3, 0) END) "
                                         "FROM %1 x JOIN %2 ap ON ap.MAP_KEY = x.MAP_KEY WHERE x.PERS_ID = ? AND x.FANN_KEY = ?")
                              .arg(c.table(table), c.table("VrelMaquetteAp"), QLatin1String(valeur)),
                          {c.argument(QStringLiteral("persid")), c.argument(QStringLiteral("fannkey"))});
    const QVariantList somme = r.isEmpty() ? QVariantList() : r.first();
    const Decimal cm = decimal(somme.value(0)), td = decimal(somme.value(1)), tp = decimal(somme.value(2)), xx = decimal(somme.value(3));
    const Ratio rCm = ratioDuCode(c, "CM"), rTd = ratioDuCode(c, "TD"), rTp = ratioDuCode(c, "TP");

    const auto eCm = equivalent(cm, rCm), eTd = equivalent(td, rTd), eTp = equivalent(tp, rTp);
    if (!eCm || !eTd || !eTp) {
        c.setOutput(QStringLiteral("somme"), QVariant());
        c.setOutput(QStringLiteral("special"), QStringLiteral("N"));
        return;
    }
    const Decimal base = *eCm + *eTd + xx;
    const QString corps = c.text(QStringLiteral("ccorps"));
    const bool regle = c.text(QStringLiteral("xpretype")) == QLatin1String("PEU")
        && (corps == QLatin1String("551") || corps == QLatin1String("553") || corps == QLatin1String("567"));
    const auto tpAuTd = equivalent(tp, rTd);
    Decimal total = base + *eTp;
    bool special = false;
    if (regle && !tp.isZero() && tpAuTd) {
        Decimal obligation = decimal(c.argument(QStringLiteral("service"))) - decimal(c.argument(QStringLiteral("decharge")));
        if (obligation.isNegative())
            obligation = Decimal();
        Decimal place = obligation - base;
        if (place.isNegative())
            place = Decimal();
        if (!place.isZero()) {
            special = true;
            if (*tpAuTd <= place)
                total = base + *tpAuTd;
            else // the hours within the service at the tutorial ratio, the rest at their own
                total = base + place + (tp - place * tp / *tpAuTd) * (*eTp / tp);
        }
    }
    c.setOutput(QStringLiteral("somme"), total.toVariant());
    c.setOutput(QStringLiteral("special"), special ? QStringLiteral("O") : QStringLiteral("N"));
}

} // namespace

void registerServicesProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdCalculXprevisionnelP"),
          [](ProcedureContext& c) { calculer(c, "VrelMaquettePrevisionnelAp", "MPAP_VALEUR"); });
    r.add(QStringLiteral("pLmdCalculXprevisionnelR"),
          [](ProcedureContext& c) { calculer(c, "VrelMaquetteChargesAp", "MCAP_VALEUR"); });

    r.add(QStringLiteral("pLmdUpdMprevisionnelAp"), [](ProcedureContext& c) {
        if (c.isEmpty(QStringLiteral("persid")) || c.isEmpty(QStringLiteral("fannkey")))
            c.refuse(20330, QStringLiteral("Personne ou annee manquante"));
        verifierDroitSurUneAnnee(c, "DDIP_CHARGES", c.argument(QStringLiteral("fannkey")));
        c.update(QStringLiteral("VrelMaquettePrevisionnelAp"), {{QStringLiteral("mpapEdition"), QDate::currentDate()}},
                 {{QStringLiteral("persId"), c.argument(QStringLiteral("persid"))},
                  {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}});
    });
}

} // namespace orvanel
