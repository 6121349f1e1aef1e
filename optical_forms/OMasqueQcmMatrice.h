#pragma once
// The scoring grid of a multiple-choice test: 60 questions, 4 answer boxes and a no-answer column
// per question, each cell that is on carrying the points it is worth. Every click is saved at
// once and a click that is not saved puts the cell back; a zone of questions is filled or emptied
// in one write.
#include "ControleurMatrice.h"

#include "access/DisplayGroup.h"

#include <QVariant>

class CadrillageView;
class HackedMatrix;
class OMasqueQcm;
class QLineEdit;
class QPushButton;
class Superviseur;
namespace ui {
class Matrix;
}

class OMasqueQcmMatrice : public ControleurMatrice {
    Q_OBJECT
public:
    explicit OMasqueQcmMatrice(OMasqueQcm& fenetre, QObject* parent = nullptr);
    ~OMasqueQcmMatrice() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    void initialiserOConstBoutons(bool on);
    // The test's grid, read again when it is another test or when the test moved on since.
    void selectionnerEOD(const QVariant& eentKey);
    // The test and its grid read again as stored.
    void recharger();
    // A save of the test's grid or texts with the test's version as the window read it, moved on
    // when it is written; refused once another user has saved the test since, the grid then read
    // again as stored.
    bool enregistrer(const QString& procedure, QVariantMap arguments);
    void chercherMatricePourMasque(const QVariant& eentKey);
    void nettoyerMatrices();
    void initialiserMatrices();
    void affecterMatrices();
    // A click on a box (colonne 0 to 3) or, with rien, on the no-answer cell of a question; the
    // click has already switched the cell.
    void profilerMatrices(int ligne, int colonne, bool rien);
    bool validerMatrices(int ligne, int colonne, int etat);
    void decompterLesPoints();
    void remplirMatrices();
    void viderMatrices();

    HackedMatrix* ligneMatrix() const { return ligneMatrix_; }
    HackedMatrix* colonneMatrix() const { return colonneMatrix_; }
    HackedMatrix* choixMatrix() const { return choixMatrix_; }
    HackedMatrix* matRienMatrix() const { return matRienMatrix_; }
    ui::Matrix* matriceMatrix() const { return matriceMatrix_; }

    orm::DisplayGroup matriceEOD;
    QString myPrimaryKey;
    QString myAction;
    QVariant myMask = 0;
    // The test's version as the grid shown was read, moved on by the saves of the grid and the texts.
    qlonglong myVersion = 0;
    bool myBool = false;
    bool TVSetEnabled = false;
    float myHRef = 459.0f;

private:
    Superviseur* app() const;
    // Fills (etat 1) or empties (etat 0) the zone typed.
    void traiterZone(int etat);
    void lire();
    void montrer(HackedMatrix* m, int ligne, int colonne, int etat, const QString& titre);

    OMasqueQcm& fenetre_;
    QWidget* ligneView_ = nullptr;
    QWidget* colonneView_ = nullptr;
    CadrillageView* choixView_ = nullptr;
    CadrillageView* matRienView_ = nullptr;
    HackedMatrix* ligneMatrix_ = nullptr;
    HackedMatrix* colonneMatrix_ = nullptr;
    HackedMatrix* choixMatrix_ = nullptr;
    HackedMatrix* matRienMatrix_ = nullptr;
    ui::Matrix* matriceMatrix_ = nullptr;
    QLineEdit* oconstTPoints_ = nullptr;
    QLineEdit* oconstTValue_ = nullptr;
    QLineEdit* oconstTDebut_ = nullptr;
    QLineEdit* oconstTFin_ = nullptr;
    QPushButton* oconstBRemplir_ = nullptr;
    QPushButton* oconstBVider_ = nullptr;
    int ligneAllumee_ = -1, colonneAllumee_ = -1;
    bool relue_ = false; // the grid was read again as stored since the click
};
