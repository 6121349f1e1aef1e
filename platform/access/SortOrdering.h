#pragma once
#include "access/Record.h"

#include <QList>
#include <QString>

namespace orm {

struct SortOrdering {
    enum class Direction { Ascending, Descending };
    QString keyPath;
    Direction direction = Direction::Ascending;
    bool caseInsensitive = true; // texts compare regardless of case

    static SortOrdering ascending(const QString& k, bool ci = true) { return {k, Direction::Ascending, ci}; }
    static SortOrdering descending(const QString& k, bool ci = true) { return {k, Direction::Descending, ci}; }
};
using SortOrderings = QList<SortOrdering>;

// Stable sort in memory. Empty values come last when ascending, first when descending, as the
// database orders them. Nothing is done when the records are already in order.
void sortRecords(QList<RecordPtr>& records, const SortOrderings& orderings);

} // namespace orm
