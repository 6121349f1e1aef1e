/*
 * Checks the distance of a wheel step as plain arithmetic, then the application-wide filter on two
 * lists side by side. The fixture gives one list the focus and sends wheel events to the other, so
 * that a scroll shows which of the two the filter chose. Expected positions are multiples of the
 * step measured on the focused list, not fixed row numbers, as the step depends on the height the
 * list gets.
 */
#include "ui/MouseWheel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The page scroll is taken off the height before the tenth: (300 - 20) / 10 is 28. With lines of 7
// and no page scroll the tenth is 30, which holds four whole lines, hence 28.
TEST(MouseWheel, TheStepIsWholeLinesNearATenthOfAPage)
{
    const struct {
        double line, page, height, step;
    } cases[] = {
        {10, 20, 300, 20}, // a tenth is 28: two whole lines
        {10, 95, 100, 10}, // a page scroll above a tenth of the height: still one line
        {10, 0, 95, 10},   // less than a line: one line
        {7, 0, 300, 28},
        {10, 0, 300, 30},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ui::mouseWheelDistance(c.line, c.page, c.height), c.step) << c.line << " " << c.page << " " << c.height;
}

class MouseWheelFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::MouseWheelFilter::install();
        auto* layout = new QHBoxLayout(&window);
        for (QListWidget* l : {&focused, &other}) {
            for (int i = 0; i < 300; ++i)
                l->addItem(QString::number(i));
            // Scrolling by item makes the scroll bar count rows, so its value compares directly
            // with the step.
            l->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
            layout->addWidget(l);
        }
        window.resize(400, 700);
        window.show();
        window.activateWindow();
        // A widget has the application's focus only in the active window, so this must come before
        // setFocus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focused.setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), &focused);
        step = ui::mouseWheelDistance(&focused);
        ASSERT_GT(step, 1) << "a step of several lines, so that it differs from one line";
    }

    // A wheel turned over the other list, where the mouse is.
    bool turn(int distance)
    {
        // An angle of 120 is one notch of a usual wheel; negative turns scroll down.
        QWheelEvent e(QPointF(10, 10), other.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, distance),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(other.viewport(), &e);
        return e.isAccepted();
    }
    static int value(QListWidget& l) { return l.verticalScrollBar()->value(); }

    // Declared before the lists so that it is destroyed after them: the layout makes it their
    // parent, and it would otherwise delete members that are not on the heap.
    QWidget window;
    QListWidget focused;
    QListWidget other;
    int step = 0;
};

TEST_F(MouseWheelFilterTest, ANotchScrollsTheFocusedListByOneStep)
{
    turn(-120);
    EXPECT_EQ(value(focused), step);
    EXPECT_EQ(value(other), 0) << "the list under the mouse does not move";
    // 121 rounds up to two steps, so the list goes from 1 step to 3; the turns back then take it
    // to 2 and to 1.
    turn(-121);
    EXPECT_EQ(value(focused), 3 * step) << "past a notch is two steps";
    turn(120);
    EXPECT_EQ(value(focused), 2 * step);
    turn(30);
    EXPECT_EQ(value(focused), step) << "part of a notch is a whole step";
}

TEST_F(MouseWheelFilterTest, AListWithoutVerticalScrollerIgnoresTheWheel)
{
    focused.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two notches that must be dropped, not handed to the list under the mouse.
    turn(-240);
    EXPECT_EQ(value(focused), 0);
    EXPECT_EQ(value(other), 0);
}

TEST_F(MouseWheelFilterTest, WithoutAFocusedListTheWheelGoesWhereTheMouseIs)
{
    window.setFocus();
    focused.clearFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget()));
    turn(-120);
    EXPECT_EQ(value(focused), 0);
    EXPECT_GT(value(other), 0);
}

} // namespace
