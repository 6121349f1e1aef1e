#pragma once
// What the results windows share about closing: a window's close button that asks its controller
// first, the detail panels that only their quit button closes.
#include "FermetureDemandee.h"

#include <QObject>

#include <functional>

class QComboBox;
class QEvent;
namespace ui {
class Matrix;
}

// For a detail panel's event filter: true (the event is eaten) for the close box and Escape.
bool fermetureRefusee(QObject* panel, QObject* watched, QEvent* event);

// The two semester cells of a level (tags and titles "Semestre %d") by the diploma's flags: a
// single-semester level by its position (1 odd, 2 even, 3 both; any other leaves the cells as
// they are), an annual jury the odd semester twice, else both semesters.
void titrerSemestresJury(ui::Matrix* semestres, int niveau, bool deliberationAnnuelle, bool monoSemestre, int position);

// Fills the track list of a semester of a speciality and year and selects the first track;
// answers the common-trunk track-semester key (0 when none).
int remplirParcours(QComboBox* combo, int fspnKey, int semestre, int fannKey);
