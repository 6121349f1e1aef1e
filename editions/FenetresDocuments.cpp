/*
 * Selects the first matrix cell carrying the given tag; without a match, nothing changes.
 */
#include "FenetresDocuments.h"

#include "ui/Matrix.h"

#include <QAbstractButton>

namespace editions {

void selectionnerTag(ui::Matrix* m, int tag)
{
    for (QAbstractButton* cell : m->cells())
        if (ui::Matrix::tag(cell) == tag) {
            m->setState(cell, 1);
            return;
        }
}

} // namespace editions
