#pragma once
#include "database/Database.h"

namespace orvanel {

// The version this program was built as, which a new database records as its own and the
// source's: the main window's title shows them.
QString versionDuProgramme();

// A new embedded database gets the parameter rows the start-up reads, the current year and a
// login with every right for the operating-system user, who owns the file. Does nothing when
// the database has its parameters already. Answers whether it seeded. An empty version stands
// for the program's own.
bool seedNewDatabase(database::Database& db, const QString& login, const QString& programVersion);

// What every start does to the database the program owns or is given: a new one is seeded
// (parameters, the login, academic years around the current one, countries and languages); a
// later start adds the current academic year when it is missing. An embedded database also
// gives its owner, the login, every right on every diploma year.
void prepareDatabase(database::Database& db, const QString& login, const QString& programVersion, bool embedded);

} // namespace orvanel
