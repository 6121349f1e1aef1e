#pragma once
// The survey masks window: the surveys of the year, the header panel that adds, changes and
// deletes them, the grid of their 60 questions (opened for editing, saved when it is closed), the
// printed sheets and the results export, and the loader of the reader's answer files.
#include "OGestionModule.h"

#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QPointer>

#include <memory>

namespace Ui {
class OMasqueEnquete;
}
class ListeMasques;
class OMasqueEnqueteImport;
class OMasqueEnqueteInformation;
class OMasqueEnqueteMasque;
class OMasqueEnqueteMatrice;
class Superviseur;

class OMasqueEnquete : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // Registers the window for its manager's tag (502).
    static void enregistrer();
    // The examinations right on one of the diploma years of the survey's year, asked as it is
    // needed; the refusal is said unless `dire` is false.
    static bool droitEcriture(const QVariant& fannKey, bool dire = true);

    explicit OMasqueEnquete(QObject* parent = nullptr);
    ~OMasqueEnquete() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    void afficher() override;
    void rafraichirElements(const QString& table) override;
    using OFenetre::rafraichirElements;

    void selectionnerEOD();
    void selectionnerMasques();
    void selectionChange();
    void ouvrirMatrices();
    void fermerMatrices();
    bool windowShouldClose();

    bool selectionShouldChangeInTableView(ui::TableView*) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    QWidget* oconstPanel() const { return oconstPanel_; }
    Ui::OMasqueEnquete* ui() const { return ui_.get(); }
    OMasqueEnqueteMasque* toOMasqueEnqueteMasque() const { return masque_.get(); }
    OMasqueEnqueteMatrice* toOMasqueEnqueteMatrice() const { return matrice_.get(); }
    OMasqueEnqueteInformation* toOMasqueEnqueteInformation() const { return information_.get(); }
    OMasqueEnqueteImport* toOMasqueEnqueteImport() const { return import_.get(); }
    // The survey selected in the list, nothing when none.
    orm::RecordPtr enquete() const;

    orm::DisplayGroup oconstEOD;
    QVariant myPrimaryKey = 0;
    int myIndex = -1;
    bool TVSetEnabled = false;

private:
    Superviseur* app() const;
    void etatFerme();

    std::unique_ptr<Ui::OMasqueEnquete> ui_;
    QPointer<QWidget> oconstPanel_;
    std::unique_ptr<OMasqueEnqueteMasque> masque_;
    std::unique_ptr<OMasqueEnqueteMatrice> matrice_;
    std::unique_ptr<OMasqueEnqueteInformation> information_;
    std::unique_ptr<OMasqueEnqueteImport> import_;
    ListeMasques* liste_ = nullptr;
};
