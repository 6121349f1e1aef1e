#pragma once
// The invigilation of the examinations of the chosen diploma year: the examinations of a semester
// and session, filtered by budget structure, processing state and booked rooms; the invigilators
// and room bookings of the one examination chosen; an invigilator added or removed (one
// examination at a time, the examinations right read again as each change runs); the invigilators'
// convocations printed for the examinations chosen.
#include "ChoixResponsable.h"
#include "OGestionModule.h"
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QVariant>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class PanneauGelant;
namespace ui {
class Matrix;
}
namespace Ui {
class OEditionExamenSurveillance;
}

class OEditionExamenSurveillance : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit OEditionExamenSurveillance(QObject* parent = nullptr);
    ~OEditionExamenSurveillance() override;

    static void enregistrer();

    void load() override;
    void afficher() override;
    void configurerComposantes();
    void configurerEtats();
    void selectionnerEOD();
    void rafraichirElements(const QString& table) override;
    void limiterExamens(QObject* sender);
    void selectionnerSurveillants(const QVariant& eentKey);
    void selectionnerReservations(const QVariant& eentKey);
    bool verifierConstantes();
    void ajouterSurveillant();
    bool executerProcedureAjouter();
    void supprimerSurveillant();
    bool executerProcedureSupprimer();
    // The file written, empty when nothing was printed.
    QString imprimer();
    QString construireDiplome() const;
    QVariantMap valeursNommees() const;
    bool windowShouldClose();

    bool selectionShouldChangeInTableView(ui::TableView*) override { return true; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView*, ui::CellAppearance&, const ui::TableColumn&, int row) override;
    void tableViewColumnDidMove(ui::TableView*) override;

    QWidget* oconstPanel() const { return panel_; }
    ui::Matrix* oconstTSemestre() const { return semestre_; }
    ui::Matrix* oconstTType() const { return type_; }
    ui::Matrix* oconstTSession() const { return session_; }
    QComboBox* oconstTComposante() const;
    QComboBox* oconstTEtat() const;
    QLineEdit* oconstTResponsabilite() const;
    QLineEdit* oconstTResponsable() const;
    QLineEdit* adrNom() const;
    QPushButton* oconstBAjouter() const;
    QPushButton* oconstBSupprimer() const;
    QPushButton* oconstBImprimer() const;
    ui::TableView* examenTBV() const;
    ui::TableView* surveillantTBV() const;
    ui::TableView* reservationTBV() const;
    ChoixResponsable& toUtilResponsables() { return responsable_; }
    const orm::DisplayGroup& examenEOD() const { return examenEOD_; }
    const orm::DisplayGroup& surveillantEOD() const { return surveillantEOD_; }
    const orm::DisplayGroup& reservationEOD() const { return reservationEOD_; }
    const orm::DisplayGroup& convocationEOD() const { return convocationEOD_; }

    QVariant myPrimaryKey = 0;
    int myIndex = -1, mySemestre = 1, myComposante = 0, myEtat = -1, myType = 0, mySession = 1;

private:
    std::unique_ptr<Ui::OEditionExamenSurveillance> ui_;
    QWidget* panel_;
    ui::Matrix* semestre_;
    ui::Matrix* type_;
    ui::Matrix* session_;
    std::unique_ptr<PanneauGelant> gelant_;
    ChoixResponsable responsable_;
    orm::DisplayGroup examenEOD_, surveillantEOD_, reservationEOD_, convocationEOD_;
    bool remplissage_ = false;

    void lireFiltres();
    bool aLeDroit();
    // The audit entry and the broadcast of a change of the examination's invigilators.
    void repercuter(const orm::RecordPtr& examen, const QVariant& persId, const QString& action);
};
