#pragma once
// The manager of the curriculum windows (tags 100 to 199).
#include "OGestionModule.h"

class OGestionMaquettes : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {1}; }
    QString titre() const override { return QStringLiteral("Maquettes"); }
    QList<EntreeMenu> menu() const override;
    QList<Routage> routages() const override;
    // The edit state goes down to the four windows.
    void setTVEnabled(bool on) override;
    // Registers the curriculum windows and tabs that exist by their class names.
    static void enregistrerFenetres();
};
