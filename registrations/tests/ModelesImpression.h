#pragma once
// The shipped print templates, copied into a test's resource folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testing_support {

inline bool copierModele(const QString& dossier, const QString& nom)
{
    const QString source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../../resources/templates/%1.rpt").arg(nom));
    QDir(dossier).mkpath(QStringLiteral("templates"));
    return QFile::copy(source, QDir(dossier).filePath(QStringLiteral("templates/%1.rpt").arg(nom)));
}

} // namespace testing_support
