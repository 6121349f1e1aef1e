#pragma once
// The controller of a registration grid window, found among the modules' windows by its class.
#include "OIPedagogiqueGrille.h"
#include "Outils.h"
#include "Superviseur.h"

#include <gtest/gtest.h>

template <class G>
G* grilleOuverte(Superviseur& app, const QString& classe)
{
    for (const auto& g : app.toOutils()->managers())
        if (OFenetre* f = g->fenetre(classe))
            return static_cast<FenetreGrille<G>*>(f)->controleur();
    ADD_FAILURE() << "no window " << classe.toStdString();
    return nullptr;
}
