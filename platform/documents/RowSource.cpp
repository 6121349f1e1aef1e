/*
 * Reads report values by dotted key path: RecordRows hands the whole path to its record, while
 * MapRows walks its map with the free valueForKeyPath.
 */
#include "documents/RowSource.h"

namespace documents {

QVariant valueForKeyPath(const QVariant& start, const QString& keyPath)
{
    QVariant current = start;
    const QStringList keys = keyPath.split(QLatin1Char('.'));
    for (int i = 0; i < keys.size(); ++i) {
        // Tested before the map: once a record is reached it resolves the remaining keys itself.
        // For "a.b.c" with a record under "a", it is asked for "b.c".
        if (const orm::RecordPtr rec = orm::recordFromVariant(current))
            return rec->valueForKeyPath(keys.mid(i).join(QLatin1Char('.')));
        if (current.metaType().id() != QMetaType::QVariantMap)
            return {};
        const QVariantMap map = current.toMap();
        auto it = map.constFind(keys[i]);
        if (it == map.constEnd())
            return {};
        current = *it;
    }
    return current;
}

QVariant RecordRows::value(int row, const QString& keyPath) const
{
    // A null record reads as no value, like a row out of range.
    if (row < 0 || row >= records_.size() || !records_[row])
        return {};
    return records_[row]->valueForKeyPath(keyPath);
}

QVariant MapRows::value(int row, const QString& keyPath) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    return valueForKeyPath(QVariant(rows_[row]), keyPath);
}

} // namespace documents
