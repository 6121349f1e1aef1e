/*
 * Runs windows as application-modal sessions, kept in a list whose last entry is the innermost. A
 * session begins by showing its window and lasts while its response is ModalResponseContinue; a
 * stop code or the hiding of the window changes that, and ending it restores the window's modality
 * and frees the session. runModalForWindow does all this around a nested event loop, while
 * runModalSession lets a caller poll instead. Focus and activation changes bring the innermost
 * window back to the front.
 */
#include "ui/ModalSession.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWindow>

namespace ui {

// `window` turns null if the widget is destroyed, and `loop` is set only while runModalForWindow
// is waiting.
struct ModalSessions::Session {
    QPointer<QWidget> window;
    Qt::WindowModality previousModality = Qt::NonModal;
    QEventLoop* loop = nullptr;
    int response = ModalResponseContinue;
};

ModalSessions& ModalSessions::instance()
{
    // The application owns the object; the QPointer turns null when it is destroyed, so no
    // dangling pointer is returned.
    static QPointer<ModalSessions> sessions;
    if (!sessions)
        sessions = new ModalSessions;
    return *sessions;
}

ModalSessions::ModalSessions() : QObject(QCoreApplication::instance())
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusWindowChanged, this, &ModalSessions::windowDidBecomeKey);
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                bringModalWindowToFront();
        });
    }
}

ModalSessions::Session* ModalSessions::beginModalSessionForWindow(QWidget* window)
{
    auto* s = new Session;
    s->window = window;
    sessions_ << s;
    if (window) {
        s->previousModality = window->windowModality();
        // Qt takes a new modality only when the window is shown again.
        if (window->isVisible())
            window->hide();
        window->setWindowModality(Qt::ApplicationModal);
        // Installed after the hide above, which would otherwise be taken for the user closing the
        // window and abort the session.
        window->installEventFilter(this);
        window->show();
        window->raise();
        window->activateWindow();
    }
    return s;
}

// Handles pending events once and returns, so the caller repeats it until the answer is no longer
// ModalResponseContinue. A session not in the list answers ModalResponseAbort.
int ModalSessions::runModalSession(Session* session)
{
    if (!session || !sessions_.contains(session))
        return ModalResponseAbort;
    if (session->response == ModalResponseContinue)
        QCoreApplication::processEvents();
    return session->response;
}

void ModalSessions::endModalSession(Session* session)
{
    if (!session || !sessions_.removeOne(session))
        return;
    if (QWidget* w = session->window) {
        // The filter goes before the hide, so that ending a session is not seen as a closing.
        w->removeEventFilter(this);
        w->hide();
        w->setWindowModality(session->previousModality);
    }
    delete session;
}

int ModalSessions::runModalForWindow(QWidget* window)
{
    if (!window)
        return ModalResponseAbort; // nothing could ever stop it
    Session* s = beginModalSessionForWindow(window);
    QEventLoop loop;
    s->loop = &loop;
    // Showing the window may already have settled the response, when there was no loop to quit;
    // exec would then wait for a quit that has already been missed.
    if (s->response == ModalResponseContinue)
        loop.exec();
    s->loop = nullptr;
    const int response = s->response;
    endModalSession(s);
    return response;
}

void ModalSessions::stopModalWithCode(int code)
{
    if (sessions_.isEmpty())
        return;
    Session* s = sessions_.last();
    // The first response stands. A window hidden after a stop code keeps that code, since
    // eventFilter makes the same test.
    if (s->response != ModalResponseContinue)
        return;
    s->response = code;
    if (s->loop)
        s->loop->quit();
}

QWidget* ModalSessions::modalWindow() const { return sessions_.isEmpty() ? nullptr : sessions_.last()->window.data(); }

bool ModalSessions::eventFilter(QObject* watched, QEvent* event)
{
    // A session whose window was closed by the user would otherwise leave the program frozen.
    if (event->type() == QEvent::Hide) {
        // Looks at all sessions, not just the innermost: an outer window may be hidden too, though
        // its loop returns only after the inner ones.
        for (Session* s : std::as_const(sessions_))
            if (s->window == watched && s->response == ModalResponseContinue) {
                s->response = ModalResponseAbort;
                if (s->loop)
                    s->loop->quit();
            }
    }
    return QObject::eventFilter(watched, event);
}

void ModalSessions::windowDidBecomeKey(QWindow* window)
{
    QWidget* modal = modalWindow();
    if (!window || !modal || !modal->isVisible())
        return;
    const QWindow* handle = modal->windowHandle();
    // Climbs from the newly focused window through its transient parents, so a dialog opened from
    // the session's window keeps the focus.
    for (const QWindow* w = window; w; w = w->transientParent())
        if (w == handle)
            return; // the session's window or one of its pop-ups
    bringModalWindowToFront();
}

void ModalSessions::bringModalWindowToFront()
{
    QWidget* modal = modalWindow();
    if (!modal || !modal->isVisible())
        return;
    // An alert raised above the session's window keeps the front.
    if (QWindow* top = QGuiApplication::modalWindow(); top && top != modal->windowHandle())
        return;
    modal->raise();
    modal->activateWindow();
}

} // namespace ui
