#pragma once
// The registration of the diploma year's students to the elements of one track of one semester:
// one column per element placement, all of the track's or those of one unit. Two windows, the
// elements the students choose and the others, differ only by what their kind below says.
#include "OIPedagogiqueGrille.h"

#include <memory>

class QComboBox;

// What sets the two element grids apart.
struct GenreEc {
    QString classe;
    // The element types of the window, as a qualifier on the element placement.
    QString types;
    // The option that lets students outside the track be registered.
    bool avecOption;
    // The kind as the user reads it.
    QString libelle;
};

class OIPedagogiqueEc : public OIPedagogiqueGrille {
    Q_OBJECT
public:
    ~OIPedagogiqueEc() override;

    void load() override;
    void ouvrirMatrices() override;
    void fermerMatrices() override;
    void choixWillChange();
    void optionWillChange();
    void comboBoxSelectionDidChange(QComboBox* combo);

    const GenreEc& genre() const { return genre_; }
    QComboBox* oconstTParcours() const { return oconstTParcours_; }
    QComboBox* oconstTUe() const { return oconstTUe_; }
    ui::Matrix* oconstTChoix() const { return oconstTChoix_; }
    // Absent from the window of the other elements.
    ui::Matrix* oconstTOption() const { return oconstTOption_; }

    int myChoix = 0;
    int myOption = 0;

protected:
    OIPedagogiqueEc(QObject* parent, const GenreEc& genre);
    // The form's own widgets, once set up by the window.
    void lierEc(const Vues& v, QComboBox* parcours, QComboBox* ue, QWidget* choixCadre, QWidget* optionCadre);

    void configurerMatrices() override;
    void changerDeSemestre() override;
    QString texteColonne(const orm::RecordPtr& r) const override;
    int tagColonne(const orm::RecordPtr& r) const override;
    QVariant cleCouleur(const orm::RecordPtr& r) const override;
    bool noirApresRouge() const override { return true; }
    void affecterMatrices() override;
    bool validerMatrices(int ligne, int colonne, int etat) override;
    void recharger() override { reactualiserMatrices(); }
    bool accepterChangement(int ligne, int colonne) override;
    QString tableInscriptions() const override;
    QString raisonGrilleVide() const override;

private:
    GenreEc genre_;
    QComboBox* oconstTParcours_ = nullptr;
    QComboBox* oconstTUe_ = nullptr;
    ui::Matrix* oconstTChoix_ = nullptr;
    ui::Matrix* oconstTOption_ = nullptr;
    // The elements of the window's kind in the chosen track, read once per choice of track.
    QList<orm::RecordPtr> elements_;

    void selectionnerParcours();
    void selectionnerUes();
    void reactualiserMatrices();
    void selectionnerColonnes();
    int parcoursChoisi() const;
    int ueChoisie() const;
    orm::QualifierPtr qualifierElements() const;
};

class OIPedagogiqueEcChoix : public OIPedagogiqueEc {
    Q_OBJECT
public:
    explicit OIPedagogiqueEcChoix(QObject* parent = nullptr);
    ~OIPedagogiqueEcChoix() override;
};

class OIPedagogiqueEcAutres : public OIPedagogiqueEc {
    Q_OBJECT
public:
    explicit OIPedagogiqueEcAutres(QObject* parent = nullptr);
    ~OIPedagogiqueEcAutres() override;
};

// Registers the three grid windows' factories with the registrations manager.
void enregistrerFenetresGrilles();
