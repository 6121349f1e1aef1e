#pragma once
// A new user's curriculum made in its windows, then students registered to its track in the track
// grid, as the registration and jury walks both need them.
#include "PremiersPas.h"

#include "OIPedagogiqueParcours.h"
#include "GrilleOuverte.h"
#include "Outils.h"

#include <QPushButton>

class PremiersInscrits : public PremiersPas {
public:
    template <class G>
    G* grille(const QString& classe)
    {
        return grilleOuverte<G>(*app, classe);
    }
    int compter(const QString& sql, const QVariantList& binds = {}) { return app->superAdaptor()->rows(sql, binds).value(0).value(0).toInt(); }
    // The audit entries, oldest first, as "action table".
    QStringList audits();

    // Two students of the first level this year, listed by the students tab.
    void etudiantsAdministratifs();

    // Everyone to the track of the first semester in the track grid, then the grid closed.
    void auParcoursDuPremierSemestre();

    QList<qlonglong> etudiants;
};
