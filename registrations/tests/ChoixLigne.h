#pragma once
// A click on the row of a table whose key path shows that text; extending keeps the rows already
// selected. A text the table does not show fails the test.
#include "foundation/Value.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

inline void choisirLigne(ui::TableView* table, const char* cle, const QString& texte, bool etendre = false)
{
    const auto& lignes = table->displayGroup()->displayedObjects();
    for (int r = 0; r < lignes.size(); ++r)
        if (foundation::displayText(lignes[r]->valueForKeyPath(QLatin1String(cle))) == texte)
            return table->selectRow(r, etendre);
    ADD_FAILURE() << "no " << texte.toStdString() << " in " << table->objectName().toStdString();
}
