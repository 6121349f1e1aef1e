/*
 * Declares a tab controller that keeps its working state in one object: a display group of
 * records, the key fields of the current context, and pointers to the widgets. Its helpers are
 * held through unique pointers and handed out as raw pointers, so callers borrow them and must not
 * delete them. Much of the state is public, so code outside the class can read and change it
 * without passing through a method. Database actions report their outcome as a bool, while the
 * interface actions return nothing.
 */
#pragma once
// The examinations tab of the diploma year: the tree of its elements, examination elements and
// examinations for one semester, and the header of the chosen examination (session, test,
// dates, coefficient, mark base, kind, publication, state), which it adds, changes and deletes.
#include "Onglets.h"
#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"

#include <QPointer>

#include <memory>

// Forward declarations are enough for the pointers below and keep these headers out of every file
// that includes this one. Code that calls into one of these types must include its header itself.
class F3_Editions;
class F3_Inscriptions;
class FeuilleNotesExamen;
class QComboBox;
class QDialog;
class QLayout;
class QLineEdit;
class QPushButton;
class UtilArbre;
class UtilResponsables;
class UtilSalles;
namespace ui {
class Matrix;
class TableView;
}

class Fiche3 : public FicheOnglet {
    Q_OBJECT
public:
    explicit Fiche3(QObject* parent = nullptr);
    // Has to be defined where the helper types are complete, because the unique pointers below
    // delete objects that are only forward-declared here.
    ~Fiche3() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool flag) override;
    QWidget* view() override;
    void rafraichirElements(const QString& table) override;

    void executerNotification(const foundation::Notification& n);
    void selectionnerEOD();
    void initialiserArbre();
    void selectionnerRepart(qlonglong eentKey);
    void initialiserConstantes();
    void configurerConstantes();
    void configurerType();
    void configurerEtat();
    void configurerPubliable();
    bool verifierConstantes();
    bool executerProcedureAjouter();
    bool executerProcedureModifier();
    bool executerProcedureSupprimer();
    bool executerProcedureReserver();

    // Interface actions.
    void semestreWillChange();
    void passerDateDebut();
    void passerDateFin();
    void ajouterConstante();
    void modifierConstante();
    void supprimerConstante();
    void reserverConstante();
    void validerReservation();
    void quitterReservation();
    void saisirResultats();

    // Returns the group itself, not a copy, so a caller's change of selection or content is seen
    // by the whole tab.
    orm::DisplayGroup& examenEOD() { return examenEOD_; }
    // This accessor and the similar ones below return null as long as the matching member has not
    // been filled.
    UtilArbre* toUtilArbre() const { return toUtilArbre_.get(); }
    UtilResponsables* toUtilResponsables() const { return toUtilResponsables_.get(); }
    UtilSalles* toUtilSalles() const { return toUtilSalles_.get(); }
    F3_Inscriptions* toInscriptions() const { return toInscriptions_.get(); }
    F3_Editions* toEditions() const { return toEditions_.get(); }
    FeuilleNotesExamen* toOBPVDetailExamen() const { return toOBPVDetailExamen_.get(); }
    QDialog* oconstPReservation() const { return oconstPReservation_; }
    ui::TableView* inscritTBV() const { return inscritTBV_; }
    ui::Matrix* oconstTSemestre() const { return oconstTSemestre_; }
    // These widget pointers start null, so nothing may use them before the view has been built.
    QComboBox *oconstTType = nullptr, *oconstTEtat = nullptr, *oconstTPubliable = nullptr;
    QLineEdit *oconstTTitre = nullptr, *oconstTNumero = nullptr, *oconstTLibelle = nullptr, *oconstTSession = nullptr,
              *oconstTOrdre = nullptr, *oconstTDebut = nullptr, *oconstTFin = nullptr, *oconstTCoefficient = nullptr,
              *oconstTBase = nullptr, *oconstTResponsable = nullptr;
    QPushButton *oconstBAjouter = nullptr, *oconstBModifier = nullptr, *oconstBSupprimer = nullptr, *oconstBReserver = nullptr,
                *oconstBSaisir = nullptr, *oconstBInscRafraichir = nullptr, *oconstBInscModifier = nullptr,
                *oconstBInscSupprimer = nullptr, *oconstBValiderReservation = nullptr, *oconstBQuitterReservation = nullptr;

    QVariant myKey, myYear, myLevel;
    int mySemestre = 0;
    bool estSemestriel = true;
    QString myCode;
    int myEc = 0;
    QString myElt;
    QVariant myPrimaryKey;
    bool TVSetEnabled = true;

private:
    // A QPointer turns null by itself when Qt destroys the widget, for instance along with its
    // parent, so test it before use.
    QPointer<QWidget> view_;
    ui::Matrix* oconstTSemestre_ = nullptr;
    // Declared before the helpers, and members are destroyed in reverse order, so this group
    // outlives them. Keep that order if a helper refers to the group.
    orm::DisplayGroup examenEOD_;
    std::unique_ptr<UtilArbre> toUtilArbre_;
    std::unique_ptr<UtilResponsables> toUtilResponsables_;
    std::unique_ptr<UtilSalles> toUtilSalles_;
    std::unique_ptr<F3_Inscriptions> toInscriptions_;
    std::unique_ptr<F3_Editions> toEditions_;
    QLayout* boutonsEditions_ = nullptr;
    std::unique_ptr<FeuilleNotesExamen> toOBPVDetailExamen_;
    ui::TableView* inscritTBV_ = nullptr;
    QDialog* oconstPReservation_ = nullptr;

    // Qt calls this only for objects on which the filter was installed; returning true stops the
    // event from reaching the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool verifierDate(QLineEdit* champ);
    bool completerDate(QLineEdit* champ);
    orm::RecordPtr examen() const;
    QVariantMap argumentsSaisis() const;
    bool refuserSelonEtat(int etat);
    bool refuserSansDroit();
    orm::RecordPtr examenChoisi();
    bool elementSansElementExamen();
    QWidget* construireReservation();
};
