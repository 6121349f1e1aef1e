#pragma once
#include "KVAApplicationOC.h"

#include <QWidget>

// The application class that keeps the window of the current modal session in front (the
// modal sessions of the window layer do the keeping).
class BugFixApplication : public KVAApplicationOC {
    Q_OBJECT
public:
    using KVAApplicationOC::KVAApplicationOC;

    // Runs the panel modally until stopModal(); answers the code given to stopModal.
    int runModalForWindow(QWidget* panel);
    // Stops the modal loop begun last; harmless when none runs.
    void stopModal(int code = 0);
    QWidget* theModalWindow() const;
};
