/*
 * Runs the procedures the model declares: a call is checked against its declaration, carried out
 * by a registered function or by a generic insert, update or delete, and answered as a
 * CallOutcome. ProcedureRunner::call makes one ProcedureContext per call, which converts the
 * arguments, gathers the outputs and turns attribute maps into SQL with bound values. Refusals
 * inside a procedure are thrown as DatabaseError, and call turns them into error text. The
 * transaction, the jury rule and the procedure depth live on the Database, so nested calls share
 * them and only the call that found no transaction open commits or rolls back.
 */
#include "database/Procedures.h"

#include "access/Record.h"
#include "foundation/Value.h"

#include <QRegularExpression>

namespace database {

using orm::ArgumentMode;
using orm::ProcedureKind;

ProcedureContext::ProcedureContext(Database& db, const orm::Procedure& procedure, const QVariantMap& arguments)
    : db_(db), procedure_(procedure), arguments_(arguments)
{
}

// The declaration decides the type of the answer, so a procedure reads the same kind of value
// whatever form the caller passed.
QVariant ProcedureContext::argument(const QString& name) const
{
    const QVariant v = arguments_.value(name);
    for (const auto& a : procedure_.arguments)
        if (a.name == name) {
            // An argument tied to an attribute of the procedure's entity takes the attribute's
            // type over its own declared one.
            orm::AttributeType type = a.type;
            if (!a.attribute.isEmpty())
                if (const auto* e = model().entity(procedure_.entity))
                    if (const auto* attr = e->attribute(a.attribute))
                        type = attr->type;
            return orm::coerceToType(v, type);
        }
    // A name the procedure does not declare has no type to convert to: its value comes back as
    // given, or as null when empty or absent.
    return foundation::isEmptyValue(v) ? foundation::null() : v;
}

// Does not return: the exception ends the procedure, and call reports its text.
void noDataFound(const QString& table)
{
    throw DatabaseError(texteRefus(Refus::AucuneDonnee, table));
}

QString ProcedureContext::table(const QString& entity) const { return db_.tableFor(entity); }

QString ProcedureContext::text(const QString& name) const { return foundation::displayText(argument(name)); }
// Text that is no number, and a missing value, both read as 0; ask isEmpty first where that
// differs from a real 0.
qlonglong ProcedureContext::integer(const QString& name) const { return argument(name).toLongLong(); }
bool ProcedureContext::isEmpty(const QString& name) const { return foundation::isEmptyValue(argument(name)); }
void ProcedureContext::setOutput(const QString& name, const QVariant& value) { outputs_.insert(name, value); }

// Answers the first column of the first row and ignores the rest; a query without rows gives null
// instead of an error.
QVariant ProcedureContext::scalar(const QString& sql, const QVariantList& binds)
{
    const auto r = db_.rows(sql, binds);
    return r.isEmpty() || r.first().isEmpty() ? foundation::null() : r.first().first();
}

int ProcedureContext::exec(const QString& sql, const QVariantList& binds)
{
    int n = 0;
    db_.exec(sql, binds, &n);
    return n;
}

// The code is padded to five digits, so 54 gives "ORA-00054" and 20944 gives "ORA-20944". The
// message is put in last, so a "%1" inside it stays as written.
void ProcedureContext::refuse(int code, const QString& message) const
{
    throw DatabaseError(QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message));
}

QVariant ProcedureContext::insert(const QString& entity, const QVariantMap& values) { return db_.insertRow(entity, values); }

namespace {

// Appends its values to `binds` in the order of its placeholders, so the caller must already have
// added those of any placeholder standing earlier in the statement. A key of two attributes, the
// first 5 and the second empty, gives "X = ? AND Y IS NULL" and a single bind.
QString whereClause(const orm::Entity& e, const QVariantMap& key, orm::SqlDialect d, QVariantList& binds)
{
    QStringList parts;
    for (auto it = key.begin(); it != key.end(); ++it) {
        const auto* a = e.attribute(it.key());
        if (!a)
            throw DatabaseError(QStringLiteral("ORA-00904: %1: invalid identifier").arg(it.key()));
        // In SQL "= NULL" matches no row, so an empty key value needs IS NULL and takes no bind.
        if (foundation::isEmptyValue(it.value())) {
            parts << a->column + QStringLiteral(" IS NULL");
        } else {
            parts << a->column + QStringLiteral(" = ?");
            binds << orm::bindValue(it.value(), a->type, d);
        }
    }
    // An empty key is refused here, so that no update or delete is built without a condition.
    if (parts.isEmpty())
        throw DatabaseError(QStringLiteral("ORA-20999: %1: no key given").arg(e.name));
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

// Answers the number of rows changed; with no values to set it answers 0 and runs no statement.
int ProcedureContext::update(const QString& entity, const QVariantMap& values, const QVariantMap& key)
{
    const auto& e = model().entityOrThrow(entity);
    QStringList sets;
    QVariantList binds;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const auto* a = e.attribute(it.key());
        if (!a)
            throw DatabaseError(QStringLiteral("ORA-00904: %1: invalid identifier").arg(it.key()));
        sets << a->column + QStringLiteral(" = ?");
        binds << orm::bindValue(it.value(), a->type, db_.dialect());
    }
    if (sets.isEmpty())
        return 0;
    // Called after the loop above because the SET placeholders come before those of WHERE.
    const QString where = whereClause(e, key, db_.dialect(), binds);
    return exec(QStringLiteral("UPDATE %1.%2 SET %3 WHERE %4")
                    .arg(db_.qualifierFor(e.nameSpace), e.table, sets.join(QStringLiteral(", ")), where),
                binds);
}

// Deletes every row the key matches and answers how many; a partial key may match several.
int ProcedureContext::remove(const QString& entity, const QVariantMap& key)
{
    const auto& e = model().entityOrThrow(entity);
    QVariantList binds;
    const QString where = whereClause(e, key, db_.dialect(), binds);
    return exec(QStringLiteral("DELETE FROM %1.%2 WHERE %3").arg(db_.qualifierFor(e.nameSpace), e.table, where), binds);
}

namespace {

// One statement reads and moves the version on, so that a row another save has just moved is
// read again once that save commits; a row moved since the window loaded it is refused, named by
// its label, before anything is written.
void avancerSiChargee(ProcedureContext& ctx, const orm::Entity& e, const QVariantMap& key, const QString& versionArg)
{
    if (ctx.isEmpty(versionArg))
        ctx.refuse(20944, QStringLiteral("Enregistrement sans la version chargee (%1) : rechargez puis enregistrez de nouveau.").arg(versionArg));
    // The first version attribute alone is compared and moved on. The list is not empty here,
    // since runDeclared calls this only after finding an argument among the versions.
    const QString colonne = e.attribute(e.versions.first())->column;
    const QString table = QStringLiteral("%1.%2").arg(ctx.database().qualifierFor(e.nameSpace), e.table);
    QVariantList binds;
    const QString where = whereClause(e, key, ctx.database().dialect(), binds);
    // With 3 loaded, a row still at 3 goes to 4 and the save continues; a row already at 4 matches
    // nothing and falls through to the refusal. A null version counts as 0 and becomes 1. The
    // loaded version is bound last, its placeholder following those of the key.
    if (ctx.exec(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 WHERE %3 AND COALESCE(%2, 0) = ?").arg(table, colonne, where),
                 binds + QVariantList{ctx.integer(versionArg)})
        > 0)
        return;
    QString libelle;
    for (const auto& a : e.attributes)
        if (libelle.isEmpty() && a.name.endsWith(QLatin1String("Libelle")))
            libelle = a.column;
    // A fresh list, because whereClause appends to the one it is given.
    QVariantList memes;
    const QString ou = whereClause(e, key, ctx.database().dialect(), memes);
    // Without a label column, "1" is selected merely to learn whether the row exists.
    const auto r = ctx.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(libelle.isEmpty() ? QStringLiteral("1") : libelle, table, ou), memes);
    // No row moved on has two causes: the row is gone, answered here, or it stands at another
    // version, refused below.
    if (r.isEmpty())
        noDataFound(e.table);
    ctx.refuse(20973, QStringLiteral("%1 a été modifié par un autre utilisateur depuis son chargement : rien n'est enregistré. "
                                     "Rechargez puis enregistrez de nouveau.")
                          .arg(libelle.isEmpty() ? e.table : QStringLiteral("« %1 »").arg(foundation::displayText(r.first().value(0)))));
}

} // namespace

// Sorts the arguments into values to write, key and version, then runs the one statement the
// procedure's kind calls for. A delete uses only its key and version arguments.
void ProcedureRunner::runDeclared(ProcedureContext& ctx)
{
    const auto& p = ctx.procedure();
    QVariantMap values, key;
    const QVariantMap given = [&] {
        QVariantMap m;
        for (const auto& a : p.arguments)
            m.insert(a.name, ctx.argument(a.name));
        return m;
    }();
    const auto& e = ctx.model().entityOrThrow(p.entity);
    QString generatedArg, versionArg;
    for (const auto& a : p.arguments) {
        const auto* attr = e.attribute(a.attribute);
        // The row's version as the window loaded it: checked and moved on below, not written.
        if (p.kind != ProcedureKind::Insert && e.versions.contains(a.attribute)) {
            versionArg = a.name;
            continue;
        }
        if (p.kind == ProcedureKind::Insert) {
            // The database makes this key, so it is left out of the insert and filled from the
            // insert's answer.
            if (a.mode == ArgumentMode::Out && attr->generated) {
                generatedArg = a.name;
                continue;
            }
            values.insert(a.attribute, given.value(a.name));
        } else if (a.mode == ArgumentMode::Key) {
            key.insert(a.attribute, given.value(a.name));
        } else if (p.kind == ProcedureKind::Update) {
            values.insert(a.attribute, given.value(a.name));
        }
    }
    int n = 0;
    if (p.kind == ProcedureKind::Insert) {
        const QVariant k = ctx.insert(p.entity, values);
        if (!generatedArg.isEmpty())
            ctx.setOutput(generatedArg, k);
        // These outputs echo the converted arguments; the new row is not read back.
        for (const auto& a : p.arguments)
            if (a.mode == ArgumentMode::InOut || (a.mode == ArgumentMode::Out && a.name != generatedArg))
                ctx.setOutput(a.name, given.value(a.name));
        return;
    }
    // Comes before the write, so a stale row is refused while its other columns are untouched.
    if (!versionArg.isEmpty())
        avancerSiChargee(ctx, e, key, versionArg);
    n = p.kind == ProcedureKind::Update ? ctx.update(p.entity, values, key) : ctx.remove(p.entity, key);
    if (n == 0)
        noDataFound(e.table);
}


// From a text ending in "[Entity:12]", takes "Entity" and "12" and asks the registered function to
// name that row in words; a text without such a bracket comes back unchanged.
QString ProcedureRunner::wordsOfValidatedRefusal(const QString& error)
{
    static const QRegularExpression ligne(QStringLiteral("\\[(\\w+):([^\\]]*)\\]"));
    const QRegularExpressionMatch m = ligne.match(error);
    if (!m.hasMatch())
        return error;
    QString mots;
    // The row is read again once the failed transaction is gone; a caller's transaction the server
    // failed cannot read it: the refusal keeps its own words.
    if (registry_.validatedRefusal() && (!db_.inTransaction() || db_.dialect() == orm::SqlDialect::SQLite)) {
        // A failed lookup must not replace the refusal itself: `mots` stays empty and the general
        // text is used.
        try {
            mots = registry_.validatedRefusal()(db_, m.captured(1), m.captured(2));
        } catch (const std::exception&) {
        }
    }
    return mots.isEmpty() ? validatedRefusalText() : QStringLiteral("%1: %2").arg(QLatin1String(kRefusValidee), mots);
}

CallOutcome ProcedureRunner::call(const QString& name, const QVariantMap& arguments)
{
    CallOutcome out;
    const orm::Procedure* p = db_.model().procedure(name);
    if (!p) {
        out.error = QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(name);
        return out;
    }
    // Only names the procedure does not declare are refused; a declared argument left out passes
    // and is read as an empty value.
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        bool known = false;
        for (const auto& a : p->arguments)
            known = known || a.name == it.key();
        if (!known) {
            out.error = QStringLiteral("ORA-06550: PLS-00306: wrong number or types of arguments in call to '%1' (%2)")
                            .arg(name, it.key());
            return out;
        }
    }
    const ProcedureFunction* f = p->kind == ProcedureKind::Logic ? registry_.find(name) : nullptr;
    if (p->kind == ProcedureKind::Logic && !f) {
        out.error = QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(name);
        return out;
    }
    ProcedureContext ctx(db_, *p, arguments);
    // Inside a transaction of the caller's (several calls for one action), the caller commits or
    // rolls back the whole.
    const bool own = !db_.inTransaction();
    // What the jury validated is left alone by every procedure but those declared to change it;
    // a procedure called by another follows its caller's rule, whatever it is declared.
    const bool regleAvant = db_.validatedRule();
    // Read before the depth is raised below, so 0 means that no other procedure is running.
    const bool regle = db_.procedureDepth() == 0 ? !p->changesValidated : regleAvant;
    // Raises the depth for the length of the call and puts back the caller's rule on every way
    // out, after the commit or rollback.
    struct Profondeur {
        Database& db;
        bool avant;
        explicit Profondeur(Database& d, bool a) : db(d), avant(a) { ++db.procedureDepth(); }
        ~Profondeur()
        {
            // Lowered first, so the count is right even if restoring the rule throws; an exception
            // leaving a destructor would end the program.
            --db.procedureDepth();
            try {
                db.setValidatedRule(avant);
            } catch (const std::exception&) {
                // Its transaction failed: its opener rolls it back, which puts the rule off.
            }
        }
    } profondeur(db_, regleAvant);
    // The transaction opens before the rule is set, because the rule holds only within one.
    try {
        db_.beginTransaction();
        db_.setValidatedRule(regle);
        if (f) {
            (*f)(ctx);
        } else {
            // The check runs in the same transaction as the write and stops it by throwing.
            if (const ProcedureFunction* check = registry_.findCheck(name))
                (*check)(ctx);
            runDeclared(ctx);
        }
        if (own)
            db_.commitTransaction();
        // Set after the commit, so a commit that throws is reported as a failure.
        out.ok = true;
        out.outputs = ctx.outputs();
    } catch (const DatabaseError& e) {
        // In a caller's transaction nothing is undone here: the caller sees the error and must
        // roll back itself.
        if (own)
            db_.rollbackTransaction();
        out.error = e.text();
    } catch (const std::exception& e) {
        if (own)
            db_.rollbackTransaction();
        out.error = QStringLiteral("ORA-00600: %1").arg(QString::fromUtf8(e.what()));
    }
    // Done after the rollback above, since finding the words may need to read the database.
    if (!out.ok && out.error.startsWith(QLatin1String(kRefusValidee)))
        out.error = wordsOfValidatedRefusal(out.error);
    return out;
}

} // namespace database
