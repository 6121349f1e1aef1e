#pragma once
// The pooling tab of the element window: the activity links of the element shown (upper list)
// and, in a basket (lower list), the pooling of the selected activity. A new pooling is built in
// the basket, in memory, from a major activity of this element and one compatible activity of
// each minor element chosen in the tab's own element finder, then saved in one call; the pooled
// activity can be renamed, a minor element or the whole pooling taken away.
#include "OMaquetteOnglet.h"
#include "UtilMaquette.h"
#include "foundation/NotificationCenter.h"

#include <memory>

namespace Ui {
class OMaquetteEcMutualisation;
}
class QLineEdit;

class OMaquetteEcMutualisation : public OMaquetteOnglet {
    Q_OBJECT
public:
    enum { Liens = 0, Panier = 1 };
    // The major state's parity when the basket holds no major.
    static constexpr int sansMajeur = 9;

    OMaquetteEcMutualisation(QObject* parent, orm::DisplayGroup* elements);
    ~OMaquetteEcMutualisation() override;

    void load() override;
    void loadNotifications() override;
    // The element of that mecKey (0: none).
    void selectionnerEOD(const QString& key) override;
    using OMaquetteOnglet::selectionnerEOD;
    void rafraichirElements() override;
    using OMaquetteOnglet::rafraichirElements;
    void executerNotification(const foundation::Notification& n);

    // The pooled links of that activity in the basket.
    void selectionnerMutualisation(const QVariant& mapKey);
    // A minor element chosen in the finder.
    void selectionnerEc(const QVariant& mecKey);
    void ajouterDansPanierDuBas(const orm::RecordPtr& lien, const QString& type, double valeur);
    // The minor links of the basket: "key$key$...$$" (the first row, the major, left out).
    QString construireChaineDesRepartitions() const;
    // The activities of every link of that element.
    QList<orm::RecordPtr> recupererGlobalIDsPourEc(const QVariant& mecKey) const;

    // Actions.
    void mettreMajeurDansPanierDuBas();
    void retirerDuPanierDuBas();
    void ajouterConstante();
    void modifierConstante();
    void supprimerConstante();
    void ajouter(int liste) override;
    void modifier(int liste) override;
    void supprimer(int liste) override;
    bool executerProcedureAjouter();
    bool executerProcedureModifier();
    bool executerProcedureSupprimer();

    bool selectionShouldChangeInTableView(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;

    // Outlets and state, for the window and the tests.
    orm::DisplayGroup* oconstEOD() const { return eod(Liens); }
    orm::DisplayGroup* opanierEOD() const { return eod(Panier); }
    UtilMaquetteEc* toUtilMaquetteEc() const { return toUtilMaquetteEc_.get(); }
    QLineEdit* oconstTVolume() const;
    QLineEdit* oconstTLibelle() const;
    bool majeurVide() const;

    QVariant myMecKey = 0;
    qlonglong myMapVersion_ = 0; // the pooled activity's version as the basket loaded it
    QVariant mySemestre = sansMajeur; // 1 odd, 0 even, null: a major without parity
    double myValeur = 0;
    QString myCCode, myMCode;
    QList<orm::RecordPtr> myGlobalIds;

protected:
    QWidget* creerVue() override;
    void selectionAffichee(int liste, const orm::RecordPtr& record) override;

private:
    std::unique_ptr<Ui::OMaquetteEcMutualisation> ui_;
    orm::DisplayGroup* elements_;
    std::unique_ptr<UtilMaquetteEc> toUtilMaquetteEc_;

    void viderMajeur();
    void prendreMajeur(const orm::RecordPtr& lien, double valeur);
    void remplirPanier(const QList<orm::RecordPtr>& liens);
    // "M" for the major link of a pooled activity, "m" for a minor one.
    void marquerMutualisees(const QList<orm::RecordPtr>& liens) const;
    void oublier(const QList<orm::RecordPtr>& records) const;
    bool panierIncomplet() const;
    void terminer(const QString& cle, const QString& action);
};
