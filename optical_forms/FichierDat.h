#pragma once
// The optical reader's answer files ("DAT"), apart from the windows and the database: the file
// read into sheets or into the list of its faults, and the "$" chains the three loaders send.
// A file with any fault imports nothing.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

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

// What the sheet codes must be: a registration-wish sheet "%06d-%03d-%@" (student number of one
// to ten digits, as "%06d" prints it, speciality, semester) of the mask's speciality and
// semester; a multiple-choice seat code whose first 6 characters are the examination key; a
// survey sheet "%06d-%03d" whose first 6 characters are the survey key. One sheet per student,
// seat or survey sheet number in a file.
struct Attendu {
    enum class Forme { Voeux, Qcm, Enquete } forme = Forme::Voeux;
    qlonglong cle = 0;      // Qcm: eentKey; Enquete: qentKey
    qlonglong specialite = 0; // Voeux: fspnKey of the mask
    int semestre = 0;         // Voeux: msemOrdre of the mask
    int caracteres = 240;     // the characters of field 2 that will be read (240 for Voeux; 60 per used block)
    // Qcm: the codes of the examination's seats, when known; a sheet of another code is refused.
    std::optional<QSet<QString>> places;
    // Qcm: the test's question numbers, when known; a sheet marked on another is refused.
    std::optional<QSet<int>> questions;
    // Enquete: the sheets printed, numbered from 1 to this, when known; another is refused.
    std::optional<qlonglong> imprimees;
};

struct Lecture {
    QList<Feuille> feuilles;
    QList<Faute> fautes;
    // Nothing to import: no fault and no sheet (a file of empty lines).
    bool rienAImporter() const { return fautes.isEmpty() && feuilles.isEmpty(); }
};

// The file read line by line, as the reader wrote it (ISO Latin-1). A line ends at a line feed,
// a carriage return just before it included. Empty lines, or lines of blanks only, are skipped.
// Every other line must have field 1 and field 2 separated by a TAB (further fields ignored), a
// sheet code of the expected form and key, not seen on an earlier line, a field 2 of at least
// `caracteres` characters, no "$" and no control character (another carriage return, a nul...)
// anywhere, and no mark on a question the test does not have: otherwise it is a fault of that
// line. All faults are listed, in line order.
class Lecteur {
public:
    explicit Lecteur(const Attendu& attendu) : attendu_(attendu) {}
    // The next line, without its line feed; `finie`: it ended with one.
    void ligne(QStringView ligne, bool finie);
    const Lecture& lecture() const { return lecture_; }
    Lecture prendre() { return std::move(lecture_); }

private:
    QString verifierCode(QStringView code);

    Attendu attendu_;
    Lecture lecture_;
    int numero_ = 0;
    // The line of each student or survey sheet number, and of each seat, already read.
    QHash<qlonglong, int> numeros_;
    QHash<QString, int> places_;
    // The sheet of the line being read, noted once the line is sound.
    qlonglong numeroANoter_ = 0;
    QString placeANoter_;
};

Lecture lire(const QByteArray& octets, const Attendu& attendu);

// Where an import's lines come from: bytes already read, or a file read piece by piece behind
// its cancellable progress panel.
class Source {
public:
    static Source octets(const QByteArray& octets);
    // A file that cannot be read (missing, a folder, a pipe, a device...) says so in `refus`, and
    // reads as an empty one.
    static Source fichier(const QString& chemin);
    qint64 taille() const { return taille_; }
    // Why the file cannot be read; empty when it can.
    const QString& refus() const { return refus_; }
    // Every line read against `attendu`; nothing when the user stopped the reading.
    std::optional<Lecture> lire(const Attendu& attendu) const { return lire_(attendu); }

private:
    qint64 taille_ = 0;
    QString refus_;
    std::function<std::optional<Lecture>(const Attendu&)> lire_;
};

// The faults as the alert lists them, "Ligne %1 : %2" each, the first twenty.
QString texteFautes(const QList<Faute>& fautes);
// What a loader says of a file of empty lines, from which it sends nothing.
QString texteRienAImporter();

// The registration-wish chain: for each sheet in order and each position i (0 to 239) where
// `choix` (240 characters, "1111" for a chosen zone, "0000" otherwise) has "1" and the marks do
// not have "_", the item "%1$%2$%3$" (the student number as written in the code, its leading
// zeros kept; the zone i / 4 + 1; the mark character); then "$". No item: "$".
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
