#pragma once
// The multiple-choice masks window: the multiple-choice tests of the year, the scoring grid of
// the one selected, the texts of its answer sheets and the loader of its answer files. The grid,
// the texts and the loader work only while the grids are open, and the selection is then frozen.
#include "OGestionModule.h"

#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QPointer>

#include <memory>

namespace Ui {
class OMasqueQcm;
}
class ListeMasques;
class OMasqueQcmImport;
class OMasqueQcmInformation;
class OMasqueQcmMatrice;
class Superviseur;

class OMasqueQcm : public OFenetre, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    // Registers the window for its manager's tag.
    static void enregistrer();
    // Whether the login may change the test, asked again by every write as it runs; the refusal
    // is said.
    static bool verifierDroit(const QVariant& eentKey);

    explicit OMasqueQcm(QObject* parent = nullptr);
    ~OMasqueQcm() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override { TVSetEnabled = on; }
    void afficher() override;
    void rafraichirElements(const QString& table) override;
    using OFenetre::rafraichirElements;

    void selectionnerEOD();
    void selectionnerMasques();
    void ouvrirMatrices();
    void fermerMatrices();
    bool windowShouldClose();
    bool grillesOuvertes() const;

    bool selectionShouldChangeInTableView(ui::TableView*) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;

    QWidget* oconstPanel() const { return oconstPanel_; }
    Ui::OMasqueQcm* ui() const { return ui_.get(); }
    OMasqueQcmMatrice* toOMasqueQcmMatrice() const { return matrice_.get(); }
    OMasqueQcmInformation* toOMasqueQcmInformation() const { return information_.get(); }
    OMasqueQcmImport* toOMasqueQcmImport() const { return import_.get(); }

    orm::DisplayGroup oconstEOD;
    orm::SortOrderings mySort;
    QVariant myPrimaryKey = 0;
    int myIndex = -1;
    bool TVSetEnabled = false;

private:
    Superviseur* app() const;
    // The table's selected row becomes the test shown by the three companions.
    void selectionChange();

    std::unique_ptr<Ui::OMasqueQcm> ui_;
    QPointer<QWidget> oconstPanel_;
    std::unique_ptr<OMasqueQcmMatrice> matrice_;
    std::unique_ptr<OMasqueQcmInformation> information_;
    std::unique_ptr<OMasqueQcmImport> import_;
    // The table, the selection and the hold on the application.
    ListeMasques* liste_ = nullptr;
};
