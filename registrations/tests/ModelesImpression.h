#pragma once
// The shipped print templates, copied into a test's resource folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testing_support {

bool copierModele(const QString& dossier, const QString& nom);

} // namespace testing_support
