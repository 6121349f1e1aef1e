// The column browser draws the rows of a column beside the row they belong to, so that an element
// whose children are shown is never mistaken for its neighbour.
#include "ui/Browser.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Column 0: eight elements; column 1: the children of the element chosen (element i has
// childCounts[i] of them); column 2: two leaves under any child.
struct Arbre : ui::BrowserDelegate {
    QList<int> childCounts = {1, 2, 0, 3, 1, 40, 1, 2};

    QList<ui::BrowserCell> browserCreateRowsForColumn(ui::Browser* b, int column) override
    {
        QList<ui::BrowserCell> out;
        const int parent = column == 0 ? -1 : b->selectedRowInColumn(column - 1);
        const int n = column == 0 ? int(childCounts.size()) : column == 1 ? childCounts.value(parent) : 2;
        for (int i = 0; i < n; ++i)
            out << ui::BrowserCell{QStringLiteral("%1-%2").arg(column).arg(i), QFont(), QColor(), column == 2};
        return out;
    }
};

struct Fenetre {
    QWidget window;
    ui::Browser* browser = new ui::Browser(&window);
    Arbre arbre;

    Fenetre()
    {
        browser->setDelegate(&arbre);
        browser->setNumberOfColumns(3);
        window.resize(600, 300);
        browser->setGeometry(0, 0, 600, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        browser->loadColumnZero();
    }

    // The top of a row on the screen, in the browser's coordinates.
    int top(int column, int row) const
    {
        const ui::BrowserColumn* list = browser->matrixInColumn(column);
        return list->viewport()->mapTo(browser, list->visualItemRect(list->item(row)).topLeft()).y();
    }
    int bottom(int column, int row) const
    {
        const ui::BrowserColumn* list = browser->matrixInColumn(column);
        return list->viewport()->mapTo(browser, list->visualItemRect(list->item(row)).bottomLeft()).y();
    }
    int visibleBottom(int column) const
    {
        const ui::BrowserColumn* list = browser->matrixInColumn(column);
        return list->viewport()->mapTo(browser, QPoint(0, list->viewport()->height())).y();
    }
};

TEST(BrowserTest, ChildrenStartBesideTheRowTheyBelongTo)
{
    Fenetre f;
    for (int row : {0, 1, 3, 7}) {
        SCOPED_TRACE(row);
        f.browser->clickRow(row, 0);
        ASSERT_EQ(f.browser->numberOfRowsInColumn(1), f.arbre.childCounts[row]);
        EXPECT_EQ(f.top(1, 0), f.top(0, row)) << "the first child beside its element";
        // And the leaves beside the child chosen, which stands beside its element.
        const int dernier = f.arbre.childCounts[row] - 1;
        f.browser->clickRow(dernier, 1);
        EXPECT_EQ(f.top(2, 0), f.top(1, dernier));
    }
    // An element without children leaves the next columns empty, with nothing kept above.
    f.browser->clickRow(2, 0);
    EXPECT_EQ(f.browser->numberOfRowsInColumn(1), 0);
    EXPECT_EQ(f.browser->matrixInColumn(1)->topOffset(), 0);
    EXPECT_EQ(f.browser->matrixInColumn(2)->topOffset(), 0);
    // Reloading the first column empties the others and takes their offsets away.
    f.browser->clickRow(7, 0);
    f.browser->loadColumnZero();
    EXPECT_EQ(f.browser->matrixInColumn(1)->topOffset(), 0);
}

TEST(BrowserTest, ChildrenThatWouldFallOffGoUpAsLittleAsTheyMust)
{
    Fenetre f;
    // Three children under the last element but one: beside it they would leave the column.
    f.arbre.childCounts = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 1};
    f.browser->loadColumnZero();
    const int avantDernier = f.browser->numberOfRowsInColumn(0) - 2;
    f.browser->matrixInColumn(0)->scrollToBottom();
    f.browser->clickRow(avantDernier, 0);
    ASSERT_EQ(f.browser->numberOfRowsInColumn(1), 6);
    EXPECT_LE(f.bottom(1, 5), f.visibleBottom(1)) << "every child in sight";
    EXPECT_LE(f.top(1, 0), f.top(0, avantDernier)) << "the children go up, not down";
    EXPECT_GE(f.bottom(1, 5), f.top(0, avantDernier)) << "and still reach their element's row";

    // More children than the column holds: they start at its top and scroll.
    f.arbre.childCounts = {1, 40};
    f.browser->loadColumnZero();
    f.browser->clickRow(1, 0);
    QApplication::processEvents(); // the scroll bar follows the rows laid out
    EXPECT_EQ(f.browser->matrixInColumn(1)->topOffset(), 0);
    EXPECT_TRUE(f.browser->matrixInColumn(1)->verticalScrollBar()->maximum() > 0);
}

TEST(BrowserTest, ScrollingTheParentKeepsTheChildrenBesideIt)
{
    Fenetre f;
    f.arbre.childCounts = QList<int>(30, 1);
    f.browser->loadColumnZero();
    f.browser->clickRow(3, 0);
    ASSERT_EQ(f.top(1, 0), f.top(0, 3));
    f.browser->matrixInColumn(0)->verticalScrollBar()->setValue(2);
    QApplication::processEvents();
    EXPECT_EQ(f.top(1, 0), f.top(0, 3));
}

} // namespace
