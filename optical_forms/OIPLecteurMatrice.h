#pragma once
// The zone grid of the masks window: a row per zone of the sheet, a column per track placement of
// the semester, the black separator, then a column per optional element. Open for editing, a
// click gives the zone's value chosen in the palette the column's meaning, or takes it off; every
// click is saved at once, and a click that is not saved puts the cell back.
#include "ControleurMatrice.h"
#include "ReglesMasque.h"

#include "access/DisplayGroup.h"

#include <QSet>
#include <QVariant>

class CadrillageView;
class HackedMatrix;
class OIPedagogiqueLecteur;
class QPushButton;
class Superviseur;
namespace ui {
class Matrix;
}

class OIPLecteurMatrice : public ControleurMatrice {
    Q_OBJECT
public:
    explicit OIPLecteurMatrice(OIPedagogiqueLecteur& fenetre, QObject* parent = nullptr);
    ~OIPLecteurMatrice() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    void initialiserEnvironnement();
    void selectionnerColonnes();
    void selectionnerColonnes1();
    void selectionnerColonnes2();
    void selectionnerEOD(const QVariant& mentKey);
    void chercherMatricePourMasque(const QVariant& mentKey);
    void nettoyerMatrices();
    void initialiserMatrices();
    void affecterMatrices();

    void ouvrirMatrices();
    void fermerMatrices();
    // A click on a central cell (the click has already toggled it).
    void profilerMatrices(int ligne, int colonne);
    bool validerMatrices(int valeur);
    void rafraichirMatrices(bool sauve);

    bool estOuverte() const;
    HackedMatrix* ligneMatrix() const { return ligneMatrix_; }
    HackedMatrix* colonneMatrix() const { return colonneMatrix_; }
    HackedMatrix* choixMatrix() const { return choixMatrix_; }
    ui::Matrix* tagMatrix() const { return tagMatrix_; }
    const masques::Disposition& disposition() const { return disposition_; }
    // Cells assigned by a click since the grid was built: drawn bordered.
    bool estBordee(int ligne, int colonne) const { return bordees_.contains({ligne, colonne}); }

    orm::DisplayGroup colonne1EOD, colonne2EOD, matriceEOD;
    QStringList myKeysArray;
    QVariantList myObjectsArray;
    bool TVSetEnabled = false;
    QString myPrimaryKey;
    QVariant myMask = 0;
    QVariant myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0;
    int mySeparation = 0;
    float myHRef = 349.0f;

private:
    Superviseur* app() const;
    void dimensionnerMatrices();

    OIPedagogiqueLecteur& fenetre_;
    CadrillageView* choixView_ = nullptr;
    QWidget* ligneView_ = nullptr;
    QWidget* colonneView_ = nullptr;
    HackedMatrix* ligneMatrix_ = nullptr;
    HackedMatrix* colonneMatrix_ = nullptr;
    HackedMatrix* choixMatrix_ = nullptr;
    ui::Matrix* tagMatrix_ = nullptr;
    masques::Disposition disposition_;
    QSet<QPair<int, int>> bordees_;
    int ligneClic_ = -1, colonneClic_ = -1;
    int ligneAllumee_ = -1, colonneAllumee_ = -1;
};
