/*
 * Copies a shipped .rpt template, located from this source's own path, into the templates folder
 * under dossier; returns false when QFile::copy fails, for example on an existing target.
 */
#include "ModelesImpression.h"

namespace testing_support {

bool copierModele(const QString& dossier, const QString& nom)
{
    const QString source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../../resources/templates/%1.rpt").arg(nom));
    QDir(dossier).mkpath(QStringLiteral("templates"));
    return QFile::copy(source, QDir(dossier).filePath(QStringLiteral("templates/%1.rpt").arg(nom)));
}

} // namespace testing_support
