/*
 * Sorts the contents of a QVariant into kinds and turns them into text to display. kindOf
 * recognises the invalid variant, NullValue and Decimal first, then switches on Qt's built-in type
 * ids; displayText chooses its format from the result.
 */
#include "foundation/Value.h"

#include "foundation/Decimal.h"

#include <QDate>
#include <QDateTime>

namespace foundation {

QVariant null() { return QVariant::fromValue(NullValue{}); }

bool isNullValue(const QVariant& v) { return v.metaType() == QMetaType::fromType<NullValue>(); }

bool isEmptyValue(const QVariant& v)
{
    // isNull also catches a variant that has a type but was given no value. Zero and false are not
    // empty.
    if (!v.isValid() || isNullValue(v) || v.isNull())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

ValueKind kindOf(const QVariant& v)
{
    if (!v.isValid())
        return ValueKind::None;
    if (isNullValue(v))
        return ValueKind::Null;
    // The type id of Decimal is given at run time, so it cannot be a case label below.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return ValueKind::Decimal;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return ValueKind::Text;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Decimal;
    case QMetaType::QDate:
        return ValueKind::Date;
    case QMetaType::QDateTime:
        return ValueKind::DateTime;
    case QMetaType::QByteArray:
        return ValueKind::Data;
    default:
        return ValueKind::Other;
    }
}

QString displayText(const QVariant& v)
{
    switch (kindOf(v)) {
    case ValueKind::None:
    case ValueKind::Null:
        return {};
    case ValueKind::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ValueKind::Decimal:
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return v.value<Decimal>().toString();
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 held as a double shows as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

} // namespace foundation
