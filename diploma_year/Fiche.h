#pragma once
// The three tabs of the main window for the chosen diploma year: students, units, examinations.
#include "Fiche1.h"
#include "Onglets.h"

#include "foundation/NotificationCenter.h"

#include <QPointer>
#include <QVariantMap>

class Fiche : public FicheOnglet {
    Q_OBJECT
public:
    // number: 1, 2 or 3; title: what the tab shows.
    Fiche(int number, QString title, QObject* parent = nullptr);
    ~Fiche() override;
    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    QWidget* view() override;
    // The diploma year last announced ({Key, Year, Level, Grade}).
    const QVariantMap& diplomeAnnonce() const { return annonce_; }

protected:
    virtual void selectionDidChange(const foundation::Notification& n);

private:
    int number_;
    QString title_;
    QPointer<QWidget> view_;
    QVariantMap annonce_;
};

class Fiche2 : public Fiche {
    Q_OBJECT
public:
    explicit Fiche2(QObject* parent = nullptr) : Fiche(2, QStringLiteral("Unités d'enseignement"), parent) {}
};

class Fiche3 : public Fiche {
    Q_OBJECT
public:
    explicit Fiche3(QObject* parent = nullptr) : Fiche(3, QStringLiteral("Examens"), parent) {}
};
