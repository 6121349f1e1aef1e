#pragma once
// The jury minutes window (menu tag 602): the choice of a semester, a track, a public and a
// presentation; opening takes the database lock of the track-semester and starts the deliberation
// grid, whose seven loading steps the numbered buttons run one after the other; closing cleans
// the grid, releases the lock and tells the other modules. While it is on screen the application
// does not quit.
#include "FenetrePVJury.h"
#include "GrilleJury.h"
#include "OBilanPVJury.h"

#include <memory>

class OBPVDetailEc;
class OBPVDetailExamen;
class OBPVDetailEtudiant;
class QLineEdit;
namespace Ui {
class OBilanPV;
}
namespace ui {
class Matrix;
}

class OBilanPV : public FenetrePVJury, public OBilanPVJury {
    Q_OBJECT
public:
    explicit OBilanPV(QObject* parent = nullptr);
    ~OBilanPV() override;

    void load() override;
    void loadNotifications() override;

    bool lePvEstOuvert() const override { return FenetrePVJury::lePvEstOuvert(); }
    void initialiserBoutons();
    void selectionnerSemestres();
    void selectionnerEOD();
    void semestreWillChange();

    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                   bool compense) override;
    int construireMention(const QString& code) override;
    QVariantList recupererComptagePourEc(int ligne, int colonne) override;

    ui::Matrix* semestres() const { return semestres_; }
    ui::Matrix* publics() const { return publics_; }
    ui::Matrix* presentations() const { return presentations_; }
    QLineEdit* deliberation() const;
    QLineEdit* titre() const;
    GrilleJury* toOBPVMatrice() const { return grille_.get(); }
    OBPVDetailEc* toOBPVDetailEc() const { return detailEc_.get(); }
    OBPVDetailExamen* toOBPVDetailExamen() const { return detailExamen_.get(); }
    OBPVDetailEtudiant* toOBPVDetailEtudiant() const { return detailEtudiant_.get(); }

    int mySemestre = 0, myMrsemCom = 0, myMparCom = 0;
    bool aOrganisationSemestrielle = true, aDeliberationSemestrielle = true, aApplicationSemestrielle = true;

protected:
    void preparerChoix(const orm::RecordPtr& diplome) override;
    void activerChoix(bool on) override;
    QString sansParcours() const override;
    void initialiserGrille() override;
    bool etapeDeLaGrille(int numero) override;
    void nettoyerGrille() override;
    bool grillePeutEtreAbandonnee() override { return grille_->peutEtreAbandonnee(); }

private:
    std::unique_ptr<Ui::OBilanPV> ui_;
    QWidget* panel_;
    ui::Matrix* semestres_;
    ui::Matrix* publics_;
    ui::Matrix* presentations_;
    std::unique_ptr<GrilleJury> grille_;
    std::unique_ptr<OBPVDetailEc> detailEc_;
    std::unique_ptr<OBPVDetailExamen> detailExamen_;
    std::unique_ptr<OBPVDetailEtudiant> detailEtudiant_;
};
