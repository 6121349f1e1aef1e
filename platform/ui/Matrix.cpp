/*
 * Keeps a grid of checkable buttons in three structures that must agree: rows_ finds a cell by
 * position, the grid layout shows it, and the button group handles clicks and exclusivity. addCell
 * updates all three. The selection is not stored: it is found by scanning the cells for a checked
 * one, and its row and column are then looked up in rows_. TabMatrix is a radio matrix of push
 * buttons in one row, each tagged with its column.
 */
#include "ui/Matrix.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

namespace ui {

namespace {
const char* const tagProperty = "tag";
const char* const keyProperty = "keyEquivalent";
} // namespace

Matrix::Matrix(Mode mode, CellType type, QWidget* parent)
    : QWidget(parent), mode_(mode), type_(type), grid_(new QGridLayout(this)), group_(new QButtonGroup(this))
{
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(2);
    group_->setExclusive(mode == Mode::Radio);
    // buttonClicked follows a click, not setChecked, which is why selecting from code emits no
    // action.
    connect(group_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* cell) { emit action(cell); });
}

QAbstractButton* Matrix::addCell(int row, int column, const QString& title, int tag, const QString& keyEquivalent)
{
    if (row < 0 || column < 0)
        return nullptr;
    QAbstractButton* cell = nullptr;
    switch (type_) {
    case CellType::CheckBox:
        cell = new QCheckBox(title, this);
        break;
    case CellType::RadioButton:
        cell = new QRadioButton(title, this);
        break;
    case CellType::PushButton:
        cell = new QPushButton(title, this);
        break;
    }
    cell->setCheckable(true);
    cell->setAutoExclusive(false); // the group, not the parent, decides exclusivity
    setTag(cell, tag);
    setKeyEquivalent(cell, keyEquivalent);
    // Gaps are filled as needed: a first cell at (2, 1) leaves rows 0 and 1 empty and makes row 2
    // a null followed by the cell, so code that walks rows_ must expect nulls.
    while (rows_.size() <= row)
        rows_.append(QList<QAbstractButton*>());
    auto& cells = rows_[row];
    while (cells.size() <= column)
        cells.append(nullptr);
    // The replaced button is deleted at once, which also takes it out of the layout. Pointers kept
    // to it become invalid, and its checked state is not passed on.
    if (QAbstractButton* old = cells[column]) {
        group_->removeButton(old);
        delete old;
    }
    cells[column] = cell;
    group_->addButton(cell);
    grid_->addWidget(cell, row, column);
    return cell;
}

QAbstractButton* Matrix::cellAtRow(int row, int column) const
{
    // Rows may differ in length, so the column is checked against its own row.
    if (row < 0 || row >= rows_.size() || column < 0 || column >= rows_[row].size())
        return nullptr;
    return rows_[row][column];
}

int Matrix::numberOfColumns() const
{
    int n = 0;
    for (const auto& r : rows_)
        n = qMax(n, int(r.size()));
    return n;
}

QList<QAbstractButton*> Matrix::cells() const
{
    QList<QAbstractButton*> out;
    for (const auto& r : rows_)
        for (QAbstractButton* c : r)
            if (c)
                out << c;
    return out;
}

// A null cell answers 0, just like a cell whose tag is 0.
int Matrix::tag(const QAbstractButton* cell) { return cell ? cell->property(tagProperty).toInt() : 0; }
void Matrix::setTag(QAbstractButton* cell, int tag) { cell->setProperty(tagProperty, tag); }
QString Matrix::keyEquivalent(const QAbstractButton* cell) { return cell ? cell->property(keyProperty).toString() : QString(); }
void Matrix::setKeyEquivalent(QAbstractButton* cell, const QString& key) { cell->setProperty(keyProperty, key); }
int Matrix::state(const QAbstractButton* cell) { return cell && cell->isChecked() ? 1 : 0; }

void Matrix::setState(QAbstractButton* cell, int state)
{
    if (!cell || state == Matrix::state(cell))
        return;
    // An exclusive group will not let its checked button go off by itself.
    const bool exclusive = group_->exclusive();
    // The previous exclusivity is put back afterwards, so this works the same in both modes.
    group_->setExclusive(false);
    cell->setChecked(state != 0);
    group_->setExclusive(exclusive);
}

void Matrix::selectCellAtRow(int row, int column)
{
    QAbstractButton* target = cellAtRow(row, column);
    // setState lifts the exclusivity, so turning the target on would not turn the others off; this
    // loop does. In switch mode it runs only when the position holds no cell, as with (-1, -1).
    if (mode_ == Mode::Radio || !target)
        for (QAbstractButton* c : cells())
            if (c != target)
                setState(c, 0);
    if (target)
        setState(target, 1);
}

QAbstractButton* Matrix::selectedCell() const
{
    // In switch mode several cells may be on; the first in row order is answered.
    for (QAbstractButton* c : cells())
        if (c->isChecked())
            return c;
    return nullptr;
}

bool Matrix::positionOf(const QAbstractButton* cell, int* row, int* column) const
{
    for (int r = 0; r < rows_.size(); ++r) {
        const int c = int(rows_[r].indexOf(cell));
        // Without the test on `cell`, a null pointer would match an unfilled place in rows_.
        if (cell && c >= 0) {
            *row = r;
            *column = c;
            return true;
        }
    }
    *row = *column = -1;
    return false;
}

int Matrix::selectedRow() const
{
    // Left uninitialised because positionOf writes both on either path, -1 when nothing is
    // selected.
    int r, c;
    positionOf(selectedCell(), &r, &c);
    return r;
}

int Matrix::selectedColumn() const
{
    int r, c;
    positionOf(selectedCell(), &r, &c);
    return c;
}

TabMatrix::TabMatrix(const QStringList& titles, QWidget* parent) : Matrix(Mode::Radio, CellType::PushButton, parent)
{
    for (const QString& t : titles)
        addTab(t);
}

QAbstractButton* TabMatrix::addTab(const QString& title)
{
    // Tabs are added without gaps, so the number of cells is the next free column: the third tab
    // gets column 2 and tag 2.
    const int column = numberOfRows() == 0 ? 0 : int(cells().size());
    return addCell(0, column, title, column);
}

} // namespace ui
