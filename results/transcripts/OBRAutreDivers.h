#pragma once
// The list of the extra transcript lines of a year and semester block, with adding, changing and
// deleting; the rows are painted with the grey of their level.
#include "OBilanPanneau.h"

class OBRAutreDivers : public OBilanPanneau {
    Q_OBJECT
public:
    explicit OBRAutreDivers(QObject* parent = nullptr);

    void load();
    void loadNotifications() {}
    void awakeFromNib();
    // Stored, and the add, change and delete buttons follow it.
    void initialiserOConstBoutons(bool actif);

    void selectionnerEOD(int fannKey, int msemKey);
    void chercherDivers();
    void rafraichirElements(const QString& table);
    bool verifierConstantes();

    void ajouterDivers();
    void modifierDivers();
    void supprimerDivers();
    bool executerProcedureAjouterDivers();
    bool executerProcedureModifierDivers();
    bool executerProcedureSupprimerDivers();

    void tableViewSelectionDidChange(ui::TableView* table) override;
    void tableViewWillDisplayCell(ui::TableView* table, ui::CellAppearance& cell, const ui::TableColumn& column, int row) override;

    orm::DisplayGroup* oconstEOD() const { return oconstEOD_; }
    ui::TableView* oconstTBV() const;

    int myYear = 0, myMsemkey = 0;

private:
    bool peutEcrire();
    // The level, code and label fields are filled, in that order.
    bool champsRemplis();
    // The selected line, its audit key and shown code set; nothing after the refusal.
    orm::RecordPtr ligneChoisie();
    QVariantMap valeurs() const;

    orm::DisplayGroup* oconstEOD_;
};
