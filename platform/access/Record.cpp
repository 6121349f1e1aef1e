/*
 * Keeps the values of one row in the order of its entity's attributes, answers for them by key or
 * key path, and converts values to attribute types. valueForKey tries the attributes, then values
 * kept in extra_, then relationships, which the editing context resolves; a key path goes on from
 * record to record, each wrapped in a QVariant. KeyReader remembers where a key leads for repeated
 * reads of one entity. coerceToType converts leniently while rows are taken in, exactValueOfType
 * refuses what does not fit, and both rest on the same integerOf and numberOf.
 */
#include "access/Record.h"

#include "access/EditingContext.h"
#include "foundation/Value.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace orm {

// Each attribute starts as the null value. The entity must not be null, since its attribute count
// sets the size.
Record::Record(const Entity* entity, EditingContext* context)
    : entity_(entity), context_(context), values_(int(entity->attributes.size()), foundation::null())
{
}

Record::Record(const Entity* entity, EditingContext* context, Values values)
    : entity_(entity), context_(context), values_(std::move(values))
{
    // Attributes are read by position without a test of the size, so the list is cut or filled up
    // with default QVariants to match the entity.
    values_.resize(int(entity->attributes.size()));
}

// row must point to at least as many values as the entity has attributes, in their order; they are
// moved out of it.
Record::Record(const Entity* entity, EditingContext* context, QVariant* row) : entity_(entity), context_(context)
{
    takeRow(values_, *entity, row);
}

void Record::takeRow(Values& out, const Entity& entity, QVariant* row)
{
    const qsizetype n = qsizetype(entity.attributes.size());
    // Values are appended to what out already holds, so a caller that wants just this row passes
    // an empty list.
    out.reserve(out.size() + n);
    for (qsizetype i = 0; i < n; ++i) {
        const AttributeType type = entity.attributes[size_t(i)].type;
        const int id = row[i].typeId();
        // Most values come of the attribute's type already.
        const bool typed = (type == AttributeType::Integer && id == QMetaType::LongLong)
                           || (type == AttributeType::Decimal && id == QMetaType::Double)
                           || (type == AttributeType::Text && id == QMetaType::QString
                               && !static_cast<const QString*>(row[i].constData())->isEmpty());
        // Moving skips the conversion for the common case and leaves the row's value used up. An
        // empty text does not count as typed, because coerceToType has to turn it into null.
        if (typed)
            out.emplace_back(std::move(row[i]));
        else
            out.emplace_back(coerceToType(row[i], type));
    }
}

EditingContext* Record::editingContext() const { return context_.data(); }

void Record::setAttributeValues(Values values)
{
    // Qt 6.4's move assignment of a QVarLengthArray loses the heap buffer it held: the values
    // are moved in one by one.
    const qsizetype n = qsizetype(entity_->attributes.size());
    values_.clear();
    values_.reserve(n);
    // Stops at the shorter of the two lengths; the resize after it fills positions that got no
    // value.
    for (qsizetype i = 0; i < qMin(n, values.size()); ++i)
        values_.emplace_back(std::move(values[i]));
    values_.resize(n);
}

// Holds the attributes by name; values kept in extra_ and relationships are not part of it.
QVariantMap Record::snapshot() const
{
    QVariantMap m;
    for (const auto& a : entity_->attributes)
        m.insert(a.name, values_[a.index]);
    return m;
}

QVariant Record::valueForKey(const QString& key) const
{
    // Attributes come first, then extra_, then relationships, so a value stored in memory under a
    // relationship's name hides that relationship.
    const int i = entity_->attributeIndex(key);
    if (i >= 0)
        return values_[i];
    auto e = extra_.constFind(key);
    if (e != extra_.constEnd())
        return *e;
    if (const Relationship* r = entity_->relationship(key)) {
        if (r->toMany) {
            QVariantList list;
            for (const auto& rec : toMany(*r))
                list << variantFromRecord(rec);
            return list;
        }
        const RecordPtr one = toOne(*r);
        // A to-one relationship without a record gives the null value, while an unknown key gives
        // an invalid QVariant, so the two can be told apart.
        return one ? variantFromRecord(one) : foundation::null();
    }
    return {};
}

QVariant Record::valueForKeyPath(const QString& path) const
{
    // Splits at the first dot and leaves the rest to the next record: "a.b.c" reads "a" here and
    // "b.c" from what it finds.
    const int dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return valueForKey(path);
    return valueForKeyPathFrom(valueForKey(path.left(dot)), path.mid(dot + 1));
}

QVariant valueForKeyPathFrom(const QVariant& head, const QString& rest)
{
    // The rest of the path is read from each item, and lists found there are joined into one: two
    // records with 2 and 3 related values give a flat list of 5. Qualifier::evaluate therefore has
    // a single level to search.
    if (head.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const auto& item : head.toList()) {
            const QVariant v = recordFromVariant(item) ? recordFromVariant(item)->valueForKeyPath(rest) : QVariant();
            if (v.typeId() == QMetaType::QVariantList)
                out += v.toList();
            else
                out << v;
        }
        return out;
    }
    const RecordPtr next = recordFromVariant(head);
    // A path that breaks off at a missing record ends in the null value, not in an error.
    return next ? next->valueForKeyPath(rest) : foundation::null();
}

void Record::takeValueForKey(const QVariant& value, const QString& key)
{
    const int i = entity_->attributeIndex(key);
    // An attribute never holds an invalid QVariant through this call, but extra_ takes the value
    // as it comes. A key that is no attribute lands there, even one that names a relationship.
    if (i >= 0)
        values_[i] = value.isValid() ? value : foundation::null();
    else
        extra_.insert(key, value);
}

RecordPtr Record::toOne(const Relationship& r) const
{
    // Relations are resolved by the editing context alone; without one there is no record here and
    // an empty list in toMany.
    if (!context_)
        return {};
    return context_->relatedRecord(*this, r);
}

QList<RecordPtr> Record::toMany(const Relationship& r) const
{
    if (!context_)
        return {};
    return context_->relatedRecords(*this, r);
}

void KeyReader::lookUp(const Record& r) const
{
    // The key is looked up again only when the entity changes, so a run of records of one entity
    // costs one search by name.
    if (&r.entity() == entity_)
        return;
    entity_ = &r.entity();
    index_ = entity_->attributeIndex(key_);
    // An attribute of the same name wins, in keeping with valueForKey.
    const Relationship* rel = index_ < 0 ? entity_->relationship(key_) : nullptr;
    toOne_ = rel && !rel->toMany ? rel : nullptr;
}

QVariant KeyReader::value(const Record& r) const
{
    lookUp(r);
    if (index_ >= 0)
        return r.attributeValue(index_);
    return r.valueForKey(key_);
}

RecordPtr KeyReader::record(const Record& r) const
{
    lookUp(r);
    // Going straight to toOne saves wrapping the record in a QVariant, but it also passes by
    // extra_, which valueForKey would ask first; hence the condition.
    if (toOne_ && !r.hasValuesInMemory())
        return r.toOne(*toOne_);
    return recordFromVariant(value(r));
}

RecordPtr recordFromVariant(const QVariant& v)
{
    // The type must match exactly, so numbers, texts and lists give a null pointer without a
    // conversion being tried.
    if (v.metaType() == QMetaType::fromType<RecordPtr>())
        return v.value<RecordPtr>();
    return {};
}

QVariant variantFromRecord(const RecordPtr& r) { return QVariant::fromValue(r); }

namespace {

// How a number with a fraction becomes an integer: refused, cut (texts) or rounded (numbers, as
// QVariant does).
enum class Fraction { Refused, Cut, Rounded };

// A double as an integer when it is finite and within range; casting anything else is undefined
// behaviour.
std::optional<qlonglong> integerOf(double d, Fraction fraction)
{
    // -2^63 <= d < 2^63: both bounds are exact doubles.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    // A whole number passes whatever the mode. 12.7 gives 12 when cut, 13 when rounded and nothing
    // when refused.
    if (std::trunc(d) == d || fraction == Fraction::Cut)
        return qlonglong(d);
    if (fraction == Fraction::Refused)
        return std::nullopt;
    return QVariant(d).toLongLong();
}

// A text read as a number, "12,5" as "12.5"; only finite numbers.
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    // Every comma becomes a point, so "1.234,5" turns into "1.234.5" and is no number.
    const double d = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qlonglong> integerOf(const QVariant& v, bool exact)
{
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Read as an integer first to keep all digits: "9007199254740993" would lose its last one
        // on the way through a double. Only a text that fails here, such as "12,0", is read as a
        // number with a fraction.
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        const auto d = numberOf(v.toString());
        return d ? integerOf(*d, exact ? Fraction::Refused : Fraction::Cut) : std::nullopt;
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return integerOf(v.toDouble(), exact ? Fraction::Refused : Fraction::Rounded);
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

} // namespace

// A value that cannot be read as the type mostly comes back unchanged, so nothing from the row is
// lost; a caller that depends on the type has to test the result.
QVariant coerceToType(const QVariant& v, AttributeType type)
{
    if (!v.isValid() || foundation::isNullValue(v) || v.isNull())
        return foundation::null();
    switch (type) {
    case AttributeType::Text:
        if (v.typeId() == QMetaType::QString)
            return v.toString().isEmpty() ? foundation::null() : v;
        // Fifteen digits hide the rounding of binary fractions: 0.1 + 0.2 reads as "0.3". From
        // 1e15 on the text uses an exponent.
        if (v.typeId() == QMetaType::Double) // 12.0 reads as "12", as a number column would print it
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    case AttributeType::Integer: {
        if (v.typeId() == QMetaType::LongLong)
            return v;
        // Blank text means no value; without this test it would fail to read as a number and stay
        // text.
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return foundation::null();
        // "1e19", "inf" or "nan" is no integer: it stays what it was.
        const auto n = integerOf(v, false);
        return n ? QVariant(*n) : v;
    }
    case AttributeType::Decimal: {
        if (v.typeId() == QMetaType::Double)
            return v;
        if (v.typeId() == QMetaType::QString) {
            if (const auto d = numberOf(v.toString())) // "inf" and "nan" are no numbers either
                return *d;
            return v.toString().trimmed().isEmpty() ? foundation::null() : v;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : v;
    }
    case AttributeType::Date:
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            // The first ten characters are enough for an ISO date, so "2024-03-01 08:30:00" gives
            // 2024-03-01; the day-first form is tried on the whole text.
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (!d.isValid())
                d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
            return d.isValid() ? QVariant(d) : (s.isEmpty() ? foundation::null() : v);
        }
        return v;
    case AttributeType::DateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            // The readings are tried in turn, and the last takes a bare ten-character date as
            // midnight. An unreadable text is returned as it was.
            QDateTime d = QDateTime::fromString(s, Qt::ISODate);
            if (!d.isValid())
                d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!d.isValid() && s.size() == 10)
                d = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
            return d.isValid() ? QVariant(d) : (s.isEmpty() ? foundation::null() : v);
        }
        return v;
    case AttributeType::Data:
        return v.toByteArray();
    }
    return v;
}

// Two answers must be kept apart: nullopt means the value does not fit the type, while an optional
// holding the null value means there was nothing to convert.
std::optional<QVariant> exactValueOfType(const QVariant& v, AttributeType type)
{
    if (!v.isValid() || foundation::isNullValue(v) || v.isNull())
        return foundation::null();
    switch (type) {
    case AttributeType::Integer:
        // "12.0" fits as 12, but 12.5 is refused where coerceToType would round it.
        if (const auto n = integerOf(v, true))
            return QVariant(*n);
        return std::nullopt;
    case AttributeType::Decimal: {
        if (v.typeId() == QMetaType::QString) {
            const auto d = numberOf(v.toString());
            return d ? std::optional<QVariant>(*d) : std::nullopt;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        // An infinite double converts without complaint, so finiteness is tested as well.
        return ok && std::isfinite(d) ? std::optional<QVariant>(d) : std::nullopt;
    }
    case AttributeType::Date: {
        // coerceToType returns what it could not convert, so only the type of the result shows
        // success.
        const QVariant c = coerceToType(v, type);
        return c.typeId() == QMetaType::QDate ? std::optional<QVariant>(c) : std::nullopt;
    }
    case AttributeType::DateTime: {
        const QVariant c = coerceToType(v, type);
        return c.typeId() == QMetaType::QDateTime ? std::optional<QVariant>(c) : std::nullopt;
    }
    case AttributeType::Text:
    case AttributeType::Data:
        break;
    }
    return coerceToType(v, type);
}

} // namespace orm
