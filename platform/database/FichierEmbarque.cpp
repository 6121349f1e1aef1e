#include "database/FichierEmbarque.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace database {

QString fichierAnnexe(const QString& reference, const QString& ns)
{
    const QFileInfo fi(reference);
    return fi.dir().filePath(fi.completeBaseName() + QLatin1Char('-') + ns + QStringLiteral(".db"));
}

QStringList espacesAnnexes(const orm::Model& model)
{
    QStringList espaces = model.nameSpaces();
    espaces.removeAll(QStringLiteral("vrelarite"));
    return espaces;
}

IdentiteFichier identiteFichier(const QString& path, const QStringList& espaces)
{
    const QFileInfo lien(path);
    const QString reel = lien.canonicalFilePath();
    if (reel.isEmpty())
        return {QDir::cleanPath(lien.absoluteFilePath()), false};
    struct stat fichier {};
    if (::stat(QFile::encodeName(reel).constData(), &fichier) != 0 || fichier.st_nlink <= 1)
        return {reel, false};
    // Hard links: every name of the inode in this folder, so that whichever of them a program
    // is given, it settles on the same one.
    const QDir dossier = QFileInfo(reel).absoluteDir();
    QStringList noms;
    for (const QString& nom : dossier.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::NoSort)) {
        const QString chemin = dossier.filePath(nom);
        struct stat autre {};
        if (::lstat(QFile::encodeName(chemin).constData(), &autre) == 0 && S_ISREG(autre.st_mode) && autre.st_dev == fichier.st_dev
            && autre.st_ino == fichier.st_ino)
            noms << chemin;
    }
    if (noms.isEmpty())
        noms << reel;
    std::sort(noms.begin(), noms.end());
    // The name the side files were made beside: another would start them again, empty.
    for (const QString& nom : std::as_const(noms))
        if (std::all_of(espaces.cbegin(), espaces.cend(), [&nom](const QString& ns) { return QFileInfo::exists(fichierAnnexe(nom, ns)); }))
            return {nom, false};
    return {noms.first(), qsizetype(fichier.st_nlink) > noms.size()};
}

VerrouFichier::VerrouFichier(const QString& path)
{
    const QByteArray local = QFile::encodeName(path);
    // Not waiting on a pipe; written to if it may be (a lock over NFS wants it), read otherwise.
    int fd = ::open(local.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        occupe_ = errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    fd_ = fd;
}

VerrouFichier::~VerrouFichier()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace database
