#pragma once
// Spreadsheet texts: columns separated by tabs, rows ended by a line feed; written in UTF-8 or in
// ISO Latin-1 for the templates that read Latin-1.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace documents {

enum class TextEncoding { Utf8, Latin1 };

// Every export that a spreadsheet opens writes its cells through here.
class SpreadsheetText {
public:
    explicit SpreadsheetText(QChar separator = QLatin1Char('\t')) : separator_(separator) {}

    // A cell as it is written: the separator or a line break inside it would shift the columns
    // and becomes a blank; a text that a spreadsheet would run as a formula ("=", "+", "-" or "@"
    // first) is written as text, behind a "'". A number stays a number ("-1", "-0,5").
    static QString cell(const QString& text, QChar separator = QLatin1Char('\t'));
    // A text of rows and cells made elsewhere, each cell written as above.
    static QString safeText(const QString& text, QChar separator = QLatin1Char('\t'));

    SpreadsheetText& addRow(const QStringList& fields);
    const QString& text() const { return text_; }
    int rowCount() const { return rows_; }

private:
    QChar separator_;
    QString text_;
    int rows_ = 0;
};

// Latin-1: each character outside it becomes '?', so a loss shows in the file.
QByteArray encodeText(const QString& text, TextEncoding encoding);

// Writes the bytes at once (a failed write leaves any earlier file as it was); false with the
// reason in error.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace documents
