/*
 * Opens one connection to an SQLite file or a PostgreSQL server and runs statements, reads,
 * transactions and schema changes over it for an orm model. The constructor opens and prepares the
 * session, then makes the schema, checks its recorded fingerprint, or leaves the work to
 * upgradeSchema, as the mode asks. Reads go through select, straight to sqlite3 or libpq when the
 * driver's handle gives access to them; rows and exec run other statements and drop the read memo
 * first. Driver failures are turned into "ORA-" sentences by oraTextFor. The transaction flag, the
 * validated rule, the memo and the list of changes are shared by the methods, so begin, commit and
 * rollback must go through this class rather than plain SQL.
 */
#include "database/Database.h"
#include "database/FichierEmbarque.h"

#include "access/Record.h"
#include "foundation/Decimal.h"
#include "foundation/PlatformLog.h"
#include "foundation/Value.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QUrl>
#include <QVarLengthArray>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <exception>
#include <memory>

namespace database {

// Returns nothing for an address it cannot use, without saying why. In the PostgreSQL form the
// path gives the database name: "/ecole" becomes "ecole". The password comes through its own
// argument, and the SQLite form ignores it.
std::optional<ConnectionSettings> settingsFromAddress(const QString& address, const QString& password)
{
    ConnectionSettings settings;
    // Strict parsing makes a malformed address invalid instead of quietly correcting it into
    // something that could name another database.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    if (url.scheme() == QLatin1String("sqlite")) {
        settings.kind = ConnectionSettings::Kind::SQLite;
        settings.path = url.path();
        // The constructor takes an empty path or ":memory:" as a database held in memory, whose
        // contents vanish at closing. An address must name a real file, so both are refused here.
        if (settings.path.isEmpty() || settings.path == QLatin1String(":memory:"))
            return std::nullopt;
        return settings;
    }
    // A password written inside the address is refused rather than used. The path counts its
    // leading slash: "/" has size 1 and names no database, while "/x" has size 2 and is the
    // shortest one accepted.
    if (url.scheme() != QLatin1String("postgresql") || !url.password().isEmpty() || url.host().isEmpty() || url.path().size() < 2)
        return std::nullopt;
    settings.kind = ConnectionSettings::Kind::PostgreSQL;
    settings.host = url.host();
    // 5432 is taken when the address gives no port.
    settings.port = url.port(5432);
    settings.databaseName = url.path().mid(1);
    settings.user = url.userName();
    settings.password = password;
    return settings;
}

using orm::Attribute;
using orm::AttributeType;
using orm::Entity;
using orm::SqlDialect;

// Builds the sentence shown for a refusal, led by the enum's own integer padded to five digits: a
// value of 54 would give "ORA-00054: ". The enum values are therefore part of the text that
// callers read, and renumbering one changes what they see.
QString texteRefus(Refus refus, const QString& detail)
{
    const char* sens = "";
    switch (refus) {
    case Refus::Unique: sens = "cette valeur existe déjà, elle doit être unique"; break;
    case Refus::EnfantTrouve: sens = "cette ligne est encore utilisée ailleurs, supprimez d'abord ce qui s'y rattache"; break;
    case Refus::ParentAbsent: sens = "la ligne à laquelle celle-ci se rattache n'existe pas"; break;
    case Refus::ValeurManquante: sens = "une valeur obligatoire n'est pas remplie"; break;
    case Refus::TropLong: sens = "une valeur est trop longue pour sa colonne"; break;
    case Refus::NombreInvalide: sens = "une valeur n'est pas un nombre valide"; break;
    case Refus::AucuneDonnee: sens = "la ligne n'existe pas ou plus"; break;
    case Refus::Occupee:
        sens = "la base est occupée : un autre utilisateur modifie ces données en ce moment, réessayez dans un instant";
        break;
    case Refus::TropLongue: sens = "l'opération a duré trop longtemps et a été annulée"; break;
    case Refus::Privileges: sens = "Vous n'avez pas les droits !"; break;
    case Refus::ConnexionPerdue: sens = "La connexion au serveur est perdue : ce qui a été saisi n'est pas enregistré."; break;
    }
    const QString code = QStringLiteral("ORA-%1: ").arg(int(refus), 5, 10, QLatin1Char('0'));
    // For these three the driver's words say nothing useful about the data entered, so they go to
    // the log and the sentence stands alone. The other refusals show the detail in parentheses.
    if (refus == Refus::Occupee || refus == Refus::TropLongue || refus == Refus::ConnexionPerdue) {
        if (!detail.isEmpty())
            foundation::platformLog(code + detail);
        return code + QString::fromUtf8(sens);
    }
    // Both texts are given in a single arg call, which replaces the marks in one pass: a "%1" or
    // "%2" inside the driver's detail stays as it is instead of being taken for a mark.
    return code + QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sens), detail);
}

// Works on the finished sentence, so it depends on the number texteRefus writes for
// ConnexionPerdue. The enum value and this literal have to change together.
bool estConnexionPerdue(const QString& texte) { return texte.contains(QLatin1String("ORA-03113")); }

// The order of the tests matters. A refusal written by a procedure wins, then a lost connection,
// then waiting and timeouts, then broken constraints, and what is left becomes ORA-00600 with its
// text. nativeCode is a five-character SQLSTATE from PostgreSQL or a result number in decimal from
// SQLite, which is why "5" and "23505" are compared side by side.
QString oraTextFor(const QString& driverText, const QString& nativeCode, StatementKind kind)
{
    // The server's "CONTEXT:" lines (where in its functions the error rose) are for the log, not
    // for the alert that shows the sentence.
    const QString complet = driverText.trimmed();
    QString t = complet;
    // A text that begins with "CONTEXT:" is kept whole, since cutting at position 0 would leave
    // nothing to show.
    if (const qsizetype contexte = t.indexOf(QLatin1String("CONTEXT:")); contexte > 0)
        t = t.left(contexte).trimmed();
    // A procedure's own refusal travels as "ORA-20NNN: ..." inside the driver's text.
    if (const qsizetype ora = t.indexOf(QLatin1String("ORA-")); ora >= 0) {
        // The full text is logged only when something was cut from it; otherwise the sentence
        // returned already holds all of it, apart from words standing before "ORA-".
        if (t != complet)
            foundation::platformLog(complet);
        // Whatever the driver put in front is dropped: "ERROR:  ORA-20106: refus" becomes
        // "ORA-20106: refus".
        return t.mid(ora);
    }
    // Matching on words backs up the codes: a closed connection may come without a code, and
    // SQLite's constraint failures are told apart here by their message.
    auto has = [&](const char* s) { return t.contains(QLatin1String(s), Qt::CaseInsensitive); };
    // The server gone: its end of the session (an administrator, a restart), or a connection libpq
    // found closed, which comes without a code.
    if (nativeCode.startsWith(QLatin1String("08")) || nativeCode == QLatin1String("57P01") || nativeCode == QLatin1String("57P02")
        || nativeCode == QLatin1String("57P03") || has("no connection to the server") || has("server closed the connection")
        || has("terminating connection") || has("connection to server was lost") || has("could not receive data from server")
        || has("could not send data to server"))
        return texteRefus(Refus::ConnexionPerdue, complet);
    // Waiting on another user: PostgreSQL's lock timeout, SQLite's busy or locked file.
    if (nativeCode == QLatin1String("55P03") || nativeCode == QLatin1String("5") || nativeCode == QLatin1String("6")
        || has("database is locked"))
        return texteRefus(Refus::Occupee, complet);
    // This is what a statement stopped by the statement_timeout of prepareConnection comes back
    // with.
    if (nativeCode == QLatin1String("57014"))
        return texteRefus(Refus::TropLongue, complet);
    // The refusals above received the complete text and texteRefus logged it. Those below show the
    // shortened one, so the complete text has to be logged here or its context lines would be
    // lost.
    if (t != complet)
        foundation::platformLog(complet);
    if (nativeCode == QLatin1String("42501"))
        return texteRefus(Refus::Privileges, t);
    if (nativeCode == QLatin1String("23505") || has("UNIQUE constraint failed") || has("PRIMARY KEY must be unique"))
        return texteRefus(Refus::Unique, t);
    if (nativeCode == QLatin1String("23503") || has("FOREIGN KEY constraint failed")) {
        // One code covers both directions of a broken foreign key. PostgreSQL's message tells them
        // apart, but SQLite says the same words for both, so there the kind of statement decides:
        // a refused DELETE means rows still refer to this one, a refused INSERT means the parent
        // is missing.
        const bool child = kind == StatementKind::Delete || has("is still referenced") || has("update or delete on table");
        return texteRefus(child ? Refus::EnfantTrouve : Refus::ParentAbsent, t);
    }
    if (nativeCode == QLatin1String("23502") || has("NOT NULL constraint failed"))
        return texteRefus(Refus::ValeurManquante, t);
    // SQLite has no code here for a text that is too long. The second test looks for the "length"
    // of the CHECK that columnDefinition adds to bounded text columns, so the two must keep the
    // same word.
    if (nativeCode == QLatin1String("22001") || (has("CHECK constraint failed") && has("length")))
        return texteRefus(Refus::TropLong, t);
    // Takes the remaining codes beginning with 22, so the test for 22001 has to stay before it.
    if (nativeCode.startsWith(QLatin1String("22")))
        return texteRefus(Refus::NombreInvalide, t);
    // What nothing above recognises keeps its own text, so that no failure is hidden behind a
    // general sentence.
    return QStringLiteral("ORA-00600: %1").arg(t);
}

namespace {

// Looks only at the first word, and the answer serves to word an error, not to decide how a
// statement runs. The longest word sought has six letters, so seven characters are enough. Text
// that begins with a comment comes out as Other.
StatementKind kindOf(const QString& sql)
{
    const QString head = sql.trimmed().left(7).toUpper();
    if (head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("WITH")))
        return StatementKind::Select;
    if (head.startsWith(QLatin1String("INSERT")))
        return StatementKind::Insert;
    if (head.startsWith(QLatin1String("UPDATE")))
        return StatementKind::Update;
    if (head.startsWith(QLatin1String("DELETE")))
        return StatementKind::Delete;
    return StatementKind::Other;
}

// A PostgreSQL driver whose connection libpq found closed (the driver then calls itself not open);
// never an SQLite one.
bool piloteCoupe(const QSqlDriver* pilote)
{
    const QVariant h = pilote ? pilote->handle() : QVariant();
    // The driver names libpq's connection by its structure's name.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return false;
    // The variant stores the pointer itself, so constData gives the address of a PGconn pointer
    // and one more dereference is needed. The type name was checked just before because this cast
    // checks nothing.
    PGconn* c = *static_cast<PGconn* const*>(h.constData());
    // PQstatus reads libpq's local state without asking the server, so a connection that has died
    // shows here only after an exchange on it has failed.
    return !c || !pilote->isOpen() || PQstatus(c) == CONNECTION_BAD;
}

// A failure on a lost connection is said as such, whatever the driver's words (often none at all).
QString texteErreur(bool coupe, const QString& driverText, const QString& nativeCode, StatementKind kind)
{
    if (coupe)
        return texteRefus(Refus::ConnexionPerdue, driverText.trimmed());
    return oraTextFor(driverText, nativeCode, kind);
}

[[noreturn]] void raise(const QSqlQuery& q, const QString& sql)
{
    // Must run while the query still holds its failure, before anything else is executed on it.
    // The database's own words are preferred, and the driver's general text serves when they are
    // empty.
    const QSqlError e = q.lastError();
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    throw DatabaseError(texteErreur(piloteCoupe(q.driver()), text, e.nativeErrorCode(), kindOf(sql)));
}

// Runs a statement; statements without values are not prepared (PostgreSQL prepares no DDL).
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db);
    // Forward-only has to be set before the statement runs. It spares the driver from caching rows
    // that rows and exec read once, in order.
    q.setForwardOnly(true);
    // Exact numerics come back as doubles, the same type lignesPostgres gives, so a value does not
    // change type with the path it was read through.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            raise(q, sql);
        return q;
    }
    if (!q.prepare(sql))
        raise(q, sql);
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        // An invalid variant and the program's own null value both become a null of text type, so
        // SQL receives NULL whichever way the caller expressed it.
        if (!v.isValid() || foundation::isNullValue(v))
            q.bindValue(i, QVariant(QMetaType::fromType<QString>()));
        else
            q.bindValue(i, v);
    }
    if (!q.exec())
        raise(q, sql);
    return q;
}

// Qt keeps its connections in one registry for the whole process, by name. The counter gives each
// connection a name of its own ("orvanel-0", "orvanel-1"), and being atomic it does so even when
// two are opened from different threads.
QAtomicInt connectionCounter;

// Runs its action when the scope is left by an exception.
class OnThrow {
public:
    // The action runs in a destructor while an exception is unwinding, so it must not let one of
    // its own escape: that would end the program.
    explicit OnThrow(std::function<void()> action) : action_(std::move(action)) {}
    ~OnThrow()
    {
        if (std::uncaught_exceptions() > pending_)
            action_();
    }

private:
    std::function<void()> action_;
    // Exceptions already in flight when the object is made. Made with 0, a throw brings the count
    // to 1 and the action runs. Made during another unwinding, the count is 1 at both ends and a
    // normal exit does nothing. A plain test for an exception in flight would confuse the two.
    int pending_ = std::uncaught_exceptions();
};

} // namespace

namespace {

// The connection's own handle, when Qt's SQLite driver shares the program's sqlite3 library.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    // A null answer is not an error in itself: selectFromDatabase then reads through QSqlQuery,
    // while registerValidatedRule, which has no other way, throws.
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// The two functions the embedded file's triggers of the jury's results call: whether the rule
// holds now, and the refusal naming the row.
void registerValidatedRule(const QSqlDatabase& db, const bool* regle)
{
    sqlite3* h = sqliteHandle(db);
    if (!h)
        throw DatabaseError(QStringLiteral("ORA-12541: cannot open the database (no SQLite handle)"));
    // These lambdas capture nothing, as SQLite takes plain function pointers. The rule's flag
    // arrives through the user data and is read at each call, so a change of the bool takes effect
    // without any statement.
    const auto enCours = [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_int(ctx, *static_cast<const bool*>(sqlite3_user_data(ctx)) ? 1 : 0);
    };
    // The triggers pass the entity's name and the row's key, so the refusal ends like "
    // [Name:12]". Returning an error from the function makes the statement that fired the trigger
    // fail, which is what keeps the row unchanged.
    const auto refus = [](sqlite3_context* ctx, int, sqlite3_value** args) {
        const QByteArray texte = (validatedRefusalText() + QStringLiteral(" [%1:%2]")
                                                               .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(args[0]))),
                                                                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(args[1])))))
                                     .toUtf8();
        sqlite3_result_error(ctx, texte.constData(), int(texte.size()));
    };
    // SQLite keeps the address of the flag for as long as the connection is open. The flag must
    // outlive the connection; the constructor passes a member of the Database that owns it.
    if (sqlite3_create_function_v2(h, "orvanel_regle_validee", 0, SQLITE_UTF8, const_cast<bool*>(regle), enCours, nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(h, "orvanel_refus_validee", 2, SQLITE_UTF8, nullptr, refus, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError(QStringLiteral("ORA-12541: cannot open the database (%1)").arg(QString::fromUtf8(sqlite3_errmsg(h))));
}

} // namespace

// Throws DatabaseError when the database cannot be opened, prepared or accepted. Expect compares
// the recorded fingerprint with the model's, Upgrade returns with the session ready for
// upgradeSchema, and otherwise the schema is made or completed here and its fingerprint recorded.
Database::Database(const ConnectionSettings& settings, std::shared_ptr<const orm::Model> model, const SchemaUpgrade& upgrade,
                   SchemaMode mode)
    : settings_(settings), model_(std::move(model)),
      dialect_(settings.kind == ConnectionSettings::Kind::SQLite ? SqlDialect::SQLite : SqlDialect::PostgreSQL)
{
    connectionName_ = QStringLiteral("orvanel-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    if (dialect_ == SqlDialect::SQLite) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db_.setDatabaseName(settings.path);
    } else {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        db_.setHostName(settings.host);
        db_.setPort(settings.port);
        db_.setDatabaseName(settings.databaseName);
        db_.setUserName(settings.user);
        db_.setPassword(settings.password);
    }
    if (!db_.open()) {
        const QString text = db_.lastError().text();
        // The error text is copied first, then the handle released, then the name removed. Qt
        // wants no QSqlDatabase object left on a connection when it is removed from the registry.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw DatabaseError(QStringLiteral("ORA-12541: cannot open the database (%1)").arg(text));
    }
    // A refused opening leaves no connection behind.
    const OnThrow closes([this] {
        // The destructor does not run for an object whose constructor threw, so the open
        // transaction, the connection and its registered name are cleaned up here instead.
        if (inTransaction_)
            db_.rollback();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    });
    if (dialect_ == SqlDialect::SQLite) {
        // A database in memory gets its attached ones in memory as well, and skips the journal
        // settings and the checks on files.
        const bool memory = settings.path == QLatin1String(":memory:") || settings.path.isEmpty();
        registerValidatedRule(db_, &validatedRule_);
        // Foreign keys are off by default in SQLite and are set per connection. The setting has no
        // effect inside a transaction, so it has to come before beginTransaction.
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // LIKE then distinguishes upper and lower case as PostgreSQL's does, so a search finds the
        // same rows on both.
        exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
        // A negative setting becomes 0, which means not waiting at all for a locked file.
        exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, settings.busyTimeoutMs)));
        // A transaction writes the main and the attached file: only the rollback journal commits
        // the two at once (through its super-journal); in WAL each file commits on its own. A file
        // left in WAL by an older version is checkpointed into the database as it changes mode.
        auto journalEnRetour = [this](const QString& schema) {
            const auto mode = rows(QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(schema));
            if (mode.value(0).value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                throw DatabaseError(texteRefus(Refus::Occupee, QStringLiteral("journal_mode %1").arg(schema)));
            exec(QStringLiteral("PRAGMA %1.synchronous = FULL").arg(schema));
        };
        if (!memory) {
            journalEnRetour(QStringLiteral("main"));
            // The grids read whole faculties: keep the file in memory rather than re-read pages.
            exec(QStringLiteral("PRAGMA cache_size = -65536"));
            // 268435456 bytes are 256 MiB of mapped file. In the cache setting above, a negative
            // number counts KiB, so -65536 is 64 MiB.
            rows(QStringLiteral("PRAGMA mmap_size = 268435456"));
        }
        // Beside the file itself, whatever link or other name it was opened through: one set of files.
        const QStringList espaces = espacesAnnexes(*model_);
        const IdentiteFichier identite = memory ? IdentiteFichier{} : identiteFichier(settings.path, espaces);
        for (const QString& ns : espaces) {
            QString file = QStringLiteral(":memory:");
            if (!memory) {
                // The refusal that follows needs all three conditions together. An empty main file
                // is a new database with nothing to hide, and a side file already present here
                // shows that this is the right folder.
                file = fichierAnnexe(identite.reference, ns);
                // Named elsewhere, its side files out of sight: new ones here would hide its data.
                if (identite.autresNomsAilleurs && QFileInfo(identite.reference).size() > 0 && !QFileInfo::exists(file))
                    throw DatabaseError(QStringLiteral("ORA-12541: la base de données %1 a un autre nom dans un autre dossier (lien physique), "
                                                       "à côté de ses fichiers annexes : ouvrez-la sous ce nom")
                                            .arg(QDir::toNativeSeparators(settings.path)));
            }
            // The path is bound, so a quote in a folder's name does no harm. The schema's name
            // cannot be bound and is written into the statement, so it must be a plain identifier.
            exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(ns), {file});
            if (!memory)
                journalEnRetour(ns);
        }
    } else {
        // The search path may name schemas that do not exist yet, so the session can be prepared
        // before they are created below.
        prepareConnection();
        // A start never changes a shared schema: only the making opening may create its namespaces.
        if (mode == SchemaMode::Make)
            for (const QString& ns : model_->nameSpaces())
                exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(ns));
    }
    // A mismatch throws from expectSchema, and the connection is then closed by the scope guard
    // above.
    if (mode == SchemaMode::Expect) {
        if (dialect_ == SqlDialect::SQLite)
            createViews(); // temporary, this connection's own
        expectSchema();
        return;
    }
    if (mode == SchemaMode::Upgrade)
        return;
    // Without reshaping steps there is no enclosing transaction here: the statements of
    // createSchema commit one by one, and the fingerprint comes last, once all of them have
    // passed.
    if (!upgrade.before && !upgrade.after) {
        createSchema();
        recordFingerprint();
        return;
    }
    // With reshaping steps, everything from the first step to the fingerprint commits together.
    // The first step sees the old tables, createSchema then makes or completes them, and the last
    // step works on the new ones. A failure undoes the lot before the guard closes the connection.
    beginTransaction();
    try {
        if (upgrade.before)
            upgrade.before(*this);
        createSchema();
        if (upgrade.after)
            upgrade.after(*this);
        recordFingerprint();
        commitTransaction();
    } catch (...) {
        rollbackTransaction();
        throw;
    }
}

// These settings belong to the server's session, not to this object, so they are sent again
// whenever changerUtilisateur replaces the connection.
void Database::prepareConnection()
{
    exec(QStringLiteral("SET client_min_messages TO WARNING"));
    // Waiting behind another user's open write ends with a plain refusal rather than a frozen window.
    exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(0, settings_.lockTimeoutMs)));
    // For both timeouts PostgreSQL reads 0 as no limit, so a negative setting, raised to 0, waits
    // without end. SQLite's busy timeout goes the other way: 0 there gives up at once.
    exec(QStringLiteral("SET statement_timeout = %1").arg(qMax(0, settings_.statementTimeoutMs)));
    // The model's schemas come first, in its order, and "public" last. A table name written
    // without its schema is found in the first one that has it.
    QStringList path = model_->nameSpaces();
    path << QStringLiteral("public");
    exec(QStringLiteral("SET search_path TO %1").arg(path.join(QStringLiteral(", "))));
}

Database::~Database()
{
    // Whatever was not committed is undone. Without an open transaction the call changes nothing.
    rollbackTransaction();
    if (dialect_ == SqlDialect::SQLite) {
        QSqlQuery q(db_);
        q.exec(QStringLiteral("PRAGMA optimize")); // keeps the planner's statistics fresh
    }
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

QString Database::tableFor(const QString& entity) const
{
    const Entity& e = model_->entityOrThrow(entity);
    return qualifierFor(e.nameSpace) + QLatin1Char('.') + e.table;
}

// Gives the schema prefix used in SQL for a namespace. Code that writes to tables should pass
// through here or tableFor rather than use the entity's namespace directly, or it would miss the
// main file on SQLite.
QString Database::qualifierFor(const QString& nameSpace) const
{
    // This namespace lives in the file the connection was opened on, which SQLite calls "main".
    // The others are attached under their own names.
    if (dialect_ == SqlDialect::SQLite && nameSpace == QLatin1String("vrelarite"))
        return QStringLiteral("main");
    return nameSpace;
}

namespace {


// Reads the message and number of the handle's last failed call, so it must come before any other
// call on that handle. The number travels as decimal text: a busy file gives 5, passed as "5",
// which oraTextFor reads as Occupee. It throws AccessError, the type the other read paths also
// give to select's callers.
[[noreturn]] void raiseSqlite(sqlite3* h)
{
    throw orm::AccessError(oraTextFor(QString::fromUtf8(sqlite3_errmsg(h)), QString::number(sqlite3_errcode(h)),
                                      StatementKind::Select)
                               .toStdString());
}

// Parameter positions count from 1 here, where QSqlQuery's bindValue in run counts from 0.
void bindSqlite(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (!v.isValid() || v.isNull() || foundation::isNullValue(v)) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        sqlite3_bind_int64(st, i, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The local array is gone at
        // the end of the block, long before the statement runs. The text case below depends on the
        // same copy.
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    // Types without a case of their own are stored as the text QVariant gives them.
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// On SQLite the rows are read through the C API on the driver's own connection: QSqlQuery turns
// every text into UTF-16 inside SQLite and caches each row, which was most of a large fetch.
void selectSqlite(sqlite3* h, const orm::SqlStatement& st, const std::function<void(QVariant*, int)>& onRow)
{
    // Hands rows over while SQLite is still producing them. An error in the middle of the read can
    // therefore come after onRow has already received some rows.
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = st.sql.toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        raiseSqlite(h);
    // Finalizes the statement on every way out, including an exception thrown by onRow. A
    // statement left alive would keep its read open and hinder the closing of the connection.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
    for (int i = 0; i < st.binds.size(); ++i)
        bindSqlite(stmt, i + 1, st.binds[i]);
    const int n = sqlite3_column_count(stmt);
    // Up to 64 columns stay on the stack, and a wider row moves to the heap.
    QVarLengthArray<QVariant, 64> values(n);
    // Values of the row before are overwritten in place: grids read rows by the ten thousand.
    static const QVariant nul = foundation::null();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            // SQLite types each stored value rather than the column, so the type is asked again
            // for every cell. The same column may give an integer in one row and a double or a
            // text in the next.
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: values[i].setValue(qlonglong(sqlite3_column_int64(stmt, i))); break;
            case SQLITE_FLOAT: values[i].setValue(sqlite3_column_double(stmt, i)); break;
            case SQLITE_TEXT:
                values[i].setValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                                     sqlite3_column_bytes(stmt, i)));
                break;
            case SQLITE_BLOB:
                values[i] = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
                break;
            default:
                if (!foundation::isNullValue(values[i]))
                    values[i] = nul;
                break;
            }
        }
        // The array is reused for the next row, so a reader must copy or take what it wants to
        // keep before it returns.
        onRow(values.data(), n);
    }
    // The loop ends on the last row and on a failure alike, and only SQLITE_DONE tells that the
    // read was complete.
    if (rc != SQLITE_DONE)
        raiseSqlite(h);
}

// The statement's "?" marks as libpq's "$1", "$2"... (none stands inside a quoted text).
QByteArray numberedPlaceholders(const QString& sql)
{
    // "A = ? AND B = '?' AND C = ?" becomes "A = $1 AND B = '?' AND C = $2". A doubled quote
    // inside a text flips the flag twice, so the text is still seen as quoted after it.
    QString out;
    out.reserve(sql.size() + 16);
    bool quoted = false;
    int n = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('\'') )
            quoted = !quoted;
        if (c == QLatin1Char('?') && !quoted)
            out += QLatin1Char('$') + QString::number(++n);
        else
            out += c;
    }
    return out.toUtf8();
}

// A value bound as text with the type a literal of it would have, as the driver would send it.
std::pair<Oid, std::optional<QByteArray>> postgresParameter(const QVariant& v)
{
    // Gives the type and the text of a value for the ORM's reads. The type is chosen before the
    // test for null, so a null with a known type still tells the server which one it is. No text
    // means NULL, while an empty text stays an empty text.
    const int type = v.typeId();
    Oid oid = 0; // unknown: the server infers it, as for a quoted literal
    switch (type) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: oid = 20; break;
    case QMetaType::Double: case QMetaType::Float: oid = 701; break;
    case QMetaType::Bool: oid = 16; break;
    case QMetaType::QDate: oid = 1082; break;
    case QMetaType::QDateTime: oid = 1114; break;
    case QMetaType::QByteArray: oid = 17; break;
    default:
        if (type == qMetaTypeId<foundation::Decimal>())
            oid = 1700;
        break;
    }
    if (!v.isValid() || v.isNull() || foundation::isNullValue(v))
        return {oid, std::nullopt};
    switch (type) {
    case QMetaType::Bool: return {oid, QByteArray(v.toBool() ? "t" : "f")};
    case QMetaType::QDate: return {oid, v.toDate().toString(Qt::ISODate).toUtf8()};
    case QMetaType::QDateTime: return {oid, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8()};
    // Seventeen significant digits are enough to read back exactly the same double: 0.1 is sent as
    // 0.10000000000000001.
    case QMetaType::Double: case QMetaType::Float: return {oid, QByteArray::number(v.toDouble(), 'g', 17)};
    case QMetaType::QByteArray: {
        // Text form of bytea: "\x" and the hexadecimal digits.
        return {oid, QByteArray("\\x") + v.toByteArray().toHex()};
    }
    default: return {oid, v.toString().toUtf8()};
    }
}

using PgResult = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// The value a driver-run statement binds: untyped text, as the driver's own prepared statement
// leaves its values for the server to infer, except the two it sends typed (a truth value, and
// a date and time as the universal time it stands for).
std::pair<Oid, std::optional<QByteArray>> parametreCommeLePilote(const QVariant& v)
{
    // Differs from postgresParameter in leaving numbers and dates untyped. The server then infers
    // the type from where the value stands, so the text "42" can go into an integer or a text
    // column alike.
    if (!v.isValid() || v.isNull() || foundation::isNullValue(v))
        return {0, std::nullopt};
    switch (v.typeId()) {
    case QMetaType::Bool: return {16, QByteArray(v.toBool() ? "t" : "f")};
    case QMetaType::QDate:
        // An invalid date has no text the server could read, so it becomes NULL. The case of a
        // date with a time does the same but keeps its type.
        if (!v.toDate().isValid())
            return {0, std::nullopt};
        return {0, v.toDate().toString(Qt::ISODate).toUtf8()};
    case QMetaType::QDateTime:
        if (!v.toDateTime().isValid())
            return {1184, std::nullopt};
        // Converted to universal time with its mark: 10:00 in a zone one hour ahead is sent as
        // 09:00:00.000Z. postgresParameter sends the local reading without a zone instead, so the
        // two must not be exchanged.
        return {1184, v.toDateTime().toUTC().toString(Qt::ISODateWithMs).toUtf8()};
    case QMetaType::Double: case QMetaType::Float: return {0, QByteArray::number(v.toDouble(), 'g', 17)};
    case QMetaType::QByteArray: return {0, QByteArray("\\x") + v.toByteArray().toHex()};
    default: return {0, v.toString().toUtf8()};
    }
}

// One statement in one round trip; its result, or the error of the server as the program says it.
PgResult executerPostgres(PGconn* c, const QString& texte, const QVariantList& binds,
                          std::pair<Oid, std::optional<QByteArray>> (*parametre)(const QVariant&))
{
    // Expects as many values as there are "?" marks outside quotes. The function given as last
    // argument decides how each value is typed, which is the one difference between the ORM's
    // reads and the statements of rows and exec.
    const QByteArray sql = numberedPlaceholders(texte);
    const int nb = int(binds.size());
    std::vector<Oid> types(static_cast<size_t>(nb), 0);
    // Owns the bytes that valeurs points to, until the call to the server is over. It has its full
    // size from the start, so no growth can move the strings and leave the pointers dangling.
    std::vector<std::optional<QByteArray>> textes(static_cast<size_t>(nb));
    std::vector<const char*> valeurs(static_cast<size_t>(nb), nullptr);
    for (int i = 0; i < nb; ++i) {
        auto [oid, t] = parametre(binds[i]);
        types[size_t(i)] = oid;
        textes[size_t(i)] = std::move(t);
        // A null pointer is how libpq is told NULL. An empty text still has a valid pointer, so it
        // does not turn into one.
        valeurs[size_t(i)] = textes[size_t(i)] ? textes[size_t(i)]->constData() : nullptr;
    }
    // The last argument asks for results in text form, which lignesPostgres relies on. Values are
    // text too, so neither their lengths nor their formats are needed.
    PgResult r(PQexecParams(c, sql.constData(), nb, types.data(), valeurs.data(), nullptr, nullptr, 0), PQclear);
    // No result object at all means libpq could not even get an answer. It then counts as a fatal
    // error, and the message is taken from the connection, as there is no SQLSTATE to read.
    const auto etat = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (etat != PGRES_TUPLES_OK && etat != PGRES_COMMAND_OK) {
        const char* code = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        const QString message = QString::fromUtf8(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(c)).trimmed();
        // The connection's state is looked at after the failure, which is when libpq knows of a
        // loss. kindOf lets oraTextFor tell a parent still in use from a missing parent.
        throw DatabaseError(texteErreur(PQstatus(c) == CONNECTION_BAD, message, QString::fromLatin1(code ? code : ""), kindOf(texte)));
    }
    return r;
}

// The rows of a result with the values the driver gives (numbers as doubles, as the statements
// ask). `horaires`: the times and zoned dates and times as values too, as the driver reads them.
void lignesPostgres(PGresult* r, const std::function<void(QVariant*, int)>& onRow, bool horaires)
{
    // The types belong to the columns, so they are read once before the rows, unlike on SQLite,
    // where they are asked for each value.
    const int n = PQnfields(r);
    std::vector<Oid> colonnes(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        colonnes[size_t(j)] = PQftype(r, j);
    QVarLengthArray<QVariant, 64> values(n);
    static const QVariant nul = foundation::null();
    const int lignes = PQntuples(r);
    for (int i = 0; i < lignes; ++i) {
        for (int j = 0; j < n; ++j) {
            if (PQgetisnull(r, i, j)) {
                values[j] = nul;
                continue;
            }
            const char* t = PQgetvalue(r, i, j);
            const int longueur = PQgetlength(r, i, j);
            const Oid type = colonnes[size_t(j)];
            switch (type) {
            case 20: values[j].setValue(qlonglong(std::strtoll(t, nullptr, 10))); break;
            case 21: case 23: values[j].setValue(int(std::strtol(t, nullptr, 10))); break;
            case 26: values[j].setValue(uint(std::strtoul(t, nullptr, 10))); break;
            // Numerics with exact decimals become doubles as well, so digits beyond a double's
            // precision are not kept.
            case 700: case 701: case 1700: values[j].setValue(std::strtod(t, nullptr)); break;
            case 16: values[j].setValue(t[0] == 't'); break;
            case 1082: values[j].setValue(QDate::fromString(QString::fromLatin1(t, longueur), Qt::ISODate)); break;
            case 1114: values[j].setValue(QDateTime::fromString(QString::fromLatin1(t, longueur), Qt::ISODate)); break;
            case 17: {
                size_t taille = 0;
                // libpq allocates this buffer. The byte array copies it before PQfreemem gives it
                // back, and the size is passed along because the data may contain zero bytes.
                unsigned char* octets = PQunescapeBytea(reinterpret_cast<const unsigned char*>(t), &taille);
                values[j] = QByteArray(reinterpret_cast<const char*>(octets), qsizetype(taille));
                PQfreemem(octets);
                break;
            }
            default:
                // When horaires is false, times and zoned dates fall through to plain text, which
                // is what select's readers receive.
                if (horaires && type == 1083) {
                    values[j].setValue(QTime::fromString(QString::fromLatin1(t, longueur), Qt::ISODateWithMs));
                } else if (horaires && type == 1184) {
                    // "+01" as the reader of ISO dates wants it: "+01:00".
                    QString texte = QString::fromLatin1(t, longueur);
                    // In "yyyy-MM-dd 10:20:30+01" the last sign stands at 19 of 22 characters: the
                    // difference is 3 and ":00" is added. "+05:30" leaves 6 and is untouched. The
                    // test against 10 keeps the date's own hyphens, at 4 and 7, from being taken
                    // for a zone.
                    const qsizetype signe = qMax(texte.lastIndexOf(QLatin1Char('+')), texte.lastIndexOf(QLatin1Char('-')));
                    if (signe > 10 && texte.size() - signe == 3)
                        texte += QStringLiteral(":00");
                    values[j].setValue(QDateTime::fromString(texte, Qt::ISODate).toLocalTime());
                } else {
                    values[j].setValue(QString::fromUtf8(t, longueur));
                }
                break;
            }
        }
        onRow(values.data(), n);
    }
}

// Straight through libpq: the driver makes every value a string first, which a grid's hundred
// thousand values pay for.
void selectPostgres(PGconn* c, const orm::SqlStatement& st, const std::function<void(QVariant*, int)>& onRow)
{
    // The whole result has arrived before the first row is handed over, so a failure of the
    // statement comes before any call of onRow, unlike in selectSqlite.
    PgResult r(nullptr, PQclear);
    try {
        r = executerPostgres(c, st.sql, st.binds, postgresParameter);
    } catch (const DatabaseError& e) {
        throw orm::AccessError(e.text().toStdString());
    }
    // A statement that succeeds without being a query, such as an UPDATE, has already run by now;
    // it is reported as an error because there are no rows to give.
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw orm::AccessError("not a query: " + st.sql.toStdString());
    lignesPostgres(r.get(), onRow, false);
}

} // namespace

// Stays false on SQLite, where there is no server to lose.
bool Database::connexionPerdue() const { return dialect_ == SqlDialect::PostgreSQL && piloteCoupe(db_.driver()); }

// Null for SQLite or an unknown kind of handle. rows, exec and selectFromDatabase choose their
// path by that answer.
PGconn* Database::postgresConnection() const
{
    const QVariant h = dialect_ == SqlDialect::PostgreSQL && db_.driver() ? db_.driver()->handle() : QVariant();
    // The driver names libpq's connection by its structure's name.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// Both turning the memo on and turning it off empty it, so no row read before the call can be
// served after it. While it is on, repeated reads do not see what other connections have written
// since, until something clears it.
void Database::setReadMemo(bool on)
{
    readMemoOn_ = on;
    readMemo_.clear();
}

namespace {

// The statement and its values as text; empty when a value has no faithful text (such a read is
// not kept).
QString memoKey(const orm::SqlStatement& st)
{
    // The key is the SQL followed by one part per value, set off by a control character.
    QString key = st.sql;
    for (const QVariant& v : st.binds) {
        // The type's number keeps the integer 1 and the text "1" apart. A null stops before the
        // "=", so a null text and an empty text give different keys.
        key += QChar(0x1f) + QString::number(v.typeId());
        if (foundation::isNullValue(v))
            continue;
        switch (v.typeId()) {
        case QMetaType::QString: case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Bool: case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QByteArray:
            // Seventeen digits keep two neighbouring doubles from sharing a key, and so from
            // sharing an answer.
            key += QLatin1Char('=') + (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
            break;
        default: return {};
        }
    }
    return key;
}

} // namespace

void Database::select(const orm::SqlStatement& st, const std::function<void(QVariant*, int)>& onRow)
{
    // An empty key stands for two cases, the memo being off and a value that memoKey cannot write.
    // Both read the database directly and keep nothing.
    const QString key = readMemoOn_ ? memoKey(st) : QString();
    if (key.isEmpty()) {
        selectFromDatabase(st, onRow);
        return;
    }
    if (const auto it = readMemo_.constFind(key); it != readMemo_.constEnd()) {
        // The reader may take the values, or read again and change the memo: each row is handed
        // as a copy, from a list of its own.
        const QList<QVariantList> gardees = *it;
        for (const QVariantList& row : gardees) {
            QVarLengthArray<QVariant, 64> values(row.begin(), row.end());
            onRow(values.data(), int(values.size()));
        }
        return;
    }
    QList<QVariantList> kept;
    selectFromDatabase(st, [&](QVariant* values, int count) {
        // The row is copied before the reader gets it, as the reader may take the values out of
        // the array.
        kept << QVariantList(values, values + count);
        onRow(values, count);
    });
    // Stored only once the read is complete. An exception from the database or from the reader
    // skips this line, so a partial list is not kept as if it were the whole answer.
    readMemo_.insert(key, kept);
}

void Database::selectFromDatabase(const orm::SqlStatement& st, const std::function<void(QVariant*, int)>& onRow)
{
    if (dialect_ == SqlDialect::SQLite)
        if (sqlite3* h = sqliteHandle(db_)) {
            selectSqlite(h, st, onRow);
            return;
        }
    if (dialect_ == SqlDialect::PostgreSQL)
        if (PGconn* c = postgresConnection()) {
            selectPostgres(c, st, onRow);
            return;
        }
    // Reached when the driver's handle is not one the direct paths recognise. It gives the same
    // rows through Qt, more slowly, and raises the same AccessError.
    QSqlQuery q(db_);
    try {
        q = run(db_, st.sql, st.binds);
    } catch (const DatabaseError& e) {
        throw orm::AccessError(e.text().toStdString());
    }
    const int n = q.record().count();
    QVarLengthArray<QVariant, 64> values(n);
    while (q.next()) {
        // The driver answers an empty column as a zero of the column's type: the null value instead,
        // as on SQLite.
        for (int i = 0; i < n; ++i)
            values[i] = q.isNull(i) ? foundation::null() : q.value(i);
        onRow(values.data(), n);
    }
}

// Called only after postgresConnection has given a connection, since it uses that pointer without
// testing it.
QList<QVariantList> Database::execPostgres(const QString& sql, const QVariantList& binds, int* rowsAffected)
{
    const PgResult r = executerPostgres(postgresConnection(), sql, binds, parametreCommeLePilote);
    // PQcmdTuples gives an empty string for statements that do not count rows, and atoi turns it
    // into 0.
    if (rowsAffected)
        *rowsAffected = std::atoi(PQcmdTuples(r.get()));
    QList<QVariantList> out;
    lignesPostgres(r.get(), [&](QVariant* values, int count) { out << QVariantList(values, values + count); }, true);
    return out;
}

QList<QVariantList> Database::rows(const QString& sql, const QVariantList& binds)
{
    // Cleared even though the name speaks of reading: statements that change the server's state,
    // such as setval and set_config, also pass through here.
    readMemo_.clear();
    // Values bound: one round trip, where the driver's prepared statement costs three.
    if (!binds.isEmpty() && postgresConnection())
        return execPostgres(sql, binds, nullptr);
    QSqlQuery q = run(db_, sql, binds);
    QList<QVariantList> out;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << (q.isNull(i) ? foundation::null() : q.value(i));
        out << row;
    }
    return out;
}

QList<QVariantList> Database::exec(const QString& sql, const QVariantList& binds, int* rowsAffected)
{
    // Dropped before the statement runs, so a statement that fails leaves no old answers behind
    // either.
    readMemo_.clear();
    if (!binds.isEmpty() && postgresConnection())
        return execPostgres(sql, binds, rowsAffected);
    QSqlQuery q = run(db_, sql, binds);
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    QList<QVariantList> out;
    // True as well for a write that returns rows. insertRowWith reads its generated key this way,
    // while an ordinary write gives an empty list.
    if (q.isSelect()) {
        const int n = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < n; ++i)
                row << (q.isNull(i) ? foundation::null() : q.value(i));
            out << row;
        }
    }
    return out;
}

// Transactions do not nest. A second begin joins the open one, and the first commit then ends it
// for both, so an inner begin and commit pair would commit the outer work too early.
void Database::beginTransaction()
{
    readMemo_.clear();
    if (inTransaction_)
        return;
    if (dialect_ == SqlDialect::SQLite) {
        // Qt's transaction() is a deferred BEGIN: two writers would both read, then one would be
        // refused at its first write without waiting. IMMEDIATE takes the write lock at once,
        // waiting out the busy timeout for another connection's.
        run(db_, QStringLiteral("BEGIN IMMEDIATE"), {});
    } else if (!db_.transaction()) {
        throw DatabaseError(texteErreur(connexionPerdue(), db_.lastError().text(), db_.lastError().nativeErrorCode(), StatementKind::Other));
    }
    // Set only once the transaction is really open, so a refused start leaves nothing to roll
    // back.
    inTransaction_ = true;
}

void Database::commitTransaction()
{
    readMemo_.clear();
    if (!inTransaction_)
        return;
    // Cleared before the attempt: whichever way the commit ends, the transaction is over. The
    // failure paths below roll back themselves, so a caller's own rollbackTransaction afterwards
    // finds nothing to do.
    inTransaction_ = false;
    validatedRule_ = false; // the server's setting lasts as long as its transaction
    if (dialect_ == SqlDialect::SQLite) {
        try {
            run(db_, QStringLiteral("COMMIT"), {});
        } catch (const DatabaseError&) {
            // A COMMIT refused (a reader kept the file busy) leaves the transaction open.
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        return;
    }
    if (!db_.commit()) {
        // Taken before the rollback, which would replace the driver's last error with its own
        // outcome.
        const QSqlError e = db_.lastError();
        db_.rollback();
        throw DatabaseError(texteErreur(connexionPerdue(), e.text(), e.nativeErrorCode(), StatementKind::Other));
    }
}

// Turns the refusal of changes to validated results on or off. It holds until the end of the
// transaction, as commit and rollback both put it off.
void Database::setValidatedRule(bool on)
{
    if (on == validatedRule_)
        return;
    if (dialect_ == SqlDialect::PostgreSQL) {
        // Outside a transaction the setting would vanish with the single statement that made it,
        // so the call does nothing and the flag keeps its value.
        if (!inTransaction_)
            return;
        // A transaction the server has already failed is rolled back by its opener, which puts
        // the rule off with it.
        if (PQtransactionStatus(postgresConnection()) == PQTRANS_INERROR)
            return;
        // The last argument limits the setting to the current transaction. The trigger functions
        // of createValidatedRule read it by this same name, so the two must match.
        rows(QStringLiteral("SELECT set_config('orvanel.regle_validee', ?, true)"), {on ? QStringLiteral("on") : QStringLiteral("off")});
    }
    // On SQLite this assignment is the whole change, as the triggers' function reads the flag
    // directly. On PostgreSQL it is reached after the server has accepted the setting, so the two
    // agree.
    validatedRule_ = on;
}

// Replaces the login on PostgreSQL while keeping this object. It refuses inside a transaction,
// whose work would be lost with the old session.
void Database::changerUtilisateur(const QString& user, const QString& password)
{
    if (dialect_ != SqlDialect::PostgreSQL || inTransaction_)
        throw DatabaseError(QStringLiteral("ORA-20106: la connexion ne peut pas changer d'utilisateur maintenant"));
    const QString name = QStringLiteral("orvanel-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    {
        // The new connection is opened beside the old one, which is closed only after that
        // succeeds. A refused login therefore leaves the object working under its former user.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(db_, name);
        other.setUserName(user);
        other.setPassword(password);
        if (!other.open()) {
            const QString text = other.lastError().text();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DatabaseError(QStringLiteral("ORA-12541: cannot open the database (%1)").arg(text));
        }
        // The old handle is closed, released and removed, in that order, before the new one takes
        // its place. The enclosing block ends the local copy, so db_ is the one handle left on the
        // new connection.
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        db_ = other;
    }
    // The destructor closes and removes by this name, so it must follow the connection actually in
    // use.
    connectionName_ = name;
    settings_.user = user;
    readMemo_.clear(); // another login may see other rows
    prepareConnection();
}

// Does nothing without an open transaction, so catch blocks and the destructor may call it without
// asking first. Its own failure is not reported, which lets the exception that led here go on.
void Database::rollbackTransaction()
{
    readMemo_.clear();
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    validatedRule_ = false;
    if (dialect_ == SqlDialect::SQLite)
        QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    else
        db_.rollback();
}

// Writes one column for CREATE TABLE or ADD COLUMN. A required text NOM of width 40 gives "NOM
// VARCHAR(40) NOT NULL" on PostgreSQL and "NOM TEXT NOT NULL CHECK (length(NOM) <= 40)" on SQLite.
QString Database::columnDefinition(const Entity& e, const Attribute& a, bool inlineKey) const
{
    QString type;
    const bool pg = dialect_ == SqlDialect::PostgreSQL;
    switch (a.type) {
    case AttributeType::Integer: type = pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER"); break;
    case AttributeType::Decimal:
        // A precision of 0 or less means unbounded: NUMERIC without its parentheses, and the scale
        // is then ignored.
        type = pg ? (a.precision > 0 ? QStringLiteral("NUMERIC(%1,%2)").arg(a.precision).arg(a.scale) : QStringLiteral("NUMERIC"))
                  : QStringLiteral("REAL");
        break;
    case AttributeType::Text:
        type = pg && a.width > 0 ? QStringLiteral("VARCHAR(%1)").arg(a.width) : QStringLiteral("TEXT");
        break;
    case AttributeType::Date: type = pg ? QStringLiteral("DATE") : QStringLiteral("TEXT"); break;
    case AttributeType::DateTime: type = pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT"); break;
    case AttributeType::Data: type = pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"); break;
    }
    QString def = a.column + QLatin1Char(' ') + type;
    if (inlineKey) {
        // On SQLite, INTEGER PRIMARY KEY makes the column the row's own number, which is what
        // generates keys; another type name would not. On PostgreSQL, BY DEFAULT accepts a key
        // given by hand, so insertRowWith must then move the sequence past it.
        def += pg ? QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY") : QStringLiteral(" PRIMARY KEY");
        return def;
    }
    if (!a.allowsNull)
        def += QStringLiteral(" NOT NULL");
    // SQLite does not bound texts; the check keeps both kinds of database refusing the same values.
    if (!pg && a.type == AttributeType::Text && a.width > 0)
        def += QStringLiteral(" CHECK (length(%1) <= %2)").arg(a.column).arg(a.width);
    Q_UNUSED(e);
    return def;
}

// An empty list means the table does not exist, and makeOrCompleteTable and upgradeSchema decide
// by that. Names come back in upper case. PostgreSQL folds unquoted names to lower case, hence the
// table's name in lower case in the search.
QStringList Database::existingColumns(const Entity& e)
{
    QStringList cols;
    if (dialect_ == SqlDialect::SQLite) {
        for (const auto& r : rows(QStringLiteral("PRAGMA %1.table_info(%2)").arg(qualifierFor(e.nameSpace), e.table)))
            cols << r.value(1).toString().toUpper();
    } else {
        // The catalogue itself: information_schema.columns takes tens of milliseconds to plan,
        // and every start asks it. The same columns: those the user may use in some way.
        for (const auto& r : rows(QStringLiteral("SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                                                 "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                                 "WHERE n.nspname = ? AND c.relname = ? AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attnum > 0 "
                                                 "AND NOT a.attisdropped AND (pg_catalog.pg_has_role(c.relowner, 'USAGE') "
                                                 "OR pg_catalog.has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES')) "
                                                 "ORDER BY a.attnum"),
                                  {e.nameSpace, e.table.toLower()}))
            cols << r.value(0).toString().toUpper();
    }
    return cols;
}

// Renames a table so that upgradeSchema makes it anew under its old name, in the same transaction
// as the step that called this. That step is also responsible for the rows left in the renamed
// table.
void Database::setTableAside(const QString& entityName, const QString& asideTable)
{
    const Entity& e = model_->entityOrThrow(entityName);
    const QString ns = qualifierFor(e.nameSpace);
    // Index names do not follow a table's rename. Left in place, they would still hold their
    // names, and the CREATE INDEX IF NOT EXISTS for the new table would pass over them without
    // making anything. The prefix covers the ordinary and the unique indexes.
    const QString prefix = QStringLiteral("IX_%1_").arg(e.table);
    for (const QString& index : existingIndexes(e))
        if (index.startsWith(prefix, Qt::CaseInsensitive))
            exec(QStringLiteral("DROP INDEX %1.%2").arg(ns, index));
    exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(ns, e.table, asideTable));
    // upgradeSchema reads this list to know which tables to remake at once and which to skip
    // later.
    setAside_ << entityName;
    changes_ << QStringLiteral("table %1 mise de côté en %2 pour être refaite").arg(e.table, asideTable);
}

QStringList Database::existingIndexes(const Entity& e)
{
    QStringList indexes;
    if (dialect_ == SqlDialect::SQLite) {
        for (const auto& r : rows(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index' AND tbl_name = ?").arg(qualifierFor(e.nameSpace)),
                                  {e.table}))
            indexes << r.value(0).toString();
    } else {
        for (const auto& r : rows(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = ? AND tablename = ?"), {e.nameSpace, e.table.toLower()}))
            indexes << r.value(0).toString();
    }
    return indexes;
}

// SQLite takes its next key from the rows present, so only PostgreSQL's separate sequence needs
// moving.
void Database::moveIdentityPastRows(const QString& entityName)
{
    if (dialect_ == SqlDialect::PostgreSQL)
        ensureIdentityAfterFixture(model_->entityOrThrow(entityName));
}

void Database::createSchema()
{
    // Filled on PostgreSQL only. With the keys added after all the tables, two tables may refer to
    // each other and the model's order does not matter. On SQLite they are part of each CREATE
    // TABLE and this list stays empty.
    QList<PendingKey> keys;
    for (const QString& name : model_->entityNames()) {
        const Entity& e = model_->entityOrThrow(name);
        if (!e.isView)
            makeOrCompleteTable(e, keys);
    }
    for (const auto& k : keys)
        exec(k.sql);
    createViews();
}

// Makes the table if it has no columns yet, otherwise adds what the model has and the table lacks.
// It does not drop, rename or retype a column. On PostgreSQL the foreign keys of a new table are
// handed back for the caller to add.
void Database::makeOrCompleteTable(const Entity& e, QList<PendingKey>& foreignKeys)
{
    const bool pg = dialect_ == SqlDialect::PostgreSQL;
    const QString ns = qualifierFor(e.nameSpace);
    const QStringList existing = existingColumns(e);
    const auto keys = e.primaryKeys();
    // A single generated integer key is declared on its own column. Several keys, or one supplied
    // by the program, are declared at the end of the table instead, never both, as a table takes
    // one primary key.
    const bool inlineKey = keys.size() == 1 && keys.first()->generated && keys.first()->type == AttributeType::Integer;
    const bool newTable = existing.isEmpty();
    if (newTable) {
        QStringList defs;
        for (const auto& a : e.attributes)
            defs << columnDefinition(e, a, inlineKey && a.primaryKey);
        if (!keys.isEmpty() && !inlineKey) {
            QStringList kc;
            for (const auto* k : keys)
                kc << k->column;
            defs << QStringLiteral("PRIMARY KEY (%1)").arg(kc.join(QStringLiteral(", ")));
        }
        for (const auto& r : e.relationships) {
            if (r.toMany || !r.foreignKey)
                continue;
            const Entity* d = model_->entity(r.destination);
            if (!d || d->isView || d->nameSpace != e.nameSpace)
                continue; // SQLite enforces keys only inside one database file
            // Both lists are filled from the same joins, so the first source column answers to the
            // first destination column, and so on.
            QStringList src, dst;
            for (const auto& j : r.joins) {
                src << e.attribute(j.sourceAttribute)->column;
                dst << d->attribute(j.destinationAttribute)->column;
            }
            // SQLite takes the referenced table without a schema, as it looks for it in the same
            // file. PostgreSQL is given the full name, so that the search path plays no part.
            const QString fk = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                                   .arg(src.join(QStringLiteral(", ")),
                                        pg ? ns + QLatin1Char('.') + d->table : d->table, dst.join(QStringLiteral(", ")));
            // PostgreSQL needs the referenced table to exist: its keys are added once all are made.
            if (pg)
                foreignKeys << PendingKey{d->name, QStringLiteral("ALTER TABLE %1.%2 ADD %3").arg(ns, e.table, fk)};
            else
                defs << fk;
        }
        exec(QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(ns, e.table, defs.join(QStringLiteral(", "))));
        changes_ << QStringLiteral("table %1 créée").arg(e.table);
        createUniqueIndexes(e, true);
    } else {
        // A newer model may add columns to a database made by an older one.
        for (const auto& a : e.attributes)
            if (!existing.contains(a.column.toUpper()) && !a.primaryKey) {
                // Rows already present have no value for the new column, and neither kind of
                // database adds a required column without a default to them. The column is
                // therefore added as optional, even where the model calls it required.
                Attribute relaxed = a;
                relaxed.allowsNull = true;
                exec(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3").arg(ns, e.table, columnDefinition(e, relaxed, false)));
                changes_ << QStringLiteral("colonne %1.%2 ajoutée").arg(e.table, a.column);
            }
        createUniqueIndexes(e, false);
    }
    // An index that exists is left alone: even CREATE INDEX IF NOT EXISTS waits for every open write.
    const QStringList indexes = newTable ? QStringList() : existingIndexes(e);
    // Numbers follow the index's place in the model, counted even when the index exists: IX_T_1,
    // then IX_T_2. Presence is judged by the name alone, so an index inserted before others takes
    // a name already used and is passed over. Add new ones at the end.
    int n = 0;
    for (const auto& idx : e.indexes) {
        QStringList ic;
        for (const auto& a : idx)
            ic << e.attribute(a)->column;
        const QString idxName = QStringLiteral("IX_%1_%2").arg(e.table).arg(++n);
        if (indexes.contains(idxName, Qt::CaseInsensitive))
            continue;
        if (pg)
            exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2.%3 (%4)").arg(idxName, ns, e.table, ic.join(QStringLiteral(", "))));
        else
            exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)").arg(ns, idxName, e.table, ic.join(QStringLiteral(", "))));
        // Indexes of a new table go unreported, since the table's own line covers them.
        if (!newTable)
            changes_ << QStringLiteral("index %1 créé").arg(idxName);
    }
}

// Unique groups are indexes rather than table constraints, so that a database made before a group
// was declared gets it as well.
void Database::createUniqueIndexes(const Entity& e, bool newTable)
{
    if (e.uniqueGroups.isEmpty())
        return;
    const QString ns = qualifierFor(e.nameSpace);
    // A new table has no unique index to compare with beyond those about to be made, so the
    // catalogue is not asked.
    const auto existing = newTable ? QList<QStringList>() : uniqueColumnSets(e);
    for (const auto& group : e.uniqueGroups) {
        QStringList uc;
        for (const auto& a : group)
            uc << e.attribute(a)->column;
        // Compared without regard to order, as uniqueness on (A, B) and on (B, A) is the same
        // rule. uniqueColumnSets gives upper case, so the match counts on the model's columns
        // being written in upper case.
        QStringList sorted = uc;
        sorted.sort();
        if (existing.contains(sorted))
            continue;
        if (!newTable) {
            // Rows written before the rule may break it: the program still starts, and the index
            // is made at the first start after they are mended.
            QStringList notNull;
            // A unique index lets rows with a null in one of its columns repeat. They are left out
            // of the search, otherwise harmless rows would hold the index back.
            for (const auto& c : uc)
                notNull << c + QStringLiteral(" IS NOT NULL");
            const auto doubles = rows(QStringLiteral("SELECT %1, COUNT(*) FROM %2.%3 WHERE %4 GROUP BY %1 HAVING COUNT(*) > 1")
                                          .arg(uc.join(QStringLiteral(", ")), ns, e.table, notNull.join(QStringLiteral(" AND "))));
            if (!doubles.isEmpty()) {
                QStringList values;
                // The note quotes at most five groups, with columns joined by a slash as in
                // "12/3", while its count covers all of them.
                for (const auto& r : doubles.mid(0, 5)) {
                    QStringList v;
                    for (int i = 0; i < uc.size(); ++i)
                        v << foundation::displayText(r.value(i));
                    values << v.join(QLatin1Char('/'));
                }
                const QString note = QStringLiteral("%1 (%2) : %3 valeur(s) en double (%4), index unique remis à la mise à jour qui suivra leur correction")
                                         .arg(e.table, uc.join(QStringLiteral(", ")))
                                         .arg(doubles.size())
                                         .arg(values.join(QStringLiteral(", ")));
                foundation::platformLog(note);
                changes_ << note;
                continue;
            }
        }
        QString name = QStringLiteral("IX_%1_U_%2").arg(e.table, uc.join(QLatin1Char('_')));
        // PostgreSQL would cut a longer name without failing. Two long names could then become the
        // same, and IF NOT EXISTS would pass over the second index. A hash of the column list
        // keeps them apart: eight digits, the same at every start, so the index is found again by
        // name.
        if (name.size() > 63) // PostgreSQL's longest name
            name = QStringLiteral("IX_%1_U_%2")
                       .arg(e.table, QString::fromLatin1(QCryptographicHash::hash(uc.join(QLatin1Char(',')).toUtf8(), QCryptographicHash::Md5).toHex().left(8)));
        if (dialect_ == SqlDialect::PostgreSQL)
            exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2.%3 (%4)").arg(name, ns, e.table, uc.join(QStringLiteral(", "))));
        else
            exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)").arg(ns, name, e.table, uc.join(QStringLiteral(", "))));
        if (!newTable)
            changes_ << QStringLiteral("index unique %1 créé").arg(name);
    }
}

// Gives the column groups already kept unique, whatever made them: an index, a table constraint or
// a key the catalogue lists. A group covered under another name is thus not indexed twice.
QList<QStringList> Database::uniqueColumnSets(const Entity& e)
{
    QList<QStringList> sets;
    if (dialect_ == SqlDialect::SQLite) {
        const QString ns = qualifierFor(e.nameSpace);
        for (const auto& index : rows(QStringLiteral("PRAGMA %1.index_list(%2)").arg(ns, e.table))) {
            if (index.value(2).toInt() != 1 || index.value(4).toInt() != 0) // unique, not partial
                continue;
            QStringList cols;
            for (const auto& c : rows(QStringLiteral("PRAGMA %1.index_info(\"%2\")").arg(ns, index.value(1).toString())))
                cols << c.value(2).toString().toUpper();
            cols.sort();
            sets << cols;
        }
    } else {
        QHash<QString, QStringList> byIndex;
        // Joining on the index's columns gives one row per column, in no promised order. They are
        // gathered by the index's identifier and sorted afterwards. Partial indexes are left out
        // because they hold for some rows only.
        for (const auto& r : rows(QStringLiteral("SELECT i.indexrelid::text, a.attname FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid "
                                                 "JOIN pg_namespace n ON n.oid = t.relnamespace "
                                                 "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY (i.indkey) "
                                                 "WHERE i.indisunique AND i.indpred IS NULL AND n.nspname = ? AND t.relname = ?"),
                                  {e.nameSpace, e.table.toLower()}))
            byIndex[r.value(0).toString()] << r.value(1).toString().toUpper();
        for (auto cols : std::as_const(byIndex)) {
            cols.sort();
            sets << cols;
        }
    }
    return sets;
}

// Makes the views again from the model, then the triggers of the validated rule. On PostgreSQL the
// existing ones are dropped first, so it should run in a transaction when other sessions are at
// work, as upgradeSchema does.
void Database::createViews()
{
    const bool pg = dialect_ == SqlDialect::PostgreSQL;
    // SQLite views may not reach into an attached database unless they are temporary ones;
    // they are made anew on every connection.
    QList<QVariantList> grants;
    if (pg) {
        // A view made anew keeps the readers its owner had granted it.
        grants = rows(QStringLiteral("SELECT DISTINCT p.table_schema, p.table_name, p.grantee FROM information_schema.table_privileges p "
                                     "JOIN information_schema.views v ON v.table_schema = p.table_schema AND v.table_name = p.table_name "
                                     "WHERE p.privilege_type = 'SELECT' AND p.grantee NOT IN (current_user, 'PUBLIC') AND p.table_schema = ANY (?)"),
                      {QStringLiteral("{%1}").arg(model_->nameSpaces().join(QLatin1Char(',')))});
        // Dropped in the reverse of the order they are made in, so a view goes before those it
        // reads.
        const QStringList names = model_->entityNames();
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            const Entity& e = model_->entityOrThrow(*it);
            if (e.isView)
                exec(QStringLiteral("DROP VIEW IF EXISTS %1.%2 CASCADE").arg(e.nameSpace, e.table));
        }
    }
    // PostgreSQL checks a view when it is made, so one that reads another must come after it in
    // the model's order.
    for (const QString& name : model_->entityNames()) {
        const Entity& e = model_->entityOrThrow(name);
        if (!e.isView)
            continue;
        if (pg)
            exec(QStringLiteral("CREATE VIEW %1.%2 AS %3").arg(e.nameSpace, e.table, e.viewSql));
        else
            exec(QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS %1 AS %2").arg(e.table, e.viewSql));
    }
    for (const auto& g : grants) {
        const QString view = g.value(1).toString();
        // Only the views the model still has; names come from the catalogue, quoted as identifiers.
        if (!rows(QStringLiteral("SELECT 1 FROM information_schema.views WHERE table_schema = ? AND table_name = ?"), {g.value(0), view}).isEmpty())
            exec(QStringLiteral("GRANT SELECT ON %1.%2 TO %3")
                     .arg(db_.driver()->escapeIdentifier(g.value(0).toString(), QSqlDriver::TableName),
                          db_.driver()->escapeIdentifier(view, QSqlDriver::TableName),
                          db_.driver()->escapeIdentifier(g.value(2).toString(), QSqlDriver::TableName)));
    }
    // On SQLite the triggers are temporary like the views, so they too have to be made on each
    // connection.
    createValidatedRule();
}

// Puts the refusal in the database itself, so that it holds for any statement on the table, not
// just those the ORM writes. The triggers act only while setValidatedRule has the rule on.
void Database::createValidatedRule()
{
    const bool pg = dialect_ == SqlDialect::PostgreSQL;
    for (const QString& name : model_->entityNames()) {
        const Entity& e = model_->entityOrThrow(name);
        if (e.isView || !e.validatedByJury)
            continue;
        QStringList valide, change, cle;
        // The row is validated when at least one of these attributes is filled: "NOT
        // (COALESCE(OLD.A, 0) = 0) OR NOT (OLD.B IS NULL)". The values before the change are
        // tested, so writing a validation on a row that had none passes.
        for (const QString& a : e.validated)
            valide << QStringLiteral("NOT (%1)").arg(emptyCondition(*e.attribute(a), QStringLiteral("OLD.")));
        QString condition = QLatin1Char('(') + valide.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        // A result carried from an earlier year is not this year's jury's.
        if (e.carriedCode > 0)
            condition += QStringLiteral(" AND COALESCE(OLD.%1, 0) <> %2").arg(e.attribute(e.exemptionCode)->column).arg(e.carriedCode);
        // A plain <> gives null when either side is null, and the trigger would let a result be
        // filled or emptied. These comparisons count null as a value of its own: two nulls are
        // equal, a null and a 12 differ.
        for (const QString& c : validatedColumns(e))
            change << (pg ? QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1") : QStringLiteral("OLD.%1 IS NOT NEW.%1")).arg(c);
        for (const Attribute* k : e.primaryKeys())
            cle << QStringLiteral("OLD.%1").arg(k->column);
        // A key of several columns reads as one text: 12 and 3 give "12,3" in the refusal.
        const QString ligne = cle.join(QStringLiteral(" || ',' || "));
        // A temporary trigger names its table unqualified: the main file's, or an attached one's.
        const QString table = pg ? tableFor(e.name) : e.table;
        if (pg) {
            const QString fonction = QStringLiteral("%1.orvanel_validee_%2").arg(e.nameSpace, e.table.toLower());
            // The setting is read with missing allowed, so a session that has not set it gets null
            // and the rule stays off. Returning OLD for a delete and NEW for an update lets the
            // statement proceed, as a null from a BEFORE trigger would silently skip the row. The
            // message sits inside single quotes, so its own are doubled.
            exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $orvanel$\nBEGIN\n"
                                "  IF current_setting('orvanel.regle_validee', true) = 'on' AND %2 THEN\n"
                                "    IF TG_OP = 'DELETE' THEN\n      RAISE EXCEPTION USING MESSAGE = '%3 [%4:' || %5 || ']';\n    END IF;\n"
                                "    IF %6 THEN\n      RAISE EXCEPTION USING MESSAGE = '%3 [%4:' || %5 || ']';\n    END IF;\n  END IF;\n"
                                "  IF TG_OP = 'DELETE' THEN\n    RETURN OLD;\n  END IF;\n  RETURN NEW;\nEND\n$orvanel$")
                     .arg(fonction, condition, QString(validatedRefusalText()).replace(QLatin1Char('\''), QStringLiteral("''")), e.name, ligne,
                          change.join(QStringLiteral(" OR "))));
            // The function is replaced in place but the trigger is dropped and made again, so
            // repeated runs end with exactly one of this name on the table.
            exec(QStringLiteral("DROP TRIGGER IF EXISTS orvanel_validee ON %1").arg(table));
            exec(QStringLiteral("CREATE TRIGGER orvanel_validee BEFORE UPDATE OR DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION %2()").arg(table, fonction));
            continue;
        }
        // The embedded file's triggers are the connection's own, as its views are.
        const QString appel = QStringLiteral("BEGIN SELECT orvanel_refus_validee('%1', %2); END").arg(e.name, ligne);
        // SQLite ties a trigger to one event, hence one for updates and one for deletes. An update
        // is refused only if a protected column changes; the delete trigger has no such test.
        exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS orvanel_validee_maj_%1 BEFORE UPDATE ON %2 FOR EACH ROW "
                            "WHEN orvanel_regle_validee() AND %3 AND (%4) %5")
                 .arg(e.table.toLower(), table, condition, change.join(QStringLiteral(" OR ")), appel));
        exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS orvanel_validee_sup_%1 BEFORE DELETE ON %2 FOR EACH ROW "
                            "WHEN orvanel_regle_validee() AND %3 %4")
                 .arg(e.table.toLower(), table, condition, appel));
    }
}

QVariant Database::insertRow(const QString& entityName, const QVariantMap& values)
{
    // With false, insertRowWith does not return an empty optional, so the dereference always has a
    // value. A conflict throws instead.
    return *insertRowWith(entityName, values, false);
}

std::optional<QVariant> Database::insertRowUnlessPresent(const QString& entityName, const QVariantMap& values)
{
    // An empty optional means that a row with the same unique values was already there and nothing
    // was written.
    return insertRowWith(entityName, values, true);
}

std::optional<QVariant> Database::insertRowWith(const QString& entityName, const QVariantMap& values, bool unlessPresent)
{
    const Entity& e = model_->entityOrThrow(entityName);
    QStringList cols, marks;
    QVariantList binds;
    const Attribute* generated = nullptr;
    for (const auto& a : e.attributes) {
        if (a.primaryKey && a.generated)
            generated = &a;
        // An attribute left out of the map is left out of the statement too, so the column takes
        // the database's default, or its generated key.
        if (!values.contains(a.name))
            continue;
        cols << a.column;
        marks << QStringLiteral("?");
        binds << orm::bindValue(values.value(a.name), a.type, dialect_);
    }
    // The loop above passes over names it does not know. Without this check, a misspelt attribute
    // would be dropped in silence and the row written without its value.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!e.attribute(it.key()))
            throw DatabaseError(QStringLiteral("ORA-00904: %1: invalid identifier").arg(it.key()));
    QString sql = QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                      .arg(qualifierFor(e.nameSpace), e.table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // An empty list of columns is not valid SQL, so a row without any given value has its own
    // form.
    if (cols.isEmpty())
        sql = QStringLiteral("INSERT INTO %1.%2 DEFAULT VALUES").arg(qualifierFor(e.nameSpace), e.table);
    // Both engines wait for a row another transaction is making with the same unique values, then
    // skip the insert once it is committed.
    if (unlessPresent)
        sql += QStringLiteral(" ON CONFLICT DO NOTHING");
    // The answer to this clause does two jobs: it carries the generated key, and its absence shows
    // that the conflict clause skipped the insert. A table without a generated key returns a plain
    // 1 for the second purpose.
    if (generated)
        sql += QStringLiteral(" RETURNING ") + generated->column;
    else if (unlessPresent)
        sql += QStringLiteral(" RETURNING 1");
    const auto out = exec(sql, binds);
    if (unlessPresent && out.isEmpty())
        return std::nullopt;
    // Needed at once, or a later insert without a key could draw the number just given by hand and
    // be refused as a duplicate.
    if (generated && values.contains(generated->name) && dialect_ == SqlDialect::PostgreSQL)
        ensureIdentityAfterFixture(e);
    // Without a generated key the row was still inserted, and the answer is an invalid variant
    // rather than an empty optional.
    return generated && !out.isEmpty() ? out.first().value(0) : QVariant();
}

// The final false in setval means the next key is the number itself: a largest key of 41 sets 42
// and the next insert gets 42. An empty table gives 0 + 1, so it starts at 1. The names passed as
// values are in lower case, as the catalogue holds them. PostgreSQL only.
void Database::ensureIdentityAfterFixture(const Entity& e)
{
    // A key given by hand does not move the identity sequence: move it past the largest key.
    for (const auto* k : e.primaryKeys())
        if (k->generated)
            rows(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), (SELECT COALESCE(MAX(%1), 0) + 1 FROM %2.%3), false)")
                     .arg(k->column, e.nameSpace, e.table),
                 {QStringLiteral("%1.%2").arg(e.nameSpace, e.table.toLower()), k->column.toLower()});
}

namespace {

// The one-row table that records the fingerprint of the schema a database was made for.
const QLatin1String kSchemaEntity("VrelVersionSchema");

} // namespace

// Gives the SQL test for "not filled in". ligne is put straight before the column, as in
// "COALESCE(OLD.NOTE, 0) = 0", and may be empty for a bare column name. Zero and null count as the
// same for numbers, as do the empty text and null for texts.
QString emptyCondition(const orm::Attribute& a, const QString& ligne)
{
    switch (a.type) {
    case AttributeType::Integer:
    case AttributeType::Decimal:
        return QStringLiteral("COALESCE(%1%2, 0) = 0").arg(ligne, a.column);
    case AttributeType::Text:
        return QStringLiteral("COALESCE(%1%2, '') = ''").arg(ligne, a.column);
    default:
        // A date or data has no empty value but none.
        return QStringLiteral("%1%2 IS NULL").arg(ligne, a.column);
    }
}

// One wording for both engines: SQLite's function and PostgreSQL's trigger function each add the
// entity and the key after it. A change reaches PostgreSQL only when createValidatedRule runs
// again there.
QString validatedRefusalText()
{
    return QStringLiteral("%1: Ce résultat a été validé par le jury : seul le jury le modifie ou le supprime.").arg(QLatin1String(kRefusValidee));
}

// The columns whose change is refused on a validated row: the exemption code, when the entity has
// one, and the results, minus those in exemptionFree, which stay open to change.
QStringList validatedColumns(const Entity& e)
{
    QStringList colonnes;
    if (!e.exemptionCode.isEmpty())
        colonnes << e.attribute(e.exemptionCode)->column;
    for (const QString& a : e.resultAttributes())
        if (!e.exemptionFree.contains(a))
            colonnes << e.attribute(a)->column;
    return colonnes;
}

// Sums up the model as a text and hashes it. The layout of that text is part of the result:
// changing a word or a space here gives every database another fingerprint, and expectSchema then
// refuses them until they are upgraded.
QString schemaFingerprint(const orm::Model& model)
{
    // One line per fact, entities in name order, so that the text depends on the schema only.
    QStringList names = model.entityNames();
    // Only the entities are sorted. Attributes, groups and indexes keep the model's order, so
    // moving a column changes the fingerprint even though the tables would hold the same data.
    names.sort();
    QString text;
    QTextStream out(&text);
    for (const QString& name : names) {
        const Entity& e = model.entityOrThrow(name);
        out << (e.isView ? "view " : "table ") << e.nameSpace << '.' << e.table << '\n';
        if (e.isView) {
            out << "  sql " << e.viewSql << '\n';
            continue;
        }
        for (const auto& a : e.attributes)
            out << "  column " << a.column << ' ' << orm::attributeTypeName(a.type) << ' ' << a.width << ' ' << a.precision << ' '
                << a.scale << (a.allowsNull ? " null" : " notnull") << (a.primaryKey ? " key" : "") << (a.generated ? " generated" : "")
                << '\n';
        for (const auto& group : e.uniqueGroups)
            out << "  unique " << group.join(QLatin1Char(',')) << '\n';
        for (const auto& index : e.indexes)
            out << "  index " << index.join(QLatin1Char(',')) << '\n';
        for (const auto& r : e.relationships) {
            // The same relationships that makeOrCompleteTable skips first, as they put no key on
            // this table.
            if (r.toMany || !r.foreignKey)
                continue;
            const Entity* d = model.entity(r.destination);
            out << "  fk " << (d ? d->nameSpace + QLatin1Char('.') + d->table : r.destination);
            for (const auto& j : r.joins)
                out << ' ' << j.sourceAttribute << '=' << j.destinationAttribute;
            out << '\n';
        }
        for (const auto& g : e.guards)
            out << "  guard " << int(g.kind) << ' ' << g.right << ' ' << g.path << (g.options().isEmpty() ? QString() : QLatin1Char(' ') + g.options()) << '\n';
        for (const auto& group : e.columnGroups)
            for (auto it = group.registeredFrom.cbegin(); it != group.registeredFrom.cend(); ++it)
                out << "  registered " << it.key() << '=' << it.value() << '\n';
        // From here, most facts are written only when present, so an entity that does not use one
        // keeps the text it had.
        if (!e.exemptionFree.isEmpty())
            out << "  exemption free " << e.exemptionFree.join(QLatin1Char(',')) << '\n';
        if (!e.reopenAfter.isEmpty())
            out << "  reopen " << e.reopen << " after " << e.reopenAfter << ':' << e.reopenAfterColumns.join(QLatin1Char(',')) << '\n';
        if (!e.within.isEmpty())
            out << "  within " << e.within << ':' << e.withinColumns.join(QLatin1Char(',')) << '\n';
        if (!e.registrationGroups.isEmpty())
            out << "  registration " << e.registrationGroups.join(QLatin1Char(' ')) << '\n';
        if (e.validatedByJury)
            out << "  validated by jury " << e.validated.join(QLatin1Char(' ')) << '\n';
        if (!e.versions.isEmpty())
            out << "  version " << e.versions.join(QLatin1Char(' ')) << '\n';
        for (const auto& s : e.stamps)
            out << "  stamp " << s.first << '=' << s.second << '\n';
    }
    out.flush();
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// An empty answer means no fingerprint: the model has no such table, the database was made without
// it, or it holds no row. It cannot equal a real hash, so expectSchema treats each case as a
// mismatch.
QString Database::recordedFingerprint()
{
    const Entity* e = model_->entity(kSchemaEntity);
    if (!e)
        return {};
    const Attribute* empreinte = e->attribute(QStringLiteral("vschEmpreinte"));
    if (!empreinte)
        return {};
    // Read at once: asking the catalogue first would cost every start a statement. Only when the
    // read fails is a database made before the fingerprint told from a real error (within a
    // transaction, the failure would end it on PostgreSQL: the catalogue first there).
    const auto aLaColonne = [&] { return existingColumns(*e).contains(empreinte->column.toUpper()); };
    const bool catalogueDabord = inTransaction_ && dialect_ == SqlDialect::PostgreSQL;
    if (catalogueDabord && !aLaColonne())
        return {};
    QList<QVariantList> r;
    try {
        r = rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC")
                     .arg(empreinte->column, tableFor(kSchemaEntity), e->attribute(QStringLiteral("vschKey"))->column));
    } catch (const DatabaseError&) {
        // The failed read is forgiven only if the column turns out to be missing. A lost
        // connection or a lack of rights is thrown on rather than taken for an old database.
        if (!catalogueDabord && !aLaColonne())
            return {};
        throw;
    }
    return r.isEmpty() ? QString() : foundation::displayText(r.first().value(0));
}

// Replaces the former row, so one remains. To be called after the schema has really been brought
// to the model, as later starts take this record as proof.
void Database::recordFingerprint()
{
    if (!model_->entity(kSchemaEntity))
        return;
    exec(QStringLiteral("DELETE FROM %1").arg(tableFor(kSchemaEntity)));
    insertRow(kSchemaEntity, {{QStringLiteral("vschEmpreinte"), schemaFingerprint(*model_)},
                              {QStringLiteral("vschDate"), QDateTime::currentDateTime()}});
}

void Database::expectSchema()
{
    // Both fingerprints appear in the refusal, cut to twelve characters, which is enough to
    // compare them by eye. The address in the command carries a placeholder user and no password.
    const QString attendue = schemaFingerprint(*model_);
    const QString trouvee = recordedFingerprint();
    if (trouvee == attendue)
        return;
    const QString adresse = dialect_ == SqlDialect::SQLite
                                ? QStringLiteral("sqlite:%1").arg(settings_.path)
                                : QStringLiteral("postgresql://PROPRIETAIRE@%1:%2/%3").arg(settings_.host).arg(settings_.port).arg(settings_.databaseName);
    throw DatabaseError(QStringLiteral("ORA-20000: le schéma de la base n'est pas celui de cette version du programme "
                                       "(empreinte de la base : %1, attendue : %2) ; un administrateur la met à jour avec : "
                                       "orvanel --upgrade-database --url %3")
                            .arg(trouvee.isEmpty() ? QStringLiteral("aucune") : trouvee.left(12), attendue.left(12), adresse));
}

// Runs a step so that it is wholly done or wholly undone, and passes its exception on. It must not
// be used inside an open transaction: beginTransaction would join it, and the commit here would
// end it before its owner meant to.
void Database::inTransaction(const std::function<void()>& step)
{
    const qsizetype noted = changes_.size();
    beginTransaction();
    try {
        step();
        commitTransaction();
    } catch (...) {
        rollbackTransaction();
        changes_.resize(noted); // undone: not to be reported
        throw;
    }
}

// Brings an existing database to the model, for a connection opened in Upgrade mode. Each table
// has a transaction of its own, so a failure leaves those before it committed. The fingerprint is
// written last: until everything has passed, the database keeps its old one and an Expect opening
// still refuses it.
void Database::upgradeSchema(const SchemaUpgrade& upgrade)
{
    const qsizetype before = changes_.size();
    if (dialect_ == SqlDialect::PostgreSQL)
        for (const QString& ns : model_->nameSpaces())
            if (rows(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), {ns}).isEmpty()) {
                // Looked up first rather than created with IF NOT EXISTS, so that the report lists
                // only schemas really made.
                exec(QStringLiteral("CREATE SCHEMA %1").arg(ns));
                changes_ << QStringLiteral("schéma %1 créé").arg(ns);
            }
    const auto hasTable = [&](const QString& entity) { return !existingColumns(model_->entityOrThrow(entity)).isEmpty(); };
    QList<PendingKey> waiting;
    // A foreign key whose referenced table is not made yet waits for the end.
    const auto addKeys = [&](const QList<PendingKey>& keys) {
        for (const auto& k : keys) {
            // The order of the model may put a table before the one it refers to. Such a key is
            // kept and added after the loop, when every table exists. On SQLite no key comes
            // through here.
            if (hasTable(k.destination))
                exec(k.sql);
            else
                waiting << k;
        }
    };
    QStringList done;
    // Starts true when there is no last step, so the single test further down covers both "nothing
    // to run" and "already run".
    bool afterDone = !upgrade.after;
    if (upgrade.before) {
        setAside_.clear();
        // Reshaping, the tables it makes anew and the copy of their rows: all or nothing.
        inTransaction([&] {
            upgrade.before(*this);
            // Nothing was set aside, so no table needs remaking here. The last step then waits
            // until the loop below has completed all the tables.
            if (setAside_.isEmpty())
                return;
            QList<PendingKey> keys;
            for (const QString& name : std::as_const(setAside_))
                makeOrCompleteTable(model_->entityOrThrow(name), keys);
            addKeys(keys);
            // Run in this same transaction because it may copy rows from the tables set aside into
            // the new ones. Committed separately, a failure would leave the new tables empty.
            if (upgrade.after)
                upgrade.after(*this);
            afterDone = true;
        });
        done = setAside_;
    }
    for (const QString& name : model_->entityNames()) {
        const Entity& e = model_->entityOrThrow(name);
        // Tables remade above already follow the model and were committed with their rows.
        if (e.isView || done.contains(name))
            continue;
        inTransaction([&] {
            QList<PendingKey> keys;
            makeOrCompleteTable(e, keys);
            addKeys(keys);
        });
    }
    for (const auto& k : std::as_const(waiting))
        inTransaction([&] { exec(k.sql); });
    if (!afterDone)
        inTransaction([&] { upgrade.after(*this); });
    // When nothing was changed and the recorded fingerprint matches, the views are left alone, so
    // a repeated upgrade neither drops them nor reports anything.
    if (changes_.size() == before && recordedFingerprint() == schemaFingerprint(*model_))
        return;
    inTransaction([&] {
        createViews();
        changes_ << QStringLiteral("vues refaites");
    });
    // Kept apart from the views and after them: if making the views fails, no new fingerprint is
    // recorded.
    inTransaction([&] {
        recordFingerprint();
        changes_ << QStringLiteral("empreinte du schéma enregistrée : %1").arg(schemaFingerprint(*model_));
    });
}

} // namespace database
