#pragma once
// The seats of the examination chosen in the examinations tab: their list in the tab, their
// refresh from the element registrations, the change of one seat (its mark and absence, or the
// student given to a spare seat) in a panel, and their deletion.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QObject>

#include <memory>

class QDialog;
class QLineEdit;
class QPushButton;
class UtilInscriptions;
namespace Ui {
class F3_Inscriptions;
}
namespace ui {
class Matrix;
}

class F3_Inscriptions : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // The tab gives its examination display group, its seat table and its three seat buttons.
    F3_Inscriptions(orm::DisplayGroup* examenEOD, ui::TableView* inscritTBV, QPushButton* rafraichir, QPushButton* modifier,
                    QPushButton* supprimer, QObject* parent = nullptr);
    ~F3_Inscriptions() override;

    void awakeFromNib();
    void load();
    void loadNotifications() {}
    void setTVEnabled(bool flag);
    orm::DisplayGroup* eoDisplayGroup() { return &inscritEOD_; }
    void selectionnerInscriptions(const QVariant& eentKey);

    // Interface actions.
    void rafraichirInscriptions();
    void modifierInscription();
    void validerModifier();
    void supprimerInscription();

    bool executerProcedureRafraichir(const QString& procedure);
    bool executerProcedureModifier();
    bool executerProcedureSupprimer();

    bool windowShouldClose();
    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView*) override;
    void tableViewColumnDidMove(ui::TableView* tbv) override;

    QDialog* oconstPanel() const { return panel_; }
    ui::Matrix* oconstTAbsence() const { return absence_; }
    UtilInscriptions* toUtilInscriptions() const { return toUtilInscriptions_.get(); }
    QLineEdit *oconstTEcCode = nullptr, *oconstTEcLibelle = nullptr, *oconstTLibelle = nullptr, *oconstTType = nullptr,
              *oconstTSession = nullptr, *oconstTEpreuve = nullptr, *oconstTDebut = nullptr, *oconstTFin = nullptr,
              *oconstTNLue = nullptr, *oconstTNSaisie = nullptr, *oconstTNumero = nullptr, *oconstTNom = nullptr,
              *oconstTPrenom = nullptr;
    QPushButton* oconstBValider = nullptr;

    bool TVSetEnabled = true;
    QVariant myPrimaryKey;
    int myIndex = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    orm::DisplayGroup* examenEOD_;
    orm::DisplayGroup inscritEOD_;
    ui::TableView* inscritTBV_;
    QPushButton *oconstBRafraichir_, *oconstBModifier_, *oconstBSupprimer_;
    std::unique_ptr<Ui::F3_Inscriptions> form_;
    QDialog* panel_ = nullptr;
    ui::Matrix* absence_ = nullptr;
    std::unique_ptr<UtilInscriptions> toUtilInscriptions_;

    orm::RecordPtr examen() const;
    orm::RecordPtr inscritChoisi();
    void fermerPanneau();
    void rechargerSieges(const QVariant& cle);
};
