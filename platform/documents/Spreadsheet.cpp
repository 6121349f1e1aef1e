/*
 * Builds spreadsheet text and puts it on disk. addRow passes each field through cell and appends
 * the joined row, safeText applies the same cell rule to text already laid out in rows, encodeText
 * turns text into bytes and writeFileAtomically stores them.
 */
#include "documents/Spreadsheet.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace documents {

QString SpreadsheetText::cell(const QString& text, QChar separator)
{
    QString f = text;
    for (QChar& c : f)
        if (c == separator || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    // Leading blanks are skipped so that " =A1" is caught as well as "=A1".
    const qsizetype first = [&] {
        qsizetype i = 0;
        while (i < f.size() && f[i].isSpace())
            ++i;
        return i;
    }();
    if (first == f.size())
        return f;
    const QChar c = f[first];
    if (c != QLatin1Char('=') && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('@'))
        return f;
    // Signed numbers keep their sign: "-0,5" and "+1e3" match and stay as they are, while "-A1"
    // and "+33 6 12" do not match and get the quote.
    static const QRegularExpression nombre(QStringLiteral(R"(^\s*[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?\s*$)"));
    if (nombre.match(f).hasMatch())
        return f;
    return QLatin1Char('\'') + f;
}

QString SpreadsheetText::safeText(const QString& text, QChar separator)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Cells are cut at each separator, so one meant as content counts as a column boundary
        // here. The "\r" of a "\r\n" line end becomes a blank.
        QStringList cells = line.split(separator);
        for (QString& c : cells)
            c = cell(c, separator);
        line = cells.join(separator);
    }
    return lines.join(QLatin1Char('\n'));
}

SpreadsheetText& SpreadsheetText::addRow(const QStringList& fields)
{
    QStringList clean;
    clean.reserve(fields.size());
    for (const QString& f : fields)
        clean << cell(f, separator_);
    text_ += clean.join(separator_);
    text_ += QLatin1Char('\n');
    ++rows_;
    return *this;
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character, one mark
        out.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    }
    return out;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file that replaces the target only on commit; leaving before
    // that, after a short write for instance, discards it.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace documents
