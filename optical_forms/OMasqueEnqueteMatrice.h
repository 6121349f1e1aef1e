#pragma once
// The question grid of the survey masks window: for each of the 60 questions a selection tick
// (for the export), its number, its label and its four answers. Opened for editing, it is saved
// whole when it is closed.
#include "ControleurMatrice.h"

#include "access/DisplayGroup.h"

#include <QVariant>

class CadrillageView;
class HackedMatrix;
class OMasqueEnquete;
class Superviseur;

class OMasqueEnqueteMatrice : public ControleurMatrice {
    Q_OBJECT
public:
    explicit OMasqueEnqueteMatrice(OMasqueEnquete& fenetre, QObject* parent = nullptr);
    ~OMasqueEnqueteMatrice() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    // Enables or disables the label column and the answer matrix.
    void initialiserOConstBoutons(bool on);
    // The survey's questions, read again when it is another survey or when the survey moved on
    // since they were read (not while they are being typed in).
    void selectionnerEOD(const QVariant& qentKey);
    // The survey and its questions read again as stored, whatever was typed.
    void recharger();
    void chercherMatricePourMasque(const QVariant& qentKey);
    void nettoyerMatrices();
    void initialiserMatrices();
    void affecterMatrices();
    // Row (0 to 59): the label and the four answers against the model's widths.
    bool verifierConstantes(int ligne);
    // The 60 questions, each by its procedure, all in one transaction: all saved or none.
    bool validerMatrices();

    bool estOuverte() const;
    HackedMatrix* selectionMatrix() const { return selectionMatrix_; }
    HackedMatrix* zoneMatrix() const { return zoneMatrix_; }
    HackedMatrix* ligneMatrix() const { return ligneMatrix_; }
    HackedMatrix* colonneMatrix() const { return colonneMatrix_; }
    HackedMatrix* choixMatrix() const { return choixMatrix_; }

    orm::DisplayGroup matriceEOD;
    QStringList myKeysArray;
    QVariantList myObjectsArray;
    bool TVSetEnabled = false;
    QString myPrimaryKey;
    QVariant myMask = 0;
    // The survey's version as the questions shown were read, moved on by their save.
    qlonglong myVersion = 0;
    float myHRef = 435.0f;

private:
    Superviseur* app() const;
    void relire(const QVariant& qentKey, qlonglong version, bool garderCoches);

    OMasqueEnquete& fenetre_;
    QWidget* selectionView_ = nullptr;
    QWidget* zoneView_ = nullptr;
    QWidget* ligneView_ = nullptr;
    QWidget* colonneView_ = nullptr;
    CadrillageView* choixView_ = nullptr;
    HackedMatrix* selectionMatrix_ = nullptr;
    HackedMatrix* zoneMatrix_ = nullptr;
    HackedMatrix* ligneMatrix_ = nullptr;
    HackedMatrix* colonneMatrix_ = nullptr;
    HackedMatrix* choixMatrix_ = nullptr;
};
