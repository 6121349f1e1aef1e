#pragma once
// The diploma jury grid's export file, apart from the widgets: the diploma part of its name and
// the bytes of its two layouts (0 display, 1 deliberation), tab-separated, in ISO Latin-1.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace exportation_diplome {

// One semester cell of a row, as the grid shows it: its tag (above 0 when the student has a
// result for that semester) and its text (a mark with a point, an absence abbreviation or empty).
struct Note {
    int tag = 0;
    QString texte;
};

// One row of the grid, in the grid's current order.
struct Ligne {
    QString entete;           // the row header's text "%d - %@ - %@ %@"
    bool violet = false;      // the row header's background is purple (exemption code 20)
    bool niveauTitre = false; // the row's title cell is not transparent: the level awards a title
    bool titreCoche = false;  // the title box is ticked
    QString mention;          // diploma cell 0
    QString moyenne;          // diploma cell 1, as shown (a point as decimal mark)
    QList<Note> notes;        // the semester cells, semester 1 first
};

// The diploma part of the file name and of the file's first line: "%1_%2%3_%4" of the year,
// the grade code, the level and the diploma abbreviation (each blank made "_"), then "_%5" with
// the specialisation label (each blank made "_") when that label is not empty.
QString partieDiplome(const QString& annee, const QString& grade, int niveau, const QString& abreviation,
                      const QString& libelleSpecialisation);

// The file's content for layout `format` (0 display, 1 deliberation; any other: empty), with the
// diploma part, GL (the grade code followed by the level), the semester column titles ("S 1" ...)
// and the rows. Converted to ISO Latin-1.
QByteArray contenu(int format, const QString& diplome, const QString& gradeNiveau, const QStringList& titresSemestres,
                   const QList<Ligne>& lignes);

} // namespace exportation_diplome
