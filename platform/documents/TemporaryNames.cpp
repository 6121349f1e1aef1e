/*
 * Makes file paths in a folder fixed at construction. timestamped records each path it gives in a
 * set shared by all objects of the process, under a mutex, whereas plain only joins the parts.
 * Neither cleans its base name, so outside texts go through safeComponent first.
 */
#include "documents/TemporaryNames.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace documents {

namespace {
// Every name given in this run, whatever object gave it.
QSet<QString>& givenNames()
{
    static QSet<QString> names;
    return names;
}
// Guards givenNames(); hold it for reading the set as well as for adding to it.
QMutex& givenMutex()
{
    static QMutex m;
    return m;
}
} // namespace

TemporaryNames::TemporaryNames(QString folder) : folder_(std::move(folder)) {}

QString TemporaryNames::folderFrom(const QString& temp, const QString& home)
{
    if (!temp.isEmpty() && QFileInfo(temp).isDir())
        return temp;
    if (!home.isEmpty() && QFileInfo(home).isDir())
        return home;
    return {};
}

QString TemporaryNames::defaultFolder()
{
    // QDir::tempPath() reads TEMP/TMP on Windows and TMPDIR elsewhere.
    return folderFrom(QDir::tempPath(), qEnvironmentVariable("HOME", qEnvironmentVariable("USERPROFILE")));
}

QString TemporaryNames::timestamped(const QString& base, const QString& type, const QDateTime& now)
{
    if (folder_.isEmpty())
        return {};
    const QString stem = QDir(folder_).filePath(base + QLatin1Char('_') + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    // Held from the lookup to the insert: otherwise two threads could both find the same name
    // free.
    QMutexLocker lock(&givenMutex());
    for (int n = 1;; ++n) {
        const QString path = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QLatin1Char('.') + type;
        // The set is needed besides the disk check because a path given earlier may not have its
        // file yet.
        if (!givenNames().contains(path) && !QFileInfo::exists(path)) {
            givenNames().insert(path);
            return path;
        }
    }
}

QString TemporaryNames::plain(const QString& base, const QString& type) const
{
    if (folder_.isEmpty())
        return {};
    return QDir(folder_).filePath(base + QLatin1Char('.') + type);
}

// Replaces one character by one, so the length stays: "a/b:c" becomes "a_b_c" and ".." becomes
// "__", while "v1.2" is unchanged. Different texts can end up equal.
QString TemporaryNames::safeComponent(const QString& text)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c))
            c = QLatin1Char('_');
    // A name made of dots alone would name the folder or its parent.
    if (!out.isEmpty() && out.count(QLatin1Char('.')) == out.size())
        out.fill(QLatin1Char('_'));
    return out;
}

} // namespace documents
