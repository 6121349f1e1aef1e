#include "ui/Alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {
Alert::Responder& responder()
{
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
    QMessageBox box(QMessageBox::NoIcon, title, message);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* def = box.addButton(req.defaultButton, QMessageBox::AcceptRole);
    QPushButton* alt = alternateButton.isEmpty() ? nullptr : box.addButton(alternateButton, QMessageBox::RejectRole);
    QPushButton* oth = otherButton.isEmpty() ? nullptr : box.addButton(otherButton, QMessageBox::ActionRole);
    box.setDefaultButton(def);
    box.setEscapeButton(def); // closing the panel answers the default
    box.exec();
    if (alt && box.clickedButton() == alt)
        return AlertAnswer::Alternate;
    if (oth && box.clickedButton() == oth)
        return AlertAnswer::Other;
    return AlertAnswer::Default;
}

} // namespace ui
