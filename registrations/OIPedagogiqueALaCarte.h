#pragma once
// Registration by baskets: units and elements found among the placements of the reference year,
// whatever their diploma, go into an upper basket, students of any diploma into a lower one; one
// call registers every student of the lower basket to everything in the upper one, in the chosen
// parity. Search results and baskets stay from one opening to the next.
#include "OIPedagogiqueParite.h"

#include <memory>
#include <optional>

namespace Ui {
class OIPedagogiqueALaCarte;
}

class OIPedagogiqueALaCarte : public OIPedagogiqueParite {
    Q_OBJECT
public:
    explicit OIPedagogiqueALaCarte(QObject* parent = nullptr);
    ~OIPedagogiqueALaCarte() override;

    void load() override;
    void afficher() override;

    // Interface actions.
    void semestreWillChange();
    void selectionnerHautUe();
    void selectionnerHautEc();
    void selectionnerBas();
    void mettreFeuillesDansPanierDuHautUe();
    void retirerFeuillesDuPanierDuHautUe();
    void mettreFeuillesDansPanierDuHautEc();
    void retirerFeuillesDuPanierDuHautEc();
    void mettreFeuillesDansPanierDuBas();
    void retirerFeuillesDuPanierDuBas();
    void associerPaniers();

    // The elements of a unit row found in the chosen parity.
    QList<orm::RecordPtr> elementsDeLUe(const orm::RecordPtr& ue);
    // Whether an element of the element basket may leave it.
    bool retirerFeuillesDuPanierDuHautEcUe(const orm::RecordPtr& ec);
    void verifierCoherenceDuPanierDuHautUe();
    std::optional<QString> traiterpanierHautUe() const;
    std::optional<QString> traiterpanierHautEc() const;
    std::optional<QString> traiterPanierBas(const QList<orm::RecordPtr>& etudiants) const;
    // What the user is told when a row of a basket cannot go into its chain; empty when none.
    QString ligneIncomplete(const QList<orm::RecordPtr>& etudiants) const;

    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;

    Ui::OIPedagogiqueALaCarte* ui() const { return ui_.get(); }

    orm::DisplayGroup rechHautUeEOD, rechHautEcEOD, panierHautUeEOD, panierHautEcEOD, rechBasEOD, panierBasEOD;

private:
    // The group takes the rows, in its own order, and its table shows them without a selection.
    void remplir(orm::DisplayGroup& groupe, const QList<orm::RecordPtr>& lignes);
    ui::TableView* tableDe(const orm::DisplayGroup& groupe) const;
    // The unit or element placements of the year and parity whose code and label start with the
    // criteria typed (one at least).
    void rechercherPlacements(const QString& entite, const QString& prefixeCle, const QLineEdit* code, const QLineEdit* libelle,
                              orm::DisplayGroup& trouves);

    std::unique_ptr<Ui::OIPedagogiqueALaCarte> ui_;
};
