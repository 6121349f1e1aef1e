/*
 * Checks a stack of views of which one at most is visible, and the row of tabs that chooses it.
 * MainArea wires them as a window would: a click on a tab sends the matrix's action, the handler
 * passes the selected column to the swapper, and the swapper signals a change of view, which is
 * logged by identifier. A tab selected from code sends no action, so the view does not follow by
 * itself. The order of tabs and views must match, since the column number is the only link.
 */
#include "ui/Matrix.h"
#include "ui/ViewSwapper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct MainArea {
    // Held by value and declared first, because the tabs and the swapper take its address as their
    // parent. The window then deletes them, so the bare pointers below must not be deleted by a
    // test.
    QWidget window;
    ui::TabMatrix* tabs = new ui::TabMatrix({"Etudiants", "UE", "Examens"}, &window);
    ui::ViewSwapper* swapper = new ui::ViewSwapper(&window);
    QLabel* views[3] = {new QLabel("Fiche1"), new QLabel("Fiche2"), new QLabel("Fiche3")};
    QStringList shown; // identifier of each change of view

    MainArea()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tabs);
        layout->addWidget(swapper);
        const char* ids[] = {"Fiche1", "Fiche2", "Fiche3"};
        for (int i = 0; i < 3; ++i)
            swapper->addItem(ids[i], views[i]);
        // The identifier is read back from the swapper inside the signal, so the log also shows
        // that the new view is already current when the signal is sent.
        QObject::connect(swapper, &ui::ViewSwapper::currentChanged, [this] { shown << swapper->currentIdentifier(); });
        // What the main window's tab action does: the selected column picks the view.
        QObject::connect(tabs, &ui::Matrix::action, [this] { swapper->selectItemAtIndex(tabs->selectedColumn()); });
        window.show();
    }
};

TEST(ViewSwapper, OneViewAtATimeByIndexIdentifierOrView)
{
    MainArea area;
    EXPECT_EQ(area.swapper->currentIndex(), -1) << "nothing shown at first";
    EXPECT_FALSE(area.views[0]->isVisible());

    EXPECT_TRUE(area.swapper->selectItemWithIdentifier("Fiche2"));
    EXPECT_TRUE(area.views[1]->isVisible());
    EXPECT_FALSE(area.views[0]->isVisible());
    EXPECT_EQ(area.swapper->contentView(), area.views[1]);

    // False means that nothing changed, and no signal goes out: this call leaves no entry in the
    // log compared at the end.
    EXPECT_FALSE(area.swapper->setContentView(area.views[1])) << "the view shown already is not shown again";
    EXPECT_TRUE(area.swapper->selectItemAtIndex(2));
    area.swapper->selectItemWithIdentifier("Fiche9");
    EXPECT_EQ(area.swapper->currentIndex(), -1) << "an unknown item shows nothing";
    EXPECT_FALSE(area.views[2]->isVisible());

    auto* box = new QLabel("Diplomes");
    box->setObjectName("Diplomes");
    // A widget not added as an item is accepted too: its object name serves as identifier, and the
    // swapper becomes its parent, so the test does not delete it.
    EXPECT_TRUE(area.swapper->setContentView(box));
    EXPECT_EQ(area.swapper->currentIdentifier(), "Diplomes");
    EXPECT_EQ(box->parentWidget(), area.swapper);
    EXPECT_TRUE(area.swapper->clearContentView());
    EXPECT_EQ(area.swapper->contentView(), nullptr);

    // Five entries for five real changes. The unknown identifier and the clearing each log an
    // empty string, as there is no current view to name.
    EXPECT_EQ(area.shown, QStringList({"Fiche2", "Fiche3", "", "Diplomes", ""}));
}

// In a scroll area, a short view does not scroll for the sake of a taller one hidden.
TEST(ViewSwapper, TheViewShownGivesTheSize)
{
    MainArea area;
    area.views[0]->setMinimumSize(200, 900);
    area.views[1]->setMinimumSize(300, 100);
    EXPECT_EQ(area.swapper->minimumSizeHint(), QSize(0, 0)) << "nothing shown";
    area.swapper->selectItemAtIndex(1);
    EXPECT_EQ(area.swapper->minimumSizeHint(), QSize(300, 100));
    // The new size hint reaches the window's layout through posted events, so its minimum is read
    // after they have run.
    QApplication::processEvents();
    EXPECT_LT(area.window.minimumSizeHint().height(), 900);
    area.swapper->selectItemAtIndex(0);
    EXPECT_EQ(area.swapper->minimumSizeHint(), QSize(200, 900));
    QApplication::processEvents();
    EXPECT_GE(area.window.minimumSizeHint().height(), 900) << "the window's layout asked again";
}

TEST(TabMatrix, AClickSelectsOneTabAndSendsTheAction)
{
    MainArea area;
    QSignalSpy actions(area.tabs, &ui::Matrix::action);
    area.tabs->selectCellAtRow(0, 0);
    EXPECT_EQ(actions.count(), 0) << "selecting from code sends no action";
    EXPECT_EQ(area.tabs->selectedColumn(), 0);

    QTest::mouseClick(area.tabs->cellAtRow(0, 2), Qt::LeftButton);
    EXPECT_EQ(actions.count(), 1);
    EXPECT_EQ(area.tabs->selectedColumn(), 2);
    // State 0 is an unselected cell: choosing column 2 has released column 0.
    EXPECT_EQ(ui::Matrix::state(area.tabs->cellAtRow(0, 0)), 0) << "one tab at a time";
    EXPECT_EQ(area.swapper->currentIdentifier(), "Fiche3");

    // This click does send the action, which brings the count to 2, but the swapper is asked for
    // the view it already shows and signals nothing.
    QTest::mouseClick(area.tabs->cellAtRow(0, 2), Qt::LeftButton);
    EXPECT_EQ(area.tabs->selectedColumn(), 2) << "a second click keeps the tab";
    EXPECT_EQ(area.shown, QStringList({"Fiche3"})) << "and does not show its view again";

    area.tabs->setEnabled(false);
    QTest::mouseClick(area.tabs->cellAtRow(0, 1), Qt::LeftButton);
    EXPECT_EQ(area.tabs->selectedColumn(), 2) << "a disabled matrix ignores clicks";
    EXPECT_EQ(actions.count(), 2);
}

} // namespace
