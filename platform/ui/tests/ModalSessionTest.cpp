/*
 * Runs modal sessions on real widgets and checks their answers, their nesting and which window has
 * the focus. A blocking run is driven by a zero timer queued beforehand, which fires once the
 * session's own loop turns; a polled session is stepped by hand between begin and end. The tests
 * share one ModalSessions instance, so a session left open by one would still be running in the
 * next.
 */
#include "ui/ModalSession.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using ui::ModalSessions;

namespace {

ModalSessions& sessions() { return ModalSessions::instance(); }

TEST(ModalSession, StoppingWhenNoSessionRunsIsHarmless)
{
    EXPECT_FALSE(sessions().isRunningModal());
    sessions().stopModal();
    sessions().abortModal();
    sessions().stopModalWithCode(7);
    EXPECT_FALSE(sessions().isRunningModal());
    EXPECT_EQ(sessions().modalWindow(), nullptr);

    // And it leaves nothing behind that would end the next session at once.
    QWidget panel;
    // The code 7 given above must not be kept: the answer has to be the 3 sent from inside the
    // loop.
    QTimer::singleShot(0, [] { sessions().stopModalWithCode(3); });
    EXPECT_EQ(sessions().runModalForWindow(&panel), 3);
}

TEST(ModalSession, AnActionOfThePanelStopsItsLoop)
{
    QWidget panel;
    auto* ok = new QPushButton("OK", &panel);
    QObject::connect(ok, &QPushButton::clicked, [] { sessions().stopModal(); });
    bool wasModal = false;
    // The modal state is noted inside the loop, because by the time the run returns the panel is
    // hidden and its modality is back to non-modal.
    QTimer::singleShot(0, [&] {
        wasModal = panel.isVisible() && panel.windowModality() == Qt::ApplicationModal && sessions().modalWindow() == &panel;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(sessions().runModalForWindow(&panel), ui::ModalResponseStop);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(panel.isVisible()) << "the panel goes when its session ends";
    EXPECT_EQ(panel.windowModality(), Qt::NonModal);
    EXPECT_FALSE(sessions().isRunningModal());
}

TEST(ModalSession, ClosingThePanelEndsItsSession)
{
    QWidget panel;
    QTimer::singleShot(0, [&] { panel.close(); });
    EXPECT_EQ(sessions().runModalForWindow(&panel), ui::ModalResponseAbort);
    EXPECT_FALSE(sessions().isRunningModal());
}

TEST(ModalSession, NestedSessionsStopFromTheInside)
{
    QWidget outer, inner;
    QList<QWidget*> seen;
    int innerAnswer = 0;
    // The outer loop fires this timer, which queues a second one and then blocks in the inner run.
    // The second fires in the inner loop and stops it with 2; control comes back here with the
    // outer window modal again, and the stop with 1 ends the outer run.
    QTimer::singleShot(0, [&] {
        seen << sessions().modalWindow();
        QTimer::singleShot(0, [&] {
            seen << sessions().modalWindow();
            sessions().stopModalWithCode(2);
        });
        innerAnswer = sessions().runModalForWindow(&inner);
        seen << sessions().modalWindow();
        sessions().stopModalWithCode(1);
    });
    EXPECT_EQ(sessions().runModalForWindow(&outer), 1);
    EXPECT_EQ(innerAnswer, 2);
    EXPECT_EQ(seen, QList<QWidget*>({&outer, &inner, &outer}));
}

TEST(ModalSession, APolledSessionContinuesUntilStopped)
{
    QWidget panel;
    ModalSessions::Session* s = sessions().beginModalSessionForWindow(&panel);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(sessions().runModalSession(s), ui::ModalResponseContinue);
    EXPECT_EQ(sessions().runModalSession(s), ui::ModalResponseContinue);
    // The abort does not hide the panel by itself: the next poll reports it, and the session lasts
    // until endModalSession.
    sessions().abortModal();
    EXPECT_EQ(sessions().runModalSession(s), ui::ModalResponseAbort);
    sessions().endModalSession(s);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(sessions().isRunningModal());
}

TEST(ModalSession, TheSessionsWindowComesBackToTheFront)
{
    QMainWindow main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget panel;
    ModalSessions::Session* s = sessions().beginModalSessionForWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    // Activating the main window while the session runs should send the focus back to the panel,
    // within a second.
    main.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == panel.windowHandle(); }, 1000));

    // An alert raised above the panel keeps the front.
    QDialog alert(&panel);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    alert.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == alert.windowHandle(); }, 1000));
    // Called directly, as if the alert had just become the key window: the session must not pull
    // its panel back over it.
    sessions().windowDidBecomeKey(alert.windowHandle());
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::focusWindow(), alert.windowHandle());
    alert.hide();

    // With the session ended, the main window can take the focus and keep it.
    sessions().endModalSession(s);
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == main.windowHandle(); }, 1000));
}

} // namespace
