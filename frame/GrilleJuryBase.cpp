/*
 * Decides whether a detail may close, asking about unsaved changes first.
 */
#include "GrilleJuryBase.h"

#include "ui/Alert.h"

bool quitterApresQuestion(bool yaDuChangement, const std::function<bool()>& sauver, bool& yaEuSauvegarde)
{
    if (!yaDuChangement)
        return true;
    const ui::AlertAnswer r = ui::Alert::run(QStringLiteral("Confirmation"), QStringLiteral("Voulez-vous Enregistrer les Changements avant de Quitter ?"),
                                             QStringLiteral("OUI"), QStringLiteral("NON"), QStringLiteral("Ne Plus Quitter"));
    if (r == ui::AlertAnswer::Other)
        return false;
    if (r == ui::AlertAnswer::Default) {
        // A failed save returns before the flag is touched, so yaEuSauvegarde keeps the caller's
        // value; answering "NON" also leaves it as it was.
        if (!sauver())
            return false;
        yaEuSauvegarde = true;
    }
    return true;
}
