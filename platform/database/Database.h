#pragma once
// A connection to the embedded SQLite database or to a shared PostgreSQL database, with the
// schema made from the model. The two namespaces of the model (vrelarite, palst) are the main
// and an attached database in SQLite, two schemas in PostgreSQL.
#include "access/EditingContext.h"
#include "access/Model.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariantList>

#include <functional>

#include <memory>
#include <optional>
#include <stdexcept>

struct pg_conn; // libpq's connection

namespace database {

// An error whose text has the form "ORA-NNNNN: message".
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& oraText) : std::runtime_error(oraText.toStdString()), text_(oraText) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

struct ConnectionSettings {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString path = QStringLiteral(":memory:"); // SQLite: a file, or :memory:
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString databaseName;
    QString user;
    QString password; // given at run time from a setting or the environment, never stored
    int busyTimeoutMs = 5000; // SQLite: how long a statement waits for a busy file before refusing
    // PostgreSQL, in milliseconds (0: none): how long a statement waits for another user's lock
    // before it says the base is busy, and how long it may run before it is cancelled.
    int lockTimeoutMs = 5000;
    int statementTimeoutMs = 120000;
};

// The settings of an address "sqlite:PATH" or "postgresql://USER@HOST[:PORT]/DB"; nothing for
// another scheme, an in-memory file, or an address carrying a password (it would lie in a file or
// a shell history in the clear: the password is given apart).
std::optional<ConnectionSettings> settingsFromAddress(const QString& address, const QString& password);

enum class StatementKind { Select, Insert, Update, Delete, Other };

// "ORA-NNNNN: message" for a driver error.
QString oraTextFor(const QString& driverText, const QString& nativeCode, StatementKind kind);

// The refusals of the database as users read them: the code kept as the program matches it, then
// what it means in French and the table or the driver's words: "ORA-00001: cette valeur existe deja (...)".
// A wait or a run cut short by a time limit says so in French alone: the driver's words there tell
// the user nothing and go to the platform log.
enum class Refus {
    Unique = 1,              // ORA-00001
    EnfantTrouve = 2292,     // ORA-02292
    ParentAbsent = 2291,     // ORA-02291
    ValeurManquante = 1400,  // ORA-01400
    TropLong = 12899,        // ORA-12899
    NombreInvalide = 1722,   // ORA-01722
    AucuneDonnee = 1403,     // ORA-01403
    Occupee = 54,            // ORA-00054: waited too long for another user's lock or a busy file
    TropLongue = 1013,       // ORA-01013: the statement ran past its time limit
    Privileges = 1031,       // ORA-01031: the database grants this login no such write
    ConnexionPerdue = 3113,  // ORA-03113: the server ended the connection (stopped, restarted, session ended)
};
QString texteRefus(Refus refus, const QString& detail);
// Whether an error text (as a procedure, a fetch or a transaction answers it) is the lost
// connection's: nothing more can be read or written until the program connects again.
bool estConnexionPerdue(const QString& texte);

class Database;

// Steps that reshape a database made by an older model where adding columns is not enough: `before`
// runs before the schema is made or completed, `after` once it is, in one transaction with it.
struct SchemaUpgrade {
    std::function<void(Database&)> before;
    std::function<void(Database&)> after;
};

// What an opening does with the schema.
enum class SchemaMode {
    Make,    // makes or completes it, then records its fingerprint (embedded file, first set-up, tests)
    Expect,  // changes nothing and refuses a database whose recorded fingerprint is not the model's
    Upgrade, // changes nothing yet: upgradeSchema() then completes it in short transactions
};

// Whether a column of a row (`ligne` "OLD." or "NEW.") holds nothing: null, 0 or empty.
QString emptyCondition(const orm::Attribute& a, const QString& ligne);
// The refusal of a change to what the jury validated: "ORA-20160: ... [Entity:key]", the
// bracket naming the row for whoever can name it in words.
inline constexpr const char* kRefusValidee = "ORA-20160";
QString validatedRefusalText();
// The columns a row validated by the jury keeps: its results groups and its exemption code.
QStringList validatedColumns(const orm::Entity& e);

// The SHA-256 (hex) of the schema the model makes: tables, columns, keys, indexes, foreign keys,
// views and write guards. A database records the one it was made for.
QString schemaFingerprint(const orm::Model& model);

class Database : public orm::DataSource {
public:
    // Opens the connection and treats the schema as the mode says. Throws DatabaseError.
    Database(const ConnectionSettings& settings, std::shared_ptr<const orm::Model> model, const SchemaUpgrade& upgrade = {},
             SchemaMode mode = SchemaMode::Make);
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const orm::Model& model() const override { return *model_; }
    std::shared_ptr<const orm::Model> sharedModel() const { return model_; }
    orm::SqlDialect dialect() const override { return dialect_; }
    void select(const orm::SqlStatement& statement,
                const std::function<void(QVariant* values, int count)>& onRow) override;

    // While on, a read of records asked again with the same statement and values answers the rows
    // of the first, without the server: a program's start fills its windows' lists from the same
    // reference tables many times. Any other statement, transaction or write forgets them.
    void setReadMemo(bool on);

    const ConnectionSettings& settings() const { return settings_; }
    QSqlDatabase connection() const { return db_; }
    // libpq's connection under a PostgreSQL database; null for SQLite.
    pg_conn* postgresConnection() const;
    // The server's connection is gone (a statement found it closed); never for SQLite.
    bool connexionPerdue() const;

    // Rows of a raw statement, values by column position. Throws DatabaseError.
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {});
    // Runs a statement that changes data; answers the rows it returns (RETURNING). Throws DatabaseError.
    QList<QVariantList> exec(const QString& sql, const QVariantList& binds = {}, int* rowsAffected = nullptr);

    bool inTransaction() const { return inTransaction_; }
    // While on, what the jury validated (orm::Entity::validatedByJury) is neither changed nor
    // deleted: the database refuses the statement with kRefusValidee. On from a procedure's start
    // to its end, unless it is declared "validated"; outside procedures the rights decide. Within
    // a transaction; its end puts it off.
    void setValidatedRule(bool on);
    bool validatedRule() const { return validatedRule_; }
    // How many procedures are running, one within another.
    int& procedureDepth() { return procedureDepth_; }
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    // PostgreSQL: the same database, connected from now on as another login. Throws DatabaseError,
    // keeping the present connection, when the server refuses it.
    void changerUtilisateur(const QString& user, const QString& password);

    // Inserts one row of a table entity by attribute names; answers the generated key, if any.
    // For first-start data and test fixtures; the program itself writes through procedures.
    QVariant insertRow(const QString& entityName, const QVariantMap& values);
    // The same, unless a row with the same unique values is there: then nothing is written and
    // nothing answered. Another user's row made at the same moment is waited for, then seen as
    // there, so that a procedure may say whose it is instead of a unique-key refusal.
    std::optional<QVariant> insertRowUnlessPresent(const QString& entityName, const QVariantMap& values);

    // The schema qualifier of a namespace in SQL text ("main"/"palst" in SQLite).
    QString qualifierFor(const QString& nameSpace) const;
    // The table of an entity as SQL text names it ("main.VREL_X" in SQLite, "vrelarite.VREL_X" in
    // PostgreSQL): a name from the model, never from input. Throws for an unknown entity.
    QString tableFor(const QString& entity) const;

    // The columns an entity's table has in the database (upper case); empty when it has no table.
    QStringList existingColumns(const orm::Entity& e);
    // Renames an entity's table to `asideTable` (same namespace) and drops the indexes the schema
    // made for it, so that the schema makes the table anew in the model's shape.
    void setTableAside(const QString& entityName, const QString& asideTable);
    // After rows were copied with their keys: the next generated key follows the largest one.
    void moveIdentityPastRows(const QString& entityName);

    // Makes or completes the schema one change at a time, each in a transaction of its own (a
    // table, the foreign keys of a table, the views, the fingerprint last), so that other users
    // wait on one table at most; the reshaping steps run in one transaction with the tables they
    // reshape. Throws DatabaseError; what was done before stays done and is in schemaChanges().
    void upgradeSchema(const SchemaUpgrade& upgrade);
    // What making or upgrading the schema changed, in words.
    const QStringList& schemaChanges() const { return changes_; }
    // The fingerprint the database records; empty when it records none.
    QString recordedFingerprint();

private:
    ConnectionSettings settings_;
    std::shared_ptr<const orm::Model> model_;
    orm::SqlDialect dialect_;
    QString connectionName_;
    QSqlDatabase db_;
    bool inTransaction_ = false;
    bool validatedRule_ = false;
    int procedureDepth_ = 0;
    bool readMemoOn_ = false;
    QHash<QString, QList<QVariantList>> readMemo_; // statement and values -> rows
    QStringList changes_;
    QStringList setAside_; // entities set aside by the reshaping steps

    // What every PostgreSQL connection sets for itself.
    void prepareConnection();
    // The rows of a read, from the server, without the memo.
    void selectFromDatabase(const orm::SqlStatement& statement, const std::function<void(QVariant* values, int count)>& onRow);
    // A statement with values on PostgreSQL, straight through libpq, values as the driver gives them.
    QList<QVariantList> execPostgres(const QString& sql, const QVariantList& binds, int* rowsAffected);
    // A foreign key to add once its referenced table exists.
    struct PendingKey {
        QString destination; // entity
        QString sql;
    };
    void createSchema();
    void makeOrCompleteTable(const orm::Entity& e, QList<PendingKey>& keys);
    QStringList existingIndexes(const orm::Entity& e);
    void recordFingerprint();
    void expectSchema();
    void inTransaction(const std::function<void()>& step);
    void createViews();
    // The database's refusal of a change to what the jury validated, table by table.
    void createValidatedRule();
    void createUniqueIndexes(const orm::Entity& e, bool newTable);
    // The column sets (upper case, sorted) of the unique indexes and keys the table has.
    QList<QStringList> uniqueColumnSets(const orm::Entity& e);
    QString columnDefinition(const orm::Entity& e, const orm::Attribute& a, bool inlineKey) const;
    void ensureIdentityAfterFixture(const orm::Entity& e);
    std::optional<QVariant> insertRowWith(const QString& entityName, const QVariantMap& values, bool unlessPresent);
};

} // namespace database
