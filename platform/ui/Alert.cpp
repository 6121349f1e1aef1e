/*
 * Puts a question as a request and answers with the button pressed: an installed responder comes
 * first, then the modal panel, which holds the caller in run() until it closes.
 */
#include "ui/Alert.h"

#include "ui/AlertPanel.h"

#include <QApplication>

namespace ui {

namespace {
Alert::Responder& responder()
{
    // Built on first use, so it is ready whatever the order in which other files' statics are set
    // up.
    static Alert::Responder r;
    return r;
}
} // namespace

void Alert::setResponder(Responder r) { responder() = std::move(r); }
bool Alert::hasResponder() { return bool(responder()); }

AlertAnswer Alert::run(const QString& title, const QString& message, const QString& defaultButton,
                       const QString& alternateButton, const QString& otherButton)
{
    const AlertRequest req{title, message, defaultButton.isEmpty() ? QStringLiteral("OK") : defaultButton, alternateButton, otherButton};
    if (responder())
        return responder()(req);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return AlertAnswer::Default; // no windows to show it in
    AlertPanel panel(req, QApplication::activeWindow());
    panel.setWindowModality(Qt::ApplicationModal);
    panel.exec();
    return panel.answer();
}

} // namespace ui
