#pragma once
// The optical reader's answer files ("DAT"), apart from the windows and the database: the file
// read into sheets or into the list of its faults, and the "$" chains the three loaders send.
// A file with any fault imports nothing.
#include <QByteArray>
#include <QList>
#include <QString>

namespace fichier_dat {

// One sheet: its line in the file (from 1), field 1 (the decoded bar code) and field 2 (the
// marks, four characters per zone or question, "_" for a box not marked).
struct Feuille {
    int ligne = 0;
    QString code;
    QString marques;
};

// A fault and the line it stands on (from 1).
struct Faute {
    int ligne = 0;
    QString message;
};

// What the sheet codes must be: a registration-wish sheet "%06d-%03d-%@" (student number,
// speciality, semester) of the mask's speciality and semester; a multiple-choice seat code whose
// first 6 characters are the examination key; a survey sheet "%06d-%03d" whose first 6
// characters are the survey key.
struct Attendu {
    enum class Forme { Voeux, Qcm, Enquete } forme = Forme::Voeux;
    qlonglong cle = 0;      // Qcm: eentKey; Enquete: qentKey
    qlonglong specialite = 0; // Voeux: fspnKey of the mask
    int semestre = 0;         // Voeux: msemOrdre of the mask
    int caracteres = 240;     // the characters of field 2 that will be read (240 for Voeux; 60 per used block)
};

struct Lecture {
    QList<Feuille> feuilles;
    QList<Faute> fautes;
    // Nothing to import: no fault and no sheet (a file of empty lines).
    bool rienAImporter() const { return fautes.isEmpty() && feuilles.isEmpty(); }
};

// The file's bytes, as the reader wrote them (ISO Latin-1), read line by line (line feeds only).
// Empty lines, or lines of blanks only, are skipped. Every other line must have field 1 and
// field 2 separated by a TAB (further fields ignored), a sheet code of the expected form and
// key, a field 2 of at least `caracteres` characters, no "$" and no carriage return anywhere:
// otherwise it is a fault of that line. All faults are listed, in line order.
Lecture lire(const QByteArray& octets, const Attendu& attendu);

// The registration-wish chain: for each sheet in order and each position i (0 to 239) where
// `choix` (240 characters, "1111" for a chosen zone, "0000" otherwise) has "1" and the marks do
// not have "_", the item "%1$%2$%3$" (the student number as written in the code, its 6 digits
// kept; the zone i / 4 + 1; the mark character); then "$". No item: "$".
QString chaineVoeux(const QList<Feuille>& feuilles, const QString& choix);

// The four block chains of a multiple-choice test or a survey whose highest question number is
// `derniere`: block b (0 to 3) is used when `derniere` is above 15 * b. In a used block, each
// sheet adds "%1$" (its code) then, for each of the block's 15 questions q (15b + 1 to 15b + 15)
// that is taken, "%1$%2$" (q and its 4 characters), then "$". A multiple-choice test
// (`enquete` false) takes every question and `questions` is not read; a survey takes the question
// numbers in `questions` (the ticked ones), and a sheet adds nothing to a block where none is
// taken. Each chain is closed with "$"; an unused block gives "$".
QList<QString> chainesBlocs(const QList<Feuille>& feuilles, int derniere, const QList<int>& questions, bool enquete);

} // namespace fichier_dat
