/*
 * Turns wheel events reaching any widget into steps of the focused scroll area's vertical bar. The
 * event filter accepts purely vertical turns, scrollFocusedArea finds the area and splits the turn
 * into steps, and wheel moves the bar by the computed distance. Events it declines go on to their
 * widget as usual.
 */
#include "ui/MouseWheel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace ui {

double mouseWheelDistance(double lineScroll, double pageScroll, double visibleHeight)
{
    const double d = (visibleHeight - pageScroll) / 10.0;
    // Less than one line still moves a line, and a zero line scroll must not reach the division
    // below. With lines of 20 and a height of 500, d is 50 and the step 40.
    if (d < lineScroll || lineScroll <= 0)
        return lineScroll;
    return lineScroll * std::floor(d / lineScroll);
}

int mouseWheelDistance(const QAbstractScrollArea* area)
{
    const QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
    if (!bar)
        return 0;
    return qMax(1, int(mouseWheelDistance(qMax(1, bar->singleStep()), 0, bar->pageStep())));
}

namespace {

bool hasVerticalScroller(const QAbstractScrollArea* area)
{
    return area && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void wheel(QAbstractScrollArea* area, int sign)
{
    if (!hasVerticalScroller(area))
        return;
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() + sign * mouseWheelDistance(area)); // the bar keeps it in range
}

QAbstractScrollArea* focusedScrollArea()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            return area;
        // The search stops at the focused widget's own window, so a dialog never scrolls its
        // parent window.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

void mouseWheeledUp(QAbstractScrollArea* area) { wheel(area, -1); }
void mouseWheeledDown(QAbstractScrollArea* area) { wheel(area, +1); }

MouseWheelFilter::MouseWheelFilter(QObject* parent) : QObject(parent) {}

MouseWheelFilter* MouseWheelFilter::install()
{
    // The application owns the filter; the QPointer turns null with it, so a later application
    // gets a new one.
    static QPointer<MouseWheelFilter> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new MouseWheelFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
    return filter;
}

bool MouseWheelFilter::scrollFocusedArea(int distance)
{
    QAbstractScrollArea* area = focusedScrollArea();
    if (!area)
        return false;
    // A remainder counts as a whole step: 150 gives two steps, 30 gives one.
    if (distance > 0)
        for (; distance > 0; distance -= 120)
            mouseWheeledUp(area);
    else
        for (; distance < 0; distance += 120)
            mouseWheeledDown(area);
    return true;
}

bool MouseWheelFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        const auto* e = static_cast<QWheelEvent*>(event);
        const int distance = e->angleDelta().y();
        if (distance != 0 && e->angleDelta().x() == 0 && scrollFocusedArea(distance))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
