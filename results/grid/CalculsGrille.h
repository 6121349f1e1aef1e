#pragma once
// Runs the jury's computations on the deliberation grid: reads the header texts into the columns'
// values once per run, reads each row's cells (texts, tags, colours) into a row of values, runs the
// rules in their order and writes back the cells they changed. The grid itself computes nothing.
#include "CalculsJury.h"

#include <QObject>

class GrilleDeliberation;
namespace foundation {
struct Notification;
}

class CalculsGrille : public QObject {
    Q_OBJECT
public:
    // Listens to the edits of the grid's matrices and to its compute button.
    CalculsGrille(GrilleDeliberation& grille, QObject* parent);

    jury::Plan plan() const;
    jury::Ligne lireLigne(const jury::Plan& plan, int ligne) const;
    void ecrireLigne(const jury::Plan& plan, int ligne, const jury::Ligne& valeurs);

    // An edited cell of the centre: its unit and the semester chain, then the averages.
    void executerCalculPourLigne(int ligne, int colonne);
    // The semester jury points were edited: the semester chain.
    void executerCalculPourSemestre(int ligne);
    // The semester mark was typed: the mentions alone.
    void executerCalculPourSemestreSansCalcul(int ligne);
    // A bonus was edited: 0 the semester's, 1 the units'.
    void executerCalculPourBonification(int ligne, int colonne);
    // The compute button, on the selected header column.
    void calculerTout();
    // Marks sent back by a detail window, for the selected header column.
    void executerCalculPourColonne(const foundation::Notification& n);
    // Every row: every unit from its elements, then the semester chain.
    void calculerToutesLesLignes();
    // After a load: a stored unit mark that its elements still give is taken back as computed,
    // with its exact value, so that the same marks give the same results as before the save.
    void reprendreNotesCalculees();

private:
    // Into a row read before: its buffers are kept.
    void lireLigne(const jury::Plan& plan, int ligne, jury::Ligne& dans) const;
    void calculerSemestreDe(int ligne, bool chaine);
    void ecrireMoyennes(const jury::Plan& plan, int colonneC);
    jury::Constantes constantes() const;

    GrilleDeliberation& g_;
};
