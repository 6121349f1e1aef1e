/*
 * Fills in the callbacks the data bus calls around a fetch, holding the window through a QPointer,
 * which turns null when the window is destroyed instead of dangling.
 */
#include "DataBusWindowHooks.h"

#include "ui/WaitCursor.h"

#include <QPointer>

DataBusHooks dataBusWindowHooks(QMainWindow* window, std::function<QString()> superTitle)
{
    QPointer<QMainWindow> target(window);
    DataBusHooks hooks;
    hooks.startWaitCursor = [] { ui::StartWaitCursor(); };
    hooks.stopWaitCursor = [] { ui::StopWaitCursor(); };
    hooks.setMainWindowTitle = [target](const QString& title) {
        if (target)
            target->setWindowTitle(title);
    };
    hooks.superTitle = std::move(superTitle);
    return hooks;
}
