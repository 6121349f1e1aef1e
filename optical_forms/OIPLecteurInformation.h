#pragma once
// The messages the database recorded for the mask selected in the masks window while it loaded
// a reader's file: listed and printed.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QObject>
#include <QPointer>

#include <memory>

class PanneauGelant;
class QDialog;
class QPushButton;
namespace Ui {
class OIPLecteurInformation;
}

class OIPLecteurInformation : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // The masks window lends its masks list and its own window, as to the sheets panel.
    explicit OIPLecteurInformation(orm::DisplayGroup* masqueEOD, QWidget* fenetre = nullptr, QObject* parent = nullptr);
    ~OIPLecteurInformation() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool flag) { TVSetEnabled = flag; }

    void afficher();
    void selectionnerEOD();
    void imprimerListe();
    QString constructReportPDF();
    bool windowShouldClose();

    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    QDialog* oconstPanel() const { return oconstPanel_; }
    ui::TableView* oconstTBV() const;
    QPushButton* imprimerButton() const;
    orm::DisplayGroup& oconstEOD() { return oconstEOD_; }
    const QVariantMap& valeurs() const { return valeurs_; }

    bool TVSetEnabled = false;
    QVariant myPrimaryKey;
    int myIndex = -1;

private:
    orm::DisplayGroup* masqueEOD_;
    QPointer<QWidget> fenetre_;
    std::unique_ptr<Ui::OIPLecteurInformation> form_;
    QDialog* oconstPanel_ = nullptr;
    orm::DisplayGroup oconstEOD_;
    PanneauGelant* gel_ = nullptr;
    QVariantMap valeurs_;

};
