#pragma once
#include <QStringList>
#include <QTextStream>

namespace orvanel {

// orvanel --init-database [--url ADDRESS] [--login LOGIN]: gives a new database (a shared
// PostgreSQL one, or an SQLite file) its tables, views, parameter rows, academic years, countries
// and languages, and one creator login (the operating-system user unless named), whose password
// is then set with --set-password. The address comes from --url or ORVANEL_DB_URL, its password
// only from ORVANEL_DB_PASSWORD. Answers the process's exit code.
int runInitDatabase(const QStringList& args, QTextStream& messages, const QString& programVersion);

// orvanel --upgrade-database [--url ADDRESS]: brings the schema of a database made by another
// version of the program to this one's (tables, columns, indexes, reshaping steps, views) and
// records its fingerprint, which the program's start on a shared database expects. On the owner's
// connection, same address and password as --init-database; says what it did. Answers the exit code.
int runUpgradeDatabase(const QStringList& args, QTextStream& messages);

} // namespace orvanel
