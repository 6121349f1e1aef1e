#pragma once
// The budget structures of the reference year: a structure of the shared database with a
// training domain. The structure picker brings a structure's code and labels into the edit window.
#include "OConstantePanneau.h"
#include "SelecteurFiche.h"

class OConstanteBudgets : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteBudgets(QObject* parent = nullptr);
    void load() override;
    void selectionnerEOD() override;
    void initialiserConstantes();
    void initialiserDomaines();
    SelecteurFiche* toUtilStructures() const { return toUtilStructures_.get(); }

protected:
    orm::QualifierPtr qualifierDeRecherche() override;
    void completerArguments(QVariantMap& arguments, Operation operation, const orm::RecordPtr& row) override;

private:
    std::unique_ptr<SelecteurFiche> toUtilStructures_;
};
