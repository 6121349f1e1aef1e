#pragma once
// A table view bound to a display group: one row per displayed record, columns bound to key paths.
// The view and the group share one selection: rows the user (or selectRow) selects become the
// group's selection. New contents reach the view at once, with the selection that goes with them;
// the group's other changes of selection reach it at the end of the current event, so that a
// controller that clears the group's selection and selects again the table's row still reads that
// row in between.
// No widget per row: the model reads the records only for the cells drawn.
#include "access/DisplayGroup.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace ui {

using ValueFormatter = std::function<QString(const QVariant&)>;

// Display formats of a column.
namespace formats {
// Texts, integers, dates "dd/MM/yyyy", decimals in full; empty for the null value.
ValueFormatter plain();
ValueFormatter date(const QString& pattern = QStringLiteral("dd/MM/yyyy"));
ValueFormatter decimal(int places, QChar mark = QLatin1Char('.'));
} // namespace formats

struct TableColumn {
    QString identifier; // the key path shown
    QString title;
    ValueFormatter formatter; // empty: formats::plain()
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 0; // 0: the header's default
};

// How a cell is drawn; the delegate may change it before the cell is drawn. A cell that draws its
// background covers the selection colour of its row.
struct CellAppearance {
    QColor backgroundColor;
    QColor textColor;
    QFont font;
    bool drawsBackground = false;
    // A text drawn in place of the value, when not empty.
    QString text;
};

class TableView;

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // Asked before the user changes the selection; false keeps it.
    virtual bool selectionShouldChangeInTableView(TableView*) { return true; }
    // The selection changed through the view (the user or selectRow), after the group took it.
    virtual void tableViewSelectionDidChange(TableView*) {}
    virtual void tableViewWillDisplayCell(TableView*, CellAppearance&, const TableColumn&, int /*row*/) {}
    virtual void tableViewColumnDidMove(TableView*) {}
};

// The rows are the group's displayed records as the view last took them.
class DisplayGroupTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DisplayGroupTableModel(QObject* parent = nullptr);

    void setColumns(const QList<TableColumn>& columns);
    const QList<TableColumn>& columns() const { return columns_; }
    void setRecords(const QList<orm::RecordPtr>& records);
    const QList<orm::RecordPtr>& records() const { return records_; }
    orm::RecordPtr recordAt(int row) const { return row >= 0 && row < records_.size() ? records_[row] : nullptr; }

    QVariant valueAt(int row, int column) const;
    QString textAt(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<TableColumn> columns_;
    QList<orm::RecordPtr> records_;
};

class TableView : public QTableView {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);

    void setDisplayGroup(orm::DisplayGroup* group);
    orm::DisplayGroup* displayGroup() const { return group_; }
    void setTableViewDelegate(TableViewDelegate* d) { delegate_ = d; }
    TableViewDelegate* tableViewDelegate() const { return delegate_; }

    void setColumns(const QList<TableColumn>& columns);
    int addColumn(const TableColumn& column);
    const QList<TableColumn>& tableColumns() const { return model_->columns(); }
    // The key paths of the columns as they stand, left to right.
    QStringList columnIdentifiersInDisplayOrder() const;
    DisplayGroupTableModel* tableModel() const { return model_; }

    int numberOfRows() const { return model_->rowCount(); }
    // The first selected row, -1 for none.
    int selectedRow() const;
    QList<int> selectedRowIndexes() const;
    // As a click: the group takes the selection and the delegate is told when it changed.
    void selectRow(int row, bool byExtendingSelection);
    void selectRowIndexes(const QList<int>& rows, bool byExtendingSelection);
    void deselectAll();

    // Takes the group's contents and selection now.
    void reloadData();

    // Clicking a column header sorts the group by the column's key path, ascending, then
    // descending on a second click. On by default.
    void setSortsOnHeaderClick(bool on) { sortsOnHeaderClick_ = on; }
    // Sorts the group by the columns' key paths left to right, each ascending and
    // case-insensitive (what the windows do after a column was moved).
    void sortByColumnOrder();

    // The colours a cell is drawn with before the delegate changes them.
    CellAppearance defaultAppearance() const;
    CellAppearance appearanceForCell(int row, int column) const;

signals:
    void doubleAction(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    DisplayGroupTableModel* model_;
    QPointer<orm::DisplayGroup> group_;
    TableViewDelegate* delegate_ = nullptr;
    QTimer syncTimer_;
    bool syncing_ = false;
    bool sortsOnHeaderClick_ = true;

    void syncFromGroup(bool contents);
    void applyGroupSelection();
    void viewSelectionChanged();
    void headerClicked(int section);
};

} // namespace ui
