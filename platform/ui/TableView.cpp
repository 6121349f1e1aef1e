/*
 * Keeps a table, its selection and a display group in step, and formats and paints the cells.
 * Contents flow from the group through syncFromGroup into the model's own list of records, after
 * which applyGroupSelection restores the selected rows. A selection made in the view flows back
 * through viewSelectionChanged to the group and then to the delegate. The syncing_ flag separates
 * the two directions, so a refresh is not written back as a user's choice. Header clicks sort the
 * group, not the model.
 */
#include "ui/TableView.h"

#include "foundation/Value.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui {

namespace formats {

ValueFormatter plain()
{
    return [](const QVariant& v) { return foundation::displayText(v); };
}

ValueFormatter date(const QString& pattern)
{
    // The pattern applies to dates and date-times only; values of other kinds fall back to the
    // plain text.
    return [pattern](const QVariant& v) {
        switch (foundation::kindOf(v)) {
        case foundation::ValueKind::Date:
            return v.toDate().toString(pattern);
        case foundation::ValueKind::DateTime:
            return v.toDateTime().toString(pattern);
        default:
            return foundation::displayText(v);
        }
    };
}

ValueFormatter decimal(int places, QChar mark)
{
    return [places, mark](const QVariant& v) {
        if (foundation::isEmptyValue(v))
            return QString();
        bool ok = false;
        const double d = foundation::kindOf(v) == foundation::ValueKind::Text
                             ? v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok)
                             : v.toDouble(&ok);
        if (!ok)
            return foundation::displayText(v);
        QString text = QString::number(d, 'f', places);
        if (mark != QLatin1Char('.'))
            text.replace(QLatin1Char('.'), mark);
        return text;
    };
}

} // namespace formats

// ---- model

DisplayGroupTableModel::DisplayGroupTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DisplayGroupTableModel::setColumns(const QList<TableColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    // Gives each column a callable formatter, because textAt calls it without a test and an empty
    // std::function would throw.
    for (auto& c : columns_)
        if (!c.formatter)
            c.formatter = formats::plain();
    endResetModel();
}

void DisplayGroupTableModel::setRecords(const QList<orm::RecordPtr>& records)
{
    // The reset makes the view's selection model forget its rows, so syncFromGroup applies the
    // group's selection again right after this call.
    beginResetModel();
    records_ = records;
    endResetModel();
}

QVariant DisplayGroupTableModel::valueAt(int row, int column) const
{
    if (row < 0 || row >= records_.size() || column < 0 || column >= columns_.size() || !records_[row])
        return {};
    const orm::Record& r = *records_[row];
    const QString& key = columns_[column].identifier;
    // A key without a dot that names an attribute of the entity is read by index; other keys,
    // dotted or not, are resolved as key paths.
    if (!key.contains(QLatin1Char('.'))) {
        const int attr = r.entity().attributeIndex(key);
        if (attr >= 0)
            return r.attributeValue(attr);
    }
    return r.valueForKeyPath(key);
}

QString DisplayGroupTableModel::textAt(int row, int column) const
{
    if (column < 0 || column >= columns_.size())
        return {};
    return columns_[column].formatter(valueAt(row, column));
}

// The table is flat: a valid parent is a cell, and cells have no children.
int DisplayGroupTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(records_.size()); }
int DisplayGroupTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DisplayGroupTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return textAt(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_[index.column()].alignment);
    default:
        return {};
    }
}

QVariant DisplayGroupTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_[section].title;
    return {};
}

// ---- drawing

namespace {

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TableView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // Taken after initStyleOption, so the appearance overrides the font, colour and text that
        // it filled in from the model.
        const CellAppearance a = view_->appearanceForCell(index.row(), index.column());
        opt.font = a.font;
        opt.fontMetrics = QFontMetrics(a.font);
        opt.palette.setColor(QPalette::Text, a.textColor);
        if (!a.text.isEmpty())
            opt.text = a.text;
        if (a.drawsBackground) {
            opt.backgroundBrush = a.backgroundColor;
            // Without the selected state the style does not paint the selection colour over the
            // cell's own background.
            opt.state &= ~QStyle::State_Selected;
        }
        const QWidget* w = opt.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    }

private:
    TableView* view_;
};

} // namespace

// ---- view

TableView::TableView(QWidget* parent) : QTableView(parent), model_(new DisplayGroupTableModel(this))
{
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Fixed row heights: nothing is measured per row, whatever the number of records.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);

    syncTimer_.setSingleShot(true);
    // A zero interval fires once control is back in the event loop, and restarting a pending
    // single-shot timer leaves one timeout: several selection changes in one event cost one sync.
    syncTimer_.setInterval(0);
    connect(&syncTimer_, &QTimer::timeout, this, [this] { syncFromGroup(false); });
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would listen to the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TableView::viewSelectionChanged);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TableView::headerClicked);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (delegate_)
            delegate_->tableViewColumnDidMove(this);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { emit doubleAction(index.row()); });
}

void TableView::setDisplayGroup(orm::DisplayGroup* group)
{
    // Cuts every connection from the old group to this view, so its later changes no longer
    // refresh the table.
    if (group_)
        disconnect(group_, nullptr, this, nullptr);
    group_ = group;
    if (group) {
        connect(group, &orm::DisplayGroup::contentsChanged, this, [this] { syncFromGroup(true); });
        connect(group, &orm::DisplayGroup::selectionChanged, this, [this] { syncTimer_.start(); });
    }
    reloadData();
}

void TableView::setColumns(const QList<TableColumn>& columns)
{
    model_->setColumns(columns);
    // Widths come after the model has its columns, since the header has no sections to size
    // before. A width of 0 leaves the section alone.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
    reloadData();
}

int TableView::addColumn(const TableColumn& column)
{
    QList<TableColumn> columns = model_->columns();
    columns << column;
    setColumns(columns);
    // The result is the logical index, which stays the same when the user drags the column
    // elsewhere.
    return int(columns.size()) - 1;
}

QStringList TableView::columnIdentifiersInDisplayOrder() const
{
    QStringList out;
    const QHeaderView* h = horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        // The header counts by position on screen while the model's columns keep their original
        // order, hence the translation. Hidden columns are left out.
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            out << model_->columns()[logical].identifier;
    }
    return out;
}

int TableView::selectedRow() const
{
    const QList<int> rows = selectedRowIndexes();
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> TableView::selectedRowIndexes() const
{
    QList<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r;
    // Selection ranges can arrive in any order and cover one row several times, so the rows are
    // sorted and made unique; selectedRow relies on the first being the topmost.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

namespace {
// Joins neighbouring rows into ranges over the full width, so a long run costs one range. With ten
// rows, {5, 3, 2, 3} sorts to 2, 3, 3, 5 and gives the ranges 2 to 3 and 5 to 5. Rows outside the
// model are skipped.
QItemSelection rowsSelection(const QAbstractItemModel* model, QList<int> rows)
{
    QItemSelection selection;
    const int count = model->rowCount();
    const int lastColumn = qMax(0, model->columnCount() - 1);
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < rows.size();) {
        if (rows[i] < 0 || rows[i] >= count) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1 && rows[j + 1] < count)
            ++j;
        selection.select(model->index(rows[i], 0), model->index(rows[j], lastColumn));
        i = j + 1;
    }
    return selection;
}
} // namespace

void TableView::selectRow(int row, bool byExtendingSelection) { selectRowIndexes({row}, byExtendingSelection); }

void TableView::selectRowIndexes(const QList<int>& rows, bool byExtendingSelection)
{
    const QItemSelection selection = rowsSelection(model_, rows);
    // Extending by no valid row changes nothing, whereas a plain selection of none goes on and
    // clears the old one.
    if (selection.isEmpty() && byExtendingSelection)
        return;
    selectionModel()->select(selection, (byExtendingSelection ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect)
                                            | QItemSelectionModel::Rows);
    // NoUpdate moves the current cell, where keyboard navigation starts, without touching the rows
    // just selected.
    if (!selection.isEmpty())
        selectionModel()->setCurrentIndex(selection.first().topLeft(), QItemSelectionModel::NoUpdate);
}

void TableView::deselectAll() { selectionModel()->clearSelection(); }

void TableView::reloadData() { syncFromGroup(true); }

void TableView::syncFromGroup(bool contents)
{
    // This sync already brings the group's latest selection, so a pending one is no longer needed.
    syncTimer_.stop();
    syncing_ = true;
    if (contents)
        model_->setRecords(group_ ? group_->displayedObjects() : QList<orm::RecordPtr>());
    applyGroupSelection();
    syncing_ = false;
}

void TableView::applyGroupSelection()
{
    const QList<int> rows = group_ ? group_->selectionIndexes() : QList<int>();
    // A selection that came from the view returns here through the group's signal and ends at this
    // test, so it neither selects again nor scrolls the table.
    if (rows == selectedRowIndexes())
        return;
    const QItemSelection selection = rowsSelection(model_, rows);
    if (selection.isEmpty()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QModelIndex first = selection.first().topLeft();
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    scrollTo(first);
}

void TableView::viewSelectionChanged()
{
    // Changes made by syncFromGroup come from the group: they are neither written back to it nor
    // reported to the delegate.
    if (syncing_)
        return;
    // The group goes first, so the delegate finds the new selection in it.
    if (group_)
        group_->setSelectionIndexes(selectedRowIndexes());
    if (delegate_)
        delegate_->tableViewSelectionDidChange(this);
}

QItemSelectionModel::SelectionFlags TableView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Only the user's clicks and keys ask the delegate; code selects freely.
    if (event && delegate_ && !delegate_->selectionShouldChangeInTableView(const_cast<TableView*>(this)))
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void TableView::headerClicked(int section)
{
    if (!sortsOnHeaderClick_ || !group_ || section < 0 || section >= model_->columns().size())
        return;
    const QString key = model_->columns()[section].identifier;
    const orm::SortOrderings& current = group_->sortOrderings();
    // Descending applies only when this key is the sole ordering and is ascending now. Repeated
    // clicks thus alternate, while the first click after sortByColumnOrder with several columns
    // starts at ascending.
    const bool descending = current.size() == 1 && current.first().keyPath == key
                            && current.first().direction == orm::SortOrdering::Direction::Ascending;
    group_->setSortOrderings({descending ? orm::SortOrdering::descending(key) : orm::SortOrdering::ascending(key)});
    group_->updateDisplayedObjects();
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TableView::sortByColumnOrder()
{
    if (!group_)
        return;
    orm::SortOrderings orderings;
    // The leftmost visible column is the main key, and each later one decides between records
    // equal so far.
    for (const QString& key : columnIdentifiersInDisplayOrder())
        orderings << orm::SortOrdering::ascending(key);
    group_->setSortOrderings(orderings);
    group_->updateDisplayedObjects();
    // The header's arrow can mark a single column, so it is hidden for an order made of several.
    horizontalHeader()->setSortIndicatorShown(false);
}

CellAppearance TableView::defaultAppearance() const
{
    CellAppearance a;
    // The background is only proposed here: drawsBackground stays false, and the delegate has to
    // set it for the colour to be painted.
    a.backgroundColor = viewport()->palette().color(viewport()->backgroundRole());
    a.textColor = palette().color(QPalette::Text);
    a.font = font();
    return a;
}

CellAppearance TableView::appearanceForCell(int row, int column) const
{
    CellAppearance a = defaultAppearance();
    // Runs for each cell painted, so the delegate's work here should be short. It edits the local
    // copy in place, and nothing carries over to the next cell.
    if (delegate_ && column >= 0 && column < model_->columns().size())
        delegate_->tableViewWillDisplayCell(const_cast<TableView*>(this), a, model_->columns()[column], row);
    return a;
}

} // namespace ui
