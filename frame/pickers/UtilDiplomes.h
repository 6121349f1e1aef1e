#pragma once
// The diploma chooser: a panel over the whole diploma tree of a given year, in which a module
// window picks one open diploma year; "utilDiplomesIsSelected" {Diplome} announces the choice.
#include "UtilArbre.h"
#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>

namespace Ui {
class UtilDiplomes;
}
namespace ui {
class Matrix;
}

class UtilDiplomes : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit UtilDiplomes(QObject* parent = nullptr);
    ~UtilDiplomes() override;

    void load();
    void loadNotifications();
    void initialiserAnnee(int annee) { fdipAnnee_ = annee; }
    int annee() const { return fdipAnnee_; }
    // Brings the panel forward; the first also builds the tree when the panel was not on screen.
    void afficher();
    void afficherSimplement();
    void initialiserArbre();
    void executerNotification(const foundation::Notification& n);
    void selectionnerEOD(int fspnKey);
    void valider();
    void quitter();
    void dipTypeWillChange();

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled_; }
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn&, int row) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;

    QDialog* oconstPanel();
    Ui::UtilDiplomes* ui();
    ui::Matrix* diplomeType();
    UtilArbre* toUtilArbre() { return &toUtilArbre_; }
    orm::DisplayGroup& diplomeEOD() { return diplomeEOD_; }

private:
    std::unique_ptr<Ui::UtilDiplomes> ui_;
    QPointer<QDialog> panel_;
    ui::Matrix* diplomeType_ = nullptr;
    UtilArbre toUtilArbre_;
    orm::DisplayGroup diplomeEOD_;
    bool TVSetEnabled_ = true;
    int myIndex_ = -1;
    int fdipAnnee_ = 0;
    int fdipType_ = 0;

    void ensurePanel();
};
