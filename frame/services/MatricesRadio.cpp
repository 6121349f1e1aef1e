#include "MatricesRadio.h"

#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QLayout>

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
    for (int i = 0; i < m->numberOfColumns(); ++i)
        if (ui::Matrix::tag(m->cellAtRow(0, i)) == tag)
            m->selectCellAtRow(0, i);
}

int tagChoisi(const ui::Matrix* m, int sinon)
{
    const QAbstractButton* c = m ? m->selectedCell() : nullptr;
    return c ? ui::Matrix::tag(c) : sinon;
}

} // namespace matrices
