#pragma once
#include "RegistreOnglets.h"
// The element window of the curriculum: the elements of the reference year narrowed by eight
// filters, five tabs that show the selected element (created by class name, in column order; a
// tab whose class has no factory is absent), the print of the listed elements' workload and its
// spreadsheet export, one line per activity.
#include "OGestionModule.h"
#include "OMaquetteOnglet.h"
#include "foundation/NotificationCenter.h"

#include <QHash>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class OMaquetteEc;
}
namespace ui {
class TabMatrix;
class ViewSwapper;
} // namespace ui
class QComboBox;
class QLineEdit;

// A tab of the element window: its parent, and the window's list whose selected object it shows.
using FabriqueOngletEc = std::function<std::unique_ptr<OMaquetteOnglet>(QObject* parent, orm::DisplayGroup* elements)>;

class OMaquetteEc : public OFenetre, public RegistreOnglets<OMaquetteEc, FabriqueOngletEc>, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    static constexpr int nombreOnglets = 5;
    // The tabs by column of the tab matrix.
    static const std::array<QString, nombreOnglets>& onglets();

    explicit OMaquetteEc(QObject* parent = nullptr);
    ~OMaquetteEc() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    void afficher() override;
    void rafraichirElements() override;
    // A reference table its tabs list refills their combo boxes; any other reloads the window.
    void rafraichirElements(const QString& table) override;

    void initialiserConstantes();
    void configurerConstantes();
    // The elements of the year that pass the chosen filters.
    void limiterConstantes();
    void executerNotification(const foundation::Notification& n);
    void loadOngletBox();

    // Print and export of the workload of the listed elements.
    void imprimerListe();
    void continuerImpression();
    void annulerImpression();
    void exporterListe();
    void continuerExportation1();
    void annulerExportation();
    bool executerProcedureEditer(const QString& liste);
    // The keys of the listed elements in their order, each followed by "$", and a closing "$".
    QString mecChaine() const;
    void constructReportPDF();
    // The export's text: a header line and one line per workload row.
    QString texteExport1() const;
    void constructExport1();

    void comboBoxSelectionDidChange(QComboBox* combo);
    bool selectionShouldChangeInTableView(ui::TableView* table) override;
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;

    // Outlets and state, for the manager and the tests.
    QWidget* oconstPanel() const { return panel_; }
    QWidget* alerteImpPanel() const { return alerteImpPanel_; }
    QWidget* alerteExpPanel1() const { return alerteExpPanel1_; }
    orm::DisplayGroup* oconstEOD() const { return oconstEOD_.get(); }
    orm::DisplayGroup* oeditEOD() const { return oeditEOD_.get(); }
    ui::TableView* oconstTBV() const;
    ui::TabMatrix* oconstOnglet() const { return onglet_; }
    ui::ViewSwapper* oconstSwapView() const;
    QLineEdit* oconstTTitre() const;
    QLineEdit* oconstTImpCombien() const { return impCombien_; }
    QLineEdit* oconstTExpCombien1() const { return expCombien1_; }
    QLineEdit* oconstTMecCode() const;
    QLineEdit* oconstTMecLibelle() const;
    // The eight filters, in the order of their conditions.
    QList<QComboBox*> filtres() const;
    OMaquetteOnglet* onglet(int colonne) const;
    bool isTVEnabled() const { return TVSetEnabled; }
    QVariant myPrimaryKey = 0;
    int myIndex = -1;

private:
    std::unique_ptr<Ui::OMaquetteEc> ui_;
    QPointer<QWidget> panel_;
    QPointer<QWidget> alerteImpPanel_, alerteExpPanel1_;
    QLineEdit* impCombien_ = nullptr;
    QLineEdit* expCombien1_ = nullptr;
    ui::TabMatrix* onglet_ = nullptr;
    std::unique_ptr<orm::DisplayGroup> oconstEOD_, oeditEOD_;
    std::array<std::unique_ptr<OMaquetteOnglet>, nombreOnglets> onglets_;
    bool TVSetEnabled = false;

    QWidget* creerPanneau(const QString& titre, QLineEdit** combien, std::function<void()> continuer, std::function<void()> annuler);
    QLineEdit* titre(int colonne) const;
    // Fills the user's workload rows and reads them; false when the procedure failed.
    bool remplirTravail();
};
