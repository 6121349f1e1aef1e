#pragma once
// The header panel of the survey masks window: adds a survey to the year, changes the label, the
// date and the responsible person of the selected one, or takes it out of the list.
#include "PanneauEntete.h"

#include <memory>

namespace Ui {
class OMasqueEnqueteMasque;
}
class OMasqueEnquete;

class OMasqueEnqueteMasque : public PanneauEntete {
    Q_OBJECT
public:
    explicit OMasqueEnqueteMasque(OMasqueEnquete& fenetre, QObject* parent = nullptr);
    ~OMasqueEnqueteMasque() override;

    void loadNotifications() {}
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    // Enables or disables the add, delete, modify, import and open buttons together.
    void initialiserOConstBoutons(bool on);

    void ajouterMasque();
    void modifierMasque();
    void retirerMasque();

    bool verifierConstantes() override;
    bool executerProcedureAjouter() override;
    bool executerProcedureModifier() override;
    bool executerProcedureRetirer() override;

    Ui::OMasqueEnqueteMasque* ui() const { return ui_.get(); }

    bool boutons = true;

protected:
    void activerFenetre(bool on) override { initialiserOConstBoutons(on); }
    // The examinations right on the year of the survey written.
    bool droitEcriture() override;

private:
    OMasqueEnquete& fenetre_;
    std::unique_ptr<Ui::OMasqueEnqueteMasque> ui_;
    QVariant anneeModifiee_;
    // The survey's version as the panel was filled from it.
    qlonglong versionChargee_ = 0;
};
