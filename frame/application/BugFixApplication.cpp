/*
 * Forwards modal runs to the shared session object, so this class keeps no modal state of its own.
 */
#include "BugFixApplication.h"

#include "ui/ModalSession.h"

int BugFixApplication::runModalForWindow(QWidget* panel) { return ui::ModalSessions::instance().runModalForWindow(panel); }

void BugFixApplication::stopModal(int code) { ui::ModalSessions::instance().stopModalWithCode(code); }

QWidget* BugFixApplication::theModalWindow() const { return ui::ModalSessions::instance().modalWindow(); }
