#pragma once
// What the two registration-fix panels of the students tab share: a panel that holds the
// application while it is open, a search table of registrations coloured by status, the seven
// fields that show the registration chosen in it, and the audit and refresh after a change.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <array>
#include <memory>

class PanneauGelant;
class QDialog;
class QLineEdit;

class F1_Reparation : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    using Champs = std::array<QLineEdit*, 7>;

    ~F1_Reparation() override;

    void load();
    QDialog* recPanel() const { return recPanel_; }
    orm::DisplayGroup& etudiantEOD() const { return *etudiantEOD_; }
    orm::DisplayGroup& rechercheEOD() { return rechercheEOD_; }
    ui::TableView* rechercheTBV() const { return rechercheTBV_; }
    bool estAffiche() const;

    // Number, name, first name, grade, level, domain and diploma of the registration; empty for none.
    static void remplirChamps(const Champs& champs, const orm::RecordPtr& inscription);
    // A registration whose student is not identified yet (type 9).
    static bool estInconnue(const orm::RecordPtr& inscription);

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;

    QVariant myPrimaryKey;
    bool TVSetEnabled = true;

protected:
    // etudiantEOD: the tab's registrations; its selection is the registration acted upon.
    F1_Reparation(orm::DisplayGroup* etudiantEOD, QObject* parent);
    // The panel and its parts, from the form the subclass has set up on it.
    void installer(QDialog* panel, ui::TableView* table, const Champs& champsChoisis);
    // Without the right to change registrations, says so; answers whether the user has it.
    static bool aLeDroit();
    // Brings the panel forward and holds the application.
    void montrer();
    // After a successful change: the panel goes, the application comes back, the change is
    // audited and announced so that the tab reloads.
    void terminer();

    orm::DisplayGroup* etudiantEOD_;
    orm::DisplayGroup rechercheEOD_;

private:
    QPointer<QDialog> recPanel_;
    ui::TableView* rechercheTBV_ = nullptr;
    Champs choisis_{};
    std::unique_ptr<PanneauGelant> gelant_;
};
