#pragma once
// The students tab: the administrative registrations of the chosen diploma year (with those of
// the diplomas that substitute for it), seven counters by status, and the list that the rest of
// the program takes as the students of the diploma year.
#include "Onglets.h"

#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QPointer>
#include <QVariant>

#include <memory>

namespace Ui {
class Fiche1;
}
class F1_Editer;
class F1_Historiser;
class F1_Identifier;
class F1_Recuperer;

class Fiche1 : public FicheOnglet, public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit Fiche1(QObject* parent = nullptr);
    ~Fiche1() override;

    QWidget* view() override;
    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    // The registrations listed, in the list's order, whatever their status.
    QList<orm::RecordPtr> etudiantsReference() const override { return etudiantEOD_.displayedObjects(); }

    void executerNotification(const foundation::Notification& n);
    void selectionnerEOD();
    void initialiserCompteurs();

    bool isTVEnabled() const { return TVSetEnabled_; }
    orm::DisplayGroup& etudiantEOD() { return etudiantEOD_; }
    Ui::Fiche1* ui() { view(); return ui_.get(); } // the form, for tests and panels
    F1_Editer* toEditer() { view(); return toEditer_.get(); }
    F1_Historiser* toHistoriser() { view(); return toHistoriser_.get(); }
    F1_Identifier* toIdentifier() { view(); return toIdentifier_.get(); }
    F1_Recuperer* toRecuperer() { view(); return toRecuperer_.get(); }
    int myIndex() const { return myIndex_; }

    // Table view delegate.
    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled_; }
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;

private:
    void awakeFromNib();

    std::unique_ptr<Ui::Fiche1> ui_;
    QPointer<QWidget> view_;
    orm::DisplayGroup etudiantEOD_;
    std::unique_ptr<F1_Identifier> toIdentifier_;
    std::unique_ptr<F1_Historiser> toHistoriser_;
    std::unique_ptr<F1_Editer> toEditer_;
    std::unique_ptr<F1_Recuperer> toRecuperer_;

    QVariant myKey_ = 0, myYear_ = 0, myLevel_ = 0;
    QString myGrade_;
    QList<orm::RecordPtr> myObjectsArray_;
    int myIndex_ = -1;
    bool TVSetEnabled_ = true;
};
