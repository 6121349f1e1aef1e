#pragma once
// The header panel of the masks window: adds a mask to the semester shown, changes the label, the
// date and the responsible person of the selected one, or takes it out of the list.
#include "PanneauEntete.h"

#include <memory>

namespace Ui {
class OIPLecteurMasque;
}
class OIPedagogiqueLecteur;
class UtilResponsables;

class OIPLecteurMasque : public PanneauEntete {
    Q_OBJECT
public:
    explicit OIPLecteurMasque(OIPedagogiqueLecteur& fenetre, QObject* parent = nullptr);
    ~OIPLecteurMasque() override;

    void load();
    void loadNotifications() {}
    // Enables or disables the window's semester cells and its mask buttons.
    void setTVEnabled(bool on);
    void initialiserEnvironnement();

    void ajouterMasque();
    void modifierMasque();
    void retirerMasque();

    bool executerProcedureAjouter() override;
    bool executerProcedureModifier() override;
    bool executerProcedureRetirer() override;

    Ui::OIPLecteurMasque* ui() const { return ui_.get(); }
    UtilResponsables* toUtilResponsables() const;

    QVariant myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0;

protected:
    void activerFenetre(bool on) override { setTVEnabled(on); }
    // The registrations right, asked again at each write; the refusal is said.
    bool droitEcriture() override;
    // The date is required.
    bool verifierConstantes() override;

private:
    OIPedagogiqueLecteur& fenetre_;
    std::unique_ptr<Ui::OIPLecteurMasque> ui_;
    // The mask's version as the panel was filled from it.
    qlonglong versionChargee_ = 0;
};
