#pragma once
// The manager of the validation of prior experience (tags 800 to 899): its tags ignore the
// interface switch but need the VAE right; both open the description window, 801 for the total
// validation and 802 for the partial one.
#include "OGestionModule.h"

class OGestionVae : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    // The factories of its windows.
    static void enregistrerFenetres();
    QList<int> centaines() const override { return {8}; }
    QString titre() const override { return QStringLiteral("V.A.E."); }
    QList<EntreeMenu> menu() const override
    {
        return {
            {801, "OVaeDescriptif", "Gestion des V.A.E. : TOTALES", 0},
            {802, "OVaeDescriptif", "Gestion des V.A.E. : PARTIELLES", 1},
        };
    }
    QStringList fenetres() const override { return {QStringLiteral("OVaeDescriptif"), QStringLiteral("OVaeAttestation")}; }
    QList<Routage> routages() const override
    {
        return {{{"VREL_INSCRIPTION_SEMESTRE", "VREL_INSCRIPTION_UE", "VREL_INSCRIPTION_EC"}, "OVaeDescriptif", true}};
    }

protected:
    bool ignoreLeSwitch() const override { return true; }
    bool autoriser(int tag) override;
};
