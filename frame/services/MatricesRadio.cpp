/*
 * Builds matrices of radio buttons on row 0, one column per list entry, then sets and reads the
 * selection by tag, so callers need not know a cell's position.
 */
#include "MatricesRadio.h"

#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QLayout>

#include <algorithm>

namespace matrices {

ui::Matrix* radio(QWidget* boite, QLayout* layout, const char* nom, const QList<QPair<QString, int>>& cellules)
{
    auto* m = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::RadioButton, boite);
    m->setObjectName(QLatin1String(nom));
    for (int i = 0; i < cellules.size(); ++i)
        m->addCell(0, i, cellules[i].first, cellules[i].second);
    m->selectCellAtRow(0, 0);
    layout->addWidget(m);
    return m;
}

void choisirTag(ui::Matrix* m, int tag)
{
    const QList<QAbstractButton*> cellules = m->cells();
    // The first cell bearing the tag wins; the loop below compares pointers, so a later cell with
    // the same tag goes off.
    const auto cible = std::find_if(cellules.begin(), cellules.end(), [tag](const QAbstractButton* c) { return ui::Matrix::tag(c) == tag; });
    if (cible == cellules.end())
        return;
    // The others go off first: a radio matrix keeps one cell on.
    for (QAbstractButton* c : cellules)
        m->setState(c, c == *cible ? 1 : 0);
}

int tagChoisi(const ui::Matrix* m, int sinon)
{
    const QAbstractButton* c = m ? m->selectedCell() : nullptr;
    return c ? ui::Matrix::tag(c) : sinon;
}

} // namespace matrices
