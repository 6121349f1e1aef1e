#pragma once
// Turns a fetch into SQL. Every value is bound ("?"), never pasted into the text; key paths
// through to-one relationships become outer joins, through to-many relationships EXISTS.
#include "access/Model.h"
#include "access/Qualifier.h"
#include "access/SortOrdering.h"

#include <QVariantList>

namespace orm {

enum class SqlDialect { SQLite, PostgreSQL };

struct SqlStatement {
    QString sql;
    QVariantList binds;
};

// Value as the dialect binds it for a column of this type (dates as ISO texts in SQLite).
QVariant bindValue(const QVariant& v, AttributeType type, SqlDialect dialect);

// Throws QualifierError when a key path names nothing of the entity.
SqlStatement buildSelect(const Model& model, const Entity& entity, const Qualifier* qualifier,
                         const SortOrderings& orderings, bool distinct, SqlDialect dialect, int limit = 0);

} // namespace orm
