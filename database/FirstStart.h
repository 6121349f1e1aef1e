#pragma once
#include "database/Database.h"

namespace orvanel {

// A new embedded database gets the parameter rows the start-up reads, the current year and a
// login with every right for the operating-system user, who owns the file. Does nothing when
// the database has its parameters already. Answers whether it seeded.
bool seedNewDatabase(database::Database& db, const QString& login, const QString& programVersion);

} // namespace orvanel
