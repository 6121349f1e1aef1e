#pragma once
// Every window opens inside the available area of its screen (the screen less the task bars),
// its window-manager frame included, and wide enough for the title bar to show its title.
// Installed once on the application, it places each window as it is shown; a window moved by
// the program or the user keeps its place when that place is on the screen.
#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace ui {

class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // Once for the application; harmless when called again.
    static void install();

    // The area a window may cover, frame included: its screen's available geometry.
    static QRect availableArea(const QWidget* window);
    // The frame the window manager puts around the window: measured once it is on the screen,
    // estimated before (from another framed window, else a usual title bar and border).
    static QMargins frameMargins(const QWidget* window);
    // The width a title bar needs to show the window's title whole, with its buttons.
    static int titleWidth(const QWidget* window);

    // The window's size and place (client area) in the area, for a frame of those margins.
    // centre: where it goes when it has no place of its own.
    static QRect fit(const QWidget* window, const QRect& area, const QMargins& frame, const QPoint& centre);
    // Places the window now, as it is shown.
    static void place(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ui
