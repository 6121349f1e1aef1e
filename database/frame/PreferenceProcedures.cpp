/*
 * Saves one user's preferences in a single call to a registered procedure. The arguments are
 * checked first, then the stored codes and colours are split on "<", brought to the same length,
 * changed at one position and joined again. Only the position ties a colour to its code, so both
 * lists must change together. The row read on the way also decides whether the result is inserted
 * or updated.
 */
#include "database/core/Schema.h"

#include <QStringList>

namespace orvanel {

namespace {
// The program's blue, written as the preferences write colours.
const QString kCouleurParDefaut = QStringLiteral("0.08235294+0.36862745+0.78431373");

// Takes red, green and blue as three parts joined by "+", each tested against 0 to 1. A comma
// passes for the decimal point, so "0,5+0.2+1" is valid; the text itself is stored as given.
bool couleurValide(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('+'));
    if (parts.size() != 3)
        return false;
    for (QString p : parts) {
        bool ok = false;
        const double v = p.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || v < 0.0 || v > 1.0)
            return false;
    }
    return true;
}
} // namespace

// One user's preferences: the spreadsheet, and the colour of one vocation merged into the two
// lists aligned by position (replaced when the code is there, added at the end otherwise).
void registerPreferenceProcedures(database::ProcedureRegistry& r)
{
    r.add(QStringLiteral("pLmdUpdDpreference"), [](database::ProcedureContext& c) {
        if (c.isEmpty(QStringLiteral("dlogkey")))
            c.refuse(20031, QStringLiteral("Preferences sans utilisateur"));
        const QString code = c.text(QStringLiteral("dprfcode"));
        const QString couleur = c.text(QStringLiteral("dprfcouleur"));
        // "<" separates the stored codes: a code holding it would come back as two entries and
        // shift the colours after it.
        if (code.contains(QLatin1Char('<')))
            c.refuse(20032, QStringLiteral("Code de vocation invalide : ") + code);
        // Without a code the colour is ignored, so a call may save the spreadsheet alone.
        if (!code.isEmpty() && !couleurValide(couleur))
            c.refuse(20033, QStringLiteral("Couleur invalide : ") + couleur);
        const QVariant tableur = c.isEmpty(QStringLiteral("dprftableur")) ? QVariant(0) : c.argument(QStringLiteral("dprftableur"));

        const QString table = c.table(QStringLiteral("VrelDroitPreference"));
        const auto rows = c.rows(QStringLiteral("SELECT DPRF_KEY, DPRF_CODES, DPRF_COULEURS FROM %1 WHERE DLOG_KEY = ? ORDER BY DPRF_KEY").arg(table),
                                 {c.integer(QStringLiteral("dlogkey"))});
        QStringList codes, couleurs;
        if (!rows.isEmpty()) {
            const QString storedCodes = rows.first().value(1).toString();
            const QString storedCouleurs = rows.first().value(2).toString();
            // Splitting an empty text would give one empty code, hence the test.
            if (!storedCodes.isEmpty())
                codes = storedCodes.split(QLatin1Char('<'));
            if (!storedCouleurs.isEmpty())
                couleurs = storedCouleurs.split(QLatin1Char('<'));
        }
        // Lists that lost their alignment are mended: a missing colour becomes the default one.
        while (couleurs.size() < codes.size())
            couleurs << kCouleurParDefaut;
        while (couleurs.size() > codes.size())
            couleurs.removeLast();
        if (!code.isEmpty()) {
            // With codes "A<B", B is at 1 and its colour is replaced there; C is absent and goes
            // to the end of both lists.
            const qsizetype i = codes.indexOf(code);
            if (i >= 0) {
                couleurs[i] = couleur;
            } else {
                codes << code;
                couleurs << couleur;
            }
        }
        const QVariantMap values{{QStringLiteral("dlogKey"), c.argument(QStringLiteral("dlogkey"))},
                                 {QStringLiteral("dprfTableur"), tableur},
                                 {QStringLiteral("dprfCodes"), codes.join(QLatin1Char('<'))},
                                 {QStringLiteral("dprfCouleurs"), couleurs.join(QLatin1Char('<'))}};
        if (rows.isEmpty())
            c.insert(QStringLiteral("VrelDroitPreference"), values);
        else
            c.update(QStringLiteral("VrelDroitPreference"), values, {{QStringLiteral("dprfKey"), rows.first().value(0)}});
    });
}

} // namespace orvanel
