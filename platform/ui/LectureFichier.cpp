/*
 * Checks that a path leads to a regular file of acceptable size, then hands out its text line by
 * line while a TravailLong counts the bytes read. ouvrirFichierLu has to succeed before a
 * LectureFichier is built, because the constructor takes the size of the open file as the length
 * of the work. After that, lire is called until it answers false, which means either the end or a
 * cancellation; annulee tells which.
 */
#include "LectureFichier.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

// A negative count is taken as 0, so the result is at least 65536 bytes; 10 records allow 65536 +
// 10240 = 75776.
qint64 tailleMaximaleFichier(qint64 attendus)
{
    // A line of a few dozen or a few hundred characters per record, with room to spare.
    constexpr qint64 parAttendu = 1024, enPlus = 64 * 1024;
    return enPlus + parAttendu * qMax<qint64>(attendus, 0);
}

QString texteFichierTropGros(const QString& pour, qint64 taille, qint64 maximum)
{
    // The size is rounded up and the limit down, so a refused file never shows two equal figures:
    // 75777 bytes against 75776 gives 75 Ko and 74 Ko.
    return QStringLiteral("Le FICHIER est trop gros pour %1 : %2 Ko, %3 Ko au plus !").arg(pour).arg((taille + 1023) / 1024).arg(maximum / 1024);
}

QString ouvrirFichierLu(QFile& fichier, qint64 maximum, const QString& pour)
{
    const QString chemin = fichier.fileName();
    const QString illisible = QStringLiteral("Le FICHIER %1 ne peut pas être lu").arg(QDir::toNativeSeparators(chemin));
    const QString pasOrdinaire = illisible + QStringLiteral(" : ce n'est pas un fichier ordinaire !");
    if (fichier.isOpen())
        fichier.close();
    if (chemin.isEmpty())
        return illisible + QStringLiteral(" !");
    const QByteArray local = QFile::encodeName(chemin);
    struct stat avant {};
    if (::stat(local.constData(), &avant) != 0)
        return errno == ENOENT || errno == ENOTDIR ? illisible + QStringLiteral(" : il n'existe pas !") : illisible + QStringLiteral(" !");
    if (!S_ISREG(avant.st_mode))
        return pasOrdinaire;
    if (maximum >= 0 && avant.st_size > maximum)
        return texteFichierTropGros(pour, avant.st_size, maximum);
    // Without waiting: should the name have become a pipe since, the open would wait for a writer.
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return illisible + QStringLiteral(" !");
    // The name may lead to another file since the first check, so type and size are tested again
    // on the descriptor itself.
    struct stat ouvert {};
    QString refus;
    if (::fstat(fd, &ouvert) != 0)
        refus = illisible + QStringLiteral(" !");
    else if (!S_ISREG(ouvert.st_mode))
        refus = pasOrdinaire;
    else if (maximum >= 0 && ouvert.st_size > maximum)
        refus = texteFichierTropGros(pour, ouvert.st_size, maximum);
    else if (const int drapeaux = ::fcntl(fd, F_GETFL); drapeaux < 0 || ::fcntl(fd, F_SETFL, drapeaux & ~O_NONBLOCK) < 0
                                                         || !fichier.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        refus = illisible + QStringLiteral(" !");
    // Once opened, the QFile closes the descriptor itself; after a refusal nobody else would.
    if (!refus.isEmpty())
        ::close(fd);
    return refus;
}

LectureFichier::LectureFichier(QFile& fichier, const QString& texte) : fichier_(fichier), travail_(texte, fichier.size()) {}

LectureFichier::~LectureFichier() { travail_.avancer(fichier_.size()); }

QProgressDialog* LectureFichier::enCours()
{
    const TravailLong* t = TravailLong::enCours();
    return t ? t->panneau() : nullptr;
}

bool LectureFichier::lire(QString& ligne)
{
    // "a\nb\n" gives "a", "b" and then an empty line with finie_ false; "a\nb" stops after "b",
    // and an empty file gives no line.
    if (fichier_.atEnd()) {
        if (!finie_)
            return false;
        finie_ = false;
        ligne.clear();
        return !annulee();
    }
    QByteArray octets = fichier_.readLine();
    finie_ = octets.endsWith('\n');
    if (finie_)
        octets.chop(1);
    ligne = QString::fromLatin1(octets);
    // Position is reported once in 256 lines; between reports only the cancellation is looked at.
    // On a false answer `ligne` may already have been filled.
    if (++lues_ % 256 == 0)
        return travail_.avancer(fichier_.pos());
    return !annulee();
}

} // namespace ui
