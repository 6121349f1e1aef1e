#pragma once
// The registration-wish sheets of the mask selected in the masks window: the students offered
// (not yet printed, already printed, all), one bar-coded sheet per chosen student and a number
// of anonymous ones, and the mask's help grid.
#include "access/DisplayGroup.h"
#include "ui/TableView.h"

#include <QObject>
#include <QPointer>

#include <memory>

class CodeBarreControleur;
class PanneauGelant;
class QDialog;
class QLineEdit;
class QPushButton;
namespace ui {
class Matrix;
}
namespace Ui {
class OIPLecteurEdition;
}

class OIPLecteurEdition : public QObject, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // The masks window lends its masks list (the selected mask is read from it: mentKey,
    // msemOrdre, mentLibelle, mentDate) and its own window, over which the panel opens.
    explicit OIPLecteurEdition(orm::DisplayGroup* masqueEOD, QWidget* fenetre = nullptr, QObject* parent = nullptr);
    ~OIPLecteurEdition() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool flag) { TVSetEnabled = flag; }

    void afficher();
    void selectionnerEOD();
    void changerSelection() { selectionnerEOD(); }
    void rafraichirElements() { selectionnerEOD(); }
    void selectionnerTous();

    void imprimerListe();
    void imprimerGrille();
    bool windowShouldClose();

    // Steps of the print; each answers false after saying why (or after the data bus's alert).
    bool construireDonnees();
    bool executerProcedureConstruire(const QString& chaine);
    // The first anonymous number; nothing when the stored function failed.
    std::optional<int> executerFonctionRecuperer(int nombre);
    QList<QVariantMap> completerTableau(const QList<orm::RecordPtr>& feuilles, const QList<int>& anonymes);
    QString constructListePS(const QList<QVariantMap>& lignes);
    QList<orm::RecordPtr> construireGrille();
    QString constructGrillePDF(const QList<orm::RecordPtr>& lignes);

    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;

    QDialog* oconstPanel() const { return oconstPanel_; }
    ui::TableView* etudiantTBV() const;
    ui::Matrix* choixMatrix() const { return choixMatrix_; }
    QLineEdit* nbAnonymes() const;
    QLineEdit* nbSelectionnes() const;
    QPushButton* imprimerButton() const;
    QPushButton* grilleButton() const;
    QPushButton* tousButton() const;
    orm::DisplayGroup& etudiantEOD() { return etudiantEOD_; }
    orm::DisplayGroup& feuilleEOD() { return feuilleEOD_; }
    CodeBarreControleur* toCBControleur() const { return toCBControleur_.get(); }
    // The rows and values of the last print of sheets.
    const QList<QVariantMap>& lignesImprimees() const { return lignes_; }
    const QVariantMap& valeurs() const { return valeurs_; }

    bool TVSetEnabled = false;
    QVariant myPrimaryKey;

private:
    orm::DisplayGroup* masqueEOD_;
    QPointer<QWidget> fenetre_;
    std::unique_ptr<Ui::OIPLecteurEdition> form_;
    QDialog* oconstPanel_ = nullptr;
    ui::Matrix* choixMatrix_ = nullptr;
    orm::DisplayGroup etudiantEOD_;
    orm::DisplayGroup feuilleEOD_;
    QPointer<QWidget> codeBarreVue_;
    std::unique_ptr<CodeBarreControleur> toCBControleur_;
    PanneauGelant* gel_ = nullptr;
    QList<QVariantMap> lignes_;
    QVariantMap valeurs_;

    orm::RecordPtr masque() const;
    bool aLeDroit() const;
    QString annee() const;
};
