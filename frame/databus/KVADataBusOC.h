#pragma once
// The program's only road to the database: fetches of records, stored-procedure calls each in a
// transaction of its own, stored functions and raw SQL.
#include "access/DisplayGroup.h"
#include "access/EditingContext.h"
#include "database/Database.h"
#include "database/Procedures.h"

#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

// What the window layer lends the data bus: the wait cursor and the main window's title.
struct DataBusHooks {
    std::function<void()> startWaitCursor;
    std::function<void()> stopWaitCursor;
    std::function<void(const QString&)> setMainWindowTitle;
    std::function<QString()> superTitle;
};

class KVADataBusOC {
public:
    using RecordPtr = orm::RecordPtr;
    using Records = QList<orm::RecordPtr>;
    using Sort = orm::SortOrderings;
    using QualifierPtr = orm::QualifierPtr;

    KVADataBusOC() = default;
    // Sets up the data bus on a database and its procedures; a null context means a new one of its own.
    void initDataBusWithModel(database::Database* db, const database::ProcedureRegistry* procedures,
                              orm::EditingContext* context = nullptr);

    void setHooks(DataBusHooks hooks) { hooks_ = std::move(hooks); }

    const orm::Model& dataBusModel() const { return db_->model(); }
    database::Database* dataBusAdaptor() const { return db_; }
    orm::EditingContext* dataBusEditingContext() const { return context_; }

    void clearTable(orm::DisplayGroup* group);
    void notRefreshFetchedObjects() { refreshObjects_ = false; }
    bool refreshObjects() const { return refreshObjects_; }
    // A qualifier from the format alone; nothing (after the error alert) when it does not parse.
    QualifierPtr newCondition(const QString& format);

    void fetchTable(orm::DisplayGroup* group, const QString& entity, const QString& format, const QVariantList& args,
                    const Sort& sort, bool selectFirst);
    void fetchTable(orm::DisplayGroup* group, const QString& entity, QualifierPtr qualifier, const Sort& sort, bool selectFirst);
    void fetchTableWithEOC(orm::EditingContext* ec, orm::DisplayGroup* group, const QString& entity,
                           QualifierPtr qualifier, const Sort& sort, bool selectFirst, bool distinct = true);
    void refetchTable(orm::DisplayGroup* group, const QString& entity);
    void refetchWithSameSelection(orm::DisplayGroup* group, const QString& entity);

    Records fetchArray(const QString& entity, const QString& format, const QVariantList& args, const Sort& sort);
    Records fetchArray(const QString& entity, QualifierPtr qualifier, const Sort& sort);
    Records fetchArrayWithEOC(orm::EditingContext* ec, const QString& entity, QualifierPtr qualifier, const Sort& sort);
    Records fetchArrayWithEOC(orm::EditingContext* ec, const QString& entity, QualifierPtr qualifier, const Sort& sort,
                              bool distinct);
    // limit > 0: at most that many rows, the first in the order of the sort.
    Records fetchArrayWithEOC(orm::EditingContext* ec, const QString& entity, QualifierPtr qualifier, const Sort& sort,
                              bool distinct, bool refresh, int limit = 0);
    Records fetchArrayWithEOCSimple(orm::EditingContext* ec, const QString& entity, QualifierPtr qualifier);

    RecordPtr fetchObject(const QString& entity, const QString& format, const QVariantList& args);
    RecordPtr fetchObject(const QString& entity, QualifierPtr qualifier);
    RecordPtr fetchObjectWithEOC(orm::EditingContext* ec, const QString& entity, QualifierPtr qualifier);

    // Inside a transaction opened here, error alerts wait for its end: a panel waiting for the
    // user must not hold the locks that every other user waits on. They come, in their order,
    // once it is rolled back or committed.
    // Begin and commit answer false after their alert.
    bool beginTransaction();
    void rollbackTransaction();
    bool commitTransaction();

    bool executeProcedure(const QString& name, const QVariantMap& arguments);
    bool executeProcedure(QVariantMap& result, const QString& name, const QVariantMap& arguments);
    const QVariantMap& myExecutedProcResult() const { return result_; }

    // Raw SQL for constant texts; rows keyed Attribute0, Attribute1...; empty on error, no alert.
    QList<QVariantMap> executeSQLQuery(const QString& sql);
    // The same with every value bound in place of a "?" of the text.
    QList<QVariantMap> executeSQLQuery(const QString& sql, const QVariantList& binds);
    // A stored function read as raw rows: one row whose Attribute0 is its answer; empty on error, no alert.
    QList<QVariantMap> executeSQLFunction(const QString& name, const QVariantMap& avec);
    // Rows read with the attributes of the entity, by position, keyed by attribute name.
    QList<QVariantMap> executeSQLQuery(const QString& sql, const QString& withEntity);

    RecordPtr newObjectLikeEntity(const QString& entity, orm::EditingContext* ec = nullptr);
    RecordPtr newObjectInEntity(const QString& entity, orm::EditingContext* ec = nullptr);

    Records fetchEntityName(const QString& entity, QualifierPtr withQualifier, const Sort& withSort);
    // As fetchEntityName, reading at most `limite` rows in the order of the sort (0: no bound).
    Records fetchEntityName(const QString& entity, QualifierPtr withQualifier, const Sort& withSort, int limite);
    Records fetchSansMessageEntityName(const QString& entity, QualifierPtr withQualifier, const Sort& withSort);
    // The matching rows one after another, values by attribute position, as the database gives
    // them (no distinct, no order) and without making records of them: for grids that copy
    // thousands of rows into their cells and keep none. Given attribute names, only those are
    // read (the others stay invalid values). False after the error alert.
    bool parcourirEntityName(const QString& entity, QualifierPtr withQualifier,
                             const std::function<void(const QVariant* valeurs)>& ligne, const QStringList& attributs = {});
    // As fetchTable, then tells the group's delegate displayGroupDidFetchObjects when it wants it.
    void fetchTableWithNomTable(orm::DisplayGroup* group, const QString& withNomTable, QualifierPtr withQualifier,
                                const Sort& withSort, bool selectionnePremier);

    bool executerProcedure(const QString& name, const QVariantMap& avec);
    // Several procedures for one action, in one transaction: all of them or none, and then the
    // alert of the first that failed.
    bool executerProcedures(const QList<QPair<QString, QVariantMap>>& appels);
    // The same, the alert of a failing call headed by its label (the row it writes, ...).
    bool executerProcedures(const QList<QPair<QString, QVariantMap>>& appels, const QStringList& libelles);
    // One call among an action's several, inside its transaction: a refusal whose code ("ORA-20999")
    // is among `sansAlerte` is left for the caller to report (its code under "Erreur" of the result,
    // as for any failure); any other failure's alert is headed by `libelle`.
    bool executerProcedure(const QString& name, const QVariantMap& avec, const QString& libelle, const QStringList& sansAlerte);
    qlonglong executerIntFonction(const QString& name, const QVariantMap& avec);
    QVariant executerNumberFonction(const QString& name, const QVariantMap& avec);
    QString executerStringFonction(const QString& name, const QVariantMap& avec);

    // The parts of an error reason "ORA-NNNNN: message".
    static QString traitementException(const QString& reason);
    static QString traitementCodeException(const QString& reason);
    // What the user reads of an error reason: the message without its leading "ORA-NNNNN: ".
    static QString messageUtilisateur(const QString& reason);

    int myError() const { return myError_; }

private:
    database::Database* db_ = nullptr;
    const database::ProcedureRegistry* procedures_ = nullptr;
    std::unique_ptr<database::ProcedureRunner> runner_;
    std::unique_ptr<orm::EditingContext> ownContext_;
    orm::EditingContext* context_ = nullptr;
    DataBusHooks hooks_;
    QVariantMap result_;
    QVariantMap myDico_;
    bool refreshObjects_ = true;
    int myError_ = 1;
    QString libelleAppel_;
    bool connexionPerdueDite_ = false; // the lost connection was told to the user
    QStringList sansAlerte_;

    QList<QPair<QString, QString>> alertesDifferees_; // title, message

    // The error alert of a failed call; the full reason, code included, goes to the platform log.
    void alerterErreur(const QString& contexte, const QString& reason);
    // An alert now or, with a transaction open, once it ends.
    void alerter(const QString& titre, const QString& message);
    // The alerts that waited for the transaction's end, when it has ended.
    void alerterDifferees();
    void startWait();
    void stopWait();
    bool fetchFailed(const QString& entity, const std::exception& e);
    QList<QVariantMap> rawRows(const QString& sql, const QVariantList& binds, const QString& entity);
};
