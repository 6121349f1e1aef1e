#pragma once
// The rules of the C2I competence grid that decide what may be typed and stored: a typed cell,
// the final result from the competences, the jury date given to ticked rows, the four checks
// before a store and the result chain sent for one candidate. Plain functions over values: no
// widget, no database; the grid window copies its cells into a GrilleC2I and applies the answer.
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orvanel::c2i {

// One competence column: the competence key (the heading's tag) and its two heading lines, the
// code and the type, that name the column in messages.
struct ColonneC2I {
    int c2ioKey = 0;
    QString code;
    QString type;
};

// One competence cell: its text as typed; its tag, above 0 when a result of that competence is
// stored for the candidate (the stored record's competence key, which at the final level may be
// the key of the same competence in another part); enErreur when the cell is marked red.
struct CelluleC2I {
    QString texte;
    int tag = 0;
    bool enErreur = false;
};

// One candidate row. libelle is the row label ("%d - %@ - %@ %@") that names the row in
// messages; numero the candidate number (etudNumero or persId); externe the kind (false "I",
// true "E"); cochee the check cell; date the date cell ("dd/mm/yyyy" or empty); resultat and
// marqueur the final level's result cell (text, "O" when obtained; tag, above 0 once the
// certificate result is stored), unused below the final level. cellules has one cell per column.
struct LigneC2I {
    QString libelle;
    int numero = 0;
    bool externe = false;
    bool cochee = false;
    QString date;
    QString resultat;
    int marqueur = 0;
    QList<CelluleC2I> cellules;
};

// The grid: its columns, its rows, and whether it has the result column (the final level).
struct GrilleC2I {
    QList<ColonneC2I> colonnes;
    QList<LigneC2I> lignes;
    bool avecResultat = false;
};

// The state a text stands for, after trimming: 1 for "O" or "o", 0 for "N" or "n", -1 for any
// other text (the empty text included).
int recupererEtat(const QString& texte);

// What typing in a cell gives.
enum class IssueSaisie {
    Vide,    // emptied, no stored result: the cell turns brown, the error text is emptied
    Valeur,  // "O", "o", "N" or "n" accepted: the cell takes its heading's colour, the error text stays
    Erreur,  // refused: message goes into the error text, the cell turns red, its text is selected
};
struct SaisieC2I {
    IssueSaisie issue = IssueSaisie::Valeur;
    QString message;
};

// The user ended typing in cell (ligne, colonne) whose text is already in the grid:
// - empty text: refused with "Impossible de vider la valeur en %1 (%2) pour %3" (the column's
//   code, its type, the row label) when the cell's tag is above 0; otherwise Vide;
// - "O", "o", "N" or "n": with "N" or "n", in a grid with the result column, in a row whose
//   result marker is above 0, refused with "Impossible de modifier la valeur en %1 (%2) pour %3";
//   otherwise Valeur;
// - any other text: refused with "Erreur de valeur en %1 (%2) pour %3".
SaisieC2I saisirCellule(const GrilleC2I& grille, int ligne, int colonne);

// The final result of a row from its competences: "N" when a competence cell reads "N", "n" or
// is empty, "O" otherwise (a cell with another text, in error, does not change it; the error
// blocks any store). The grid writes it into the result cell after each typing, at the final
// level only and only while the row's result marker is 0.
QString resultatCompetences(const LigneC2I& ligne);

// The jury date assigned to the ticked rows of a final-level grid. parite is the jury pop-up's
// tag: 0 no jury (the date cells are emptied), 1 odd, 2 even (the cells take date written
// "dd/mm/yyyy"). Before anything changes, over the ticked rows in order and only in a grid with
// the result column for rows whose result marker is above 0: parite 0 is refused with
// "Impossible de vider la date pour %1" (the row label); parite 1 or 2 with a non-empty date
// cell other than the new date is refused with "Impossible de modifier la date pour %1".
// Answers the first refusal, or nothing when the dates may be written.
std::optional<QString> refusDateJury(const GrilleC2I& grille, int parite, const QDate& date);

// Writes the jury date into the ticked rows (parite 0 empties them). Answers the number of
// ticked rows. Call only after refusDateJury answered nothing.
int appliquerDateJury(GrilleC2I& grille, int parite, const QDate& date);

// Which check a progress text belongs to.
enum class Verification { Verif1 = 1, Verif2, Verif3, Verif4 };

// The first failing check, or nothing. lignes lists the rows to check, in order (all the rows
// for a save, the ticked rows for a validation). The checks run as four passes over those rows,
// each pass calling progression (when given) with the check and the row's position from 1 and
// the number of rows, for "VERIFn %d / %d"; within a row the cells are read in column order:
// 1. a red cell: "Il reste une erreur de valeur en %1 (%2) pour %3" (code, type, row label);
// 2. a cell with a tag above 0 and an empty text: "Impossible de vider la valeur en %1 (%2) pour %3";
// 3. with the result column only: a cell with a tag above 0 reading "N" or "n" in a row whose
//    result reads "O": "Impossible de modifier la valeur en %1 (%2) pour %3";
// 4. with the result column only: a row whose marker is above 0 and whose date is empty, or
//    whose marker is 0, whose result reads "O" and whose date is empty: "Il faut une date de
//    jury pour %1"; a row whose marker is 0, whose result does not read "O" and whose date is
//    not empty: "Il ne faut pas de date de jury pour %1".
// A validation runs the same four checks over its ticked rows: what it stores must be what a save
// would.
std::optional<QString> verifierGrille(const GrilleC2I& grille, const QList<int>& lignes,
                                      const std::function<void(Verification, int, int)>& progression = {});

// The result chain of one row, or an empty text when no competence cell of the row has text
// (the row is then not sent): "%kind$%numero$%date$" (kind "I" or "E", date as in the date
// cell, empty without one), then for each column in order whose cell has text "%key$%state$"
// (key: the cell's tag when above 0, else the column's key; state from recupererEtat), then a
// closing "$". Example: I$851$15/06/2011$12$1$13$0$$ ; E$45$$12$1$$ .
// A date cell that is not a date "dd/mm/yyyy" is sent empty: no text reaches the chain that
// could hold a "$".
QString chaineResultat(const GrilleC2I& grille, int ligne);

} // namespace orvanel::c2i
