/*
 * Ending an edit raises a flag that swallows the first scroll request made meanwhile; the flag
 * drops again afterwards, even when the base class throws.
 */
#include "HackedMatrix.h"

namespace {
int dontscroll_ = 0;
} // namespace

int HackedMatrix::dontscroll() { return dontscroll_; }

void HackedMatrix::scrollCellToVisible(int row, int column)
{
    if (dontscroll_ <= 0)
        ui::CellMatrix::scrollCellToVisible(row, column);
    dontscroll_ = 0;
}

void HackedMatrix::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    dontscroll_ = 1;
    try {
        ui::CellMatrix::closeEditor(editor, hint);
    } catch (...) {
        dontscroll_ = 0;
        throw;
    }
    dontscroll_ = 0;
}
