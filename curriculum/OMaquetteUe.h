#pragma once
#include "RegistreOnglets.h"
// The window of the teaching units of the reference year: the list of units narrowed by training
// domain, the print of the elements placed in the listed units, and three tabs that show the unit
// selected in the list (its record and placements, its team, its descriptive texts). The window
// writes nothing itself; its tabs do. The tabs are created by class name, in column order; a tab
// whose class has no factory is absent.
#include "OGestionModule.h"
#include "OMaquetteOnglet.h"
#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QHash>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class OMaquetteUe;
}
namespace ui {
class TabMatrix;
class ViewSwapper;
} // namespace ui
class QComboBox;
class QDialog;
class QLineEdit;
class OMaquetteUe;

// The tabs read the selected unit from the window's list.
using FabriqueOngletUe = std::function<std::unique_ptr<OMaquetteOnglet>(OMaquetteUe* fenetre)>;

class OMaquetteUe : public OFenetre, public RegistreOnglets<OMaquetteUe, FabriqueOngletUe>, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    static constexpr int nombreOnglets = 3;
    // The tab classes by column: record, team, descriptive texts.
    static const std::array<QString, nombreOnglets>& onglets();

    explicit OMaquetteUe(QObject* parent = nullptr);
    ~OMaquetteUe() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool on) override;
    void afficher() override;
    void rafraichirElements() override;
    // A reference table its tabs list refills their combo boxes; any other reloads the window.
    void rafraichirElements(const QString& table) override;

    // Actions of the form.
    void loadOngletBox();
    void imprimerListe();
    void continuerImpression();
    void annulerImpression();
    void comboBoxSelectionDidChange();
    // Choisir: the next listed unit whose code begins with the code typed and whose label holds
    // the label typed.
    void choisirUnite();

    void initialiserConstantes();
    void configurerConstantes();
    void initialiserDomaine(QComboBox* combo);
    void configurerDomaine(QComboBox* combo);
    // Fetches the units of the year in the chosen domain and selects the first.
    void limiterConstantes();
    void constructReportPDF();
    // "byFiche2ToOMaquetteUe": shows the unit under monObjet.
    void executerNotification(const foundation::Notification& n);

    // Delegates.
    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled_; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;

    // Outlets and state.
    QWidget* oconstPanel() const { return panel_; }
    QDialog* alerteImpPanel() const { return impression_; }
    orm::DisplayGroup* oconstEOD() const { return oconstEOD_; }
    orm::DisplayGroup* oeditEOD() const { return oeditEOD_; }
    ui::TableView* oconstTBV() const;
    ui::TabMatrix* oconstOnglet() const { return onglet_; }
    ui::ViewSwapper* oconstSwapView() const;
    QComboBox* oconstTSelection() const;
    QLineEdit* oconstTTitre() const;
    QLineEdit* oconstTCombien() const { return combien_; }
    QLineEdit* oconstTMueCode() const;
    QLineEdit* oconstTMueLibelle() const;
    // The tab of a column, nullptr when absent.
    OMaquetteOnglet* onglet(int colonne) const;
    bool isTVEnabled() const { return TVSetEnabled_; }
    // The selected unit of the list, nullptr when none.
    orm::RecordPtr uniteSelectionnee() const;

    QVariant myPrimaryKey = 0;
    int myIndex = -1;
    orm::QualifierPtr myQualifier, myQual0;
    QStringList myKeysArray;
    QVariantList myObjectsArray;

private:
    std::unique_ptr<Ui::OMaquetteUe> ui_;
    QPointer<QWidget> panel_;
    QPointer<QDialog> impression_;
    QLineEdit* combien_ = nullptr;
    ui::TabMatrix* onglet_ = nullptr;
    orm::DisplayGroup* oconstEOD_;
    orm::DisplayGroup* oeditEOD_;
    std::array<std::unique_ptr<OMaquetteOnglet>, nombreOnglets> onglets_;
    bool TVSetEnabled_ = false;
    bool comboDelegue_ = false;

    QLineEdit* titre(int colonne) const;
    void montrerSelection();
};
