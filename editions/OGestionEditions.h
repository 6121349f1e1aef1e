#pragma once
// The manager of the printed editions (tags 300 to 399). Its windows are created from the
// factories registered; an item whose window has none stays disabled.
#include "OGestionModule.h"

class OGestionEditions : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {3}; }
    QString titre() const override { return QStringLiteral("Editions"); }
    QList<EntreeMenu> menu() const override;
    QList<Routage> routages() const override;

    // The factories of the windows this module builds.
    static void enregistrerFenetres();
};
