#pragma once
// The wait cursor while the database works, and a window title shown for the time of a task.
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

// No nesting count: an inner StopWaitCursor brings the arrow back before an outer task ends,
// and a second StartWaitCursor changes nothing.
void StartWaitCursor();
void StopWaitCursor();
bool isWaitCursorShown();

// Shows a title until destroyed (the window system takes it at once, even while a task holds
// the event loop), then puts back the given one (by default the title before).
class TemporaryWindowTitle {
public:
    TemporaryWindowTitle(QWidget* window, const QString& title);
    TemporaryWindowTitle(QWidget* window, const QString& title, const QString& restoredTitle);
    ~TemporaryWindowTitle();
    TemporaryWindowTitle(const TemporaryWindowTitle&) = delete;
    TemporaryWindowTitle& operator=(const TemporaryWindowTitle&) = delete;

private:
    QPointer<QWidget> window_;
    QString restored_;
};

} // namespace ui
