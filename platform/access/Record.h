#pragma once
// A record: one row of an entity, read as attribute values; relationships followed by key paths.
// Values set in memory are never written back: writes go through stored procedures.
#include "access/Model.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QVarLengthArray>
#include <QVector>

#include <memory>
#include <optional>

namespace orm {

class EditingContext;
class Record;
using RecordPtr = std::shared_ptr<Record>;

class Record : public std::enable_shared_from_this<Record> {
public:
    // Attribute values by index; most entities' fit in the record itself (one allocation less per row).
    using Values = QVarLengthArray<QVariant, 8>;

    Record(const Entity* entity, EditingContext* context);
    Record(const Entity* entity, EditingContext* context, Values values);
    // A record of a row read from the database, see takeRow.
    Record(const Entity* entity, EditingContext* context, QVariant* row);
    // Appends a row's values (by attribute index) converted to the attributes' types; values
    // already of their type are moved out of the row.
    static void takeRow(Values& out, const Entity& entity, QVariant* row);

    const Entity& entity() const { return *entity_; }
    const QString& entityName() const { return entity_->name; }
    EditingContext* editingContext() const;

    // An attribute answers its value (the null value when empty); a to-one relationship the
    // related record (a QVariant holding a RecordPtr) or the null value; a to-many relationship
    // a QVariantList of records; a key set in memory its value; anything else no value.
    QVariant valueForKey(const QString& key) const;
    // "toVrelFormationAnnee.fannDebut"; through a to-many relationship the answer is a list.
    QVariant valueForKeyPath(const QString& path) const;
    void takeValueForKey(const QVariant& value, const QString& key);
    // Keys set in memory that are no attribute (they are read before relationships).
    bool hasValuesInMemory() const { return !extra_.isEmpty(); }

    const QVariant& attributeValue(int index) const { return values_[index]; }
    void setAttributeValues(Values values);
    QVariantMap snapshot() const;

    RecordPtr toOne(const Relationship& r) const;
    QList<RecordPtr> toMany(const Relationship& r) const;

    bool isInserted() const { return inserted_; }
    void setInserted(bool v) { inserted_ = v; }
    bool isDeleted() const { return deleted_; } // its row was gone when last refreshed
    void setDeleted(bool v) { deleted_ = v; }

private:
    const Entity* entity_;
    QPointer<EditingContext> context_;
    Values values_;
    QHash<QString, QVariant> extra_;
    bool inserted_ = false;
    bool deleted_ = false;
};

// One key read from many records as valueForKey reads it, its attribute or relationship looked
// up again only when the entity changes: grids read the same keys from thousands of records.
class KeyReader {
public:
    explicit KeyReader(QString key) : key_(std::move(key)) {}
    QVariant value(const Record& r) const;
    // The record of a to-one relationship, or null.
    RecordPtr record(const Record& r) const;

private:
    void lookUp(const Record& r) const;
    QString key_;
    mutable const Entity* entity_ = nullptr;
    mutable int index_ = -1;
    mutable const Relationship* toOne_ = nullptr;
};

// The record held by a QVariant, or null.
RecordPtr recordFromVariant(const QVariant& v);
// The rest of a key path read from the value of its first key (a record, a list of them or empty).
QVariant valueForKeyPathFrom(const QVariant& head, const QString& rest);
QVariant variantFromRecord(const RecordPtr& r);

// Converts a value read from a database (or given by a caller) to the attribute's type; a value
// that is none of that type comes back as it was (an integer loses a fraction).
QVariant coerceToType(const QVariant& v, AttributeType type);
// The value as one of the attribute's type, or nothing when it is none without loss: a text that
// reads as no number or date, a number with a fraction or past the range of an integer, an
// infinity or not-a-number. A null value answers the null value.
std::optional<QVariant> exactValueOfType(const QVariant& v, AttributeType type);

} // namespace orm

Q_DECLARE_METATYPE(orm::RecordPtr)
