#pragma once
// The diploma jury's award rules on one student's row, apart from the widgets: the annual
// compensation of the level's two semesters, the diploma average, the mention and its ladder,
// the title and the forcing. A row of cell texts and states goes in, the same row comes out with
// its results; the grid only reads and writes its cells. Numbers are exact decimals; a computed
// average or total is written with two decimals and a point ("15.00"), as the semester grid
// writes its marks.
#include "foundation/Decimal.h"

#include <QList>
#include <QString>

namespace diplome {

using foundation::Decimal;

// The background of a cell, which carries the rules' states.
enum class Fond {
    Blanc,
    Rouge,      // central cell: a blocking result; parallel cell: not acquired
    Orange,     // an exemption (central and parallel cells); the "RP" of a row of exemptions only
    Brun,       // parallel cell: no semester result
    JauneClair, // an included semester counted in the average
    RougeClair, // the mention and average cells of a computed row
};

// One semester column of the row: column k holds semester k + 1.
struct Semestre {
    bool inclus = false;      // its header's state is 1
    QString texte;            // the central cell's text: a mark, an absence abbreviation, or empty
    Decimal base;             // the central cell's tag: the semester's base, zero when there is no result
    Fond fond = Fond::Blanc;  // the central cell's background
    Fond fondParallele = Fond::Blanc; // the parallel cell's background
    int marqueur = 0;         // the parallel cell's compensation marker: 0 not asked, 1 granted, 2 not granted
    bool aUnResultat() const { return !base.isZero(); }
};

// The options' pop-ups, as their tags read: all three start on tag 1.
struct Options {
    int contrainte = 1;           // 1: the constraint is on
    int regleSelection = 1;       // 2: the selection rule is on
    int compensationAnnuelle = 1; // 1: the annual compensation is on
};

// The absence abbreviations of the application (Superviseur::abreviationAbsence and
// abreviationAbsenceJustifiee).
struct Absences {
    QString absence, absenceJustifiee;
    bool est(const QString& texte) const { return !texte.isEmpty() && (texte == absence || texte == absenceJustifiee); }
};

struct LigneDiplome {
    QList<Semestre> semestres;
    // The four diploma cells: 0 the mention, 1 the average, 2 the total of points, 3 the total of bases.
    QString mention, moyenne, points, bases;
    Fond fondMention = Fond::Blanc, fondMoyenne = Fond::Blanc;
    int etatSauve = 0;      // the tag of diploma cell 3: not 0, a validated result never recomputed, cleared or forced
    bool selection = false; // the selection box
    bool attente = false;   // the waiting box
    bool titre = false;     // the title box
};

// The mention ladder: a mark, a threshold and a base, with the mention floors of the speciality
// and year (on a scale of 20, ascending). "RC" or "Aj" below the threshold (flag YES or NO), else
// "RTB", "RB", "RAB" or "RP" by the floors that exist. Without any floor, the threshold is the
// pass floor: any mark at or above it is "RP".
QString mentionDeNote(const Decimal& note, const Decimal& seuil, const Decimal& base, bool compensation, const QList<Decimal>& planchers);

// The code a mention text is saved as: "RTB" 4, "RB" 3, "RAB" 2, "RP" 1, "RC" 5, "Aj" 6, "Rj" 7, any other 0.
int construireMention(const QString& mention);

// The annual compensation of the level's two semesters (columns 2L-2 and 2L-1 of the row, L the
// level): their markers.
void compenserAnnee(LigneDiplome& ligne, int niveau, const Options& options, const Absences& absences);

// The diploma average: cells 1, 2, 3 (and "#" in cell 0 for a row of exemptions only), the
// semester cells repainted. Answers true: the row now holds unsaved computed results.
bool calculerMoyenne(LigneDiplome& ligne, const Absences& absences);

// The mention of cell 0 from the average of cell 1, with the selection rule when it is on.
void calculerMention(LigneDiplome& ligne, const Options& options, const Absences& absences, const QList<Decimal>& planchers);

// One row of the computing: annual compensation, average and mention when the row is selected
// and not validated. Answers whether it computed (the unsaved flag is then set).
bool calculerLigne(LigneDiplome& ligne, int niveau, const Options& options, const Absences& absences, const QList<Decimal>& planchers);

// What the title rule does with a row: tick its title box, ask whether to cancel the title it
// has, or nothing.
enum class DecisionTitre { Accorder, DemanderAnnulation, Rien };
DecisionTitre decisionTitre(const LigneDiplome& ligne);

// The forcing of one row: "Aj" becomes "Rj" for a selected, not validated row whose average is a
// mark. Answers whether it changed the row.
bool forcer(LigneDiplome& ligne, const Absences& absences);

// Clearing one row: for a selected row not validated, the four diploma cells emptied, every marker 0, the
// title box off. Answers whether it cleared.
bool vider(LigneDiplome& ligne);

} // namespace diplome
