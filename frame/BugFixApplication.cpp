/*
 * Nests modal dialogs: each run keeps the outer dialog in a local variable and restores it once
 * its own loop ends.
 */
#include "BugFixApplication.h"

int BugFixApplication::runModalForWindow(QDialog* panel)
{
    QPointer<QDialog> previous = theModalWindow_;
    theModalWindow_ = panel;
    panel->setWindowModality(Qt::ApplicationModal);
    const int code = panel->exec();
    theModalWindow_ = previous;
    return code;
}

void BugFixApplication::stopModal(int code)
{
    if (theModalWindow_ && theModalWindow_->isVisible())
        theModalWindow_->done(code);
}
