#pragma once
// The panel an alert shows: its title in bold above the message, as alert panels write it, and
// the same title in the window's title bar; the panel is as wide as its title and buttons need,
// and the message wraps within it. Closing it answers the default button.
#include "ui/Alert.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {

class AlertPanel : public QDialog {
    Q_OBJECT
public:
    explicit AlertPanel(const AlertRequest& request, QWidget* parent = nullptr);

    AlertAnswer answer() const { return answer_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    // Default button first, then the alternate and the other ones when there are.
    QList<QPushButton*> buttons() const { return buttons_; }

public slots:
    void reject() override;

private:
    AlertAnswer answer_ = AlertAnswer::Default;
    QLabel* title_;
    QLabel* message_;
    QList<QPushButton*> buttons_;
};

} // namespace ui
