/*
 * Fetches rows through a DataSource and turns them into records, giving back the same Record
 * object when a row with a known key comes again. A fetch builds a SELECT, hands each row to
 * recordForRow and looks its key up in the entity's registry, by number for a single integer key
 * and by text otherwise. Invalidating and following relationships are built on that one fetch, so
 * they share the registry. Registered records stay as long as the context, since no method takes
 * them out.
 */
#include "access/EditingContext.h"

#include "foundation/Value.h"

namespace orm {

EditingContext::EditingContext(DataSource* source, QObject* parent) : QObject(parent), source_(source) {}

// The 0x1f after each value keeps ("a", "bc") and ("ab", "c") apart. A key of at least one value
// gives a text that is not null, which recordForRow relies on to tell a text key from a number.
QString EditingContext::keyText(const QVariantList& key)
{
    QString k;
    for (const auto& v : key) {
        k += foundation::displayText(v);
        k += QChar(0x1f);
    }
    return k;
}

EditingContext::KeyShape EditingContext::keyShape(const Entity& e)
{
    KeyShape shape;
    for (const auto& a : e.attributes)
        if (a.primaryKey)
            shape.keyIndexes << a.index;
    shape.singleInteger = shape.keyIndexes.size() == 1 && e.attributes[size_t(shape.keyIndexes.first())].type == AttributeType::Integer;
    return shape;
}

RecordPtr EditingContext::recordForRow(const Entity& e, const KeyShape& shape, Registry& registry, QVariant* row, bool refresh,
                                       Fresh& fresh, qsizetype at)
{
    if (shape.keyIndexes.isEmpty()) // a key-less view: every row its own record
        return std::make_shared<Record>(&e, this, row);
    // The key as the record will hold it; the row's values are taken only for a new or refreshed record.
    auto keyValue = [&](int i) { return coerceToType(row[i], e.attributes[size_t(i)].type); };
    RecordPtr* found = nullptr;
    qlonglong number = 0;
    QString text;
    const QVariant first = keyValue(shape.keyIndexes.first());
    // A single integer key whose value is not a LongLong is looked up by text. registeredRecord
    // makes the same choice, and the two must agree or a registered record is not found.
    if (shape.singleInteger && first.typeId() == QMetaType::LongLong) {
        number = first.toLongLong();
        auto it = registry.byNumber.find(number);
        if (it != registry.byNumber.end())
            found = &*it;
    } else {
        QVariantList key;
        for (int i : shape.keyIndexes)
            key << keyValue(i);
        text = keyText(key);
        auto it = registry.byText.find(text);
        if (it != registry.byText.end())
            found = &*it;
    }
    if (found) {
        if (refresh) {
            Record::Values values;
            Record::takeRow(values, e, row);
            (*found)->setAttributeValues(std::move(values));
            (*found)->setDeleted(false);
        }
        return *found;
    }
    // Built only once the key is read, because the record takes the row's values. A text key is
    // registered at once, a number is only noted in fresh.
    auto rec = std::make_shared<Record>(&e, this, row);
    if (text.isNull())
        fresh.emplace_back(number, at);
    else
        registry.byText.insert(text, rec);
    return rec;
}

QList<RecordPtr> EditingContext::objectsWithFetchSpecification(const FetchSpecification& demande)
{
    const Entity* e = model().entity(demande.entityName);
    if (!e)
        throw AccessError("unknown entity " + demande.entityName.toStdString());
    // With a limit the order decides which rows come back, so the database must sort even when the
    // caller sorts again.
    const bool databaseSorts = !demande.sortedInMemory || demande.fetchLimit > 0;
    const SqlStatement st = buildSelect(model(), *e, demande.qualifier.get(), databaseSorts ? demande.sortOrderings : SortOrderings{},
                                        demande.usesDistinct, source_->dialect(), demande.fetchLimit);
    QList<RecordPtr> out;
    const KeyShape shape = keyShape(*e);
    // This reference is held during the whole select, and QHash may move its entries on insertion:
    // the row callback must not add an entity to registered_.
    Registry& registry = registered_[e->name];
    Fresh fresh;
    source_->select(st, [&](QVariant* values, int count) {
        if (count < int(e->attributes.size()))
            throw AccessError("short row for " + e->name.toStdString());
        out << recordForRow(*e, shape, registry, values, demande.refreshesRefetchedObjects, fresh, out.size());
    });
    if (!fresh.empty()) {
        registry.byNumber.reserve(registry.byNumber.size() + qsizetype(fresh.size())); // grows once
        // With number 7 at places 0 and 3, place 0 registers its record; place 3 then finds it,
        // copies its own values into it when refreshing, and takes over the registered object. If
        // select throws, no number of this fetch is registered.
        for (const auto& [number, at] : fresh) {
            auto it = registry.byNumber.find(number);
            if (it == registry.byNumber.end()) {
                registry.byNumber.insert(number, out[at]);
                continue;
            }
            // The same row twice in one fetch (a join without distinct): one record, as for a row in memory.
            if (demande.refreshesRefetchedObjects) {
                Record::Values values;
                for (int i = 0; i < int(e->attributes.size()); ++i)
                    values.push_back(out[at]->attributeValue(i));
                (*it)->setAttributeValues(std::move(values));
            }
            out[at] = *it;
        }
    }
    return out;
}

// Nothing is converted here: the values must come in the order of primaryKeys and already coerced.
// A number held as an int instead of a LongLong goes to the text lookup and misses the records
// kept by number.
RecordPtr EditingContext::registeredRecord(const QString& entityName, const QVariantList& key) const
{
    auto r = registered_.constFind(entityName);
    if (r == registered_.constEnd())
        return {};
    const Entity* e = model().entity(entityName);
    if (e && key.size() == 1 && keyShape(*e).singleInteger && key.first().typeId() == QMetaType::LongLong)
        return r->byNumber.value(key.first().toLongLong());
    return r->byText.value(keyText(key));
}

int EditingContext::registeredCount() const
{
    int n = 0;
    for (const auto& t : registered_)
        n += int(t.byNumber.size() + t.byText.size());
    return n;
}

void EditingContext::invalidate(const RecordPtr& record)
{
    if (!record || record->editingContext() != this)
        return;
    const Entity& e = record->entity();
    std::vector<QualifierPtr> parts;
    for (const auto* k : e.primaryKeys())
        parts.push_back(Qualifier::comparison(k->name, Qualifier::Op::Equal, record->attributeValue(k->index)));
    if (parts.empty())
        return;
    // The fetch finds a registered record by its key and refreshes that same object, so the
    // returned rows only tell whether the row still exists.
    FetchSpecification demande;
    demande.entityName = e.name;
    demande.qualifier = Qualifier::andOf(parts);
    demande.refreshesRefetchedObjects = true;
    const auto rows = objectsWithFetchSpecification(demande);
    if (rows.isEmpty())
        record->setDeleted(true);
}

void EditingContext::invalidateAll()
{
    for (auto& table : registered_) {
        for (auto& rec : table.byNumber)
            invalidate(rec);
        for (auto& rec : table.byText)
            invalidate(rec);
    }
}

// An unknown entity gives a null pointer here, not an exception. The new record enters inserted_
// at most, so registeredRecord does not find it and invalidateAll skips it.
RecordPtr EditingContext::createRecord(const QString& entityName, bool insert)
{
    const Entity* e = model().entity(entityName);
    if (!e)
        return {};
    auto rec = std::make_shared<Record>(e, this);
    if (insert) {
        rec->setInserted(true);
        inserted_ << rec;
    }
    return rec;
}

const EditingContext::ToOnePath& EditingContext::toOnePath(const Record& source, const Relationship& r)
{
    // Cached by the relationship's address, which holds as long as the model's entities stay in
    // place.
    if (auto it = toOnePaths_.constFind(&r); it != toOnePaths_.constEnd())
        return *it;
    ToOnePath path;
    path.destination = &model().entityOrThrow(r.destination);
    const KeyShape shape = keyShape(*path.destination);
    if (shape.singleInteger && r.joins.size() == 1
        && r.joins.front().destinationAttribute == path.destination->attributes[size_t(shape.keyIndexes.first())].name)
        path.source = source.entity().attributeIndex(r.joins.front().sourceAttribute);
    return *toOnePaths_.insert(&r, path);
}

RecordPtr EditingContext::relatedRecord(const Record& source, const Relationship& r)
{
    const ToOnePath& path = toOnePath(source, r);
    if (path.source >= 0) {
        const QVariant& v = source.attributeValue(path.source);
        if (foundation::isEmptyValue(v))
            return {};
        const QVariant key = coerceToType(v, AttributeType::Integer);
        if (key.typeId() == QMetaType::LongLong)
            if (auto t = registered_.constFind(path.destination->name); t != registered_.constEnd())
                if (RecordPtr rec = t->byNumber.value(key.toLongLong()))
                    return rec;
    }
    const Entity& dst = *path.destination;
    // When the join lands on the destination's key, the record may be in memory already.
    const auto keys = dst.primaryKeys();
    // The key is built in the order of the primary keys, not of the joins, because keyText depends
    // on the order. If one key column has no join, onKey turns false and the query below is used.
    if (keys.size() == r.joins.size()) {
        QVariantList key;
        bool onKey = true;
        for (const auto* k : keys) {
            bool found = false;
            for (const auto& j : r.joins)
                if (j.destinationAttribute == k->name) {
                    const QVariant v = source.valueForKey(j.sourceAttribute);
                    if (foundation::isEmptyValue(v))
                        return {};
                    key << coerceToType(v, k->type);
                    found = true;
                }
            onKey = onKey && found;
        }
        if (onKey)
            if (auto rec = registeredRecord(dst.name, key))
                return rec;
    }
    std::vector<QualifierPtr> parts;
    for (const auto& j : r.joins) {
        const QVariant v = source.valueForKey(j.sourceAttribute);
        if (foundation::isEmptyValue(v))
            return {};
        parts.push_back(Qualifier::comparison(j.destinationAttribute, Qualifier::Op::Equal, v));
    }
    // No refresh: a record already in memory keeps its values when it is reached through a
    // relationship.
    FetchSpecification demande;
    demande.entityName = dst.name;
    demande.qualifier = Qualifier::andOf(parts);
    demande.refreshesRefetchedObjects = false;
    demande.fetchLimit = 1;
    const auto rows = objectsWithFetchSpecification(demande);
    return rows.isEmpty() ? RecordPtr() : rows.first();
}

// Asks the database each time, as the registry cannot tell whether it holds all the matching rows.
// One empty source value gives an empty list without a query.
QList<RecordPtr> EditingContext::relatedRecords(const Record& source, const Relationship& r)
{
    std::vector<QualifierPtr> parts;
    for (const auto& j : r.joins) {
        const QVariant v = source.valueForKey(j.sourceAttribute);
        if (foundation::isEmptyValue(v))
            return {};
        parts.push_back(Qualifier::comparison(j.destinationAttribute, Qualifier::Op::Equal, v));
    }
    FetchSpecification demande;
    demande.entityName = r.destination;
    demande.qualifier = Qualifier::andOf(parts);
    demande.refreshesRefetchedObjects = false;
    return objectsWithFetchSpecification(demande);
}

} // namespace orm
