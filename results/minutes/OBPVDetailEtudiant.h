#pragma once
// The student detail of the jury grid: one student's line of one element, with its session
// results, examination-element results and examination marks, the element's formula, the
// student's own formula and the jury points. Marks, own formula and jury points can be changed;
// each change recomputes the line and the grid follows it; the save stores the line. It shows in
// the grid window's two swap views, in place of the grid's own.
#include "ControleurMatrice.h"
#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"
#include "ui/ViewSwapper.h"

#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class UtilFormules;
class UtilPhoto;
namespace Ui {
class OBPVDetailEtudiant;
}

class OBPVDetailEtudiant : public ControleurMatrice {
    Q_OBJECT
public:
    explicit OBPVDetailEtudiant(QObject* parent = nullptr);
    ~OBPVDetailEtudiant() override;

    void load();
    void loadNotifications();
    void initialiserSwapViewGauche(ui::ViewSwapper* vue) { gaucheSwapView = vue; }
    void initialiserSwapViewDroite(ui::ViewSwapper* vue) { droiteSwapView = vue; }
    void executerNotification(const foundation::Notification& n);

    void validerEtape0();
    void validerEtape1();
    void validerEtape2();
    void validerEtape3();

    // Interface actions.
    void calculerLaLigne();
    void sauverDetail();
    void quitterDetail();

    void effectuerCalculsAvecFormule(const QString& F);
    bool sauverLeDetail();
    bool executerProcedureSauverBilanEc(const QString& session, const QString& element, const QString& examen, const QString& formule);

    QWidget* gaucheView() const;
    QWidget* droiteView() const;
    QWidget* conteneur() const { return conteneur_; }
    ui::CellMatrix* colonneMatrix() const;
    ui::CellMatrix* choixMatrix() const;
    QLineEdit* odetailTEtudiant() const;
    QLineEdit* odetailTEc() const;
    QLineEdit* odetailTFormule1() const;
    QLineEdit* odetailTFormule2() const;
    QLineEdit* odetailTJuryAvant() const;
    QLineEdit* odetailTJuryApres() const;
    QPushButton* sauverButton() const;
    QPushButton* quitterButton() const;
    bool estAffiche() const { return affiche_; }

    QString laNote;
    int myMrecKey = 0, myMecKey = 0, laSession = 1, leDetail = 0, lEtudiant = 0, myParite = 1;
    bool yaDuChangement = false, yaEuSauvegarde = false;
    float myWRef = 435.0f, myHRef = 50.0f;
    // From the grid: the lock of its minutes and the versions of its rows (VersionsJury.h), the
    // student's moved on by each save and given back with what the detail sends.
    QVariantMap verrou, versions;

private:
    std::unique_ptr<Ui::OBPVDetailEtudiant> form_;
    QWidget* conteneur_ = nullptr;
    QPointer<ui::ViewSwapper> gaucheSwapView, droiteSwapView;
    std::unique_ptr<UtilFormules> myFormules;
    std::unique_ptr<UtilPhoto> toUtilPhoto;
    orm::DisplayGroup examenEOD_;
    QHash<int, QVariant> bases_; // the base of each examination
    struct SiegeCharge {
        QString texte;
        qlonglong version = 0;
    };
    QHash<int, SiegeCharge> sieges_; // each examination's seat as loaded: only a mark changed is saved
    bool affiche_ = false;

    void poster(const QString& texte, const QString& jury, int final);
    bool estBloquee() const;
    // The four chains of a save, or false after an alert on the first value that cannot go.
    bool construireChaines(QString& session, QString& element, QString& examen, QString& formule);
};
