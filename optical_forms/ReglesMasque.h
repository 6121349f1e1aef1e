#pragma once
// The rules of the registration-wish masks that are plain computations: which semesters the
// window offers, how the zone grid is laid out from the track and element rows, what a click in
// the grid sends to the database, the audit key of a zone and the label proposed for a new mask.
// No widget and no database here; the masks window, its grid and their tests use them.
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace masques {

// A sheet has 60 answer zones; the grid has one row per zone.
inline constexpr int nombreZones = 60;

// ---- Semesters offered -------------------------------------------------------------------

// The semester numbers of the two semester cells.
struct CellulesSemestre {
    int cellule1 = 0;
    int cellule2 = 0;
    bool operator==(const CellulesSemestre&) const = default;
};

// The two semester cells for a diploma of level L (niveau):
// - fdipMonoSemestre "O" and fdipMonoPosition 1: 2L-1 and 2L-1;
// - fdipMonoSemestre "O" and fdipMonoPosition 2: 2L and 2L;
// - fdipMonoSemestre "O" and fdipMonoPosition 3: 2L-1 and 2L;
// - fdipMonoSemestre "O" and any other position: nothing (the cells are left as they were);
// - fdipMonoSemestre not "O" and fdipSemestrialisation "N": 2L-1 and 2L-1;
// - otherwise: 2L-1 and 2L.
// A null fdipMonoSemestre or fdipSemestrialisation counts as not "O" / not "N".
std::optional<CellulesSemestre> cellulesSemestre(const QString& fdipMonoSemestre, int fdipMonoPosition,
                                                 const QString& fdipSemestrialisation, int niveau);

// The title of a semester cell and of the window's title field: "Semestre %d".
QString titreSemestre(int semestre);

// ---- Grid layout -------------------------------------------------------------------------

// Colours of the grid, as names; the window turns them into colours.
enum class Couleur { Noir, Bleu, Rouge };

// Kind of a grid column: a track placement, the separator, an optional element placement.
enum class GenreColonne { Parcours, Separateur, Element };

// One track placement of the semester, as read from VrelMaquetteRepartitionSem (list order).
struct ColonneParcours {
    qlonglong mrsemKey = 0;
    qlonglong mparKey = 0;
    QString mparCode;
    QString mparLibelle;
};

// One optional element placement of the semester, as read from VVrelMaquetteEc (list order).
struct ColonneElement {
    QString mparCode;
    qlonglong mueKey = 0;
    QString mueCode;
    qlonglong mrecKey = 0;
    qlonglong mrecOrdre = 0;
    QString mecCode;
    QString mecLibelle;
};

// One grid column: its kind, its header text (lines joined by "\n"), its tag and its colours.
// The separator has an empty text, tag 0, a black background; other columns have no background
// of their own (fondNoir false).
struct Colonne {
    GenreColonne genre = GenreColonne::Parcours;
    QString titre;
    qlonglong tag = 0;
    Couleur texte = Couleur::Noir;
    bool fondNoir = false;
    bool operator==(const Colonne&) const = default;
};

// The laid-out columns and the index of the separator (= the number of track columns).
struct Disposition {
    QList<Colonne> colonnes;
    int separation = 0;
};

// The header text of a track column: "%@\n---\n%@\n(%@ - %@)\n" with mparCode, mparLibelle,
// mparKey, mrsemKey.
QString titreParcours(const ColonneParcours& p);

// The header text of an element column: "%@\n---\n%@\n%@\n(C%@ - %@)" with mparCode, mecCode,
// mecLibelle, mrecOrdre, mueCode.
QString titreElement(const ColonneElement& e);

// The grid's columns: first the n track columns in list order (tag mrsemKey), then the
// separator at index n, then the element columns in list order (tag mrecKey).
// Track text colours: the first black; then whenever mrsemKey differs from the previous track
// column's, the next in the cycle black, blue, red, blue, red ... (after red comes blue; black
// only starts it).
// Element text colours: the first black; then whenever the pair (mueKey, mrecOrdre) differs from
// the previous element column's, the next in the cycle black, blue, red, black, blue, red ...
Disposition disposerColonnes(const QList<ColonneParcours>& parcours, const QList<ColonneElement>& elements);

// The row header of zone z (1 to 60): "  Zone %02d" (two leading blanks); its tag is z.
QString titreZone(int zone);

// The grid row of a stored zone number: zone - 1 for zones 1 to 60, nothing otherwise (such an
// assignment is not shown).
std::optional<int> ligneDeZone(int mmatLigne);

// The columns in which a stored assignment shows: the track columns whose tag is mmatValeur when
// its type is "PA", the element columns whose tag is mmatValeur when its type is "EC", and the
// separator when mmatValeur is 0 (whatever the type).
QList<int> colonnesDeAffectation(const Disposition& d, qlonglong mmatValeur, const QString& mmatType);

// ---- Value palette -----------------------------------------------------------------------

// One cell of the value palette: the mark value (its tag, saved as mmatColonne) and its title.
struct ValeurPalette {
    int tag = 0;
    QString titre;
};

// The palette: one value per box of a zone (4 boxes, the reader's marks 1 to 4), titles "1".."4".
QList<ValeurPalette> palette();

// ---- A click in the grid -----------------------------------------------------------------

// The zone type of a column: "PA" before the separator, "EC" after it, empty for the separator.
QString typeColonne(int colonne, int separation);

// What a click sends. refuse: the separator column, nothing is saved. Otherwise type "PA"/"EC",
// action "AJOUTER" (the click set the cell: the value is the palette's selected tag) or
// "SUPPRIMER" (the click cleared it: the value is the cell's old tag, its old mark value), and
// etat the cell's new state (1 assign, 0 remove).
struct Clic {
    bool refuse = false;
    QString type;
    QString action;
    int valeur = 0;
    int etat = 0;
    bool operator==(const Clic&) const = default;
};

// A click in column `colonne` that left the cell in state `etatApresClic` (the click toggles it);
// `tagPalette` is the palette's selected value, `tagCellule` the value the cell carried before.
Clic interpreterClic(int colonne, int separation, int etatApresClic, int tagPalette, int tagCellule);

// The audit key of a saved zone: "%@-%d-%d-%d" with the mask key, the zone, the value sent and
// the column's tag.
QString cleMouchard(qlonglong mentKey, int zone, int valeur, qlonglong colonneTag);

// ---- Header ------------------------------------------------------------------------------

// The label proposed for a new mask: "Semestre %d - %@%@ %@" with the semester number, the
// diploma's fgraCode, the level and the diploma's fdipAbreviation; a null or missing text
// gives an empty text.
QString libellePropose(int semestre, const QVariant& fgraCode, int niveau, const QVariant& fdipAbreviation);

} // namespace masques
