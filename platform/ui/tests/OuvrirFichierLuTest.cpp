// A file the user chose, opened for reading only when it is a regular file within its limit:
// the other kinds of path are refused at once, without a byte read, and said so.
#include "TubeSansEcrivain.h"
#include "ui/LectureFichier.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The byte count is compared as well as the open, so a short write counts as a failure. The QFile
// closes when the function returns, which puts the bytes on disk before a case reads them back.
bool ecrire(const QString& chemin, const QByteArray& octets)
{
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

TEST(OuvrirFichierLu, SeulUnFichierOrdinaireDansSaLimiteEstOuvert)
{
    QTemporaryDir dir;
    const QString fichier = dir.filePath("notes.csv"), tube = dir.filePath("tube"), dossier = dir.filePath("dossier");
    ASSERT_TRUE(ecrire(fichier, QByteArray(3000, 'x')));
    ASSERT_TRUE(QDir().mkdir(dossier));
    TubeSansEcrivain pipe(tube);
    ASSERT_TRUE(pipe.cree());
    ASSERT_TRUE(QFile::link(fichier, dir.filePath("lien.csv")));
    ASSERT_TRUE(QFile::link(tube, dir.filePath("lien-tube")));
    // The target is not created anywhere in the test, and a symbolic link may name a missing path,
    // so the link itself exists while what it leads to does not. The refusal expected is then the
    // one of an absent file.
    ASSERT_TRUE(QFile::link(dir.filePath("absent"), dir.filePath("lien-casse")));

    struct Cas {
        QString chemin;
        qint64 maximum;
        QString refus; // empty: opened
    };
    const QString pasOrdinaire = " ne peut pas être lu : ce n'est pas un fichier ordinaire !";
    // The limit is inclusive: 3000 bytes pass at 3000 and are refused at 2999, where the message
    // still tells the two apart, as 3 Ko against 2 Ko, the limit being rounded down. With -1 the
    // same file opens, so that value sets no limit.
    const Cas cas[] = {
        {fichier, -1, {}},
        {fichier, 3000, {}},
        {dir.filePath("lien.csv"), 3000, {}},
        {fichier, 2999, "Le FICHIER est trop gros pour ce test : 3 Ko, 2 Ko au plus !"},
        {dir.filePath("absent"), -1, "Le FICHIER " + dir.filePath("absent") + " ne peut pas être lu : il n'existe pas !"},
        {dir.filePath("lien-casse"), -1, "Le FICHIER " + dir.filePath("lien-casse") + " ne peut pas être lu : il n'existe pas !"},
        {dossier, -1, "Le FICHIER " + dossier + pasOrdinaire},
        {tube, -1, "Le FICHIER " + tube + pasOrdinaire},
        {dir.filePath("lien-tube"), -1, "Le FICHIER " + dir.filePath("lien-tube") + pasOrdinaire},
        {"/dev/zero", 1 << 20, "Le FICHIER /dev/zero" + pasOrdinaire},
        {"/dev/null", -1, "Le FICHIER /dev/null" + pasOrdinaire},
        {QString(), -1, "Le FICHIER  ne peut pas être lu !"},
    };
    for (const Cas& c : cas) {
        QFile f(c.chemin);
        QElapsedTimer montre;
        montre.start();
        EXPECT_EQ(ui::ouvrirFichierLu(f, c.maximum, "ce test"), c.refus) << c.chemin.toStdString();
        // Opening a pipe that has no writer normally blocks the reader, and /dev/zero has no end
        // to read to. The time bound turns a slow refusal into a failure, where the message alone
        // would still match.
        EXPECT_LT(montre.elapsed(), 2000) << c.chemin.toStdString();
        EXPECT_EQ(f.isOpen(), c.refus.isEmpty()) << c.chemin.toStdString();
        if (f.isOpen()) {
            EXPECT_EQ(f.size(), 3000);
            EXPECT_EQ(f.readAll(), QByteArray(3000, 'x'));
        }
    }
    // Asked after the loop, once both the pipe and the link to it have been tried.
    EXPECT_FALSE(pipe.lache()) << "a reader waited on the pipe";
}

} // namespace
