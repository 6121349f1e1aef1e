#pragma once
// Spreadsheet texts: columns separated by tabs, rows ended by a line feed; written in UTF-8 or in
// ISO Latin-1 for the templates that read Latin-1.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace documents {

enum class TextEncoding { Utf8, Latin1 };

class SpreadsheetText {
public:
    // A tab or a line break inside a field would shift the columns: it becomes a blank.
    SpreadsheetText& addRow(const QStringList& fields);
    const QString& text() const { return text_; }
    int rowCount() const { return rows_; }

private:
    QString text_;
    int rows_ = 0;
};

// Latin-1: each character outside it becomes '?', so a loss shows in the file.
QByteArray encodeText(const QString& text, TextEncoding encoding);

// Writes the bytes at once (a failed write leaves any earlier file as it was); false with the
// reason in error.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace documents
