#pragma once
// The manager of the masks of multiple-choice tests and surveys (tags 500 to 599).
#include "OGestionModule.h"

class OGestionMasques : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {5}; }
    QString titre() const override { return QStringLiteral("Masques"); }
    QList<EntreeMenu> menu() const override
    {
        return {
            {501, "OMasqueQcm", "Masques de Q.C.M."},
            {502, "OMasqueEnquete", "Masques d'enquêtes"},
        };
    }
    // The multiple-choice list follows the examinations changed in the examinations tab.
    QList<Routage> routages() const override
    {
        return {{{"VREL_ENQUETE_ENTETE"}, "OMasqueEnquete", true}, {{"VREL_EXAMEN_ENTETE"}, "OMasqueQcm", true}};
    }
};
