/*
 * Gives a numbered tab a view showing its title, built at first use, and keeps the userInfo of the
 * latest notification sent to that number.
 */
#include "Fiche.h"

#include <QLabel>
#include <QVBoxLayout>

Fiche::Fiche(int number, QString title, QObject* parent) : FicheOnglet(parent), number_(number), title_(std::move(title)) {}

Fiche::~Fiche()
{
    // The registered callback captures this, so it must be removed before the object goes.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    delete view_;
}

QWidget* Fiche::view()
{
    if (!view_) {
        view_ = new QWidget;
        view_->setObjectName(QStringLiteral("fiche%1").arg(number_));
        auto* layout = new QVBoxLayout(view_);
        layout->addWidget(new QLabel(title_));
        layout->addStretch();
    }
    return view_;
}

void Fiche::load() { view(); }

void Fiche::loadNotifications()
{
    // Tab 3 listens to bySuperviseurToFiche3, so the number must match the sender's.
    foundation::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("bySuperviseurToFiche%1").arg(number_), nullptr,
                                                                [this](const auto& n) { selectionDidChange(n); });
}

void Fiche::setTVEnabled(bool on)
{
    if (view_)
        view_->setEnabled(on);
}

void Fiche::selectionDidChange(const foundation::Notification& n) { annonce_ = n.userInfo; }
