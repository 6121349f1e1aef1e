#pragma once
// A click on the row of a table whose key path shows that text; extending keeps the rows already
// selected. A text the table does not show fails the test.
#include "foundation/Value.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

void choisirLigne(ui::TableView* table, const char* cle, const QString& texte, bool etendre = false);
