#pragma once
// The ECTS tab of the element window: the eleven texts and the translated label of the element
// selected in the window's list, per country and language.
#include "OMaquetteOngletTextes.h"

class OMaquetteEcEcts : public OMaquetteOngletTextes {
    Q_OBJECT
public:
    explicit OMaquetteEcEcts(QObject* parent = nullptr);
    // The window's list of elements, whose selected element the modify path writes.
    void setOconstEcEOD(orm::DisplayGroup* liste) { oconstEcEOD_ = liste; }
    orm::DisplayGroup* oconstEcEOD() const { return oconstEcEOD_; }

protected:
    QWidget* creerVue() override;
    bool itemChoisi() const override;
    QString nomItem() const override;
    void preparerItem() override;

private:
    orm::DisplayGroup* oconstEcEOD_ = nullptr;
};
