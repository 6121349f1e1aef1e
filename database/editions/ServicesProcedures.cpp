// The procedures of the teaching services: a person's total of tutorial-equivalent hours,
// planned or realised, and the mark left on the planned lines when their sheet is printed.
#include "database/core/DroitsAnnee.h"
#include "database/core/Schema.h"
#include "database/editions/HeuresServices.h"

#include "foundation/Decimal.h"
#include "foundation/Value.h"

#include <QDate>

namespace orvanel {

namespace {

using database::ProcedureContext;
using foundation::Decimal;

// Gives 0 for an empty or unreadable value. The sums of a person without any line come back null
// and so count as zero hours.
Decimal decimal(const QVariant& v)
{
    if (foundation::isEmptyValue(v))
        return {};
    return Decimal::fromVariant(v).value_or(Decimal());
}

services::RatioHoraire ratioDuCode(ProcedureContext& c, const char* code)
{
    const auto r = c.rows(QStringLiteral("SELECT MHCO_NUMERATEUR, MHCO_DENOMINATEUR FROM %1 WHERE MHCO_CODE = ?")
                              .arg(c.table("VrelMaquetteHoraireCode")),
                          {QString::fromLatin1(code)});
    services::RatioHoraire ratio;
    // An unknown code leaves both parts of the ratio missing. This matters only if the person has
    // hours of that kind, since zero hours need no ratio.
    if (r.isEmpty())
        return ratio;
    if (!foundation::isEmptyValue(r.first().value(0)))
        ratio.numerateur = r.first().value(0).toLongLong();
    if (!foundation::isEmptyValue(r.first().value(1)))
        ratio.denominateur = r.first().value(1).toLongLong();
    return ratio;
}

// The person's hours of the year by kind, read from the planned lines or the charges, and
// counted by the services' one rule with the context the window counts its lines with: the
// position ("statutaire" "O" for the institution's statutory staff) and the corps ("551" for a
// doctoral contract).
void calculer(ProcedureContext& c, const char* table, const char* valeur)
{
    if (c.isEmpty(QStringLiteral("persid")) || c.isEmpty(QStringLiteral("fannkey")))
        c.refuse(20330, QStringLiteral("Personne ou annee manquante"));
    // One row comes back even when the person has no line, as the query has no GROUP BY. An
    // activity with no hour code fails the IN test and so falls into the fourth sum, with the
    // other hours. The table and column names come from the registrations below; the person and
    // the year are bound.
    const auto r = c.rows(QStringLiteral("SELECT SUM(CASE WHEN ap.MHCO_CODE = 'CM' THEN COALESCE(x.%3, 0) ELSE 0 END), "
                                         "SUM(CASE WHEN ap.MHCO_CODE = 'TD' THEN COALESCE(x.%3, 0) ELSE 0 END), "
                                         "SUM(CASE WHEN ap.MHCO_CODE = 'TP' THEN COALESCE(x.%3, 0) ELSE 0 END), "
                                         "SUM(CASE WHEN ap.MHCO_CODE IN ('CM', 'TD', 'TP') THEN 0 ELSE COALESCE(x.%3, 0) END) "
                                         "FROM %1 x JOIN %2 ap ON ap.MAP_KEY = x.MAP_KEY WHERE x.PERS_ID = ? AND x.FANN_KEY = ?")
                              .arg(c.table(table), c.table("VrelMaquetteAp"), QLatin1String(valeur)),
                          {c.argument(QStringLiteral("persid")), c.argument(QStringLiteral("fannkey"))});
    const QVariantList somme = r.isEmpty() ? QVariantList() : r.first();
    services::LigneHeures heures;
    heures.cm = decimal(somme.value(0));
    heures.td = decimal(somme.value(1));
    heures.tp = decimal(somme.value(2));
    heures.xx = decimal(somme.value(3));
    heures.ratioCm = ratioDuCode(c, "CM");
    heures.ratioTd = ratioDuCode(c, "TD");
    heures.ratioTp = ratioDuCode(c, "TP");
    // Anything other than "O", a missing argument included, means not statutory, and practical
    // work then keeps its own ratio.
    const services::ContexteAgent contexte{c.text(QStringLiteral("statutaire")) == QLatin1String("O"), c.text(QStringLiteral("ccorps"))};
    // An empty service or discharge counts as 0. With no service there is no place to fill, so
    // under the TP rule all the practical work counts at its own ratio.
    const services::TotalService total = services::totalDansLeService(heures, contexte, decimal(c.argument(QStringLiteral("service"))),
                                                                      decimal(c.argument(QStringLiteral("decharge"))));
    c.setOutput(QStringLiteral("somme"), total.somme ? total.somme->toVariant() : QVariant());
    // The total can be missing although the rule applied, when hours beyond the service have no
    // usable TP ratio. The answer is then "N", so "O" always comes with a total.
    c.setOutput(QStringLiteral("special"), total.special && total.somme ? QStringLiteral("O") : QStringLiteral("N"));
}

} // namespace

void registerServicesProcedures(database::ProcedureRegistry& r)
{
    // Planned and realised totals share one computation and differ only in the table and the
    // column of hours they read.
    r.add(QStringLiteral("pLmdCalculXprevisionnelP"),
          [](ProcedureContext& c) { calculer(c, "VrelMaquettePrevisionnelAp", "MPAP_VALEUR"); });
    r.add(QStringLiteral("pLmdCalculXprevisionnelR"),
          [](ProcedureContext& c) { calculer(c, "VrelMaquetteChargesAp", "MCAP_VALEUR"); });

    r.add(QStringLiteral("pLmdUpdMprevisionnelAp"), [](ProcedureContext& c) {
        if (c.isEmpty(QStringLiteral("persid")) || c.isEmpty(QStringLiteral("fannkey")))
            c.refuse(20330, QStringLiteral("Personne ou annee manquante"));
        // Marks all the person's planned lines of the year with today's date; a later printing
        // replaces the date of the earlier one.
        c.update(QStringLiteral("VrelMaquettePrevisionnelAp"), {{QStringLiteral("mpapEdition"), QDate::currentDate()}},
                 {{QStringLiteral("persId"), c.argument(QStringLiteral("persid"))},
                  {QStringLiteral("fannKey"), c.argument(QStringLiteral("fannkey"))}});
    });
}

} // namespace orvanel
