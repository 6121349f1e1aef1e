/*
 * A single flag records whether the wait cursor is set, and a small guard object swaps a window's
 * title for its own lifetime.
 */
#include "ui/WaitCursor.h"

#include <QGuiApplication>

namespace ui {

namespace {
bool waitShown = false;
bool hasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
} // namespace

void StartWaitCursor()
{
    if (waitShown || !hasGui())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    waitShown = true;
}

void StopWaitCursor()
{
    // Qt stacks override cursors: without the flag, an unmatched stop would take off one set
    // elsewhere.
    if (!waitShown || !hasGui())
        return;
    QGuiApplication::restoreOverrideCursor();
    waitShown = false;
}

bool isWaitCursorShown() { return waitShown; }

// The old title is read here, before the other constructor replaces it.
TemporaryWindowTitle::TemporaryWindowTitle(QWidget* window, const QString& title)
    : TemporaryWindowTitle(window, title, window ? window->windowTitle() : QString())
{
}

TemporaryWindowTitle::TemporaryWindowTitle(QWidget* window, const QString& title, const QString& restoredTitle)
    : window_(window), restored_(restoredTitle)
{
    if (window)
        window->setWindowTitle(title);
}

TemporaryWindowTitle::~TemporaryWindowTitle()
{
    // Null when the window was destroyed first.
    if (window_)
        window_->setWindowTitle(restored_);
}

} // namespace ui
