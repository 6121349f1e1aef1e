#pragma once
// Typing in a cell of a grid's matrix as the user does: in the cell's editor, left with the tab
// key; the next cell that the tab opened is left without a change.
#include "ui/CellMatrix.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

void taperDansCellule(ui::CellMatrix* m, int r, int c, const QString& texte);
