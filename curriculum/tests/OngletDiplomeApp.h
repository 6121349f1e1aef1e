#pragma once
// The application started on the small faculty with the diploma window open, so that a tab's
// broadcasts come back to it through the module host as they do for the user.
#include "FacultyApp.h"
#include "OGestionMaquettes.h"
#include "OMaquetteDiplome.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

template <class Onglet>
class OngletDiplomeApp : public FacultyApp {
public:
    // Parameters are read at start: set them before.
    void parametre(const QString& cle, const QString& valeur)
    {
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {cle});
        db->insertRow("Parametres", {{"paramKey", cle}, {"paramValue", valeur}});
    }

    Onglet* ouvrir(int colonne)
    {
        start();
        fenetre = dynamic_cast<OMaquetteDiplome*>(app->toOutils()->manager("OGestionMaquettes")->fenetre("OMaquetteDiplome"));
        EXPECT_TRUE(fenetre);
        app->toOutils()->load(101);
        fenetre->oconstOnglet()->cellAtRow(0, colonne)->click();
        tab = dynamic_cast<Onglet*>(fenetre->onglet(colonne));
        EXPECT_TRUE(tab);
        return tab;
    }

    QLineEdit* champ(const QString& name) { return tab->template outlet<QLineEdit>(name); }
    QComboBox* combo(const QString& name) { return tab->template outlet<QComboBox>(name); }
    QAbstractButton* bouton(int liste, OMaquetteOnglet::Operation op) { return tab->bouton(liste, op); }
    QList<QVariantList> audits()
    {
        return db->rows("SELECT DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD ORDER BY DMOU_KEY");
    }
    // A key path of each row the list shows, as text.
    QStringList colonne(int liste, const QString& cle)
    {
        QStringList out;
        for (const auto& r : tab->eod(liste)->displayedObjects())
            out << app->recupererChaine(r->valueForKeyPath(cle));
        return out;
    }

    OMaquetteDiplome* fenetre = nullptr;
    Onglet* tab = nullptr;
    using Op = OMaquetteOnglet::Operation;
};
