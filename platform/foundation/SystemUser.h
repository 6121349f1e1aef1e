#pragma once
#include <QString>

namespace foundation {

// The operating-system user: the environment's USER (or USERNAME), else the account database's
// entry of the effective user, which is there even when no login shell set the environment.
QString operatingSystemUser();

} // namespace foundation
