#include "ui/TravailLong.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace ui {

namespace {
TravailLong* courant = nullptr;
constexpr int kPas = 1000;
} // namespace

TravailLong::TravailLong(const QString& texte, qint64 total)
    : panneau_(std::make_unique<QProgressDialog>(texte, QStringLiteral("Annuler"), 0, kPas)), precedent_(courant)
{
    panneau_->setWindowTitle(QStringLiteral("Importation"));
    panneau_->setWindowModality(Qt::ApplicationModal);
    panneau_->setMinimumDuration(500);
    panneau_->setAutoClose(false);
    panneau_->setAutoReset(false);
    total_ = qMax<qint64>(total, 1);
    courant = this;
}

TravailLong::~TravailLong()
{
    courant = precedent_;
    panneau_->close();
}

TravailLong* TravailLong::enCours() { return courant; }

void TravailLong::etape(const QString& texte, qint64 total)
{
    panneau_->setLabelText(texte);
    total_ = qMax<qint64>(total, 1);
    dernier_ = -1;
    panneau_->setValue(0);
}

bool TravailLong::avancer(qint64 fait)
{
    // The panel moves by thousandths: a step that changes nothing on screen costs nothing.
    const qint64 valeur = qBound(qint64(0), fait * kPas / total_, qint64(kPas));
    if (valeur != dernier_) {
        dernier_ = valeur;
        panneau_->setValue(int(valeur));
        // Once on screen the modal panel lets events through itself; before, the windows still
        // paint, with no click reaching them.
        if (!panneau_->isVisible())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !panneau_->wasCanceled();
}

bool TravailLong::annule() const { return panneau_->wasCanceled(); }

} // namespace ui
