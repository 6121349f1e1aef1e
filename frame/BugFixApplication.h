#pragma once
#include "KVAApplicationOC.h"

#include <QDialog>
#include <QPointer>

// Keeps the window of the current modal session in front of the others.
class BugFixApplication : public KVAApplicationOC {
    Q_OBJECT
public:
    using KVAApplicationOC::KVAApplicationOC;

    // Runs the panel modally until stopModal(); answers the code given to stopModal.
    int runModalForWindow(QDialog* panel);
    // Stops the modal loop of the panel begun last; harmless when none runs.
    void stopModal(int code = 0);
    QWidget* theModalWindow() const { return theModalWindow_; }

private:
    QPointer<QDialog> theModalWindow_;
};
