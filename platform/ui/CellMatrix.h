#pragma once
// A matrix of cells: rows and columns of cells of one size, with a spacing after each cell.
// Grids run to thousands of rows and hundreds of columns, so the cells are data in a table model
// drawn by one delegate, never a widget each, and the view places them by arithmetic (every cell
// has the same size: no per-row or per-column geometry to keep). The widget is as large as its
// cells, like a page: it sits at a place in a view of its own, and the scroll area around that
// view scrolls it.
#include "foundation/Decimal.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>
#include <QAbstractItemView>

#include <array>
#include <functional>
#include <vector>

class QScrollArea;

namespace ui {

// The kind of every cell of a matrix: a text field, or a button (a check box with a title).
enum class CellKind { TextField, Button };

// How a cell looks and whether it can be changed. Cells share these: a grid uses only a few looks.
struct CellStyle {
    QFont font;
    QColor background; // invalid: no background, what lies behind shows through
    QColor textColor = QColor(Qt::black);
    bool editable = false;
    bool wraps = false;
    bool transparent = false; // a transparent button is not drawn and does not respond
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;

    bool operator==(const CellStyle& o) const
    {
        return editable == o.editable && wraps == o.wraps && transparent == o.transparent && alignment == o.alignment
            && background == o.background && textColor == o.textColor && font == o.font;
    }
};

// A number kept beside a cell's text: the exact value that a computed text shows rounded, and the
// value the computation started from. Any new text, typed or set, lets it go.
struct CellNumber {
    foundation::Decimal exact;
    foundation::Decimal start;
};

// Kept small: a jury grid holds some two hundred thousand cells.
struct CellData {
    QString text; // a text field's text, a button's title
    int tag = 0;
    int state = 0;
    int style = 0;         // index in the model's shared looks
    quint16 key = 0;       // index in the model's key equivalents; 0: none
    bool highlighted = false;
    quint32 number = 0;    // 1 + index in the model's kept numbers; 0: none
};

class CellMatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { TagRole = Qt::UserRole + 1, StateRole, KeyEquivalentRole, HighlightRole };

    explicit CellMatrixModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    CellKind kind() const { return kind_; }
    void setKind(CellKind kind);
    // The look of the cells added from now on.
    const CellStyle& prototype() const { return styles_[prototype_]; }
    void setPrototype(const CellStyle& style) { prototype_ = intern(style); }

    // A row with no column gets one, and a column with no row gets one: a cell is never half made.
    void addRow();
    // Rows added at the end in one step, as count addRow() calls would.
    void addRows(int count);
    void addColumn();
    // Columns added at the end in one step, as count addColumn() calls would.
    void addColumns(int count);
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = {}) override;

    bool contains(int row, int column) const { return row >= 0 && column >= 0 && row < rows_ && column < columns_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const CellData& cell(int row, int column) const { return cells_[size_t(row) * size_t(stride_) + size_t(column)]; }
    const CellStyle& style(int row, int column) const { return styles_[cell(row, column).style]; }

    // Out of range: nothing happens (an absent cell). A new text lets the cell's number go.
    void setText(int row, int column, const QString& text);
    // The number kept beside the cell's text; none when the text was typed or set without one.
    const CellNumber* number(int row, int column) const
    {
        const quint32 n = contains(row, column) ? cell(row, column).number : 0;
        return n ? &numbers_[n - 1] : nullptr;
    }
    // Kept until the cell's text changes. Set again on every computation: the room is reused.
    void setNumber(int row, int column, const CellNumber& number);
    void clearNumber(int row, int column);
    void setTag(int row, int column, int tag);
    void setState(int row, int column, int state);
    void setKeyEquivalent(int row, int column, const QString& key);
    QString keyEquivalent(int row, int column) const { return contains(row, column) ? keys_[cell(row, column).key] : QString(); }
    void setHighlighted(int row, int column, bool on);
    void setStyle(int row, int column, const CellStyle& style);
    // The five settings a grid gives each cell, the rest of its look kept.
    void setAppearance(int row, int column, const QFont& font, const QColor& background, const QColor& textColor,
                       bool editable, bool wraps);
    void clearHighlights();
    // Every cell of a column takes the text and the tag, and a look made from its own by `change`,
    // in one pass: grids set whole columns at each loading.
    void resetColumn(int column, const QString& text, int tag, const std::function<void(CellStyle&)>& change);
    // Every cell of a column takes a look made from its own by `change`, its text and tag kept.
    void restyleColumn(int column, const std::function<void(CellStyle&)>& change);

private:
    CellData* at(int row, int column)
    {
        return contains(row, column) ? &cells_[size_t(row) * size_t(stride_) + size_t(column)] : nullptr;
    }
    CellData fresh() const { return CellData{.style = prototype_}; }
    void releaseNumber(CellData& d)
    {
        if (d.number) {
            freeNumbers_.push_back(d.number);
            d.number = 0;
        }
    }
    int intern(const CellStyle& style);
    // Each cell of a column gets `touch` and a look made from its own; each look is made once.
    void overColumn(int column, const std::function<void(CellData&)>& touch, const std::function<void(CellStyle&)>& change);
    // Views hear of changes once per turn of the event loop, not once per cell.
    void changed();
    void flush();

    // Row after row, each row with room for stride_ cells, so that a column is added in place.
    std::vector<CellData> cells_;
    // The few cells with a number kept (the computed marks of a grid) share this room.
    std::vector<CellNumber> numbers_;
    std::vector<quint32> freeNumbers_;
    // Set when a cell is lit: clearing the highlights of a grid that has none reads no cell.
    bool mayHaveHighlights_ = false;
    int rows_ = 0;
    int columns_ = 0;
    int stride_ = 0;
    // The last change of appearance, which a grid repeats cell after cell.
    struct Appearance {
        int from = -1;
        QFont font;
        QColor background, textColor;
        bool editable = false, wraps = false;
        int to = 0;
    };
    // The last changes of appearance: a grid gives its columns a few looks in turn, cell after cell.
    std::array<Appearance, 4> recentAppearances_;
    int nextAppearance_ = 0;
    CellKind kind_ = CellKind::TextField;
    QList<CellStyle> styles_;
    QStringList keys_{QString()}; // the few key equivalents cells have, the first none
    int prototype_ = 0;
    int lastStyle_ = 0;
    bool pending_ = false;
};

class CellMatrix;

// One cell of a matrix by its place; an absent cell (out of range, no matrix) ignores every change.
class MatrixCell {
public:
    MatrixCell() = default;
    MatrixCell(CellMatrix* matrix, int row, int column) : matrix_(matrix), row_(row), column_(column) {}

    bool isValid() const;
    CellMatrix* matrix() const { return matrix_; }
    int row() const { return row_; }
    int column() const { return column_; }
    CellKind kind() const;

    QString text() const;
    void setText(const QString& text);
    int tag() const;
    void setTag(int tag);
    int state() const;
    void setState(int state);
    QString keyEquivalent() const;
    void setKeyEquivalent(const QString& key);
    bool isHighlighted() const;

    CellStyle style() const;
    void setStyle(const CellStyle& style);
    void setAppearance(const QFont& font, const QColor& background, const QColor& textColor, bool editable, bool wraps);
    QFont font() const { return style().font; }
    QColor background() const { return style().background; }
    QColor textColor() const { return style().textColor; }
    bool isEditable() const { return style().editable; }
    bool wraps() const { return style().wraps; }
    bool isTransparent() const { return style().transparent; }
    void setTransparent(bool on);

private:
    CellMatrixModel* model() const;
    CellMatrix* matrix_ = nullptr;
    int row_ = -1;
    int column_ = -1;
};

class CellMatrixDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellMatrixDelegate(CellMatrix* matrix);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    CellMatrix* matrix_;
};

// No frame and no scroll bars of its own: the viewport is the whole widget (see event()).
class CellMatrix : public QAbstractItemView {
    Q_OBJECT
public:
    // A matrix of one cell.
    explicit CellMatrix(QWidget* parent = nullptr);

    CellMatrixModel* matrixModel() const { return model_; }
    CellKind cellKind() const { return model_->kind(); }
    void setCellKind(CellKind kind) { model_->setKind(kind); }
    CellStyle prototype() const { return model_->prototype(); }
    void setPrototype(const CellStyle& style) { model_->setPrototype(style); }

    int numberOfRows() const { return model_->rows(); }
    int numberOfColumns() const { return model_->columns(); }
    void addRow() { model_->addRow(); }
    void addRows(int count) { model_->addRows(count); }
    void addColumn() { model_->addColumn(); }
    void addColumns(int count) { model_->addColumns(count); }
    void removeRow(int row) { model_->removeRows(row, 1); }
    void removeColumn(int column) { model_->removeColumns(column, 1); }
    // Rows (columns) from the first given to the end.
    void removeRowsFrom(int row) { model_->removeRows(row, numberOfRows() - row); }
    void removeColumnsFrom(int column) { model_->removeColumns(column, numberOfColumns() - column); }
    MatrixCell cellAt(int row, int column) { return MatrixCell(this, row, column); }

    QSize cellSize() const { return cellSize_; }
    void setCellSize(const QSize& size);
    QSize intercellSpacing() const { return spacing_; }
    void setIntercellSpacing(const QSize& spacing);
    // The cell's rectangle in the matrix (the spacing after it not included).
    QRect cellFrame(int row, int column) const;
    // The cell under a point; none in the spacing between cells.
    bool cellAtPoint(const QPoint& point, int* row, int* column) const;
    // Cells and the spacings between them.
    QSize sizeForCells() const;
    void sizeToCells() { resize(sizeForCells()); }

    // Selection: one selected cell, or every cell; highlighting marks cells apart from it.
    bool allowsEmptySelection() const { return allowsEmptySelection_; }
    void setAllowsEmptySelection(bool on) { allowsEmptySelection_ = on; }
    // Selects without scrolling.
    void selectCell(int row, int column);
    int selectedRow() const;
    int selectedColumn() const;
    void selectAllCells();
    // Also takes the highlight off every cell; refused while an empty selection is not allowed.
    void deselectAllCells();
    void highlightCell(bool on, int row, int column) { model_->setHighlighted(row, column, on); }

    // Brings the cell into sight in the scroll area that holds the matrix's view.
    virtual void scrollCellToVisible(int row, int column);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QScrollArea* enclosingScrollArea() const;

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    // A click on a cell, or the end of an edit that changed it.
    void action(int row, int column);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

protected slots:
    void commitData(QWidget* editor) override;

private:
    CellMatrixModel* model_;
    QSize cellSize_{80, 17};
    QSize spacing_{1, 1};
    bool allowsEmptySelection_ = true;
    int quietSelection_ = 0;
};

} // namespace ui
