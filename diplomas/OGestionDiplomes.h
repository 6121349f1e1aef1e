#pragma once
// The manager of the diploma juries and documents (tags 700 to 799).
#include "OGestionModule.h"

// What the manager asks of its jury-minutes window.
class ODiplomePVJury {
public:
    virtual ~ODiplomePVJury() = default;
    virtual bool lePvEstOuvert() const = 0;
};

class OGestionDiplomes : public OGestionModule {
    Q_OBJECT
public:
    using OGestionModule::OGestionModule;
    QList<int> centaines() const override { return {7}; }
    QString titre() const override { return QStringLiteral("Diplômes"); }
    QList<EntreeMenu> menu() const override
    {
        return {
            {701, "ODiplomePV", "Procès-verbaux de diplôme"},
            {702, "ODiplomeAttestations", "Attestations de réussite"},
            {703, "ODiplomeSupplements", "Suppléments au diplôme"},
        };
    }
    QList<Routage> routages() const override { return {{{"VREL_FORMATION_SUPPLEMENT"}, "ODiplomeSupplements", false}}; }
    bool lePvEstOuvert() const override;

protected:
    bool autoriser(int tag) override;
};
