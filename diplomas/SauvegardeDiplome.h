#pragma once
// What the diploma jury's save sends for one row of the grid, apart from the widgets and the
// database: which procedures run and the "$" chains they get.
#include "CalculsDiplome.h"

#include <QList>
#include <QString>

namespace sauvegarde_diplome {

// One row of the grid as the save reads it.
struct LigneSauvee {
    diplome::LigneDiplome ligne; // the cells (ligne.etatSauve: the tag of diploma cell 3)
    QList<int> cles;             // the parallel cells' tags: the semester results' keys, semester 1 first
    int idiplNumero = 0;         // the tag of diploma cell 0: the saved diploma result's key, 0 when none was loaded
    bool ligneAttente = false;   // a waiting row added to the grid (red row header text); not the waiting box
};

// The compensation chain: "%d$%d$" (key, semester number) for each semester whose parallel cell is
// not brown and has marker 1, in column order, then "$". Semesters 5 and 6 of keys 812 and 813:
// "812$5$813$6$$"; none: "$".
QString chaineCompensation(const LigneSauvee& ligne);

// The result chain: "%1$%2$$" with the mention's code (construireMention) and the average with a
// comma as decimal mark: "RB" and "12.35" give "3$12,35$$".
QString chaineResultat(const QString& mention, const QString& moyenne);

// The semester chain: "%d$%d$" (key, semester number) for each included semester whose central
// cell is neither white, brown nor orange, then "$"; a lone "$" when none qualifies.
QString chaineSemestres(const LigneSauvee& ligne);

// The procedures a row's save runs, in this order, before any database answer.
struct Appels {
    bool compensation = false; // pLmdInsBtitreCompensation with chaineCompensation
    bool resultat = false;     // pLmdInsBtitre with chaineResultat and chaineSemestres
    bool titre = false;        // pLmdInsBtitreTitre with the title box
};
// `niveauTitre`: the level awards a title. Only selected rows with a loaded diploma result are saved.
Appels appels(const LigneSauvee& ligne, bool niveauTitre, const diplome::Absences& absences);

} // namespace sauvegarde_diplome
