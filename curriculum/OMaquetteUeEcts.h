#pragma once
// The ECTS tab of the unit window: the eleven texts and the translated label of the unit selected
// in the window's list, per country and language; with them the unit's teaching site (chosen in
// the tab's own site chooser), its faculty (the tab's own faculty picker) and a semesters text.
#include "OMaquetteOngletTextes.h"
#include "foundation/NotificationCenter.h"

class OConstanteLocalisations;
class UtilComposantes;

class OMaquetteUeEcts : public OMaquetteOngletTextes {
    Q_OBJECT
public:
    explicit OMaquetteUeEcts(QObject* parent = nullptr);
    ~OMaquetteUeEcts() override;

    // The window's list of units, whose selected unit the modify path writes.
    void setOconstUeEOD(orm::DisplayGroup* liste) { oconstUeEOD_ = liste; }
    orm::DisplayGroup* oconstUeEOD() const { return oconstUeEOD_; }

    void load() override;
    void loadNotifications() override;
    // The site and the faculty, then the texts.
    void afficherConstantes() override;
    // A site chosen in the tab's chooser.
    void executerNotification(const foundation::Notification& n);
    // Opens the site chooser.
    void rechercherLocalisation();

    OConstanteLocalisations* toOConstanteLocalisations() const { return toOConstanteLocalisations_.get(); }
    UtilComposantes* toUtilComposantes() const { return toUtilComposantes_.get(); }
    int myClocKey = 0;

protected:
    QWidget* creerVue() override;
    bool itemChoisi() const override;
    QString nomItem() const override;
    void preparerItem() override;

private:
    orm::DisplayGroup* oconstUeEOD_ = nullptr;
    std::unique_ptr<OConstanteLocalisations> toOConstanteLocalisations_;
    std::unique_ptr<UtilComposantes> toUtilComposantes_;

    void montrerSite(const orm::RecordPtr& site);
};
