#pragma once
// Names of the documents written for the desktop's applications: "<name>_<time>.<type>" in the
// temporary folder, else in the home folder. Naming creates no file and no file is ever deleted.
#include <QDateTime>
#include <QString>

namespace documents {

class TemporaryNames {
public:
    explicit TemporaryNames(QString folder = defaultFolder());

    // temp when it is an existing folder, else home when it is one, else empty.
    static QString folderFrom(const QString& temp, const QString& home);
    static QString defaultFolder();

    const QString& folder() const { return folder_; }
    bool hasFolder() const { return !folder_.isEmpty(); }

    // "%@_%@.%@" with the time written yyyy-MM-dd_HH-mm-ss. A name already given in this run or
    // already on disk gets "-2", "-3"... before the type, so two documents of the same second
    // do not overwrite each other. Empty without a folder.
    QString timestamped(const QString& base, const QString& type, const QDateTime& now = QDateTime::currentDateTime());
    // "%@.%@": the same path at every call.
    QString plain(const QString& base, const QString& type) const;

    // A part of a name made from outside texts (database labels, codes): every character that
    // would lead out of the folder or that the file system refuses becomes "_".
    static QString safeComponent(const QString& text);

private:
    QString folder_;
};

} // namespace documents
