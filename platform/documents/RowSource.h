#pragma once
// The rows a report prints: each read by key path ("toVrelMaquetteUe.mueCode"), whether they are
// records of the access layer or plain maps built by a module.
#include "access/Record.h"

#include <QList>
#include <QVariantMap>

namespace documents {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int count() const = 0;
    // No value (an invalid QVariant) when the path leads nowhere.
    virtual QVariant value(int row, const QString& keyPath) const = 0;
};

class RecordRows : public RowSource {
public:
    explicit RecordRows(QList<orm::RecordPtr> records) : records_(std::move(records)) {}
    int count() const override { return int(records_.size()); }
    QVariant value(int row, const QString& keyPath) const override;

private:
    QList<orm::RecordPtr> records_;
};

// Maps whose values may be maps again, or records, followed by the rest of the path.
class MapRows : public RowSource {
public:
    explicit MapRows(QList<QVariantMap> rows) : rows_(std::move(rows)) {}
    int count() const override { return int(rows_.size()); }
    QVariant value(int row, const QString& keyPath) const override;

private:
    QList<QVariantMap> rows_;
};

// A key path followed through maps and records from a starting value.
QVariant valueForKeyPath(const QVariant& start, const QString& keyPath);

} // namespace documents
