#pragma once
// The matrix of the grid windows: ending the edit of a cell does not scroll it, even when the
// selection moves on to a cell out of sight (the user keeps the part of the grid he was looking at).
// A later scroll request (an arrow key, a click) scrolls as usual.
#include "ui/CellMatrix.h"

class HackedMatrix : public ui::CellMatrix {
    Q_OBJECT
public:
    explicit HackedMatrix(QWidget* parent = nullptr) : ui::CellMatrix(parent) {}

    void scrollCellToVisible(int row, int column) override;

    // Shared by every matrix: 1 only while a cell's edit ends.
    static int dontscroll();

protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};
