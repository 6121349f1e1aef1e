#pragma once
// A matrix of button cells laid out in rows and columns. Each cell carries a tag (an integer) and a
// key equivalent (a text) that together say what it stands for; its state is 1 when on, 0 when off.
// In radio mode one cell at most is on; in switch mode each cell toggles alone. A click of the user
// sends action(cell); selecting a cell from code sends nothing.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;

namespace ui {

class Matrix : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Radio, Switch };
    enum class CellType { CheckBox, RadioButton, PushButton };

    explicit Matrix(Mode mode, CellType type, QWidget* parent = nullptr);

    // Puts a new cell at (row, column), replacing the one there, and answers it.
    QAbstractButton* addCell(int row, int column, const QString& title, int tag = 0, const QString& keyEquivalent = {});
    QAbstractButton* cellAtRow(int row, int column) const;
    int numberOfRows() const { return int(rows_.size()); }
    int numberOfColumns() const;
    // Row by row, and within a row column by column; cells not placed are skipped.
    QList<QAbstractButton*> cells() const;

    static int tag(const QAbstractButton* cell);
    static void setTag(QAbstractButton* cell, int tag);
    static QString keyEquivalent(const QAbstractButton* cell);
    static void setKeyEquivalent(QAbstractButton* cell, const QString& key);
    static int state(const QAbstractButton* cell);
    void setState(QAbstractButton* cell, int state);

    // Turns the cell on (and in radio mode the others off); -1, -1 turns every cell off.
    void selectCellAtRow(int row, int column);
    QAbstractButton* selectedCell() const;
    int selectedRow() const;
    int selectedColumn() const;

    Mode mode() const { return mode_; }

signals:
    void action(QAbstractButton* cell);

private:
    Mode mode_;
    CellType type_;
    QGridLayout* grid_;
    QButtonGroup* group_;
    QList<QList<QAbstractButton*>> rows_;

    bool positionOf(const QAbstractButton* cell, int* row, int* column) const;
};

// The row of toggle buttons above a view-swapping container: column i selects the i-th view.
class TabMatrix : public Matrix {
    Q_OBJECT
public:
    explicit TabMatrix(const QStringList& titles = {}, QWidget* parent = nullptr);
    QAbstractButton* addTab(const QString& title);
};

} // namespace ui
