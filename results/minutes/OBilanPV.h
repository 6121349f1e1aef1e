#pragma once
// The jury minutes window (menu tag 602): the choice of a semester, a track, a public and a
// presentation; opening takes the database lock of the track-semester and starts the deliberation
// grid, whose seven loading steps the numbered buttons run one after the other; closing cleans
// the grid, releases the lock and tells the other modules. While it is on screen the application
// does not quit.
#include "GrilleJury.h"
#include "OBilanPVJury.h"
#include "OGestionModule.h"

#include <memory>

class OBPVDetailEc;
class OBPVDetailExamen;
class OBPVDetailEtudiant;
class QComboBox;
class QLineEdit;
class QPushButton;
namespace Ui {
class OBilanPV;
}
namespace ui {
class Matrix;
}

class OBilanPV : public OFenetre, public OBilanPVJury {
    Q_OBJECT
public:
    explicit OBilanPV(QObject* parent = nullptr);
    ~OBilanPV() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    void afficher() override;

    bool lePvEstOuvert() const override;
    void initialiserAffichage(bool ferme);
    static QString initialiserLeBouton(const QString& numero, const QString& valeur);
    void initialiserBoutons();
    void selectionnerSemestres();
    void selectionnerEOD();
    void semestreWillChange();

    // Interface actions.
    void ouvrirPV();
    void fermerPV();
    bool validerEtape0();
    void validerEtape(int numero);
    bool windowShouldClose();

    bool executerProcedureInsBilanLock();
    bool executerProcedureDelBilanLock();

    QString recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base,
                                   bool compense) override;
    int construireMention(const QString& code) override;
    QVariantList recupererComptagePourEc(int ligne, int colonne) override;

    QWidget* panel() const { return panel_; }
    ui::Matrix* semestres() const { return semestres_; }
    ui::Matrix* publics() const { return publics_; }
    ui::Matrix* presentations() const { return presentations_; }
    QComboBox* parcours() const;
    QLineEdit* deliberation() const;
    QLineEdit* titre() const;
    QPushButton* ouvrirButton() const;
    QPushButton* fermerButton() const;
    QPushButton* etapeButton(int numero) const;
    GrilleJury* toOBPVMatrice() const { return grille_.get(); }
    OBPVDetailEc* toOBPVDetailEc() const { return detailEc_.get(); }
    OBPVDetailExamen* toOBPVDetailExamen() const { return detailExamen_.get(); }
    OBPVDetailEtudiant* toOBPVDetailEtudiant() const { return detailEtudiant_.get(); }
    bool isTVEnabled() const { return TVSetEnabled; }
    // The lock is held (from a granted opening to a successful release).
    bool verrouTenu() const { return verrou_; }

    int myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0, myMrsemCom = 0, myMparCom = 0;
    bool aOrganisationSemestrielle = true, aDeliberationSemestrielle = true, aApplicationSemestrielle = true;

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
    bool TVSetEnabled = true;
    bool verrou_ = false;
    QString mrsemVerrou_; // the track-semester whose lock is held

    // Cleans the grid and releases the lock; false (the data bus's alert shown) when the release
    // failed: the minutes stay open so that "close" can be tried again.
    bool libererPV();
};
