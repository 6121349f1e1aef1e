#pragma once
// Test support: the database kinds a suite runs against (SQLite always; PostgreSQL when
// ORVANEL_TEST_PG=1, reached through PGHOST, PGPORT, PGUSER, PGPASSWORD), each test on an empty
// database made from a model.
#include "database/Database.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace testing_support {

// "sqlite", and "postgresql" when configured.
QStringList backends();
bool postgresAvailable();

// A fresh, empty database of that kind with the schema of the model.
std::unique_ptr<database::Database> freshDatabase(const QString& backend, std::shared_ptr<const orm::Model> model);

// The address ("postgresql://USER@HOST:PORT/DB") of the process's PostgreSQL database, emptied of
// the model's schemas, for tests of what opens a database by its address.
QString emptyPostgresAddress(std::shared_ptr<const orm::Model> model);

// Whether a connection of the program's (a database::Database) has a transaction open, as its
// engine says: no alert may be shown then. Every test's alert responder asks it.
bool transactionOpen();

// The server's settings for a database of that name (PGHOST, PGPORT, PGUSER, PGPASSWORD).
database::ConnectionSettings postgresSettings(const QString& databaseName);

// A PostgreSQL connection of the test's own, not one of the program's (another user's session,
// psql's): opened unless the server refuses it; removed by QSqlDatabase::removeDatabase(name).
QSqlDatabase sideConnection(const QString& name, const database::ConnectionSettings& s);

// Drops what the process made on the database server.
void cleanup();

// The rows a query answers as "a|b|c" texts, a null as an empty text.
QStringList rowsAsText(database::Database& db, const QString& sql, const QVariantList& binds = {});

} // namespace testing_support

#include <ostream>
// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
