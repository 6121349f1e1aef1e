#pragma once
// The record tab of the unit window: the unit selected in the window's list (domain, code, label,
// student hours, credits and the semesters it is offered in), and the elements placed in it with
// their order, type, level, coefficient and marks of reference. An element is placed by choosing it
// in the element finder; the same placement values can be given to several elements in turn.
#include "OMaquetteOnglet.h"
#include "UtilMaquette.h"
#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"

#include <memory>

class OMaquetteUe;
namespace ui {
class Matrix;
}

class OMaquetteUeDescriptif : public OMaquetteOnglet {
    Q_OBJECT
public:
    enum { Unites = 0, Placements = 1 };

    explicit OMaquetteUeDescriptif(OMaquetteUe* fenetre);
    ~OMaquetteUeDescriptif() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    void rafraichirElements() override;
    void rafraichirElements(const QString&) override { rafraichirElements(); }
    void initialiserConstantes() override;
    void configurerConstantes() override;

    void ajouter(int liste) override;
    void modifier(int liste) override;
    void supprimer(int liste) override;
    void ajouterEc() { ajouter(Placements); }
    void modifierEc() { modifier(Placements); }
    void supprimerEc() { supprimer(Placements); }

    // Disables and hides the boxes of the semesters past the institution's last one.
    void configurerOrganisation();
    // The ticked semesters, each followed by "$", and one more "$".
    QString traiterSemestres() const;
    // Shows the element of that key in the element fields (0: none).
    void selectionnerEc(const QVariant& mecKey);
    void executerNotification(const foundation::Notification& n);

    ui::Matrix* oconstTOrganisation() const { return organisation_; }
    orm::DisplayGroup* oconstEcEOD() const { return oconstEcEOD_; }
    UtilMaquetteEc* toUtilMaquetteEc() const { return toUtilMaquetteEc_.get(); }
    QVariant myMueKey() const { return portee(); }

protected:
    QWidget* creerVue() override;
    bool verifierAutres(int liste) override;
    bool confirmerAjout(int liste) override;
    bool avantModification(int liste) override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    OMaquetteUe* fenetre_;
    ui::Matrix* organisation_ = nullptr;
    orm::DisplayGroup* oconstEcEOD_;
    std::unique_ptr<UtilMaquetteEc> toUtilMaquetteEc_;

    orm::RecordPtr elementMontre() const;
    bool refuserSansElement();
    bool refuserSansUnite();
    QVariant cleUniteFenetre() const;
};
