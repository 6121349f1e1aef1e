#pragma once
#include <QObject>

// The user's preferences: spreadsheet choice and colours by vocation.
class UtilPreferences : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void load() {}
    void loadNotifications() {}
    void afficher() {}
};
