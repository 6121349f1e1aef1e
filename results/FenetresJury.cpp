/*
 * Decides whether jury windows may close: one filter asks a callback before letting a Close event
 * through, another swallows the close box and Escape on a panel, and a prompt settles what happens
 * to unsaved changes.
 */
#include "FenetresJury.h"

#include "ui/Alert.h"

#include <QEvent>
#include <QKeyEvent>

bool FermetureDemandee::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Close && !fermer_()) {
        // Both steps are needed: returning true keeps the event from the widget, and ignoring it
        // tells Qt that the close was refused.
        e->ignore();
        return true;
    }
    return QObject::eventFilter(o, e);
}

bool fermetureRefusee(QObject* panel, QObject* watched, QEvent* event)
{
    if (watched != panel)
        return false;
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

bool quitterApresQuestion(bool yaDuChangement, const std::function<bool()>& sauver, bool& yaEuSauvegarde)
{
    if (!yaDuChangement)
        return true;
    const ui::AlertAnswer r = ui::Alert::run(QStringLiteral("Confirmation"), QStringLiteral("Voulez-vous Enregistrer les Changements avant de Quitter ?"),
                                             QStringLiteral("OUI"), QStringLiteral("NON"), QStringLiteral("Ne Plus Quitter"));
    if (r == ui::AlertAnswer::Other)
        return false;
    // A failed save keeps the user in the window.
    if (r == ui::AlertAnswer::Default) {
        if (!sauver())
            return false;
        yaEuSauvegarde = true;
    }
    return true;
}
