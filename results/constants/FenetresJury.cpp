/*
 * Holds the helpers the results windows share: refusing to close a detail panel, numbering the two
 * semester cells of a level, and filling the track list while returning the common trunk's key.
 */
#include "FenetresJury.h"

#include "OBilanConstantes.h"
#include "ui/Alert.h"
#include "ui/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>

#include <QEvent>
#include <QKeyEvent>

bool fermetureRefusee(QObject* panel, QObject* watched, QEvent* event)
{
    if (watched != panel)
        return false;
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

void titrerSemestresJury(ui::Matrix* semestres, int niveau, bool deliberationAnnuelle, bool monoSemestre, int position)
{
    // Level 2 gives semesters 3 and 4. A single-semester level at position 1 shows 3 twice, at
    // position 2 shows 4 twice, and an annual jury shows 3 twice.
    int premier = 2 * niveau - 1, second = 2 * niveau;
    if (monoSemestre) {
        switch (position) {
        case 1: second = premier; break;
        case 2: premier = second; break;
        case 3: break;
        // Leaves before the cells are touched, so they keep their former tags.
        default: return;
        }
    } else if (deliberationAnnuelle) {
        second = premier;
    }
    const int tags[2] = {premier, second};
    for (int i = 0; i < 2; ++i) {
        QAbstractButton* cell = semestres->cellAtRow(i, 0);
        cell->setText(QStringLiteral("Semestre %1").arg(tags[i]));
        ui::Matrix::setTag(cell, tags[i]);
    }
}

int remplirParcours(QComboBox* combo, int fspnKey, int semestre, int fannKey)
{
    combo->clear();
    orm::RecordPtr commun;
    const QStringList items = OBilanConstantes::itemsDeParcours(fspnKey, semestre, fannKey, &commun);
    combo->addItems(items);
    // An empty list has no current entry, hence -1.
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    return commun ? commun->valueForKey(QStringLiteral("mrsemKey")).toInt() : 0;
}
