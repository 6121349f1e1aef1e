#pragma once
// The manager of the pedagogical registrations and of the reader forms (tags 200 to 299).
#include "OGestionModule.h"

class OGestionIPedagogiques : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {2}; }
    QString titre() const override { return QStringLiteral("Inscriptions pédagogiques"); }
    QList<EntreeMenu> menu() const override;
    QList<Routage> routages() const override;
    // Registers the registration windows that exist by their class names.
    static void enregistrerFenetres();
};
