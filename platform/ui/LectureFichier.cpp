#include "LectureFichier.h"

#include <QCoreApplication>
#include <QFile>
#include <QProgressDialog>

namespace ui {

namespace {
QProgressDialog* enCours_ = nullptr;
}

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

LectureFichier::LectureFichier(QFile& fichier, const QString& texte)
    : fichier_(fichier), progression_(std::make_unique<QProgressDialog>(texte, QStringLiteral("Annuler"), 0, 1000)),
      taille_(qMax<qint64>(fichier.size(), 1))
{
    progression_->setWindowTitle(QStringLiteral("Importation"));
    progression_->setWindowModality(Qt::ApplicationModal);
    progression_->setMinimumDuration(500);
    enCours_ = progression_.get();
}

LectureFichier::~LectureFichier()
{
    progression_->setValue(1000);
    if (enCours_ == progression_.get())
        enCours_ = nullptr;
}

QProgressDialog* LectureFichier::enCours() { return enCours_; }

bool LectureFichier::annulee() const { return progression_->wasCanceled(); }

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
    if (++lues_ % 256 == 0) {
        progression_->setValue(int(fichier_.pos() * 1000 / taille_));
        // Once on screen the modal progress lets events through itself; before, the window
        // still paints, with no click reaching it.
        if (!progression_->isVisible())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !annulee();
}

} // namespace ui
