/*
 * Turns an entity, a tree of conditions and sort orderings into the text of a SELECT and the
 * values bound to it. The conditions are translated first and the orderings second, both through
 * one scope that gathers the outer joins they need, so the FROM clause can be put together only
 * after both. Key paths become alias and column pairs; a to-many step becomes an EXISTS subquery
 * in a condition and drops the ordering in a sort. Operand values go into the text as ?
 * placeholders, and each bind is appended in the order its placeholder appears, which any change
 * here must keep.
 */
#include "access/SqlBuilder.h"

#include "access/Record.h"
#include "foundation/Value.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

namespace orm {

// Converts the value to the attribute's type first, then to the form the dialect stores. An empty
// value becomes a null that still carries a type, chosen from the attribute because the value
// itself has none to offer.
QVariant bindValue(const QVariant& v, AttributeType type, SqlDialect dialect)
{
    const QVariant c = coerceToType(v, type);
    if (foundation::isNullValue(c)) {
        switch (type) {
        case AttributeType::Integer: return QVariant(QMetaType::fromType<qlonglong>());
        case AttributeType::Decimal: return QVariant(QMetaType::fromType<double>());
        case AttributeType::Date: return dialect == SqlDialect::SQLite ? QVariant(QMetaType::fromType<QString>()) : QVariant(QMetaType::fromType<QDate>());
        case AttributeType::DateTime: return dialect == SqlDialect::SQLite ? QVariant(QMetaType::fromType<QString>()) : QVariant(QMetaType::fromType<QDateTime>());
        case AttributeType::Data: return QVariant(QMetaType::fromType<QByteArray>());
        default: return QVariant(QMetaType::fromType<QString>());
        }
    }
    // Dates are bound to SQLite as text, so 5 March 2024 becomes 2024-03-05, and with a time
    // 2024-03-05 14:07:09; fractions of a second are dropped. This is also why the nulls above are
    // text nulls for that dialect.
    if (dialect == SqlDialect::SQLite) {
        if (c.typeId() == QMetaType::QDate)
            return c.toDate().toString(Qt::ISODate);
        if (c.typeId() == QMetaType::QDateTime)
            return c.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return c;
}

namespace {

// What one FROM clause has gathered so far. A subquery gets a scope of its own, since its prefixes
// start from another entity, but shares the counter.
struct Scope {
    const Model& model;
    SqlDialect dialect;
    // A reference, so that nested subqueries draw from the same numbers and no alias hides one of
    // an enclosing query.
    int& counter;
    QString joins;                 // LEFT JOIN clauses of this FROM
    QHash<QString, QString> alias; // to-one path prefix -> alias
};

// Translates * and ? wildcards to % and _, and escapes the characters LIKE would treat as special.
// For example 50%* becomes 50\%%, while a\*b becomes a*b. A backslash at the very end has nothing
// to protect and is matched as itself. The result relies on the ESCAPE clause written by
// comparisonSql.
QString likePattern(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size());
    for (int i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        const bool literal = c == QLatin1Char('\\') && i + 1 < pattern.size();
        if (literal)
            c = pattern[++i]; // a backslash makes the next character stand for itself
        if (!literal && c == QLatin1Char('*')) out += QLatin1Char('%');
        else if (!literal && c == QLatin1Char('?')) out += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else out += c;
    }
    return out;
}

// Serves both as the ON of an outer join and as the link between a subquery and its outer row. A
// relationship over several columns gives one equality per pair, joined by AND. Each join must
// name attributes that exist in src and dst, as they are dereferenced unchecked.
QString joinCondition(const Relationship& r, const QString& from, const QString& to, const Entity& src, const Entity& dst)
{
    QStringList parts;
    for (const auto& j : r.joins)
        parts << QStringLiteral("%1.%2 = %3.%4").arg(from, src.attribute(j.sourceAttribute)->column, to,
                                                      dst.attribute(j.destinationAttribute)->column);
    return parts.join(QStringLiteral(" AND "));
}

[[noreturn]] void unknownKey(const Entity& e, const QString& path)
{
    throw QualifierError(QStringLiteral("%1 has no key path %2").arg(e.name, path).toStdString());
}

// Stays empty, with a null attribute, when the path stopped at a to-many relationship; callers
// must test for that before using it.
struct Resolved {
    QString column;          // alias.COLUMN
    const Attribute* attribute = nullptr;
};

// Follows the to-one part of a path inside one scope, adding outer joins. Stops at the first
// to-many relationship: *toMany gets it and *rest the remaining path.
Resolved resolveToOne(Scope& scope, const Entity& root, const QString& rootAlias, const QString& path,
                      const Relationship** toMany, const Entity** manyOwner, QString* manyOwnerAlias, QString* rest)
{
    const QStringList parts = path.split(QLatin1Char('.'));
    const Entity* e = &root;
    QString a = rootAlias;
    QString prefix;
    for (int i = 0; i < parts.size() - 1; ++i) {
        const Relationship* r = e->relationship(parts[i]);
        if (!r)
            unknownKey(root, path);
        const Entity& dst = scope.model.entityOrThrow(r->destination);
        if (r->toMany) {
            // A caller that passes no toMany cannot handle such a step, so the path is refused.
            if (!toMany)
                unknownKey(root, path);
            *toMany = r;
            *manyOwner = e;
            *manyOwnerAlias = a;
            *rest = parts.mid(i + 1).join(QLatin1Char('.'));
            return {};
        }
        // The prefix is the whole path walked so far, so toA.toB.x registers "toA." and "toA.toB."
        // as two aliases. A later path starting the same way finds them and adds no second join.
        prefix += parts[i] + QLatin1Char('.');
        auto it = scope.alias.constFind(prefix);
        if (it == scope.alias.constEnd()) {
            const QString na = QStringLiteral("t%1").arg(++scope.counter);
            scope.joins += QStringLiteral(" LEFT OUTER JOIN %1 %2 ON %3").arg(dst.table, na, joinCondition(*r, a, na, *e, dst));
            it = scope.alias.insert(prefix, na);
        }
        a = *it;
        e = &dst;
    }
    // The last part must be an attribute; a path ending on a relationship is refused.
    const Attribute* attr = e->attribute(parts.last());
    if (!attr)
        unknownKey(root, path);
    return {a + QLatin1Char('.') + attr->column, attr};
}

QString comparisonSql(const Qualifier& q, const Resolved& left, const Resolved* right, SqlDialect dialect, QVariantList& binds)
{
    using Op = Qualifier::Op;
    // Indexed by the operator's numeric value, so this order must follow the enumerators of
    // Qualifier::Op.
    static const char* ops[] = {"=", "<>", "<", ">", "<=", ">="};
    if (right)
        return QStringLiteral("%1 %2 %3").arg(left.column, QLatin1String(ops[int(q.op())]), right->column);
    // SQL comparisons with null are never true, so equality and inequality need their own syntax;
    // other operators match no row.
    if (Qualifier::isNullOperand(q.value())) {
        if (q.op() == Op::Equal)
            return left.column + QStringLiteral(" IS NULL");
        if (q.op() == Op::NotEqual)
            return left.column + QStringLiteral(" IS NOT NULL");
        return QStringLiteral("1 = 0");
    }
    if (q.op() == Op::Like || q.op() == Op::CaseInsensitiveLike) {
        binds << likePattern(foundation::displayText(q.value()));
        QString col = left.column;
        // LIKE works on text, so a column of another type is cast before matching.
        if (left.attribute->type != AttributeType::Text)
            col = QStringLiteral("CAST(%1 AS %2)").arg(col, dialect == SqlDialect::SQLite ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR"));
        if (q.op() == Op::CaseInsensitiveLike)
            return QStringLiteral("UPPER(%1) LIKE UPPER(CAST(? AS TEXT)) ESCAPE '\\'").arg(col);
        return QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(col);
    }
    binds << bindValue(Qualifier::literalFor(q.value(), *left.attribute, q.keyPath()), left.attribute->type, dialect);
    return QStringLiteral("%1 %2 ?").arg(left.column, QLatin1String(ops[int(q.op())]));
}

QString conditionSql(Scope& scope, const Entity& entity, const QString& alias, const Qualifier& q, QVariantList& binds);

QString comparisonInScope(Scope& scope, const Entity& entity, const QString& alias, const Qualifier& q,
                          const QString& path, QVariantList& binds)
{
    const Relationship* many = nullptr;
    const Entity* owner = nullptr;
    QString ownerAlias, rest;
    const Resolved left = resolveToOne(scope, entity, alias, path, &many, &owner, &ownerAlias, &rest);
    if (!many) {
        if (q.comparesKeys()) {
            const Resolved right = resolveToOne(scope, entity, alias, q.rightKeyPath(), nullptr, nullptr, nullptr, nullptr);
            return comparisonSql(q, left, &right, scope.dialect, binds);
        }
        return comparisonSql(q, left, nullptr, scope.dialect, binds);
    }
    if (q.comparesKeys())
        unknownKey(entity, path); // comparing two keys across a to-many relationship is not offered
    // Some related row matches.
    const Entity& dst = scope.model.entityOrThrow(many->destination);
    // Aliases start empty here because the rest of the path is resolved from the destination
    // entity. If it crosses another to-many relationship, the call below nests a further EXISTS.
    Scope inner{scope.model, scope.dialect, scope.counter, {}, {}};
    const QString na = QStringLiteral("t%1").arg(++scope.counter);
    QVariantList innerBinds;
    const QString cond = comparisonInScope(inner, dst, na, q, rest, innerBinds);
    binds += innerBinds;
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 %2%3 WHERE %4 AND (%5))")
        .arg(dst.table, na, inner.joins, joinCondition(*many, ownerAlias, na, *owner, dst), cond);
}

QString conditionSql(Scope& scope, const Entity& entity, const QString& alias, const Qualifier& q, QVariantList& binds)
{
    switch (q.kind()) {
    case Qualifier::Kind::And:
    case Qualifier::Kind::Or: {
        // An empty AND holds for every row and an empty OR for none.
        if (q.children().empty())
            return q.kind() == Qualifier::Kind::And ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0");
        QStringList parts;
        for (const auto& c : q.children())
            parts << QLatin1Char('(') + conditionSql(scope, entity, alias, *c, binds) + QLatin1Char(')');
        return parts.join(q.kind() == Qualifier::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    // With x null, x = 5 is unknown; it is coalesced to false, so its negation keeps the row.
    case Qualifier::Kind::Not:
        // NOT of an unknown (null) comparison is unknown in SQL; coalescing keeps it the
        // negation of what the in-memory evaluation answers.
        return QStringLiteral("NOT (COALESCE((%1), 1 = 0))").arg(conditionSql(scope, entity, alias, *q.children().front(), binds));
    case Qualifier::Kind::Comparison:
        return comparisonInScope(scope, entity, alias, q, q.keyPath(), binds);
    }
    return {};
}

} // namespace

SqlStatement buildSelect(const Model& model, const Entity& entity, const Qualifier* qualifier,
                         const SortOrderings& orderings, bool distinct, SqlDialect dialect, int limit)
{
    int counter = 0;
    Scope scope{model, dialect, counter, {}, {}};
    SqlStatement st;
    QString where;
    // Aliases made for the condition are reused by the orderings: filtering on toA.code and
    // sorting on toA.name share one join.
    if (qualifier)
        where = conditionSql(scope, entity, QStringLiteral("t0"), *qualifier, st.binds);

    // Rows of an entity with a key are distinct already (to-one joins add no rows); only
    // key-less views need DISTINCT, and then the order is left to the in-memory sort.
    const bool useDistinct = distinct && entity.primaryKeys().isEmpty();
    QStringList order;
    if (!useDistinct) {
        for (const auto& so : orderings) {
            if (so.keyPath.isEmpty())
                continue;
            Resolved r;
            try {
                const Relationship* many = nullptr;
                const Entity* owner = nullptr;
                QString ownerAlias, rest;
                r = resolveToOne(scope, entity, QStringLiteral("t0"), so.keyPath, &many, &owner, &ownerAlias, &rest);
                // A to-many path has no single value per row to order by.
                if (many)
                    continue;
            } catch (const QualifierError&) {
                continue; // a key set only in memory: the in-memory sort handles it
            }
            QString col = r.column;
            if (so.caseInsensitive && r.attribute->type == AttributeType::Text)
                col = QStringLiteral("UPPER(%1)").arg(col);
            // Nulls are placed explicitly to agree with sortRecords: last when ascending, first
            // when descending.
            order << col + (so.direction == SortOrdering::Direction::Ascending ? QStringLiteral(" ASC NULLS LAST")
                                                                               : QStringLiteral(" DESC NULLS FIRST"));
        }
    }

    QStringList cols;
    // Columns follow the order of the entity's attributes, because Record::takeRow reads a row by
    // attribute index.
    for (const auto& a : entity.attributes)
        cols << QStringLiteral("t0.") + a.column;
    st.sql = QStringLiteral("SELECT %1%2 FROM %3 t0%4").arg(useDistinct ? QStringLiteral("DISTINCT ") : QString(),
                                                           cols.join(QStringLiteral(", ")), entity.table, scope.joins);
    if (!where.isEmpty())
        st.sql += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty())
        st.sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    // Zero or a negative limit means no limit.
    if (limit > 0)
        st.sql += QStringLiteral(" LIMIT %1").arg(limit);
    return st;
}

} // namespace orm
