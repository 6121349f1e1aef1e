/*
 * Turns strings-file text into a map of keys to texts. A Reader holds the one cursor and line
 * count that its methods share; parseStringsFile drives it through key, "=", value and ";" until
 * the text runs out. Any fault throws from fail() with the current line, and readStringsFile turns
 * that exception into an empty map and a message.
 */
#include "foundation/PropertyList.h"

#include <QFile>

#include <stdexcept>

namespace foundation {

namespace {

struct Reader {
    // Held by reference, so the text must outlive the reader.
    const QString& s;
    int i = 0;
    int line = 1;

    [[noreturn]] void fail(const char* why) const
    {
        throw std::runtime_error(QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(why)).toStdString());
    }

    void skip()
    {
        while (i < s.size()) {
            if (s[i] == QLatin1Char('\n')) {
                ++line;
                ++i;
            } else if (s[i].isSpace()) {
                ++i;
            } else if (s.mid(i, 2) == QLatin1String("//")) {
                // Stops before the newline and leaves it to the branch above, which counts the
                // line.
                while (i < s.size() && s[i] != QLatin1Char('\n'))
                    ++i;
            } else if (s.mid(i, 2) == QLatin1String("/*")) {
                const int end = s.indexOf(QLatin1String("*/"), i + 2);
                if (end < 0)
                    fail("unclosed comment");
                // The jump to the end passes over newlines, which must be counted here for later
                // errors to name the right line.
                line += int(s.mid(i, end - i).count(QLatin1Char('\n')));
                i = end + 2;
            } else {
                break;
            }
        }
    }

    QString token()
    {
        skip();
        if (i >= s.size())
            fail("unexpected end");
        if (s[i] == QLatin1Char('"')) {
            ++i;
            QString out;
            while (i < s.size() && s[i] != QLatin1Char('"')) {
                if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
                    const QChar c = s[i + 1];
                    // Only \n and \t are translated; after any other backslash the character
                    // stands for itself, so \" gives a quote without ending the text.
                    out += c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('t') ? QChar('\t') : c;
                    i += 2;
                } else {
                    if (s[i] == QLatin1Char('\n'))
                        ++line;
                    out += s[i++];
                }
            }
            if (i >= s.size())
                fail("unclosed quote");
            ++i;
            return out;
        }
        const int start = i;
        // Slashes belong to a bare word, so a//b is read whole; "//" opens a comment only where a
        // token could start.
        while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('.')
                                || s[i] == QLatin1Char('-') || s[i] == QLatin1Char('/') || s[i] == QLatin1Char(':')))
            ++i;
        if (i == start)
            fail("a quoted text is expected");
        return s.mid(start, i - start);
    }

    void expect(QChar c)
    {
        skip();
        if (i >= s.size() || s[i] != c)
            fail(c == QLatin1Char('=') ? "\"=\" expected" : "\";\" expected");
        ++i;
    }
};

} // namespace

QVariantMap parseStringsFile(const QString& text)
{
    QVariantMap out;
    Reader r{text};
    r.skip();
    while (r.i < text.size()) {
        const QString key = r.token();
        r.expect(QLatin1Char('='));
        const QString value = r.token();
        r.expect(QLatin1Char(';'));
        // A repeated key replaces the earlier value.
        out.insert(key, value);
        r.skip();
    }
    return out;
}

QVariantMap readStringsFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    try {
        return parseStringsFile(QString::fromUtf8(f.readAll()));
    } catch (const std::exception& e) {
        // Written only on failure: a caller that reuses the string must clear it first.
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
}

} // namespace foundation
