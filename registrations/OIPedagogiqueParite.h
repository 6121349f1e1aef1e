#pragma once
// The base of the windows that register students of any diploma of the reference year for one
// semester parity: their parity cells ("Semestre Impair" tag 1, "Semestre Pair" tag 0), the hold
// they keep on the application while on screen, and the look and sorting of their plain tables.
#include "OGestionModule.h"

#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QPointer>

class PanneauGelant;
class QLineEdit;
class Superviseur;
namespace ui {
class Matrix;
}

class OIPedagogiqueParite : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    using OFenetre::OFenetre;
    ~OIPedagogiqueParite() override;

    void setTVEnabled(bool on) override { TVSetEnabled = on; }
    // The parity chosen in the cells, with its title.
    void selectionnerSemestres();
    // Closing gives the application back; the window keeps its contents for the next opening.
    bool windowShouldClose();

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewColumnDidMove(ui::TableView* table) override;

    QWidget* oconstPanel() const { return oconstPanel_; }
    ui::Matrix* oconstTSemestre() const { return oconstTSemestre_; }

    int mySemestre = 1;
    bool TVSetEnabled = false;

protected:
    // The window goes with its tables' delegate; each window calls it first in its destructor, while
    // what the window's hiding reaches is still there.
    void detruire();
    // Takes the window made from its form: the parity cells go into their zone, the title field
    // shows the parity chosen.
    void monter(QWidget* panneau, QWidget* zoneSemestre, QLineEdit* titre);
    // What load does for every such window: the tables' delegate, no title, the odd semesters.
    void charger();
    // Whether the window may come forward (it is not on screen and the application is free), and
    // then forward, holding the application.
    bool peutAfficher() const;
    void montrer();
    // Takes the parity chosen in the cells; false when it did not change.
    bool changerDeParite();

    Superviseur* app() const;
    QList<orm::RecordPtr> chercher(const QString& entite, const orm::QualifierPtr& q);
    // A table of the window on its group: columns, sorting by moving columns only, one row or several.
    static void preparer(ui::TableView* table, orm::DisplayGroup* groupe, const QList<ui::TableColumn>& colonnes, bool plusieurs);
    static orm::SortOrderings tri(const QStringList& cles);
    static ui::TableColumn colonne(const char* cle, const char* titre, int largeur);

    QPointer<QWidget> oconstPanel_;
    ui::Matrix* oconstTSemestre_ = nullptr;

private:
    PanneauGelant* gelant_ = nullptr;
    QLineEdit* titre_ = nullptr;
};
