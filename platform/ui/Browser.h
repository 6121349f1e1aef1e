#pragma once
// A column browser: column 0 lists the nodes under a root, each further column the children of the
// row chosen in the column before, the last column the leaves. Columns are filled on demand by the
// delegate. A click, or an arrow key when the browser is set to, chooses a row: the columns to its
// right are emptied, the next one is filled (unless the row is a leaf), and action() is sent.
#include <QColor>
#include <QFont>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace ui {

// One row of a column as the delegate makes it.
struct BrowserCell {
    QString text;
    QFont font;
    QColor color;
    bool leaf = false;
};

class Browser;

class BrowserDelegate {
public:
    virtual ~BrowserDelegate() = default;
    // The rows of the column, top to bottom.
    virtual QList<BrowserCell> browserCreateRowsForColumn(Browser* browser, int column) = 0;
};

// "Helvetica-Bold", "Helvetica-BoldOblique" and the like at a size in points.
QFont fontNamed(const QString& name, int size);

class BrowserColumn : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
    // As wide as its longest row, within a share of the screen; it may be made narrower rather
    // than push its window off the screen.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, 60}; }
    // The width its rows need, measured with their fonts (frame and scroll bar included).
    int contentWidth() const;
    // Measures the rows again after they changed.
    void fitToContents();
    // Room left above the first row, so that a column's rows start beside the row they belong to.
    void setTopOffset(int pixels);
    int topOffset() const { return topOffset_; }

signals:
    // A click on the row already chosen, which changes no selection but chooses again.
    void rowClickedAgain(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    bool arrowKeysEnabled = true;

private:
    int contentWidth_ = 0;
    int topOffset_ = 0;
};

class Browser : public QWidget {
    Q_OBJECT
public:
    explicit Browser(QWidget* parent = nullptr);

    void setDelegate(BrowserDelegate* d) { delegate_ = d; }
    BrowserDelegate* delegate() const { return delegate_; }

    // How many columns the browser has (the last is where the leaves are).
    void setNumberOfColumns(int n);
    int numberOfColumns() const { return int(columns_.size()); }
    // The up and down keys choose the row they move to, as a click.
    void setAcceptsArrowKeys(bool on);
    void setSeparatesColumns(bool on);

    // Empties every column and fills column 0.
    void loadColumnZero();
    // Fills the column again from the delegate; the columns to its right are emptied.
    void reloadColumn(int column);

    // The rightmost column with a chosen row, -1 when none.
    int selectedColumn() const;
    int selectedRowInColumn(int column) const;
    // Chooses the row as a click would, without sending the action.
    void selectRow(int row, int inColumn);
    // What a click on that row does: choose it and send the action.
    void clickRow(int row, int inColumn);
    void sendAction() { emit action(); }

    BrowserColumn* matrixInColumn(int column) const;
    // The text of a row as the delegate gave it.
    QString textAt(int column, int row) const;
    int numberOfRowsInColumn(int column) const;

signals:
    void action();

private:
    BrowserDelegate* delegate_ = nullptr;
    QHBoxLayout* layout_;
    QList<BrowserColumn*> columns_;
    bool arrowKeys_ = true;
    bool separates_ = true;
    bool filling_ = false;

    void choose(int column, int row, bool sendAction);
    void fill(int column);
    void clearFrom(int column);
    // Moves the rows of the column down beside the row chosen in the column before.
    void alignBesideParent(int column);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ui
