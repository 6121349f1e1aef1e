#include "Diplomes.h"

#include <QLabel>
#include <QVBoxLayout>

Diplomes::Diplomes(QObject* parent) : QObject(parent) {}

Diplomes::~Diplomes() { delete view_; }

QWidget* Diplomes::view()
{
    if (!view_) {
        view_ = new QWidget;
        view_->setObjectName(QStringLiteral("diplomesView"));
        auto* layout = new QVBoxLayout(view_);
        layout->addWidget(new QLabel(QStringLiteral("Diplômes")));
        layout->addStretch();
    }
    return view_;
}

void Diplomes::load() { view(); }
void Diplomes::loadNotifications() {}
void Diplomes::setTVEnabled(bool on)
{
    if (view_)
        view_->setEnabled(on);
}
void Diplomes::rafraichirElements(const QString&) {}
