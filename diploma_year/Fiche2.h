/*
 * Declares a tab that acts as the delegate of both its table view and its display group, so that
 * row selection, cell drawing and column moves come back to one object. The current key, year,
 * level, semester and chosen placement stay in public fields between calls, beside the widgets
 * they belong to. Edits are split in two layers: slots taking a sender, and procedure methods that
 * return a bool to say whether the step succeeded.
 */
#pragma once
// The units tab: for the chosen diploma year, which units are placed in which track of each
// semester of its level, with the order, coefficient and reference marks of each placement.
#include "Onglets.h"

#include "access/DisplayGroup.h"
#include "access/Qualifier.h"
#include "access/SortOrdering.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class F2_Recuperer;
class UtilArbre;
class UtilMaquetteUe;
namespace ui {
class Matrix;
}

class Fiche2 : public FicheOnglet, public ui::TableViewDelegate, public orm::DisplayGroupDelegate {
    Q_OBJECT
public:
    explicit Fiche2(QObject* parent = nullptr);
    // Declared here without a body because the unique_ptr members hold types that are just
    // forward-declared in this header; deleting them needs their full definitions.
    ~Fiche2() override;

    void load() override;
    void loadNotifications() override;
    void setTVEnabled(bool flag) override;
    QWidget* view() override;
    void rafraichirElements(const QString& table) override;

    void executerNotification(const foundation::Notification& n);
    void selectionnerEOD();
    void initialiserParcours();
    void configurerParcours();
    void initialiserArbre();
    void semestreWillChange(QObject* sender);
    void selectionnerRepart(qlonglong parcours, qlonglong semestre, qlonglong ue);
    void selectionnerUe(const QVariant& ue);
    void selectionnerRepartEc(const QVariant& ue);

    void ajouterConstante(QObject* sender);
    void modifierConstante(QObject* sender);
    void supprimerConstante(QObject* sender);
    void supprimerParcours(QObject* sender);
    void recupererConstante(QObject* sender);
    void visualiserDetail(QObject* sender);

    bool verifierConstantes();
    QVariant recupererRepartitionSemestreAvecCode(const QString& code);
    bool executerProcedureAjouter();
    bool executerProcedureModifier();
    bool executerProcedureSupprimer();
    bool executerProcedureSupprimerParcours(const QVariant& mrsemKey);

    // While TVSetEnabled is false the table refuses a new selection, so the placement being worked
    // on cannot change under an open panel.
    bool selectionShouldChangeInTableView(ui::TableView*) override { return TVSetEnabled; }
    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;
    void tableViewColumnDidMove(ui::TableView* table) override;
    void displayGroupDidChangeSelectedObjects(orm::DisplayGroup* group) override;

    // The outlets, for the tests and the copy panel.
    ui::Matrix* oconstTSemestre() const { return semestres_; }
    QComboBox* oconstTParcours() const { return parcours_; }
    QLineEdit* champ(const QString& name) const;
    QPushButton* bouton(const QString& name) const;
    ui::TableView* orepartTBV() const { return table_; }
    orm::DisplayGroup* orepartEOD() const { return elements_; }
    UtilArbre* toUtilArbre() const { return arbre_.get(); }
    UtilMaquetteUe* toUtilMaquetteUe() const { return chooser_.get(); }
    F2_Recuperer* toRecuperer() const { return toRecuperer_.get(); }

    // The variants start as the integer 0 and not as invalid variants, so a comparison or a
    // conversion made before the first selection sees a zero key.
    QVariant myKey = 0, myYear = 0, myLevel = 0;
    int mySemestre = 0;
    qlonglong myUeKey = 0, myRueKey = 0;
    qlonglong myRueVersion = 0; // the placement as loaded
    // The track under which the chosen placement was picked in the tree: the one sent with a change.
    qlonglong myRueParcours = 0;
    QString myCode, myParcours;
    QVariant myPrimaryKey;
    // Starts true so that the table accepts a selection before setTVEnabled is first called.
    bool TVSetEnabled = true;

private:
    // A QPointer turns null when the widget is destroyed elsewhere, for instance by its parent.
    // The raw pointers below have no such protection, so test this one before using them.
    QPointer<QWidget> view_;
    ui::Matrix* semestres_ = nullptr;
    QComboBox* parcours_ = nullptr;
    ui::TableView* table_ = nullptr;
    orm::DisplayGroup* elements_ = nullptr;
    std::unique_ptr<UtilArbre> arbre_;
    std::unique_ptr<UtilMaquetteUe> chooser_;
    std::unique_ptr<F2_Recuperer> toRecuperer_;

    QString texte(const QString& name) const;
    QString libelleParcours() const;
    QVariantMap arguments(const QVariant& mruekey, const QVariant& mparkey) const;
    QList<orm::RecordPtr> parcoursDuBloc(qlonglong mrueKey);
    QString nomsDesParcours(const QList<orm::RecordPtr>& attachements) const;
    QStringList parcoursSansDroit(const QList<orm::RecordPtr>& attachements);
    void viderFormulaire();
    void remplirUe(const orm::RecordPtr& ue);
    bool droitMaquettes();
    bool blocPartage(const QVariant& mrsemKey);
    bool ecrire(bool ok, const QString& table, const QString& action);
};
