#pragma once
// The file of the student whose registration is selected in the students tab, read only: identity,
// birth, both addresses and telephones, the photo, the history of his administrative registrations
// up to the current year, and the credits of the registration chosen in the history.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QObject>
#include <QPointer>

#include <memory>

class PanneauGelant;
class QDialog;

namespace Ui {
class F1_Historiser;
}

class F1_Historiser : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // etudiantEOD: the tab's registrations; its selection is the student shown.
    explicit F1_Historiser(orm::DisplayGroup* etudiantEOD, QObject* parent = nullptr);
    ~F1_Historiser() override;

    void load();
    void afficher(QObject* sender = nullptr);
    void afficherInformations();
    void selectionnerDossier();
    void selectionnerTelephones();
    void selectionnerCursus();
    void selectionnerCredits(qlonglong idiplNumero, qlonglong annee, qlonglong dspeCode, qlonglong niveau);

    QDialog* recPanel() const { return recPanel_; }
    Ui::F1_Historiser* ui() const { return ui_.get(); }
    orm::DisplayGroup& informationEOD() { return informationEOD_; }
    orm::DisplayGroup& rechercheEOD() { return rechercheEOD_; }
    orm::DisplayGroup& semestreEOD() { return semestreEOD_; }
    bool estAffiche() const;

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;

    bool TVSetEnabled = true;
    int myIndex = -1;

private:
    void awakeFromNib();

    orm::DisplayGroup* etudiantEOD_;
    orm::DisplayGroup informationEOD_, rechercheEOD_, semestreEOD_;
    std::unique_ptr<Ui::F1_Historiser> ui_;
    QPointer<QDialog> recPanel_;
    std::unique_ptr<PanneauGelant> gelant_;
};
