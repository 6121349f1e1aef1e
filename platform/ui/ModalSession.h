#pragma once
// Modal sessions: a window run modally in a nested event loop, or begun and polled step by step,
// and stopped from an action. The window of the innermost session is kept in front: when another
// window of the program becomes active while a session runs, the session's window comes back.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QEventLoop;
class QWindow;

namespace ui {

// Answers of a session.
enum ModalResponse { ModalResponseStop = -1000, ModalResponseAbort = -1001, ModalResponseContinue = -1002 };

class ModalSessions : public QObject {
    Q_OBJECT
public:
    struct Session;

    static ModalSessions& instance();

    // Shows the window application-modal and runs until stopModal, stopModalWithCode or abortModal;
    // answers the code. Closing the window ends its session with ModalResponseAbort. The window is
    // hidden when its session ends.
    int runModalForWindow(QWidget* window);

    // A session polled by the caller: runModalSession handles pending events and answers
    // ModalResponseContinue until the session is stopped. endModalSession hides the window.
    Session* beginModalSessionForWindow(QWidget* window);
    int runModalSession(Session* session);
    void endModalSession(Session* session);

    // Stop the innermost session. Harmless when no session runs.
    void stopModal() { stopModalWithCode(ModalResponseStop); }
    void abortModal() { stopModalWithCode(ModalResponseAbort); }
    void stopModalWithCode(int code);

    bool isRunningModal() const { return !sessions_.isEmpty(); }
    // The window of the innermost session, or nothing.
    QWidget* modalWindow() const;

    // The keeper: brings the session's window back when another window of ours becomes active.
    void windowDidBecomeKey(QWindow* window);

private:
    ModalSessions();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void bringModalWindowToFront();

    QList<Session*> sessions_;
};

} // namespace ui
