#pragma once
// The jury's computations on one student's row of the deliberation grid, apart from the widgets:
// unit and semester marks, mentions, compensation rules, eliminations, credits, the credit
// constraint, the access-diploma quota and the exceptional rule. A row of cell texts and states
// goes in, the same row comes out with its results; the grid only reads and writes its cells.
// Numbers are exact decimals. A computed mark or total is shown with two decimals; a unit's mark
// is read exactly by the later rules for as long as its text is the one computed, while the
// semester mark and the rules' totals are read back as shown.
#include "Mentions.h"
#include "foundation/Decimal.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace jury {

using foundation::Decimal;

// What a semester, unit or element left without a base, pass mark or coefficient weighs: an
// ordinary mark out of 20, passed at 10, counted once.
inline constexpr double kBaseParDefaut = 20.0, kObtentionParDefaut = 10.0, kCoefficientParDefaut = 1.0;

// The state of a cell, which the grid shows as its background.
enum class Etat {
    Normal,
    Exempte,    // orange: exempted
    Vert,       // green: unit or element chosen a la carte (exemption code 10)
    NonInscrit, // brown: the student does not follow the unit or element
    Jaune,      // yellow: an element mark that carries jury points
};

struct Cellule {
    QString texte;
    Etat etat = Etat::Normal;
    int tag = 0; // the registration key; -10 to 0 means no registration, -1 a separator
    bool inscrite() const { return tag > 0 || tag < -10; }
    // The number the text shows (0 for a text that is not a number), read once for as long as the
    // text is the one it was read from: the rules read a mark many times per row. For a computed
    // mark whose text is still the one written, the exact value.
    const Decimal& nombre() const;

    // A computed mark: the text shows it with two decimals, the rules read it exactly. `depart` is
    // the mark before the bonus and the jury points were added, so that changed points are added to
    // it and not to the mark that holds the old ones.
    void poser(const Decimal& exacte, const Decimal& depart);
    // The same, for a text already written (a mark the grid kept beside its cell's text).
    void reprendre(const Decimal& exacte, const Decimal& depart);
    // Whether the text is still the one a computation wrote (a text typed or set since is read as
    // it stands); depart() is then what it was computed from.
    bool calculee() const { return exacte_ && texteLu(); }
    const Decimal& depart() const { return depart_; }
    // Forgets what a computation wrote: the text is read as it stands, even when it reads as the
    // computed one did (a cell read into the buffers of the row before).
    void oublierCalcul()
    {
        if (exacte_) {
            exacte_ = false;
            longueurLue_ = -1;
        }
    }

    // The characters of the text last read or written, when it was as short as a mark is, and its
    // number: compared by content, so that a row is read without taking a share of each cell's text.
    mutable std::array<char16_t, 8> lu_{};
    mutable int longueurLue_ = -1; // -1: nothing kept
    mutable Decimal valeur_;
    mutable bool exacte_ = false; // valeur_ is the computed value, not the one read from the text
    Decimal depart_;

private:
    bool texteLu() const;
    void garderTexte() const;
};

enum class Genre { Separateur, UeA, UeB, UeC, UeD, Ec, RegleResultat, RegleTotal };

// A unit block: columns A (credits), B (mention), C (mark), D (jury points), then its elements.
// Individual values of a student: a base and a coefficient of their own for a unit or element,
// read once from their texts.
struct Comptage {
    int clef = 0;
    QString code;
    Decimal base, coefficient;
    Decimal seuil; // for an element: its pass mark, the leading number of its pass text
    bool sansBase = false;       // the base text is empty
    bool coefficientNaN = false; // the coefficient text is "NaN"

    Comptage() = default;
    Comptage(int clef, const QString& base, const QString& coefficient, const QString& code, const QString& seuil = {});
};

struct Unite {
    int colonneA = 0;
    QString code;
    bool comptee = true;
    bool bonifiable = false;
    Decimal coefficient, seuil, base = Decimal(20), elimination = Decimal(-1);
    std::optional<Decimal> credits;
    QList<int> elements; // the columns of its elements, in order
    int colonneB() const { return colonneA + 1; }
    int colonneC() const { return colonneA + 2; }
    int colonneD() const { return colonneA + 3; }
};

struct Element {
    int colonne = 0;
    int unite = 0; // index in Plan::unites
    QString code;
    bool compte = true;
    Decimal seuil, coefficient, base = Decimal(20), elimination = Decimal(-1);
    std::optional<Decimal> credits;
};

struct UniteDeRegle {
    QString code;
    int colonneC = 0;
    bool comptee = true;
};

// A compensation rule: its result column, then its total column.
struct Regle {
    int colonne = 0;
    Decimal seuil, base = Decimal(20); // the pass mark on the rule's base
    bool finale = false;               // also takes the units chosen a la carte
    bool obligatoire = false;          // the semester fails when it is not met
    QList<UniteDeRegle> unites;
};

struct Constantes {
    Decimal maximum = Decimal(20), minimum = Decimal(10), elimination = Decimal(-1), palier;
    int bonifiable = 0;   // 0 none, 1 added to the mark, 2 added to the weighted total
    int contraignant = 0; // 0 none, 1 credits below the semester's fail it, 2 all or no credits
    bool calculFinal = true;   // no: the semester mark is typed
    bool possibiliteUe = false; // a unit's own mark may be typed
    bool regleSite = false;    // the institution's rule for the units chosen a la carte
    bool exceptionnel = false;
    bool daeu = false; // the speciality is one of the access diploma's
    int quotaDaeu = 0;
    QString absence = QStringLiteral("ABS"), absenceJustifiee = QStringLiteral("ABJ");
};

// What every row of one grid shares: the columns with their header values, the rules, the floors.
class Plan {
public:
    Constantes constantes;
    QList<PlancherMention> planchers;
    QList<Unite> unites;
    QList<Element> elements;
    QList<Regle> regles;
    int bordCarte = -1; // first column of the units and elements chosen a la carte; -1 none
    int debutRegles = -1; // first compensation column, when it is not the first rule's

    int nombreDeColonnes() const { return int(genres_.size()); }
    Genre genre(int colonne) const { return genres_.value(colonne, Genre::Separateur); }
    // The unit of a unit or element column; nullptr elsewhere.
    const Unite* uniteDe(int colonne) const;
    const Element* elementDe(int colonne) const;
    int premiereRegle() const
    {
        return debutRegles >= 0 ? debutRegles : regles.isEmpty() ? nombreDeColonnes() : regles.first().colonne;
    }

    // Built left to right, as the grid lays its columns out. Each answers its first column.
    int ajouterSeparateur();
    int ajouterUnite(Unite unite);
    int ajouterElement(Element element); // to the last unit added
    int ajouterRegle(Regle regle);

    // The mention floors brought to each base once per plan; made again when planchers changes.
    const EchelleMentions& echelle() const
    {
        if (!echelle_.faiteDe(planchers))
            echelle_ = EchelleMentions(planchers);
        return echelle_;
    }

private:
    mutable EchelleMentions echelle_;
    QList<Genre> genres_;
    QList<int> index_; // per column: the unit, the element or the rule it belongs to
};

struct Ligne {
    QList<Cellule> cellules;             // one per column of the plan
    std::array<Cellule, 4> semestre;     // credits, mention, mark, jury points
    std::array<QString, 2> bonifications; // the semester bonus, the units' bonus
    bool bloquee = false;                // an eliminating mark was met
    bool individuel = false;             // the student has individual bases or coefficients
    std::optional<QString> baseSemestre; // the student's own semester base, when individuel
    QList<Comptage> comptageUe, comptageEc;

    enum { Credits = 0, Mention = 1, Note = 2, PointsJury = 3 };
};

// A row with a cell per column of the plan, every one of them empty.
Ligne ligneVide(const Plan& plan);

// The number a cell shows (0 for a text that is not a number) and how a number is shown.
Decimal nombre(const QString& texte);
// The leading number of a header's text of several lines, such as an element's pass text.
Decimal nombreEnTete(const QString& texte);
QString texteDe(const Decimal& valeur);

Decimal recupererComptagePourSemestre(const Plan& plan, const Ligne& ligne);
// The base, coefficient and pass mark that weigh a student's mark: the student's own record for
// the unit or element, else the header's values (read in place, never copied).
struct Valeurs {
    const Decimal& base;
    const Decimal& coefficient;
    const Decimal& seuil;
    bool sansBase = false;
    bool coefficientNaN = false;
};
Valeurs recupererComptagePourUe(const Plan& plan, const Ligne& ligne, const Unite& unite);
Valeurs recupererComptagePourEc(const Plan& plan, const Ligne& ligne, const Element& element);
Decimal recupererBonification(const Plan& plan, const Ligne& ligne, int colonne);
bool estEliminatoire(const Plan& plan, const QString& texte, const Decimal& elimination);
bool estEliminatoire(const Plan& plan, const Cellule& cellule, const Decimal& elimination);

// The rules, in the order the semester chain runs them.
// The mark of the unit of an edited unit mark, unit jury-points or element cell. False when the
// column concerns no unit that can be recomputed.
bool calculerModule(const Plan& plan, Ligne& ligne, int colonne);
void calculerDiplome(const Plan& plan, Ligne& ligne);
void calculerMentions(const Plan& plan, Ligne& ligne);
// Whether a unit's stored mention is the one its mark gives, before any rule compensates it (a
// compensated "RC" was an "Aj").
bool estLaMentionDe(const Plan& plan, const Ligne& ligne, const Unite& unite, const Decimal& note, const QString& mention);
void calculerCredits(const Plan& plan, Ligne& ligne);
void calculerContrainte(const Plan& plan, Ligne& ligne);
void calculerContrainteDaeu(const Plan& plan, Ligne& ligne);
void calculerExceptionnel(const Plan& plan, Ligne& ligne);

// The semester chain: every rule from the semester mark on.
void calculerSemestre(const Plan& plan, Ligne& ligne);
// An edited cell: its unit, then the semester chain.
void calculerCellule(const Plan& plan, Ligne& ligne, int colonne);
// The element columns to recompute after the units' bonus changed: one per registered element of
// each unit the student follows that is neither exempted nor green.
QList<int> colonnesPourBonificationUe(const Plan& plan, const Ligne& ligne);
// Every unit computed from its elements, then the semester chain.
void calculerLigneEntiere(const Plan& plan, Ligne& ligne);
// The compute action on a whole column: for a unit mark column the semester chain on every row,
// for an element column that element's unit and the chain on every row; any other column nothing.
void calculerColonne(const Plan& plan, QList<Ligne>& lignes, int colonne);

// The promotion's average of a column over the cells that have a mark, "0.00" when none has.
QString moyenneDeColonne(const Plan& plan, const QList<const Cellule*>& cellules);
// The same, summed cell by cell: a grid's column is read without a copy of all its cells.
class MoyenneDeColonne {
public:
    explicit MoyenneDeColonne(const Plan& plan) : plan_(plan) {}
    void ajouter(const Cellule& cellule);
    QString texte() const;

private:
    const Plan& plan_;
    Decimal somme_;
    int n_ = 0;
};

} // namespace jury
