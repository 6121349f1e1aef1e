#pragma once
// The manager of the read-only searches (tags 400 to 499): they open whatever the interface
// switch, and no table change reaches them.
#include "OGestionModule.h"

class OGestionRecherches : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {4}; }
    QString titre() const override { return QStringLiteral("Recherches"); }
    QList<EntreeMenu> menu() const override
    {
        return {
            {401, "ORechercheEtudiant", "Recherche d'étudiants"},
            {402, "ORechercheUe", "Recherche d'U.E."},
            {403, "ORechercheEc", "Recherche d'E.C."},
        };
    }

protected:
    bool ignoreLeSwitch() const override { return true; }
};
