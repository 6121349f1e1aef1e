#pragma once
// The manager of the reference-table editors (tags 0 to 99).
#include "OGestionModule.h"

class OGestionConstantes : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {0}; }
    QString titre() const override { return QStringLiteral("Tables de référence"); }
    QList<EntreeMenu> menu() const override;
    QList<Routage> routages() const override;
};
