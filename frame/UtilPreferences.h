#pragma once
#include <QColor>
#include <QObject>

// The user's preferences: spreadsheet choice and colours by vocation.
class UtilPreferences : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void load() {}
    void loadNotifications() {}
    void afficher() {}
    void rafraichirElements() {}
    // The spreadsheet choice: 0 "xls", 1 "ods", other "txt"; 0 without a preference row.
    int tableurReference() const { return 0; }
    // The colour chosen for a code; the program's blue without a preference.
    QColor chercherDansCouleurs(const QString& couleurs, const QString& codes, const QString& valeur) const
    {
        Q_UNUSED(couleurs); Q_UNUSED(codes); Q_UNUSED(valeur);
        return QColor::fromRgbF(21 / 255.0, 94 / 255.0, 200 / 255.0);
    }
};
