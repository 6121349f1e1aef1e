#pragma once
// Values exchanged with the access layer. A QVariant carries them:
//   invalid QVariant  -> "no value" (nothing was given)
//   NullValue         -> the database's null, a value that says "empty"
//   QString / qlonglong / double / QDate / QDateTime / QByteArray -> text, integer, decimal, date, data
#include <QMetaType>
#include <QVariant>
#include <QString>

namespace foundation {

struct NullValue {
    bool operator==(const NullValue&) const { return true; }
};

QVariant null();
bool isNullValue(const QVariant& v);
// No value, the null value, or (as the database stores empty texts) an empty text.
bool isEmptyValue(const QVariant& v);

enum class ValueKind { None, Null, Text, Integer, Decimal, Date, DateTime, Data, Other };
ValueKind kindOf(const QVariant& v);

// Text shown for a value: empty for no value and null.
QString displayText(const QVariant& v);

} // namespace foundation

Q_DECLARE_METATYPE(foundation::NullValue)
