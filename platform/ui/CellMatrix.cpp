#include "ui/CellMatrix.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace ui {

// ---------------------------------------------------------------------------------------------
// Model

CellMatrixModel::CellMatrixModel(QObject* parent) : QAbstractTableModel(parent) { styles_ << CellStyle{}; }

int CellMatrixModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows(); }
int CellMatrixModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant CellMatrixModel::data(const QModelIndex& index, int role) const
{
    if (!contains(index.row(), index.column()))
        return {};
    const CellData& d = cell(index.row(), index.column());
    const CellStyle& s = styles_[d.style];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return d.text;
    case Qt::FontRole:
        return s.font;
    case Qt::BackgroundRole:
        return s.background.isValid() ? QVariant(s.background) : QVariant();
    case Qt::ForegroundRole:
        return s.textColor;
    case Qt::TextAlignmentRole:
        return int(s.alignment);
    case Qt::CheckStateRole:
        return kind_ == CellKind::Button ? QVariant(d.state ? Qt::Checked : Qt::Unchecked) : QVariant();
    case TagRole:
        return d.tag;
    case StateRole:
        return d.state;
    case KeyEquivalentRole:
        return d.keyEquivalent;
    case HighlightRole:
        return d.highlighted;
    default:
        return {};
    }
}

bool CellMatrixModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CellData* d = at(index.row(), index.column());
    if (!d)
        return false;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        d->text = value.toString();
        break;
    case Qt::CheckStateRole:
        d->state = value.toInt() == Qt::Unchecked ? 0 : 1;
        break;
    case StateRole:
        d->state = value.toInt();
        break;
    case TagRole:
        d->tag = value.toInt();
        break;
    case KeyEquivalentRole:
        d->keyEquivalent = value.toString();
        break;
    default:
        return false;
    }
    // A change from a view (an edit, a click) is shown at once.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags CellMatrixModel::flags(const QModelIndex& index) const
{
    if (!contains(index.row(), index.column()))
        return Qt::NoItemFlags;
    const CellStyle& s = style(index.row(), index.column());
    if (s.transparent)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (kind_ == CellKind::TextField && s.editable)
        f |= Qt::ItemIsEditable;
    return f;
}

void CellMatrixModel::setKind(CellKind kind)
{
    if (kind_ == kind)
        return;
    beginResetModel();
    kind_ = kind;
    endResetModel();
}

void CellMatrixModel::addRow()
{
    beginInsertRows({}, rows(), rows());
    cells_.emplace_back(size_t(columns_), CellData{.style = prototype_});
    endInsertRows();
    if (columns_ == 0)
        addColumn();
}

void CellMatrixModel::addColumn()
{
    beginInsertColumns({}, columns_, columns_);
    ++columns_;
    for (auto& row : cells_)
        row.push_back(CellData{.style = prototype_});
    endInsertColumns();
    if (cells_.empty())
        addRow();
}

void CellMatrixModel::removeRow(int row)
{
    if (row < 0 || row >= rows())
        return;
    beginRemoveRows({}, row, row);
    cells_.erase(cells_.begin() + row);
    endRemoveRows();
}

void CellMatrixModel::removeColumn(int column)
{
    if (column < 0 || column >= columns_)
        return;
    beginRemoveColumns({}, column, column);
    for (auto& row : cells_)
        row.erase(row.begin() + column);
    --columns_;
    endRemoveColumns();
}

void CellMatrixModel::setText(int row, int column, const QString& text)
{
    if (CellData* d = at(row, column)) {
        d->text = text;
        changed();
    }
}

void CellMatrixModel::setTag(int row, int column, int tag)
{
    if (CellData* d = at(row, column))
        d->tag = tag; // not drawn
}

void CellMatrixModel::setState(int row, int column, int state)
{
    if (CellData* d = at(row, column)) {
        d->state = state;
        changed();
    }
}

void CellMatrixModel::setKeyEquivalent(int row, int column, const QString& key)
{
    if (CellData* d = at(row, column))
        d->keyEquivalent = key; // not drawn
}

void CellMatrixModel::setHighlighted(int row, int column, bool on)
{
    if (CellData* d = at(row, column); d && d->highlighted != on) {
        d->highlighted = on;
        changed();
    }
}

void CellMatrixModel::setStyle(int row, int column, const CellStyle& style)
{
    if (CellData* d = at(row, column)) {
        d->style = intern(style);
        changed();
    }
}

void CellMatrixModel::clearHighlights()
{
    bool any = false;
    for (auto& row : cells_)
        for (auto& c : row)
            if (c.highlighted) {
                c.highlighted = false;
                any = true;
            }
    if (any)
        changed();
}

int CellMatrixModel::intern(const CellStyle& style)
{
    // A grid sets the same look cell after cell: the last one is tried first.
    if (styles_[lastStyle_] == style)
        return lastStyle_;
    for (int i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style)
            return lastStyle_ = i;
    styles_ << style;
    return lastStyle_ = int(styles_.size()) - 1;
}

void CellMatrixModel::changed()
{
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(this, &CellMatrixModel::flush, Qt::QueuedConnection);
}

void CellMatrixModel::flush()
{
    pending_ = false;
    if (rows() > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows() - 1, columns_ - 1));
}

// ---------------------------------------------------------------------------------------------
// A cell by its place

CellMatrixModel* MatrixCell::model() const { return matrix_ ? matrix_->matrixModel() : nullptr; }
bool MatrixCell::isValid() const { return model() && model()->contains(row_, column_); }
CellKind MatrixCell::kind() const { return matrix_ ? matrix_->cellKind() : CellKind::TextField; }

QString MatrixCell::text() const { return isValid() ? model()->cell(row_, column_).text : QString(); }
void MatrixCell::setText(const QString& text)
{
    if (model())
        model()->setText(row_, column_, text);
}
int MatrixCell::tag() const { return isValid() ? model()->cell(row_, column_).tag : 0; }
void MatrixCell::setTag(int tag)
{
    if (model())
        model()->setTag(row_, column_, tag);
}
int MatrixCell::state() const { return isValid() ? model()->cell(row_, column_).state : 0; }
void MatrixCell::setState(int state)
{
    if (model())
        model()->setState(row_, column_, state);
}
QString MatrixCell::keyEquivalent() const { return isValid() ? model()->cell(row_, column_).keyEquivalent : QString(); }
void MatrixCell::setKeyEquivalent(const QString& key)
{
    if (model())
        model()->setKeyEquivalent(row_, column_, key);
}
bool MatrixCell::isHighlighted() const { return isValid() && model()->cell(row_, column_).highlighted; }
CellStyle MatrixCell::style() const { return isValid() ? model()->style(row_, column_) : CellStyle{}; }
void MatrixCell::setStyle(const CellStyle& style)
{
    if (model())
        model()->setStyle(row_, column_, style);
}
void MatrixCell::setTransparent(bool on)
{
    if (!isValid())
        return;
    CellStyle s = style();
    s.transparent = on;
    setStyle(s);
}

// ---------------------------------------------------------------------------------------------
// Drawing and editing

CellMatrixDelegate::CellMatrixDelegate(CellMatrix* matrix) : QStyledItemDelegate(matrix), matrix_(matrix) {}

void CellMatrixDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CellMatrixModel* m = matrix_->matrixModel();
    if (!m->contains(index.row(), index.column()))
        return;
    const CellData& d = m->cell(index.row(), index.column());
    const CellStyle& s = m->style(index.row(), index.column());
    if (s.transparent)
        return;
    const QRect rect(option.rect.topLeft(), matrix_->cellSize());
    const bool lit = d.highlighted || (option.state & QStyle::State_Selected);
    if (lit)
        p->fillRect(rect, option.palette.brush(QPalette::Active, QPalette::Highlight));
    else if (s.background.isValid())
        p->fillRect(rect, s.background);

    QRect textRect = rect.adjusted(2, 0, -2, 0);
    if (m->kind() == CellKind::Button) {
        QStyle* style = matrix_->style();
        const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, matrix_);
        QStyleOptionButton box;
        box.rect = QRect(textRect.x(), rect.y() + (rect.height() - side) / 2, side, side);
        box.state = QStyle::State_Enabled | (d.state ? QStyle::State_On : QStyle::State_Off);
        box.palette = option.palette;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, matrix_);
        textRect.setLeft(textRect.left() + side + 4);
    }
    if (d.text.isEmpty())
        return;
    p->setFont(s.font);
    p->setPen(lit ? option.palette.color(QPalette::Active, QPalette::HighlightedText) : s.textColor);
    p->drawText(textRect, int(s.alignment) | (s.wraps ? Qt::TextWordWrap : Qt::TextSingleLine), d.text);
}

QSize CellMatrixDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return matrix_->cellSize(); }

QWidget* CellMatrixDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor && matrix_->matrixModel()->contains(index.row(), index.column()))
        editor->setFont(matrix_->matrixModel()->style(index.row(), index.column()).font);
    return editor;
}

void CellMatrixDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(QRect(option.rect.topLeft(), matrix_->cellSize()));
}

bool CellMatrixDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // A button changes state on a click inside it; a text field edits through its editor.
    if (matrix_->cellKind() != CellKind::Button || event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !QRect(option.rect.topLeft(), matrix_->cellSize()).contains(mouse->position().toPoint()))
        return false;
    if (!(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    return model->setData(index, index.data(CellMatrixModel::StateRole).toInt() ? 0 : 1, CellMatrixModel::StateRole);
}

// ---------------------------------------------------------------------------------------------
// The matrix

CellMatrix::CellMatrix(QWidget* parent) : QTableView(parent), model_(new CellMatrixModel(this))
{
    setModel(model_);
    setItemDelegate(new CellMatrixDelegate(this));
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        h->hide();
        h->setMinimumSectionSize(1);
        h->setSectionResizeMode(QHeaderView::Fixed);
    }
    horizontalHeader()->setDefaultSectionSize(cellSize_.width() + spacing_.width());
    verticalHeader()->setDefaultSectionSize(cellSize_.height() + spacing_.height());
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    // The spacing between cells shows what lies behind the matrix (the grid lines).
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    CellStyle proto;
    proto.font = font();
    model_->setPrototype(proto);
    // One cell to start with, as a matrix laid out in a form has.
    model_->addRow();
    sizeToCells();
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.flags() & Qt::ItemIsEnabled)
            emit action(i.row(), i.column());
    });
}

void CellMatrix::setCellSize(const QSize& size)
{
    cellSize_ = size;
    horizontalHeader()->setDefaultSectionSize(cellSize_.width() + spacing_.width());
    verticalHeader()->setDefaultSectionSize(cellSize_.height() + spacing_.height());
}

void CellMatrix::setIntercellSpacing(const QSize& spacing)
{
    spacing_ = spacing;
    setCellSize(cellSize_);
}

QRect CellMatrix::cellFrame(int row, int column) const
{
    return QRect(column * (cellSize_.width() + spacing_.width()), row * (cellSize_.height() + spacing_.height()),
                 cellSize_.width(), cellSize_.height());
}

QSize CellMatrix::sizeForCells() const
{
    const int c = numberOfColumns(), r = numberOfRows();
    return QSize(c > 0 ? c * cellSize_.width() + (c - 1) * spacing_.width() : 0,
                 r > 0 ? r * cellSize_.height() + (r - 1) * spacing_.height() : 0);
}

void CellMatrix::selectCell(int row, int column)
{
    if (!model_->contains(row, column)) {
        deselectAllCells();
        return;
    }
    ++quietSelection_;
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
    --quietSelection_;
}

int CellMatrix::selectedRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() && selectionModel()->isSelected(i) ? i.row() : -1;
}

int CellMatrix::selectedColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() && selectionModel()->isSelected(i) ? i.column() : -1;
}

void CellMatrix::selectAllCells()
{
    if (numberOfRows() == 0 || numberOfColumns() == 0)
        return;
    selectionModel()->select(QItemSelection(model_->index(0, 0), model_->index(numberOfRows() - 1, numberOfColumns() - 1)),
                             QItemSelectionModel::Select);
}

void CellMatrix::deselectAllCells()
{
    if (!allowsEmptySelection_)
        return;
    ++quietSelection_;
    selectionModel()->clear();
    --quietSelection_;
    model_->clearHighlights();
    viewport()->update();
}

QScrollArea* CellMatrix::enclosingScrollArea() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()
            && (area->widget() == this || area->widget()->isAncestorOf(this)))
            return area;
    return nullptr;
}

void CellMatrix::scrollCellToVisible(int row, int column)
{
    QScrollArea* area = enclosingScrollArea();
    if (!area || !model_->contains(row, column))
        return;
    const QRect r = cellFrame(row, column);
    const QPoint centre = mapTo(area->widget(), r.center());
    area->ensureVisible(centre.x(), centre.y(), r.width() / 2 + 1, r.height() / 2 + 1);
}

void CellMatrix::scrollTo(const QModelIndex& index, ScrollHint)
{
    // The matrix never scrolls inside itself: the scroll area around its view does.
    if (quietSelection_ || !index.isValid())
        return;
    scrollCellToVisible(index.row(), index.column());
}

void CellMatrix::updateGeometries()
{
    QTableView::updateGeometries();
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
}

void CellMatrix::wheelEvent(QWheelEvent* event)
{
    // The matrix does not scroll inside itself: the scroll area around its view does.
    if (QScrollArea* area = enclosingScrollArea())
        QApplication::sendEvent(area->viewport(), event);
    else
        event->ignore();
}

void CellMatrix::commitData(QWidget* editor)
{
    const QModelIndex index = indexAt(editor->geometry().center());
    const QString before = index.data(Qt::EditRole).toString();
    QTableView::commitData(editor);
    if (index.isValid() && index.data(Qt::EditRole).toString() != before)
        emit action(index.row(), index.column());
}

} // namespace ui
