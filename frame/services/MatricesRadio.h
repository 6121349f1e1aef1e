#pragma once
// The one-row radio matrices windows build for their options, chosen and read by tag.
#include <QList>
#include <QPair>
#include <QString>

class QLayout;
class QWidget;
namespace ui {
class Matrix;
}

namespace matrices {

// A one-row radio matrix of (label, tag) cells in the box, put in the layout, its first cell on.
ui::Matrix* radio(QWidget* boite, QLayout* layout, const char* nom, const QList<QPair<QString, int>>& cellules);
// Turns on the cell of the tag, in any row, and the others off; nothing changes for an unknown tag.
void choisirTag(ui::Matrix* m, int tag);
// The tag of the cell on; sinon without a matrix or a cell on.
int tagChoisi(const ui::Matrix* m, int sinon = 0);

} // namespace matrices
