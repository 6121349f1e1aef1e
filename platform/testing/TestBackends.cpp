/*
 * Gives tests an empty database on SQLite or PostgreSQL and asks the engines whether a transaction
 * is open. On PostgreSQL one database serves the whole process: it is created at the first need,
 * kept in a static holder, and stripped of the model's schemas at each new request instead of
 * being created again. cleanup() empties the holder, which drops the database and its roles. The
 * server work goes through short-lived named connections, and each handle must leave its scope
 * before removeDatabase() is called on its name.
 */
#include "TestBackends.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

database::ConnectionSettings postgresSettings(const QString& dbName)
{
    database::ConnectionSettings s;
    s.kind = database::ConnectionSettings::Kind::PostgreSQL;
    s.host = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    // The defaults apply to unset variables only: PGPORT set to an empty or non-numeric text gives
    // port 0, not 5432.
    s.port = qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt();
    s.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("PGPASSWORD");
    s.databaseName = dbName;
    return s;
}

QSqlDatabase sideConnection(const QString& name, const database::ConnectionSettings& s)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(s.databaseName);
    // The result is not checked here; the caller looks at isOpen(), as rawConnection does. Using a
    // name again replaces the connection that had it.
    db.open();
    return db;
}

namespace {

void run(QSqlDatabase& db, const QString& sql)
{
    // A failure throws with the statement and the server's text, so a half-prepared database never
    // reaches a test.
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

QSqlDatabase rawConnection(const QString& name, const QString& dbName)
{
    QSqlDatabase db = sideConnection(name, postgresSettings(dbName));
    if (!db.isOpen())
        throw std::runtime_error(("cannot reach PostgreSQL: " + db.lastError().text()).toStdString());
    // DROP ... IF EXISTS and CASCADE send a notice for what they skip or take along; this session
    // hears warnings and errors only.
    run(db, QStringLiteral("SET client_min_messages TO WARNING"));
    return db;
}

// One database per test process, dropped when the process ends.
struct ProcessDatabase {
    QString name;
    ProcessDatabase()
    {
        // Id128 writes 32 lower-case hexadecimal digits without dashes; 16 of them make a name of
        // 10 + 16 = 26 characters, which needs no quotes in the statements below.
        name = QStringLiteral("orvanel_t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        {
            QSqlDatabase admin = rawConnection(QStringLiteral("orvanel-admin"), QStringLiteral("postgres"));
            // template0 accepts an encoding and a locale other than the server's own. The C
            // collation sorts by byte value, whatever the locale of the machine.
            run(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(name));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("orvanel-admin"));
    }
    ~ProcessDatabase()
    {
        {
            // The session is on "postgres" because a server refuses to drop the database one is
            // connected to.
            QSqlDatabase admin = rawConnection(QStringLiteral("orvanel-admin"), QStringLiteral("postgres"));
            QSqlQuery q(admin);
            // FORCE ends the sessions still open on the database, which would otherwise make the
            // server refuse the drop.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            // The server's roles outlive the database: its logins that serve no other, then its group.
            const QString groupe = name.toLower() + QStringLiteral("_utilisateurs");
            // The names are copied out first, since q runs the drops next and loses its result
            // set.
            QStringList logins;
            q.prepare(QStringLiteral("SELECT r.rolname FROM pg_roles r JOIN pg_auth_members m ON m.member = r.oid JOIN pg_roles g ON g.oid = m.roleid "
                                     "WHERE g.rolname = ? AND NOT EXISTS (SELECT 1 FROM pg_auth_members o WHERE o.member = r.oid AND o.roleid <> g.oid)"));
            q.addBindValue(groupe);
            if (q.exec())
                while (q.next())
                    logins << q.value(0).toString();
            for (const QString& login : logins)
                q.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(login));
            q.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(groupe));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("orvanel-admin"));
    }
};

std::unique_ptr<ProcessDatabase>& processDatabaseHolder()
{
    // Null until PostgreSQL is first needed, and null again after cleanup(); a later request would
    // then create another database.
    static std::unique_ptr<ProcessDatabase> db;
    return db;
}

ProcessDatabase& processDatabase()
{
    if (!processDatabaseHolder())
        processDatabaseHolder() = std::make_unique<ProcessDatabase>();
    return *processDatabaseHolder();
}

} // namespace

// A run that used SQLite alone has an empty holder, so nothing is asked of a server.
void cleanup() { processDatabaseHolder().reset(); }

// Reads the switch without trying the server: an unreachable one shows later, as the exception of
// rawConnection.
bool postgresAvailable() { return qEnvironmentVariable("ORVANEL_TEST_PG") == QLatin1String("1"); }

QStringList backends()
{
    QStringList b{QStringLiteral("sqlite")};
    if (postgresAvailable())
        b << QStringLiteral("postgresql");
    return b;
}

namespace {

QString emptiedProcessDatabase(const orm::Model& model)
{
    const QString dbName = processDatabase().name;
    {
        QSqlDatabase db = rawConnection(QStringLiteral("orvanel-reset"), dbName);
        // Only the schemas named by this model go; one left by a test with another model stays.
        for (const QString& ns : model.nameSpaces())
            run(db, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(ns));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("orvanel-reset"));
    return dbName;
}

} // namespace

std::unique_ptr<database::Database> freshDatabase(const QString& backend, std::shared_ptr<const orm::Model> model)
{
    if (backend == QLatin1String("sqlite"))
        return std::make_unique<database::Database>(database::ConnectionSettings{}, std::move(model));
    // On PostgreSQL two results of this function share one database: the second call drops the
    // schemas of the first, and waits if that one still holds locks on them. The model is read
    // here before it is moved below.
    const QString dbName = emptiedProcessDatabase(*model);
    return std::make_unique<database::Database>(postgresSettings(dbName), std::move(model));
}

QString emptyPostgresAddress(std::shared_ptr<const orm::Model> model)
{
    const auto s = postgresSettings(emptiedProcessDatabase(*model));
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(s.user, s.host, QString::number(s.port), s.databaseName);
}

namespace {

// libpq as the PostgreSQL driver loaded it (the build needs no libpq headers of its own).
int pgTransactionStatus(const QVariant& handle)
{
    using Status = int (*)(const void*);
    static Status status = [] {
        // RTLD_NOLOAD finds the library only if the process has it already. Without it, or without
        // the symbol, the status stays null and the answer is 0, taken as no transaction.
        void* lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        return lib ? reinterpret_cast<Status>(dlsym(lib, "PQtransactionStatus")) : nullptr;
    }();
    if (!status || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return 0;
    // The variant stores the connection pointer itself, so constData() points to that pointer; the
    // type name is checked before this cast.
    return status(*static_cast<void* const*>(handle.constData()));
}

} // namespace

bool transactionOpen()
{
    // Matches "orvanel-12" but not "orvanel-admin" or "orvanel-reset", so the connections made
    // here do not count.
    static const QRegularExpression programs(QStringLiteral("^orvanel-\\d+$"));
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (!programs.match(name).hasMatch())
            continue;
        // The false keeps Qt from opening a closed connection just to look at it.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || !db.driver())
            continue;
        const QVariant h = db.driver()->handle();
        if (qstrcmp(h.typeName(), "sqlite3*") == 0) {
            sqlite3* s = *static_cast<sqlite3* const*>(h.constData());
            // SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK.
            if (s && !sqlite3_get_autocommit(s))
                return true;
        } else if (const int status = pgTransactionStatus(h); status == 2 || status == 3) {
            return true; // PQTRANS_INTRANS, PQTRANS_INERROR
        }
    }
    return false;
}

QStringList rowsAsText(database::Database& db, const QString& sql, const QVariantList& binds)
{
    QStringList out;
    for (const QVariantList& r : db.rows(sql, binds)) {
        QStringList t;
        for (const QVariant& v : r)
            t << (v.isNull() ? QString() : v.toString());
        // A row (1, null, x) gives "1||x", the same text as with an empty string in the middle.
        out << t.join('|');
    }
    return out;
}

} // namespace testing_support
