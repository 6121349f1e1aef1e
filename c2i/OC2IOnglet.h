#pragma once
// A tab of the C2I certificate window: it follows the certificate chosen in the window's list,
// the changed tables the window passes on, and is disabled while a competence grid is open.
#include <QObject>
#include <QVariant>

class QWidget;

class OC2IOnglet : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void load() {}
    virtual void loadNotifications() {}
    virtual QWidget* view() const = 0;
    virtual void setTVEnabled(bool on) = 0;
    // The certificate's key; 0 when none is chosen.
    virtual void selectionnerEOD(const QVariant& c2ieKey) = 0;
    virtual void rafraichirElements(const QString& table) = 0;
    // The window is closing: an open grid asks its own question first. False when the user
    // keeps it open, and the window with it.
    virtual bool fermerFenetre() { return true; }
};
