/*
 * Shows a panel while switching off the application's TV flag, and switches it back on when the
 * panel hides. tient_ records that this object switched the flag off; rendre() acts only then, so
 * a freeze made elsewhere stays. The event filter catches hides that do not pass through fermer().
 */
#include "PanneauGelant.h"

#include "ContexteApplication.h"

#include <QEvent>

PanneauGelant::PanneauGelant(QWidget* panneau, QObject* parent) : QObject(parent), panneau_(panneau)
{
    if (panneau_)
        panneau_->installEventFilter(this);
}

bool PanneauGelant::peutAfficher() const
{
    const ContexteApplication* s = ContexteApplication::session();
    return panneau_ && !panneau_->isVisible() && s && s->isTVEnabled();
}

bool PanneauGelant::afficher()
{
    if (!peutAfficher())
        return false;
    panneau_->show();
    panneau_->raise();
    panneau_->activateWindow();
    tient_ = true;
    ContexteApplication::session()->setTVEnabled(false);
    return true;
}

void PanneauGelant::afficherSurFenetre()
{
    if (!panneau_)
        return;
    ContexteApplication* s = ContexteApplication::session();
    if (!panneau_->isVisible() && s && s->isTVEnabled()) {
        tient_ = true;
        s->setTVEnabled(false);
    }
    panneau_->show();
    panneau_->raise();
    panneau_->activateWindow();
}

void PanneauGelant::fermer()
{
    if (panneau_ && panneau_->isVisible())
        panneau_->hide();
    // hide() has normally given the hold back through the event filter; this call covers a panel
    // already hidden or deleted, and does nothing once tient_ is false.
    rendre();
}

void PanneauGelant::rendre()
{
    if (!tient_)
        return;
    tient_ = false;
    if (ContexteApplication* s = ContexteApplication::session())
        s->setTVEnabled(true);
}

bool PanneauGelant::eventFilter(QObject* watched, QEvent* event)
{
    // A window minimised by the user hides spontaneously: the panel still holds the application.
    if (watched == panneau_ && event->type() == QEvent::Hide && !event->spontaneous())
        rendre();
    return QObject::eventFilter(watched, event);
}
