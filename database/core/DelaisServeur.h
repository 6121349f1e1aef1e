#pragma once
// The time limits of a program's connection (how long a statement waits for another user's lock,
// how long it may run) set on the shared server for the logins of the database, so that every
// session of a login has them, the program's and any other (psql's). The program still sets its
// own on its connection, from its settings.
#include "database/Database.h"

#include <QString>

namespace orvanel {

// ALTER ROLE <login> IN DATABASE <this database> SET lock_timeout, statement_timeout: the values a
// program's connection takes by default. Nothing on the embedded file.
void reglerDelaisServeur(database::Database& proprietaire, const QString& login);

// The same for every login of the database's group role (those made before the limits were set).
void reglerDelaisDesLogins(database::Database& proprietaire);

} // namespace orvanel
