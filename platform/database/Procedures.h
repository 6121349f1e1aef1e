#pragma once
// Stored procedures: the only writers. Plain insert/update/delete procedures are declared in the
// model and run by one generic runner; procedures with logic are C++ functions registered by name.
// Each call runs in one transaction: committed with its output arguments, or rolled back with an
// error text "ORA-NNNNN: message".
#include "database/Database.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace database {

class ProcedureContext {
public:
    ProcedureContext(Database& db, const orm::Procedure& procedure, const QVariantMap& arguments);

    Database& database() { return db_; }
    const orm::Model& model() const { return db_.model(); }
    const orm::Procedure& procedure() const { return procedure_; }

    // An argument converted to its declared type; the null value when it was not given or empty.
    QVariant argument(const QString& name) const;
    QString text(const QString& name) const;
    qlonglong integer(const QString& name) const;
    bool isEmpty(const QString& name) const;
    void setOutput(const QString& name, const QVariant& value);
    const QVariantMap& outputs() const { return outputs_; }

    // The table of an entity as SQL text names it ("main.VREL_X" in SQLite, "vrelarite.VREL_X" in PostgreSQL).
    QString table(const QString& entity) const;
    QString table(const char* entity) const { return table(QLatin1String(entity)); }
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {}) { return db_.rows(sql, binds); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    int exec(const QString& sql, const QVariantList& binds = {});
    // Writes of one table by attribute names, as the generic procedures do.
    QVariant insert(const QString& entity, const QVariantMap& values);
    // An insert that finds a row with the same unique values, even one another user made at the
    // same moment, writes nothing and answers nothing: the procedure says in its own words whose
    // the row is, instead of the unique-key refusal.
    std::optional<QVariant> insertUnlessPresent(const QString& entity, const QVariantMap& values)
    {
        return db_.insertRowUnlessPresent(entity, values);
    }
    int update(const QString& entity, const QVariantMap& values, const QVariantMap& key);
    int remove(const QString& entity, const QVariantMap& key);

    // A refusal of the procedure's own: code 20000..20999. Throws.
    [[noreturn]] void refuse(int code, const QString& message) const;

private:
    Database& db_;
    const orm::Procedure& procedure_;
    QVariantMap arguments_;
    QVariantMap outputs_;
};

using ProcedureFunction = std::function<void(ProcedureContext&)>;

// "?, ?, ?": the marks of an IN list whose n values are bound, never written into the text.
inline QString bindMarks(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }

// The refusal of a write that finds no row of the table: "ORA-01403: ... (TABLE)".
[[noreturn]] void noDataFound(const QString& table);

class ProcedureRegistry {
public:
    void add(const QString& name, ProcedureFunction f) { functions_.insert(name, std::move(f)); }
    const ProcedureFunction* find(const QString& name) const
    {
        auto it = functions_.constFind(name);
        return it == functions_.constEnd() ? nullptr : &*it;
    }
    QStringList names() const { return functions_.keys(); }
    // A rule on the stored rows that a declared insert, update or delete checks first, in its
    // transaction: a refusal there writes nothing.
    void addCheck(const QString& name, ProcedureFunction f) { checks_.insert(name, std::move(f)); }
    const ProcedureFunction* findCheck(const QString& name) const
    {
        auto it = checks_.constFind(name);
        return it == checks_.constEnd() ? nullptr : &*it;
    }

    // The words of the database's refusal of a change to what the jury validated, for the row of
    // `entity` whose key is `key`: who and what it is. Empty: the refusal's own words.
    using ValidatedRefusal = std::function<QString(Database&, const QString& entity, const QString& key)>;
    void setValidatedRefusal(ValidatedRefusal f) { validatedRefusal_ = std::move(f); }
    const ValidatedRefusal& validatedRefusal() const { return validatedRefusal_; }

private:
    QHash<QString, ProcedureFunction> functions_;
    QHash<QString, ProcedureFunction> checks_;
    ValidatedRefusal validatedRefusal_;
};

struct CallOutcome {
    bool ok = false;
    QVariantMap outputs; // output arguments under their lower-case names; returnValue for functions
    QString error;       // "ORA-NNNNN: message"
};

class ProcedureRunner {
public:
    ProcedureRunner(Database& db, const ProcedureRegistry& registry) : db_(db), registry_(registry) {}
    // Opens a transaction unless one is open, runs, commits or rolls back; within a transaction
    // already open it only runs, and the opener commits or rolls back.
    CallOutcome call(const QString& name, const QVariantMap& arguments);

private:
    Database& db_;
    const ProcedureRegistry& registry_;
    void runDeclared(ProcedureContext& ctx);
    // The database's refusal of a change to what the jury validated, in words naming the row.
    QString wordsOfValidatedRefusal(const QString& error);
};

} // namespace database
