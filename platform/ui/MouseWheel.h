#pragma once
// The mouse wheel scrolls the list that holds the focus, whichever window is under the mouse, by a
// step of whole lines close to a tenth of a page: one step per notch (120 units) or part of one.
#include <QObject>

class QAbstractScrollArea;

namespace ui {

// The step for a line scroll, a page scroll (what a page keeps in view) and the visible height:
// a tenth of (height - page scroll), rounded down to whole lines, at least one line.
double mouseWheelDistance(double lineScroll, double pageScroll, double visibleHeight);
// The step of a scroll area, in the units of its vertical scroll bar (a page moves a whole
// page step there, keeping nothing).
int mouseWheelDistance(const QAbstractScrollArea* area);
// One step up or down; nothing for an area without a vertical scroll bar.
void mouseWheeledUp(QAbstractScrollArea* area);
void mouseWheeledDown(QAbstractScrollArea* area);

// Installed on the application: wheel events go to the focused scroll area (the focused widget
// or the nearest one holding it). Without a focused scroll area the toolkit handles the wheel.
class MouseWheelFilter : public QObject {
    Q_OBJECT
public:
    explicit MouseWheelFilter(QObject* parent = nullptr);
    // Creates one filter on the running application (once).
    static MouseWheelFilter* install();

    // Sends one step per 120 units of distance, or part of it: up for a positive distance.
    static bool scrollFocusedArea(int distance);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ui
