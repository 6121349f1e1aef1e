#include "LectureFichier.h"

#include <QFile>

namespace ui {

qint64 tailleMaximaleFichier(qint64 attendus)
{
    // A line of a few dozen or a few hundred characters per record, with room to spare.
    constexpr qint64 parAttendu = 1024, enPlus = 64 * 1024;
    return enPlus + parAttendu * qMax<qint64>(attendus, 0);
}

QString texteFichierTropGros(const QString& pour, qint64 taille, qint64 maximum)
{
    return QStringLiteral("Le FICHIER est trop gros pour %1 : %2 Ko, %3 Ko au plus !").arg(pour).arg((taille + 1023) / 1024).arg(maximum / 1024);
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
    if (++lues_ % 256 == 0)
        return travail_.avancer(fichier_.pos());
    return !annulee();
}

} // namespace ui
