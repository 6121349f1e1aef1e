#pragma once
// The manager of the C2I certificate (tags 900 to 999); every tag needs the C2I right.
#include "OGestionModule.h"

class OGestionC2I : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    // The certificate window (901), the attestations (902) and the certificates (903).
    static void enregistrerFenetres();
    QList<int> centaines() const override { return {9}; }
    QString titre() const override { return QStringLiteral("C2I"); }
    QList<EntreeMenu> menu() const override
    {
        return {
            {901, "OC2ICConstantes", "C2I : certificats et jurys"},
            {902, "OC2ICAttestations", "C2I : attestations"},
            {903, "OC2ICCertificats", "C2I : certificats"},
        };
    }
    QList<Routage> routages() const override;

protected:
    bool autoriser(int tag) override;
};
