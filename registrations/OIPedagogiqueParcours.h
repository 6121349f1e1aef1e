#pragma once
// The registration of the diploma year's students to the tracks of one semester: one column per
// track placement of the semester. Besides the click on a cell, three buttons act on a whole
// column: everyone to the first track, the update of a track, the duplication of a track to the
// next semester.
#include "OIPedagogiqueGrille.h"

#include <memory>

namespace Ui {
class OIPedagogiqueParcours;
}

class OIPedagogiqueParcours : public OIPedagogiqueGrille {
    Q_OBJECT
public:
    explicit OIPedagogiqueParcours(QObject* parent = nullptr);
    ~OIPedagogiqueParcours() override;

    // A double click on a column header: the column that the update and the duplication act on.
    void selectionnerParcours(int colonne);
    void inscrirePCommun();
    void inscrirePAutre();
    void dupliquerPAutre();

    QPushButton* inscrireButton() const;
    QPushButton* reactualiserButton() const;
    QPushButton* dupliquerButton() const;
    Ui::OIPedagogiqueParcours* ui() const { return ui_.get(); }

protected:
    void configurerMatrices() override;
    void changerDeSemestre() override;
    QString texteColonne(const orm::RecordPtr& r) const override;
    int tagColonne(const orm::RecordPtr& r) const override;
    QVariant cleCouleur(const orm::RecordPtr& r) const override;
    bool noirApresRouge() const override { return false; }
    void affecterMatrices() override;
    bool validerMatrices(int ligne, int colonne, int etat) override;
    void recharger() override { reconstruire(); }
    QString tableInscriptions() const override;
    void etatOuvert(bool ouvert) override;

private:
    std::unique_ptr<Ui::OIPedagogiqueParcours> ui_;
    void reconstruire();
    void selectionnerColonnes();
    // The label of the selected column's track, -1 and an alert when none is selected.
    int colonneChoisie(QString* libelle);
    // Registers the students of the rows to the column in one call, all or none; then marks,
    // counts, audits each and broadcasts once.
    bool inscrireLignes(const QList<int>& lignes, int colonne);
};
