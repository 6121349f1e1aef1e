#pragma once
// The C2I certificate window: the list of certificates with the form that adds, changes and
// deletes them, and the three tabs that follow the chosen certificate (settings, validation by
// marks, validation by competences). A competence grid disables the window while it is open.
#include "OC2IOnglet.h"
#include "OGestionModule.h"

#include "access/DisplayGroup.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class OC2ICConstantes;
}
namespace ui {
class TabMatrix;
}
class Superviseur;
class OC2ICDescriptif;

class OC2ICConstantes : public OFenetre, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // The tabs of validation by marks (1) and by competences (2), when they are built.
    static std::function<std::unique_ptr<OC2IOnglet>(int colonne)>& fabriqueOnglets();

    explicit OC2ICConstantes(QObject* parent = nullptr);
    ~OC2ICConstantes() override;

    void load() override;
    void loadNotifications() override;
    void afficher() override;
    void setTVEnabled(bool on) override;
    void rafraichirElements(const QString& table) override;
    using OFenetre::rafraichirElements;

    void loadOngletBox();
    void executerNotification(const foundation::Notification& n);
    void selectionnerEOD();
    void selectionChange();
    void ajouterCertificat();
    void modifierCertificat();
    void supprimerCertificat();
    bool verifierCertificats();
    bool windowShouldClose();

    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    QWidget* oconstPanel() const { return oconstPanel_; }
    Ui::OC2ICConstantes* ui() const { return ui_.get(); }
    ui::TabMatrix* ongletMatrix() const { return ongletMatrix_; }
    OC2ICDescriptif* toOC2ICDescriptif() const { return descriptif_; }
    OC2IOnglet* onglet(int colonne) const { return onglets_[colonne].get(); }
    orm::RecordPtr certificat() const;

    orm::DisplayGroup ocertificatEOD;
    QVariant myPrimaryKey = 0;
    int myRow = -1;
    int myIndex = -1;
    QString myCode;
    bool TVSetEnabled = true;

private:
    bool eventFilter(QObject* objet, QEvent* event) override;
    Superviseur* app() const;
    bool executer(const QString& procedure, const QVariantMap& arguments);
    QVariantMap valeursFormulaire() const;
    // After an add, the new certificate's row is selected.
    void selectionnerCle(const QVariant& cle);
    void rendre();
    void choisirLigne(int ligne);

    std::unique_ptr<Ui::OC2ICConstantes> ui_;
    QPointer<QWidget> oconstPanel_;
    ui::TabMatrix* ongletMatrix_ = nullptr;
    std::array<std::unique_ptr<OC2IOnglet>, 3> onglets_;
    OC2ICDescriptif* descriptif_ = nullptr;
    bool tient_ = false;
};
