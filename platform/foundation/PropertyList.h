#pragma once
// Property lists in the strings-file form: "key" = "value"; one entry per key, comments allowed.
#include <QString>
#include <QVariantMap>

namespace foundation {

// Entries of the text; throws std::runtime_error with the line when the text is malformed.
QVariantMap parseStringsFile(const QString& text);
// Reads a file; an unreadable or malformed file gives an empty map (the caller falls back).
QVariantMap readStringsFile(const QString& path, QString* error = nullptr);

} // namespace foundation
