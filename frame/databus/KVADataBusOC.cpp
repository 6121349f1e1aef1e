/*
 * Runs record fetches, procedure calls and raw SQL on one database, answering failures with empty
 * or false results. initDataBusWithModel must come first, since the rest relies on the database,
 * context and runner it sets. Record fetches funnel into the longest fetchArrayWithEOC, which uses
 * up the refresh flag; procedure calls funnel into executeProcedure, which fills a result
 * dictionary. Errors to be told go through fetchFailed or alerterErreur to alerter, whose queue
 * holds them while a transaction is open. The call's label and its silenced codes are members set
 * around a single call.
 */
#include "KVADataBusOC.h"

#include "access/SqlBuilder.h"
#include "foundation/PlatformLog.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QRegularExpression>

#include <vector>

KVADataBusOC::Records KVADataBusOC::fetchArray(const QString& entity, QualifierPtr qualifier, const Sort& sort)
{
    // The refresh flag serves one fetch: after notRefreshFetchedObjects() this call passes false,
    // then fetchArrayWithEOC, or fetchFailed on an error, sets it back to true.
    return fetchArrayWithEOC(context_, entity, std::move(qualifier), sort, true, refreshObjects_);
}

// Can be called again to move the bus to another database. db must not be null, as it is
// dereferenced at once; a context passed in stays the caller's to delete, while one made here
// belongs to the bus.
void KVADataBusOC::initDataBusWithModel(database::Database* db, const database::ProcedureRegistry* procedures,
                                        orm::EditingContext* context)
{
    result_.clear();
    refreshObjects_ = true;
    // Only a new set-up rearms the lost-connection alert; a later successful fetch does not.
    connexionPerdueDite_ = false;
    db_ = db;
    procedures_ = procedures;
    // Static, so that the empty registry outlives any runner built on it when no procedures are
    // given.
    static const database::ProcedureRegistry none;
    runner_ = std::make_unique<database::ProcedureRunner>(*db_, procedures_ ? *procedures_ : none);
    if (context) {
        context_ = context;
    } else {
        ownContext_ = std::make_unique<orm::EditingContext>(db_);
        context_ = ownContext_.get();
    }
}

void KVADataBusOC::startWait()
{
    if (hooks_.startWaitCursor)
        hooks_.startWaitCursor();
}

void KVADataBusOC::stopWait()
{
    if (hooks_.stopWaitCursor)
        hooks_.stopWaitCursor();
}

// Shared ending of the failed reads. It restores the flag and the cursor that the interrupted
// fetch would have restored, so a caller returns straight after it; the false answer lets
// parcourirEntityName return it directly.
bool KVADataBusOC::fetchFailed(const QString& entity, const std::exception& e)
{
    // A failed fetch is reported and answers nothing rather than ending the program.
    refreshObjects_ = true;
    // The wait cursor goes before the alert, which may hold a panel open until the user answers.
    stopWait();
    const QString reason = QString::fromUtf8(e.what());
    foundation::platformLog(QStringLiteral("%1 : %2").arg(entity, reason));
    // The lost connection is no matter of the entity read, and is said once: the reads after it
    // answer nothing without a word more (every window would ask again on its own).
    if (database::estConnexionPerdue(reason)) {
        if (!connexionPerdueDite_)
            alerter(QStringLiteral("ERREUR..."), messageUtilisateur(reason));
        connexionPerdueDite_ = true;
        return false;
    }
    // The log keeps the full reason, whereas the user sees the entity and the message without its
    // leading code: "ORA-00942: table absente" on entity X is shown as "X : table absente".
    alerter(QStringLiteral("ERREUR..."), QStringLiteral("%1 : %2").arg(entity, messageUtilisateur(reason)));
    return false;
}

void KVADataBusOC::clearTable(orm::DisplayGroup* group)
{
    if (!group)
        return;
    group->setObjectArray({});
    group->redisplay();
}

KVADataBusOC::QualifierPtr KVADataBusOC::newCondition(const QString& format)
{
    try {
        return orm::Qualifier::parse(format);
    } catch (const std::exception& e) {
        // No entity is known here, so the format itself names the failure in the log and the
        // alert.
        fetchFailed(format, e);
        return nullptr;
    }
}

void KVADataBusOC::fetchTable(orm::DisplayGroup* group, const QString& entity, const QString& format,
                              const QVariantList& args, const Sort& sort, bool selectFirst)
{
    QualifierPtr q;
    try {
        q = orm::Qualifier::parse(format, args);
    } catch (const std::exception& e) {
        fetchFailed(entity, e);
        // The group is emptied so that rows of an earlier search do not pass for the answer to
        // this one.
        clearTable(group);
        return;
    }
    fetchTableWithEOC(context_, group, entity, q, sort, selectFirst, true);
}

void KVADataBusOC::fetchTable(orm::DisplayGroup* group, const QString& entity, QualifierPtr qualifier,
                              const Sort& sort, bool selectFirst)
{
    fetchTableWithEOC(context_, group, entity, std::move(qualifier), sort, selectFirst, true);
}

// Loads a group and leaves in it the qualifier and orderings that refetchTable reads back later. A
// failed fetch gives no records, so the group ends up empty after the alert.
void KVADataBusOC::fetchTableWithEOC(orm::EditingContext* ec, orm::DisplayGroup* group, const QString& entity,
                                     QualifierPtr qualifier, const Sort& sort, bool selectFirst, bool distinct)
{
    if (!group)
        return;
    startWait();
    // Set before setObjectArray, so the choice is already in place when the new rows arrive.
    group->setSelectsFirstObjectAfterFetch(selectFirst);
    group->setFetchQualifier(qualifier);
    // An empty sort does not wipe orderings the group already has, but the fetch below still
    // receives the empty sort, not the group's.
    if (!sort.isEmpty() || group->sortOrderings().isEmpty())
        group->setSortOrderings(sort);
    const Records records = fetchArrayWithEOC(ec, entity, qualifier, sort, distinct, refreshObjects_);
    group->setObjectArray(records);
    refreshObjects_ = true;
    stopWait();
}

void KVADataBusOC::refetchTable(orm::DisplayGroup* group, const QString& entity)
{
    if (!group)
        return;
    // Replays the qualifier and orderings kept in the group, so it repeats the last
    // fetchTableWithEOC unless they were changed since. No first row is selected, which leaves the
    // selection to the caller.
    fetchTableWithEOC(context_, group, entity, group->fetchQualifier(), group->sortOrderings(), false, true);
}

// Keeps the position, not the record: if rows were added or removed before it, another record may
// end up selected. A group showing nothing is not read again at all.
void KVADataBusOC::refetchWithSameSelection(orm::DisplayGroup* group, const QString& entity)
{
    if (!group || group->displayedObjects().isEmpty())
        return;
    // Taken before the refetch replaces the rows. Only the first of several selected rows is kept,
    // and no selection counts as row 0.
    const int index = group->selectionIndexes().isEmpty() ? 0 : group->selectionIndexes().first();
    refetchTable(group, entity);
    const int n = group->count();
    if (n == 0) {
        group->clearSelection();
        return;
    }
    // Falls back to the last row when the list has shrunk: index 4 with 3 rows left selects index
    // 2.
    group->setSelectionIndexes({index < n ? index : n - 1});
}

KVADataBusOC::Records KVADataBusOC::fetchArray(const QString& entity, const QString& format, const QVariantList& args,
                                               const Sort& sort)
{
    QualifierPtr q;
    try {
        q = orm::Qualifier::parse(format, args);
    } catch (const std::exception& e) {
        fetchFailed(entity, e);
        return {};
    }
    return fetchArray(entity, q, sort);
}

KVADataBusOC::Records KVADataBusOC::fetchArrayWithEOC(orm::EditingContext* ec, const QString& entity,
                                                      QualifierPtr qualifier, const Sort& sort)
{
    return fetchArrayWithEOC(ec, entity, std::move(qualifier), sort, true, refreshObjects_);
}

KVADataBusOC::Records KVADataBusOC::fetchArrayWithEOC(orm::EditingContext* ec, const QString& entity,
                                                      QualifierPtr qualifier, const Sort& sort, bool distinct)
{
    return fetchArrayWithEOC(ec, entity, std::move(qualifier), sort, distinct, refreshObjects_);
}

// Where the record fetches end up. An exception is reported and becomes an empty list, so a caller
// cannot tell from the answer whether nothing matched or the read failed.
KVADataBusOC::Records KVADataBusOC::fetchArrayWithEOC(orm::EditingContext* ec, const QString& entity,
                                                      QualifierPtr qualifier, const Sort& sort, bool distinct, bool refresh,
                                                      int limit)
{
    startWait();
    orm::FetchSpecification demande;
    demande.entityName = entity;
    demande.qualifier = std::move(qualifier);
    demande.sortOrderings = sort;
    demande.refreshesRefetchedObjects = refresh;
    demande.usesDistinct = distinct;
    demande.fetchLimit = limit;
    demande.sortedInMemory = true; // below
    Records records;
    try {
        // A null ec stands for the bus's own context.
        records = (ec ? ec : context_)->objectsWithFetchSpecification(demande);
    } catch (const std::exception& e) {
        fetchFailed(entity, e);
        // fetchFailed has already reset the flag and stopped the wait; stopping it again here
        // would unbalance the start and stop calls.
        return {};
    }
    // The ordering is applied to the records here, as sortedInMemory announced to the fetch; the
    // two go together.
    if (!sort.isEmpty() && !records.isEmpty())
        orm::sortRecords(records, sort);
    refreshObjects_ = true;
    stopWait();
    return records;
}

// Fetches without sort or distinct and with a forced refresh. The flag is saved and put back
// because the inner fetch sets it to true, which would use up a notRefreshFetchedObjects() meant
// for the next ordinary fetch.
KVADataBusOC::Records KVADataBusOC::fetchArrayWithEOCSimple(orm::EditingContext* ec, const QString& entity,
                                                            QualifierPtr qualifier)
{
    const bool keep = refreshObjects_;
    Records r = fetchArrayWithEOC(ec, entity, std::move(qualifier), {}, false, true);
    refreshObjects_ = keep;
    return r;
}

KVADataBusOC::RecordPtr KVADataBusOC::fetchObject(const QString& entity, const QString& format, const QVariantList& args)
{
    QualifierPtr q;
    try {
        q = orm::Qualifier::parse(format, args);
    } catch (const std::exception& e) {
        fetchFailed(entity, e);
        return {};
    }
    return fetchObject(entity, q);
}

KVADataBusOC::RecordPtr KVADataBusOC::fetchObject(const QString& entity, QualifierPtr qualifier)
{
    return fetchObjectWithEOC(context_, entity, std::move(qualifier));
}

// Reads the matching rows without limit or sort and keeps the first, so the qualifier should
// identify one record. The null answer covers both no match and a failed fetch.
KVADataBusOC::RecordPtr KVADataBusOC::fetchObjectWithEOC(orm::EditingContext* ec, const QString& entity,
                                                         QualifierPtr qualifier)
{
    const Records r = fetchArrayWithEOC(ec, entity, std::move(qualifier), {}, true, refreshObjects_);
    return r.isEmpty() ? RecordPtr() : r.first();
}

void KVADataBusOC::alerterErreur(const QString& contexte, const QString& reason)
{
    // The code is for whoever reads the log; the user reads the message.
    foundation::platformLog(contexte.isEmpty() ? reason : contexte + QStringLiteral(" : ") + reason);
    // A write is always answered; the reads after it need not say it again.
    if (database::estConnexionPerdue(reason))
        connexionPerdueDite_ = true;
    const QString message = messageUtilisateur(reason);
    // The label, set only for the length of a call, goes on its own first line: "Ligne 3" and
    // "ORA-20999: Refus" give "Ligne 3", then "Refus".
    alerter(QStringLiteral("ERREUR..."), libelleAppel_.isEmpty() ? message : libelleAppel_ + QLatin1Char('\n') + message);
}

void KVADataBusOC::alerter(const QString& titre, const QString& message)
{
    // Queued even when it can be shown at once, so that it comes after the alerts already waiting.
    alertesDifferees_ << qMakePair(titre, message);
    alerterDifferees();
}

void KVADataBusOC::alerterDifferees()
{
    // Looks at the database itself, so a transaction opened directly on it holds the alerts too.
    // If it is also ended there, they stay queued until the next alert, or the next commit or
    // rollback through the bus.
    if (db_ && db_->inTransaction())
        return;
    while (!alertesDifferees_.isEmpty()) {
        // Taken off the queue before the panel opens, so a call coming back here meanwhile would
        // not show it twice.
        const auto [titre, message] = alertesDifferees_.takeFirst();
        ui::Alert::run(titre, message, QStringLiteral("OK"));
    }
}

bool KVADataBusOC::beginTransaction()
{
    try {
        db_->beginTransaction();
        return true;
    } catch (const database::DatabaseError& e) {
        alerterErreur({}, e.text());
        return false;
    }
}

void KVADataBusOC::rollbackTransaction()
{
    db_->rollbackTransaction();
    // Must follow the rollback: before it the transaction is still open and the alerts would stay
    // queued.
    alerterDifferees();
}

bool KVADataBusOC::commitTransaction()
{
    bool ok = true;
    try {
        db_->commitTransaction();
    } catch (const database::DatabaseError& e) {
        ok = false;
        alerterErreur({}, e.text()); // after those of the calls, once the failed commit has rolled back
    }
    // After a successful commit this shows what was queued during the transaction; after a failed
    // one it finds only what alerterErreur could not show.
    alerterDifferees();
    return ok;
}

bool KVADataBusOC::executeProcedure(const QString& name, const QVariantMap& arguments)
{
    // Uses the bus's shared dictionary, the one myExecutedProcResult() gives; the overload below
    // lets a caller keep its results apart.
    return executeProcedure(result_, name, arguments);
}

bool KVADataBusOC::executeProcedure(QVariantMap& result, const QString& name, const QVariantMap& arguments)
{
    // The dictionary is shared and kept between calls; what this procedure returns is removed
    // first, so a caller never reads a key of an earlier call as its own.
    if (const orm::Procedure* p = db_->model().procedure(name))
        for (const QString& out : p->outputNames())
            result.remove(out);
    startWait();
    const database::CallOutcome outcome = runner_->call(name, arguments);
    stopWait();
    if (!outcome.ok) {
        // myError_ reads backwards from its name: 0 after a failure, 1 after a success.
        myError_ = 0;
        // Compares the bare code, so "ORA-20999: Refus" matches a listed "ORA-20999". The refusal
        // is still logged, and false still returned with the two keys below, for the caller to
        // report it.
        if (sansAlerte_.contains(traitementCodeException(outcome.error)))
            foundation::platformLog(name + QStringLiteral(" : ") + outcome.error);
        else
            alerterErreur(name, outcome.error);
        result.insert(QStringLiteral("Erreur"), traitementCodeException(outcome.error));
        result.insert(QStringLiteral("Message"), traitementException(outcome.error));
        return false;
    }
    myError_ = 1;
    myDico_ = outcome.outputs;
    // Merged, not replaced: keys left by other procedures remain, so a caller should read only the
    // outputs of the one it called, and "Erreur" and "Message" only after a false answer.
    for (auto it = outcome.outputs.begin(); it != outcome.outputs.end(); ++it)
        result.insert(it.key(), it.value());
    return true;
}

QString KVADataBusOC::messageUtilisateur(const QString& reason)
{
    static const QRegularExpression code(QStringLiteral("^ORA-\\d{5}:\\s*"));
    QString message = reason;
    message.remove(code);
    // A reason made of the code alone would leave nothing to read, so it is then shown whole.
    return message.isEmpty() ? reason : message;
}

// "ORA-20999: Refus" gives "ORA-20999"; a reason without a colon comes back whole.
QString KVADataBusOC::traitementCodeException(const QString& reason)
{
    const int colon = reason.indexOf(QLatin1Char(':'));
    return colon < 0 ? reason : reason.left(colon);
}

QString KVADataBusOC::traitementException(const QString& reason)
{
    if (reason.size() <= 11)
        return {};
    // 11 is the length of "ORA-20999: ", with its space. The text is then cut at the next "ORA",
    // which drops the stacked errors: "ORA-20999: Refus ORA-06512: ..." gives "Refus ".
    const QString rest = reason.mid(11);
    const int ora = rest.indexOf(QLatin1String("ORA"));
    return ora < 0 ? rest : rest.left(ora);
}

QList<QVariantMap> KVADataBusOC::rawRows(const QString& sql, const QVariantList& binds, const QString& entity)
{
    QList<QVariantMap> out;
    const orm::Entity* e = entity.isEmpty() ? nullptr : db_->model().entity(entity);
    // An unknown entity answers nothing, and the SQL is not run.
    if (!entity.isEmpty() && !e)
        return out;
    try {
        for (const QVariantList& row : db_->rows(sql, binds)) {
            QVariantMap m;
            for (int i = 0; i < row.size(); ++i) {
                if (e) {
                    // Columns are matched by position, so the SQL must select them in the order of
                    // the entity's attributes. Columns beyond the last attribute are dropped.
                    if (i < int(e->attributes.size()))
                        m.insert(e->attributes[size_t(i)].name, orm::coerceToType(row[i], e->attributes[size_t(i)].type));
                } else {
                    m.insert(QStringLiteral("Attribute%1").arg(i), row[i]);
                }
            }
            out << m;
        }
    } catch (const std::exception&) {
        // Rows already read are dropped too: the answer is the whole result or nothing.
        return {}; // raw SQL fails quietly
    }
    return out;
}

QList<QVariantMap> KVADataBusOC::executeSQLQuery(const QString& sql) { return rawRows(sql, {}, {}); }

QList<QVariantMap> KVADataBusOC::executeSQLQuery(const QString& sql, const QVariantList& binds)
{
    return rawRows(sql, binds, {});
}

QList<QVariantMap> KVADataBusOC::executeSQLFunction(const QString& name, const QVariantMap& avec)
{
    const orm::Procedure* p = db_->model().procedure(name);
    if (!p || !p->isFunction)
        return {};
    // Calls the runner directly, so neither the shared result, myError() nor the alerts are
    // touched.
    const database::CallOutcome outcome = runner_->call(name, avec);
    if (!outcome.ok)
        return {}; // as raw SQL: fails quietly
    return {QVariantMap{{QStringLiteral("Attribute0"), outcome.outputs.value(QStringLiteral("returnValue"))}}};
}

QList<QVariantMap> KVADataBusOC::executeSQLQuery(const QString& sql, const QString& withEntity)
{
    return rawRows(sql, {}, withEntity);
}

KVADataBusOC::RecordPtr KVADataBusOC::newObjectLikeEntity(const QString& entity, orm::EditingContext* ec)
{
    // A null ec means the bus's context. The flag passed to createRecord is the only difference
    // from newObjectInEntity.
    return (ec ? ec : context_)->createRecord(entity, false);
}

KVADataBusOC::RecordPtr KVADataBusOC::newObjectInEntity(const QString& entity, orm::EditingContext* ec)
{
    return (ec ? ec : context_)->createRecord(entity, true);
}

KVADataBusOC::Records KVADataBusOC::fetchEntityName(const QString& entity, QualifierPtr withQualifier, const Sort& withSort)
{
    // The title is built before the qualifier is moved into the fetch, since toString() needs it.
    if (hooks_.setMainWindowTitle)
        hooks_.setMainWindowTitle(QStringLiteral("Veuillez Patienter, RECHERCHE : %1 -> %2")
                                      .arg(entity, withQualifier ? withQualifier->toString() : QStringLiteral("(null)")));
    Records r = fetchSansMessageEntityName(entity, std::move(withQualifier), withSort);
    // Reached after a failed fetch as well, because the error was caught below; the title does not
    // stay on the search message.
    if (hooks_.setMainWindowTitle)
        hooks_.setMainWindowTitle(hooks_.superTitle ? hooks_.superTitle() : QString());
    return r;
}

KVADataBusOC::Records KVADataBusOC::fetchEntityName(const QString& entity, QualifierPtr withQualifier, const Sort& withSort,
                                                    int limite)
{
    // A negative limit counts as no bound, like 0.
    if (limite <= 0)
        return fetchEntityName(entity, std::move(withQualifier), withSort);
    if (hooks_.setMainWindowTitle)
        hooks_.setMainWindowTitle(QStringLiteral("Veuillez Patienter, RECHERCHE : %1 -> %2")
                                      .arg(entity, withQualifier ? withQualifier->toString() : QStringLiteral("(null)")));
    Records r = fetchArrayWithEOC(context_, entity, std::move(withQualifier), withSort, true, refreshObjects_, limite);
    if (hooks_.setMainWindowTitle)
        hooks_.setMainWindowTitle(hooks_.superTitle ? hooks_.superTitle() : QString());
    return r;
}

KVADataBusOC::Records KVADataBusOC::fetchSansMessageEntityName(const QString& entity, QualifierPtr withQualifier,
                                                               const Sort& withSort)
{
    // The wait pairs nest, as fetchArrayWithEOC opens its own inside this one; the hooks receive
    // start, start, stop, stop.
    startWait();
    Records r = fetchArray(entity, std::move(withQualifier), withSort);
    stopWait();
    return r;
}

// The values passed to `ligne` are to be used or copied during the call, as the array may be
// filled again for the next row. An exception thrown by `ligne` itself ends the reading and is
// reported like a database error.
bool KVADataBusOC::parcourirEntityName(const QString& entity, QualifierPtr withQualifier,
                                       const std::function<void(const QVariant* valeurs)>& ligne, const QStringList& attributs)
{
    startWait();
    try {
        const orm::Entity& e = db_->model().entityOrThrow(entity);
        orm::SqlStatement st = orm::buildSelect(db_->model(), e, withQualifier.get(), {}, false, db_->dialect());
        // The columns asked for in place of all of them: a view of twenty columns read by the
        // ten thousand rows costs by the column.
        QList<int> positions;
        if (!attributs.isEmpty()) {
            QStringList toutes, lues;
            for (const auto& a : e.attributes)
                toutes << QStringLiteral("t0.") + a.column;
            const QString debut = QStringLiteral("SELECT %1 FROM ").arg(toutes.join(QStringLiteral(", ")));
            // The shorter list replaces the full one only if the statement begins exactly as
            // expected; otherwise it is left alone and every column is read, which `ligne` can use
            // just the same.
            if (st.sql.startsWith(debut)) {
                // Unknown and repeated names are skipped. If none is left, positions stays empty
                // and all the columns are read.
                for (const QString& nom : attributs)
                    if (const int i = e.attributeIndex(nom); i >= 0 && !positions.contains(i)) {
                        positions << i;
                        lues << toutes[i];
                    }
                if (!positions.isEmpty())
                    st.sql = QStringLiteral("SELECT %1 FROM ").arg(lues.join(QStringLiteral(", "))) + st.sql.mid(debut.size());
            }
        }
        if (positions.isEmpty()) {
            db_->select(st, [&](QVariant* valeurs, int) { ligne(valeurs); });
        } else {
            // One slot per attribute, so `ligne` finds a value at its usual index however few
            // columns are read. The slots serve for every row, and those not asked for stay
            // invalid.
            std::vector<QVariant> valeurs(size_t(e.attributes.size()));
            db_->select(st, [&](QVariant* lus, int n) {
                // Column k of the shortened select belongs to attribute positions[k]. With
                // attributes a, b, c and a request for c then a, positions is {2, 0}: the first
                // column read goes to slot 2, the second to slot 0.
                for (int k = 0; k < n; ++k)
                    valeurs[size_t(positions[k])].swap(lus[k]); // the member swap: no move of a value
                ligne(valeurs.data());
            });
        }
    } catch (const std::exception& ex) {
        return fetchFailed(entity, ex);
    }
    stopWait();
    return true;
}

void KVADataBusOC::fetchTableWithNomTable(orm::DisplayGroup* group, const QString& withNomTable,
                                          QualifierPtr withQualifier, const Sort& withSort, bool selectionnePremier)
{
    fetchTable(group, withNomTable, std::move(withQualifier), withSort, selectionnePremier);
    // The delegate is told after a failed fetch too, with the group then empty.
    if (group && group->delegate() && group->delegate()->respondsToDidFetchObjects())
        group->delegate()->displayGroupDidFetchObjects(group, group->displayedObjects());
}

bool KVADataBusOC::executerProcedure(const QString& name, const QVariantMap& avec) { return executeProcedure(name, avec); }

bool KVADataBusOC::executerProcedures(const QList<QPair<QString, QVariantMap>>& appels) { return executerProcedures(appels, {}); }

bool KVADataBusOC::executerProcedures(const QList<QPair<QString, QVariantMap>>& appels, const QStringList& libelles)
{
    // Runs one end of the transaction, begin or commit, given as a member pointer, so both report
    // a failure alike and set myError_ to 0.
    const auto transaction = [this](void (database::Database::*etape)()) {
        try {
            (db_->*etape)();
            return true;
        } catch (const database::DatabaseError& e) {
            myError_ = 0;
            alerterErreur({}, e.text());
            return false;
        }
    };
    if (!transaction(&database::Database::beginTransaction))
        return false;
    for (int i = 0; i < appels.size(); ++i) {
        // value(i) gives an empty label when the list is shorter than the calls, and the alert
        // then has no heading.
        libelleAppel_ = libelles.value(i);
        const bool ok = executeProcedure(appels[i].first, appels[i].second);
        libelleAppel_.clear();
        if (!ok) {
            // Stops at the first refusal: if the second of three calls fails, the first is undone
            // and the third never runs. The alert queued by executeProcedure appears once the
            // rollback has released the locks.
            rollbackTransaction(); // then the call's alert
            return false;
        }
    }
    const bool ok = transaction(&database::Database::commitTransaction);
    alerterDifferees();
    return ok;
}

bool KVADataBusOC::executerProcedure(const QString& name, const QVariantMap& avec, const QString& libelle, const QStringList& sansAlerte)
{
    // The label and the silenced codes reach executeProcedure through members, not arguments. They
    // must be cleared after the call, or later failures would carry this label and later refusals
    // with these codes would raise no alert.
    libelleAppel_ = libelle;
    sansAlerte_ = sansAlerte;
    const bool ok = executeProcedure(name, avec);
    libelleAppel_.clear();
    sansAlerte_.clear();
    return ok;
}

qlonglong KVADataBusOC::executerIntFonction(const QString& name, const QVariantMap& avec)
{
    if (!executeProcedure(name, avec))
        return 0;
    return result_.value(QStringLiteral("returnValue")).toLongLong();
}

QVariant KVADataBusOC::executerNumberFonction(const QString& name, const QVariantMap& avec)
{
    if (!executeProcedure(name, avec))
        return QVariant(0);
    // The value keeps the type the procedure runner gave it, unlike the integer form, which
    // converts it.
    return result_.value(QStringLiteral("returnValue"));
}

QString KVADataBusOC::executerStringFonction(const QString& name, const QVariantMap& avec)
{
    // An empty text may likewise mean a failure that was already reported.
    if (!executeProcedure(name, avec))
        return {};
    return foundation::displayText(result_.value(QStringLiteral("returnValue")));
}
