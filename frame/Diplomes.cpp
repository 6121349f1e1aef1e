/*
 * Holds the year and diploma choice and broadcasts it to listeners through the notification
 * centre. The widget is built on first request, which loading triggers, and then reused.
 */
#include "Diplomes.h"

#include "foundation/NotificationCenter.h"

#include <QLabel>
#include <QVBoxLayout>

Diplomes::Diplomes(QObject* parent) : QObject(parent) {}

// The QPointer turns null if the widget was already destroyed elsewhere, for instance by a parent
// widget, so this cannot delete it twice.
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
    // Before the view is built the state is not remembered: a view made later starts enabled.
    if (view_)
        view_->setEnabled(on);
}
void Diplomes::rafraichirElements(const QString&) {}

void Diplomes::initialiserLesAutresModules()
{
    // Without a diploma these defaults go out with the year, so the keys are present in either
    // case.
    QVariantMap info{{QStringLiteral("Key"), 0}, {QStringLiteral("Year"), annee_}, {QStringLiteral("Level"), 0},
                     {QStringLiteral("Grade"), QStringLiteral("Sansgrade")}};
    if (diplome_) {
        info[QStringLiteral("Key")] = diplome_->valueForKey(QStringLiteral("fspnKey"));
        info[QStringLiteral("Level")] = diplome_->valueForKeyPath(QStringLiteral("toVrelFormationHabilitation.fhabNiveau"));
        info[QStringLiteral("Grade")] = diplome_->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.fgraCode"));
    }
    foundation::NotificationCenter::defaultCenter().post(QStringLiteral("selectionDidChange"), this, info);
}
