#include "documents/Spreadsheet.h"

#include <QSaveFile>

namespace documents {

SpreadsheetText& SpreadsheetText::addRow(const QStringList& fields)
{
    QStringList clean;
    clean.reserve(fields.size());
    for (QString f : fields) {
        for (QChar& c : f)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                c = QLatin1Char(' ');
        clean << f;
    }
    text_ += clean.join(QLatin1Char('\t'));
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
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace documents
