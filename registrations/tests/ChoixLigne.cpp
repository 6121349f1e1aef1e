/*
 * Walks the displayed rows from the top and selects the first match; a miss records a non-fatal
 * failure and leaves the selection alone.
 */
#include "ChoixLigne.h"

void choisirLigne(ui::TableView* table, const char* cle, const QString& texte, bool etendre)
{
    const auto& lignes = table->displayGroup()->displayedObjects();
    for (int r = 0; r < lignes.size(); ++r)
        if (foundation::displayText(lignes[r]->valueForKeyPath(QLatin1String(cle))) == texte)
            return table->selectRow(r, etendre);
    ADD_FAILURE() << "no " << texte.toStdString() << " in " << table->objectName().toStdString();
}
