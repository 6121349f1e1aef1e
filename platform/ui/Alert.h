#pragma once
// The alert panel: a title, a message and up to three buttons; answers which was pressed.
// Closing the panel means the default button. Tests install a responder in place of the panel.
#include <QString>

#include <functional>

namespace ui {

enum class AlertAnswer { Default = 1, Alternate = 0, Other = -1 };

struct AlertRequest {
    QString title;
    QString message;
    QString defaultButton;
    QString alternateButton;
    QString otherButton;
};

class Alert {
public:
    using Responder = std::function<AlertAnswer(const AlertRequest&)>;

    static AlertAnswer run(const QString& title, const QString& message, const QString& defaultButton = QStringLiteral("OK"),
                           const QString& alternateButton = {}, const QString& otherButton = {});
    // Answers in place of the panel (nullptr: the real panel again).
    static void setResponder(Responder responder);
    static bool hasResponder();
};

} // namespace ui
