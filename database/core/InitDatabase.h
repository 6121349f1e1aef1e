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

} // namespace orvanel
