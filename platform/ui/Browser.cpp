#include "ui/Browser.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace ui {

QFont fontNamed(const QString& name, int size)
{
    const QString family = name.section(QLatin1Char('-'), 0, 0);
    const QString style = name.section(QLatin1Char('-'), 1);
    QFont font(family.isEmpty() ? QStringLiteral("Helvetica") : family);
    if (size > 0)
        font.setPointSize(size);
    font.setBold(style.contains(QLatin1String("Bold")));
    font.setItalic(style.contains(QLatin1String("Oblique")) || style.contains(QLatin1String("Italic")));
    return font;
}

void BrowserColumn::mousePressEvent(QMouseEvent* event)
{
    const int before = currentRow();
    const QListWidgetItem* under = itemAt(event->position().toPoint());
    QListWidget::mousePressEvent(event);
    if (under && row(under) == before && currentRow() == before)
        emit rowClickedAgain(before);
}

void BrowserColumn::keyPressEvent(QKeyEvent* event)
{
    if (!arrowKeysEnabled && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        event->ignore();
        return;
    }
    QListWidget::keyPressEvent(event);
}

Browser::Browser(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    setNumberOfColumns(1);
}

void Browser::setNumberOfColumns(int n)
{
    n = qMax(1, n);
    while (columns_.size() > n)
        delete columns_.takeLast();
    while (columns_.size() < n) {
        const int c = int(columns_.size());
        auto* column = new BrowserColumn(this);
        column->setObjectName(QStringLiteral("column%1").arg(c));
        column->setSelectionMode(QAbstractItemView::SingleSelection);
        column->arrowKeysEnabled = arrowKeys_;
        column->setFrameShape(separates_ ? QFrame::StyledPanel : QFrame::NoFrame);
        connect(column, &QListWidget::currentRowChanged, this, [this, c](int row) {
            if (!filling_ && row >= 0)
                choose(c, row, true);
        });
        connect(column, &BrowserColumn::rowClickedAgain, this, [this, c](int row) { choose(c, row, true); });
        layout_->addWidget(column, 1);
        columns_ << column;
    }
    layout_->setSpacing(separates_ ? 4 : 0);
}

void Browser::setAcceptsArrowKeys(bool on)
{
    arrowKeys_ = on;
    for (auto* c : columns_)
        c->arrowKeysEnabled = on;
}

void Browser::setSeparatesColumns(bool on)
{
    separates_ = on;
    layout_->setSpacing(on ? 4 : 0);
    for (auto* c : columns_)
        c->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}

void Browser::loadColumnZero()
{
    clearFrom(0);
    fill(0);
}

void Browser::reloadColumn(int column)
{
    if (column < 0 || column >= columns_.size())
        return;
    clearFrom(column);
    fill(column);
}

int Browser::selectedColumn() const
{
    for (int c = int(columns_.size()) - 1; c >= 0; --c)
        if (columns_[c]->currentRow() >= 0)
            return c;
    return -1;
}

int Browser::selectedRowInColumn(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column]->currentRow() : -1;
}

void Browser::selectRow(int row, int inColumn) { choose(inColumn, row, false); }

void Browser::clickRow(int row, int inColumn) { choose(inColumn, row, true); }

BrowserColumn* Browser::matrixInColumn(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column] : nullptr;
}

QString Browser::textAt(int column, int row) const
{
    const BrowserColumn* list = matrixInColumn(column);
    const QListWidgetItem* item = list ? list->item(row) : nullptr;
    return item ? item->data(Qt::UserRole + 1).toString() : QString();
}

int Browser::numberOfRowsInColumn(int column) const
{
    const BrowserColumn* list = matrixInColumn(column);
    return list ? list->count() : 0;
}

void Browser::choose(int column, int row, bool send)
{
    if (column < 0 || column >= columns_.size() || row < 0 || row >= columns_[column]->count())
        return;
    BrowserColumn* list = columns_[column];
    if (list->currentRow() != row) {
        filling_ = true;
        list->setCurrentRow(row);
        filling_ = false;
    }
    // The columns to the right follow the row chosen.
    clearFrom(column + 1);
    const QListWidgetItem* item = list->item(row);
    if (column + 1 < columns_.size() && item && !item->data(Qt::UserRole).toBool())
        fill(column + 1);
    if (send)
        emit action();
}

void Browser::fill(int column)
{
    if (column < 0 || column >= columns_.size())
        return;
    BrowserColumn* list = columns_[column];
    filling_ = true;
    list->clear();
    if (delegate_)
        for (const BrowserCell& cell : delegate_->browserCreateRowsForColumn(this, column)) {
            auto* item = new QListWidgetItem(cell.leaf ? cell.text : cell.text + QStringLiteral("  \u203A"), list);
            item->setData(Qt::UserRole, cell.leaf);
            item->setData(Qt::UserRole + 1, cell.text);
            item->setFont(cell.font);
            if (cell.color.isValid())
                item->setForeground(cell.color);
        }
    list->setCurrentRow(-1);
    filling_ = false;
}

void Browser::clearFrom(int column)
{
    filling_ = true;
    for (int c = qMax(0, column); c < columns_.size(); ++c)
        columns_[c]->clear();
    filling_ = false;
}

} // namespace ui
