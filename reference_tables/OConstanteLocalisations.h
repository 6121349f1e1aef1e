#pragma once
// Teaching sites and partner establishments, with their type and their address in the shared
// database. The establishment picker brings an establishment's code, label, address and postcode
// into the edit window. Other windows host its chooser ("localisationIsSelected", key as text).
#include "OConstantePanneau.h"
#include "SelecteurFiche.h"

class OConstanteLocalisations : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteLocalisations(QObject* parent = nullptr);
    void load() override;
    void initialiserConstantes();
    void initialiserTypes();
    void initialiserPays();
    SelecteurFiche* toUtilEtablissements() const { return toUtilEtablissements_.get(); }

protected:
    void completerArguments(QVariantMap& arguments, Operation operation, const orm::RecordPtr& row) override;

private:
    std::unique_ptr<SelecteurFiche> toUtilEtablissements_;
};
