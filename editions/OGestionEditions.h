#pragma once
// The manager of the printed editions (tags 300 to 399).
#include "OGestionModule.h"

class OGestionEditions : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {3}; }
    QString titre() const override { return QStringLiteral("Editions"); }
    QList<EntreeMenu> menu() const override;
    QList<Routage> routages() const override;
    // Registers the editions windows that exist by their class names.
    static void enregistrerFenetres();
};
