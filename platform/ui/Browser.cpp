/*
 * Shows a hierarchy as lists side by side, where the row chosen in one list decides the rows of
 * the next. Clicks, keys and calls from code meet in choose(), which empties the columns to the
 * right, asks the delegate for the next one unless the row is a leaf, and then may emit action().
 * filling_ marks changes of rows or selection made by the code itself, so that they are not taken
 * for the user's. A column is also pushed down to start beside its parent's chosen row, and is
 * aligned again after scrolling or resizing.
 */
#include "ui/Browser.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

namespace ui {

// Splits at the first dash: "Helvetica-BoldOblique" gives the family Helvetica, bold and italic. A
// size of zero or less leaves the font's own size.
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

QSize BrowserColumn::sizeHint() const
{
    // A column never asks for more than a quarter of the screen, so that three fit beside the
    // rest of a window.
    const QScreen* ecran = screen();
    const int plafond = ecran ? qMax(120, ecran->availableGeometry().width() / 4) : 320;
    // With 1920 pixels available the limit is 480: rows needing 600 ask for 480, and an empty
    // column, of width 0, asks for 48.
    return {qBound(48, contentWidth_, plafond), 160};
}

int BrowserColumn::contentWidth() const { return contentWidth_; }

void BrowserColumn::fitToContents()
{
    // The item views draw a row's text inside a margin on either side.
    const int marge = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    int texte = 0;
    for (int i = 0; i < count(); ++i) {
        const QListWidgetItem* it = item(i);
        texte = qMax(texte, QFontMetrics(it->font()).horizontalAdvance(it->text()) + 2 * marge);
    }
    // Room for the scroll bar when the rows outgrow the column.
    const bool defile = count() > 0 && count() * qMax(1, sizeHintForRow(0)) > height() - 2 * frameWidth() - topOffset_;
    const int barre = defile ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) : 0;
    const int largeur = texte > 0 ? texte + 2 * frameWidth() + barre : 0;
    // resizeEvent() comes back here, so a new layout is asked for only when the width has changed.
    if (largeur != contentWidth_) {
        contentWidth_ = largeur;
        updateGeometry();
    }
}

void BrowserColumn::setTopOffset(int pixels)
{
    pixels = qMax(0, pixels);
    if (pixels == topOffset_)
        return;
    topOffset_ = pixels;
    setViewportMargins(0, pixels, 0, 0);
}

void BrowserColumn::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // A shorter column may now need its scroll bar.
    if (event->size().height() != event->oldSize().height())
        fitToContents();
}

void BrowserColumn::mousePressEvent(QMouseEvent* event)
{
    // Pressing the row that is already current does not fire currentRowChanged, so the row is
    // noted before the base class acts and compared after. A press on empty space has no item and
    // sends nothing.
    const int before = currentRow();
    const QListWidgetItem* under = itemAt(event->position().toPoint());
    QListWidget::mousePressEvent(event);
    if (under && row(under) == before && currentRow() == before)
        emit rowClickedAgain(before);
}

void BrowserColumn::keyPressEvent(QKeyEvent* event)
{
    if (!arrowKeysEnabled && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // Ignoring the event passes the arrow key on to the parent widget.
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
        // The connections below capture this index, which stays right because columns are added
        // and removed only at the end.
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
        column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // The column's own background above its first row, as below its last.
        column->setAutoFillBackground(true);
        column->setBackgroundRole(QPalette::Base);
        // A scrolled or resized column moves the rows that stand beside its chosen row.
        connect(column->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, c] {
            for (int d = c + 1; d < columns_.size(); ++d)
                alignBesideParent(d);
        });
        column->installEventFilter(this);
        layout_->addWidget(column);
        columns_ << column;
    }
    // Each column takes the width of its rows; the leaves take what is left.
    for (int c = 0; c < columns_.size(); ++c)
        layout_->setStretch(c, c == columns_.size() - 1 ? 1 : 0);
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

// Only this column is asked for again: those to its right stay empty until a row is chosen, and no
// action is sent.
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
    // After a click or a key the row is already current; a call from code has to set it, under
    // filling_ so that currentRowChanged does not run choose() a second time.
    if (list->currentRow() != row) {
        filling_ = true;
        list->setCurrentRow(row);
        filling_ = false;
    }
    // The columns to the right follow the row chosen.
    clearFrom(column + 1);
    const QListWidgetItem* item = list->item(row);
    // Choosing row 2 of column 0 among three columns fills column 1 and leaves column 2 empty; a
    // leaf leaves both empty.
    if (column + 1 < columns_.size() && item && !item->data(Qt::UserRole).toBool())
        fill(column + 1);
    // Sent last, so that a receiver finds the selection and the next column in place.
    if (send)
        emit action();
}

void Browser::fill(int column)
{
    if (column < 0 || column >= columns_.size())
        return;
    BrowserColumn* list = columns_[column];
    // filling_ is a plain flag, not a count: clearFrom() or choose() called between here and the
    // end would switch it off early.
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
    // Comes before fitToContents(), which takes the top offset off the height when it works out
    // whether a scroll bar is needed.
    alignBesideParent(column);
    list->fitToContents();
    filling_ = false;
}

void Browser::alignBesideParent(int column)
{
    if (column <= 0 || column >= columns_.size())
        return;
    BrowserColumn* list = columns_[column];
    const BrowserColumn* parent = columns_[column - 1];
    const QListWidgetItem* chosen = parent->currentItem();
    int offset = 0;
    if (chosen && list->count() > 0) {
        QRect rect = parent->visualItemRect(chosen);
        // Rows just added may have no place yet; laying them out now gives the true rectangle.
        if (!rect.isValid()) {
            const_cast<BrowserColumn*>(parent)->doItemsLayout();
            rect = parent->visualItemRect(chosen);
        }
        // Both columns hang from the browser's top: the chosen row's top in this column's frame.
        const int top = parent->viewport()->mapTo(this, rect.topLeft()).y() - list->mapTo(this, QPoint(0, 0)).y() - list->frameWidth();
        int rows = 0;
        for (int r = 0; r < list->count(); ++r)
            rows += qMax(1, list->sizeHintForRow(r));
        // The rows start beside their parent, unless that pushes the last ones out of sight: then
        // they go up as little as they must.
        const int room = list->height() - 2 * list->frameWidth();
        // With 300 pixels of room and 100 of rows the offset may reach 200: a parent row at 60
        // gives 60, one at 240 gives 200. Rows taller than the room, or a parent row scrolled off
        // the top, give 0.
        offset = qBound(0, top, qMax(0, room - rows));
    }
    list->setTopOffset(offset);
}

// The order matters because a column's rows shift with its own offset, and the next column is
// measured from them. The event still goes on to the column.
bool Browser::eventFilter(QObject* watched, QEvent* event)
{
    // A taller or shorter column changes what fits beside each chosen row, left to right.
    if (event->type() == QEvent::Resize && columns_.contains(qobject_cast<BrowserColumn*>(watched)))
        for (int c = 1; c < columns_.size(); ++c)
            alignBesideParent(c);
    return QWidget::eventFilter(watched, event);
}

void Browser::clearFrom(int column)
{
    filling_ = true;
    for (int c = qMax(0, column); c < columns_.size(); ++c) {
        columns_[c]->clear();
        columns_[c]->setTopOffset(0);
        // With no rows the width falls to 0, so sizeHint() comes down to its least.
        columns_[c]->fitToContents();
    }
    filling_ = false;
}

} // namespace ui
