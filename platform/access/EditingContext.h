#pragma once
// The editing context keeps one record object per row, so that a record fetched in one window
// and selected in another is the same object. It never saves: writes go through procedures.
#include "access/Model.h"
#include "access/Qualifier.h"
#include "access/Record.h"
#include "access/SortOrdering.h"
#include "access/SqlBuilder.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orm {

class AccessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the database layer offers the access layer: a model and a way to read rows.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual const Model& model() const = 0;
    virtual SqlDialect dialect() const = 0;
    // Calls onRow once per row with the row's values by column position; onRow may move them out.
    // Throws AccessError.
    virtual void select(const SqlStatement& statement, const std::function<void(QVariant* values, int count)>& onRow) = 0;
};

struct FetchSpecification {
    QString entityName;
    QualifierPtr qualifier;
    SortOrderings sortOrderings;
    bool refreshesRefetchedObjects = true;
    bool usesDistinct = true;
    int fetchLimit = 0;
    // The caller sorts the records in memory: without a limit the database need not sort them
    // (an ORDER BY can also make SQLite give up a better plan).
    bool sortedInMemory = false;
};

class EditingContext : public QObject {
    Q_OBJECT
public:
    explicit EditingContext(DataSource* source, QObject* parent = nullptr);

    DataSource* dataSource() const { return source_; }
    const Model& model() const { return source_->model(); }

    // Throws QualifierError for a key path the entity does not have, AccessError for a database error.
    QList<RecordPtr> objectsWithFetchSpecification(const FetchSpecification& demande);

    // Reads the record's row again; a row that is gone leaves the record marked deleted.
    void invalidate(const RecordPtr& record);
    void invalidateAll();

    // The record of that key already in memory, or nothing.
    RecordPtr registeredRecord(const QString& entityName, const QVariantList& key) const;
    // A new record that is not inserted (insert: registered in the context). Never saved.
    RecordPtr createRecord(const QString& entityName, bool insert);
    QList<RecordPtr> insertedRecords() const { return inserted_; }
    int registeredCount() const;

    RecordPtr relatedRecord(const Record& source, const Relationship& r);
    QList<RecordPtr> relatedRecords(const Record& source, const Relationship& r);

private:
    DataSource* source_;
    // Records in memory by entity: those with a single integer key by number, others by key text.
    struct Registry {
        QHash<qlonglong, RecordPtr> byNumber;
        QHash<QString, RecordPtr> byText;
    };
    QHash<QString, Registry> registered_;
    QList<RecordPtr> inserted_;

    struct KeyShape {
        QList<int> keyIndexes;
        bool singleInteger = false;
    };
    static KeyShape keyShape(const Entity& e);
    // New records keyed by number, with their place in the fetch: registered once the rows are read.
    using Fresh = std::vector<std::pair<qlonglong, qsizetype>>;
    RecordPtr recordForRow(const Entity& e, const KeyShape& shape, Registry& registry, QVariant* values, bool refresh,
                           Fresh& fresh, qsizetype at);
    static QString keyText(const QVariantList& key);
    // A to-one relationship from one attribute to a single integer key, read straight from the
    // registry: lists follow one for each of thousands of records.
    struct ToOnePath {
        const Entity* destination = nullptr;
        int source = -1; // the source attribute; -1 when the relationship takes the general road
    };
    QHash<const Relationship*, ToOnePath> toOnePaths_;
    const ToOnePath& toOnePath(const Record& source, const Relationship& r);
};

} // namespace orm
