#pragma once
// The texts tab of the diploma window: the 32 descriptive texts and the translated label of the
// chosen speciality for the reference year, per country and language, on eleven pages; the last
// page lists the speciality's ranked links of a country and language.
#include "OMaquetteOngletTextes.h"

namespace ui {
class Matrix;
class ViewSwapper;
} // namespace ui

class OMaquetteDiplomeComplement : public OMaquetteOngletTextes {
    Q_OBJECT
public:
    enum { Liens = 2 };
    explicit OMaquetteDiplomeComplement(QObject* parent = nullptr);

    void load() override;
    // Only the links reload on a change; the texts stay as the user sees them.
    void rafraichirElements(const QString& table) override;
    using OMaquetteOngletTextes::rafraichirElements;
    // The links: changed (or added) by the rank typed, removed by the selected row.
    void modifier(int liste) override;
    void supprimer(int liste) override;
    void modifierConstanteLink() { modifier(Liens); }
    void supprimerConstanteLink() { supprimer(Liens); }
    void selectionnerLink();
    bool verifierConstantesLink();
    // The version the links list shows of the link a save writes (0: none listed).
    QVariant versionDuLien() const;
    // Shows the page of the selected cell of the page matrix.
    void loadOngletBox();

    ui::Matrix* oconstOnglet() const { return oconstOnglet_; }
    ui::ViewSwapper* oconstSwapView() const;
    int myFspnKey() const { return portee().toInt(); }

protected:
    QWidget* creerVue() override;
    bool itemChoisi() const override { return myFspnKey() != 0; }
    QString nomItem() const override { return QString::number(myFspnKey()); }

private:
    ui::Matrix* oconstOnglet_ = nullptr;
    // The link the delete path names: the selected row, in its own country and language.
    QString cleLien_;
};
