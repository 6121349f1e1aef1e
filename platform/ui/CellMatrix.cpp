#include "ui/CellMatrix.h"

#include <QApplication>
#include <algorithm>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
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
        return keys_[d.key];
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
        releaseNumber(*d); // a typed text is read as typed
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
        setKeyEquivalent(index.row(), index.column(), value.toString());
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
    beginInsertRows({}, rows_, rows_);
    cells_.resize(size_t(rows_ + 1) * size_t(stride_));
    for (int c = 0; c < columns_; ++c)
        cells_[size_t(rows_) * size_t(stride_) + size_t(c)] = fresh();
    ++rows_;
    endInsertRows();
    if (columns_ == 0)
        addColumn();
}

void CellMatrixModel::addRows(int count)
{
    if (count <= 0)
        return;
    beginInsertRows({}, rows_, rows_ + count - 1);
    // Each new cell made once, as a copy of a fresh one (the room after the last column too: a
    // column added later takes a fresh cell there anyway).
    cells_.resize(size_t(rows_ + count) * size_t(stride_), fresh());
    rows_ += count;
    endInsertRows();
    if (columns_ == 0)
        addColumn();
}

void CellMatrixModel::addColumn() { addColumns(1); }

void CellMatrixModel::addColumns(int count)
{
    if (count <= 0)
        return;
    beginInsertColumns({}, columns_, columns_ + count - 1);
    bool neuves = false; // the new cells are made already, empty, in a new vector
    if (columns_ + count > stride_) {
        const int stride = std::max({8, stride_ * 2, columns_ + count});
        std::vector<CellData> cells(size_t(rows_) * size_t(stride));
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < columns_; ++c)
                cells[size_t(r) * size_t(stride) + size_t(c)] = std::move(cells_[size_t(r) * size_t(stride_) + size_t(c)]);
        cells_ = std::move(cells);
        stride_ = stride;
        neuves = true;
    }
    const CellData cellule = fresh();
    for (int r = 0; r < rows_; ++r) {
        const auto debut = cells_.begin() + ptrdiff_t(r) * stride_ + columns_;
        if (neuves)
            std::for_each(debut, debut + count, [this](CellData& d) { d.style = prototype_; });
        else
            std::fill_n(debut, count, cellule);
    }
    columns_ += count;
    endInsertColumns();
    if (rows_ == 0)
        addRow();
}

bool CellMatrixModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rows_)
        return false;
    beginRemoveRows({}, row, row + count - 1);
    const auto first = cells_.begin() + ptrdiff_t(row) * stride_;
    std::for_each(first, first + ptrdiff_t(count) * stride_, [this](CellData& d) { releaseNumber(d); });
    cells_.erase(first, first + ptrdiff_t(count) * stride_);
    rows_ -= count;
    if (rows_ == 0) { // an emptied grid keeps no room for numbers
        numbers_.clear();
        freeNumbers_.clear();
    }
    endRemoveRows();
    return true;
}

bool CellMatrixModel::removeColumns(int column, int count, const QModelIndex& parent)
{
    if (parent.isValid() || column < 0 || count <= 0 || column + count > columns_)
        return false;
    beginRemoveColumns({}, column, column + count - 1);
    for (int r = 0; r < rows_; ++r) {
        CellData* line = &cells_[size_t(r) * size_t(stride_)];
        std::for_each(line + column, line + column + count, [this](CellData& d) { releaseNumber(d); });
        std::move(line + column + count, line + columns_, line + column);
        std::fill(line + columns_ - count, line + columns_, CellData{}); // the room left frees its texts
    }
    columns_ -= count;
    endRemoveColumns();
    return true;
}

void CellMatrixModel::setText(int row, int column, const QString& text)
{
    if (CellData* d = at(row, column)) {
        d->text = text;
        releaseNumber(*d);
        changed();
    }
}

void CellMatrixModel::setNumber(int row, int column, const CellNumber& number)
{
    CellData* d = at(row, column);
    if (!d)
        return;
    if (!d->number) {
        if (freeNumbers_.empty()) {
            numbers_.push_back(number);
            d->number = quint32(numbers_.size());
            return;
        }
        d->number = freeNumbers_.back();
        freeNumbers_.pop_back();
    }
    numbers_[d->number - 1] = number; // not drawn
}

void CellMatrixModel::clearNumber(int row, int column)
{
    if (CellData* d = at(row, column))
        releaseNumber(*d);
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
    CellData* d = at(row, column);
    if (!d)
        return;
    qsizetype i = keys_.indexOf(key);
    if (i < 0 && keys_.size() < 0xffff) {
        keys_ << key;
        i = keys_.size() - 1;
    }
    d->key = quint16(i < 0 ? 0 : i); // not drawn
}

void CellMatrixModel::setHighlighted(int row, int column, bool on)
{
    if (CellData* d = at(row, column); d && d->highlighted != on) {
        d->highlighted = on;
        mayHaveHighlights_ = mayHaveHighlights_ || on;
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

void CellMatrixModel::setAppearance(int row, int column, const QFont& font, const QColor& background,
                                    const QColor& textColor, bool editable, bool wraps)
{
    CellData* d = at(row, column);
    if (!d)
        return;
    const auto pareille = [&](const Appearance& a) {
        return d->style == a.from && editable == a.editable && wraps == a.wraps && background == a.background && textColor == a.textColor
            && font == a.font;
    };
    auto last = std::find_if(recentAppearances_.begin(), recentAppearances_.end(), pareille);
    if (last == recentAppearances_.end()) {
        CellStyle s = styles_[d->style];
        s.font = font;
        s.background = background;
        s.textColor = textColor;
        s.editable = editable;
        s.wraps = wraps;
        last = recentAppearances_.begin() + nextAppearance_;
        nextAppearance_ = (nextAppearance_ + 1) % int(recentAppearances_.size());
        *last = Appearance{d->style, font, background, textColor, editable, wraps, intern(s)};
    }
    d->style = last->to;
    changed();
}

void CellMatrixModel::overColumn(int column, const std::function<void(CellData&)>& touch, const std::function<void(CellStyle&)>& change)
{
    if (column < 0 || column >= columns_ || rows_ == 0)
        return;
    // A column holds a few looks: each is changed once, then found again by its index.
    std::vector<std::pair<int, int>> faits;
    int from = -1, to = -1;
    for (int r = 0; r < rows_; ++r) {
        CellData& d = cells_[size_t(r) * size_t(stride_) + size_t(column)];
        touch(d);
        if (d.style != from) {
            from = d.style;
            const auto vu = std::find_if(faits.begin(), faits.end(), [&](const auto& f) { return f.first == from; });
            if (vu != faits.end()) {
                to = vu->second;
            } else {
                CellStyle s = styles_[from];
                change(s);
                to = intern(s);
                faits.emplace_back(from, to);
            }
        }
        d.style = to;
    }
    changed();
}

void CellMatrixModel::resetColumn(int column, const QString& text, int tag, const std::function<void(CellStyle&)>& change)
{
    overColumn(
        column,
        [&](CellData& d) {
            d.text = text;
            releaseNumber(d);
            d.tag = tag;
        },
        change);
}

void CellMatrixModel::restyleColumn(int column, const std::function<void(CellStyle&)>& change)
{
    overColumn(column, [](CellData&) {}, change);
}

void CellMatrixModel::clearHighlights()
{
    if (!mayHaveHighlights_)
        return;
    mayHaveHighlights_ = false;
    bool any = false;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            if (CellData& d = cells_[size_t(r) * size_t(stride_) + size_t(c)]; d.highlighted) {
                d.highlighted = false;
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
QString MatrixCell::keyEquivalent() const { return isValid() ? model()->keyEquivalent(row_, column_) : QString(); }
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
void MatrixCell::setAppearance(const QFont& font, const QColor& background, const QColor& textColor, bool editable,
                               bool wraps)
{
    if (model())
        model()->setAppearance(row_, column_, font, background, textColor, editable, wraps);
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
    const QRect rect = option.rect;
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
    editor->setGeometry(option.rect);
}

bool CellMatrixDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // A button changes state on a click inside it; a text field edits through its editor.
    if (matrix_->cellKind() != CellKind::Button || event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    if (!(model->flags(index) & Qt::ItemIsEnabled))
        return false;
    return model->setData(index, index.data(CellMatrixModel::StateRole).toInt() ? 0 : 1, CellMatrixModel::StateRole);
}

// ---------------------------------------------------------------------------------------------
// The matrix

CellMatrix::CellMatrix(QWidget* parent) : QAbstractItemView(parent), model_(new CellMatrixModel(this))
{
    setModel(model_);
    setItemDelegate(new CellMatrixDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    setTabKeyNavigation(true);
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
    cellSize_ = size.expandedTo(QSize(1, 1));
    updateEditorGeometries();
    viewport()->update();
}

void CellMatrix::setIntercellSpacing(const QSize& spacing)
{
    spacing_ = spacing.expandedTo(QSize(0, 0));
    updateEditorGeometries();
    viewport()->update();
}

bool CellMatrix::cellAtPoint(const QPoint& point, int* row, int* column) const
{
    if (point.x() < 0 || point.y() < 0)
        return false;
    const int pasX = cellSize_.width() + spacing_.width(), pasY = cellSize_.height() + spacing_.height();
    const int r = point.y() / pasY, c = point.x() / pasX;
    if (!model_->contains(r, c) || point.x() - c * pasX >= cellSize_.width() || point.y() - r * pasY >= cellSize_.height())
        return false;
    *row = r;
    *column = c;
    return true;
}

QRect CellMatrix::visualRect(const QModelIndex& index) const
{
    return index.isValid() ? cellFrame(index.row(), index.column()) : QRect();
}

QModelIndex CellMatrix::indexAt(const QPoint& point) const
{
    int r = 0, c = 0;
    return cellAtPoint(point, &r, &c) ? model_->index(r, c) : QModelIndex();
}

QModelIndex CellMatrix::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = numberOfRows(), columns = numberOfColumns();
    if (rows == 0 || columns == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model_->index(0, 0);
    int r = current.row(), c = current.column();
    // A page is what the scroll area shows of the matrix.
    const QScrollArea* area = enclosingScrollArea();
    const int page = std::max(1, (area ? area->viewport()->height() : height()) / (cellSize_.height() + spacing_.height()));
    switch (action) {
    case MoveUp: --r; break;
    case MoveDown: ++r; break;
    case MoveLeft: --c; break;
    case MoveRight: ++c; break;
    case MoveHome: c = 0; break;
    case MoveEnd: c = columns - 1; break;
    case MovePageUp: r -= page; break;
    case MovePageDown: r += page; break;
    case MoveNext: // row by row, as the cells are read
        if (++c >= columns) {
            c = 0;
            r = (r + 1) % rows;
        }
        break;
    case MovePrevious:
        if (--c < 0) {
            c = columns - 1;
            r = (r + rows - 1) % rows;
        }
        break;
    }
    return model_->index(std::clamp(r, 0, rows - 1), std::clamp(c, 0, columns - 1));
}

void CellMatrix::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int pasX = cellSize_.width() + spacing_.width(), pasY = cellSize_.height() + spacing_.height();
    const QRect n = rect.normalized();
    const int r0 = std::max(0, n.top() / pasY), r1 = std::min(numberOfRows() - 1, n.bottom() / pasY);
    const int c0 = std::max(0, n.left() / pasX), c1 = std::min(numberOfColumns() - 1, n.right() / pasX);
    if (r0 > r1 || c0 > c1) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    selectionModel()->select(QItemSelection(model_->index(r0, c0), model_->index(r1, c1)), command);
}

QRegion CellMatrix::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection)
        if (range.isValid())
            region += cellFrame(range.top(), range.left()).united(cellFrame(range.bottom(), range.right()));
    return region;
}

void CellMatrix::paintEvent(QPaintEvent* event)
{
    const int rows = numberOfRows(), columns = numberOfColumns();
    if (rows == 0 || columns == 0)
        return;
    // Only the cells of the part to draw: a matrix can be far larger than what is in sight.
    const int pasX = cellSize_.width() + spacing_.width(), pasY = cellSize_.height() + spacing_.height();
    const QRect zone = event->rect();
    const int r0 = std::max(0, zone.top() / pasY), r1 = std::min(rows - 1, zone.bottom() / pasY);
    const int c0 = std::max(0, zone.left() / pasX), c1 = std::min(columns - 1, zone.right() / pasX);
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base = option.state;
    QAbstractItemDelegate* delegate = itemDelegate();
    const QItemSelectionModel* selection = selectionModel();
    const bool anySelected = selection->hasSelection();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const QModelIndex index = model_->index(r, c);
            option.rect = cellFrame(r, c);
            option.state = base;
            if (anySelected && selection->isSelected(index))
                option.state |= QStyle::State_Selected;
            delegate->paint(&painter, option, index);
        }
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

bool CellMatrix::event(QEvent* event)
{
    // Without frame or scroll bars the viewport is the whole widget: the scroll area's general
    // layout of its children, costly at each of the thousands of resizes of a rebuild, is skipped.
    if (event->type() == QEvent::Resize) {
        viewport()->setGeometry(rect());
        resizeEvent(static_cast<QResizeEvent*>(event));
        return true;
    }
    return QAbstractItemView::event(event);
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
    QAbstractItemView::commitData(editor);
    if (index.isValid() && index.data(Qt::EditRole).toString() != before)
        emit action(index.row(), index.column());
}

} // namespace ui
