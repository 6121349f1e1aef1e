/*
 * Keeps the one shared pointer to the application object and answers null for a session when that
 * object runs none.
 */
#include "ContexteApplication.h"

namespace {
ContexteApplication* theContexte = nullptr;
}

ContexteApplication* ContexteApplication::courant() { return theContexte; }

ContexteApplication* ContexteApplication::session() { return theContexte && theContexte->estSession() ? theContexte : nullptr; }

void ContexteApplication::installer(ContexteApplication* application) { theContexte = application; }
