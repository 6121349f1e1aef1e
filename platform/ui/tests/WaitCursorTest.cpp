/*
 * Checks the wait cursor, which is one application-wide state and not a counter, and a window
 * title changed for the length of a scope.
 */
#include "ui/WaitCursor.h"

#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WaitCursor, NoNestingAnInnerStopBringsTheArrowBack)
{
    ui::StopWaitCursor(); // harmless when not shown
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ui::StartWaitCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui::StartWaitCursor(); // an inner fetch
    // A single stop undoes both starts. An implementation that counted, or that pushed a second
    // override cursor, would still show the wait cursor here.
    ui::StopWaitCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ui::isWaitCursorShown());
    ui::StopWaitCursor(); // the outer fetch ends
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, ATemporaryTitleIsPutBack)
{
    QWidget window;
    window.setWindowTitle("ORVANEL");
    {
        ui::TemporaryWindowTitle t(&window, "Veuillez Patienter");
        EXPECT_EQ(window.windowTitle(), "Veuillez Patienter");
    }
    EXPECT_EQ(window.windowTitle(), "ORVANEL");
    {
        // With a third argument the destructor sets that title instead of the one found at the
        // start.
        ui::TemporaryWindowTitle t(&window, "Veuillez Patienter", "ORVANEL - (Base : 3)");
    }
    EXPECT_EQ(window.windowTitle(), "ORVANEL - (Base : 3)");

    auto* gone = new QWidget;
    {
        ui::TemporaryWindowTitle t(gone, "x");
        // The guard outlives its window here, so its destructor must notice that the widget is
        // gone. There is no expectation to check: the test passes by leaving the block without a
        // crash.
        delete gone; // a window closed during the task
    }
}

} // namespace
