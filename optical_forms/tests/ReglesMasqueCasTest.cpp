// The masks' plain rules checked against values worked out by hand, one table per rule: the
// semesters offered by a diploma, the grid's columns, titles, tags and colours, where a stored
// assignment shows, the zone rows, the value palette, what a click sends, the audit key and the
// label proposed for a new mask.
#include "ReglesMasque.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace masques {
// Failures name the colour and the kind rather than dumping their bytes.
void PrintTo(Couleur c, std::ostream* os)
{
    // The colour's integer value indexes these names, so they must stand in the enum's order; a
    // colour whose value went past 2 would read beyond the array.
    static const char* const noms[] = {"Noir", "Bleu", "Rouge"};
    *os << noms[int(c)];
}
void PrintTo(GenreColonne g, std::ostream* os)
{
    // Indexed by the kind's integer value under the same condition: the order here follows the
    // enum's, and a new kind needs its name here.
    static const char* const noms[] = {"Parcours", "Separateur", "Element"};
    *os << noms[int(g)];
}
void PrintTo(const Colonne& c, std::ostream* os)
{
    *os << "{";
    PrintTo(c.genre, os);
    *os << " \"" << c.titre.toStdString() << "\" tag " << c.tag << " ";
    PrintTo(c.texte, os);
    *os << (c.fondNoir ? " fond noir}" : "}");
}
void PrintTo(const Clic& c, std::ostream* os)
{
    *os << "{refuse " << c.refuse << " " << c.type.toStdString() << " " << c.action.toStdString() << " valeur "
        << c.valeur << " etat " << c.etat << "}";
}
} // namespace masques

using namespace masques;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// ---- Semesters offered -------------------------------------------------------------------

std::string decrire(const std::optional<CellulesSemestre>& c)
{
    // Turning the optional into text lets a single string column of the table hold both outcomes:
    // a pair such as "5,6", or the word for no value.
    if (!c)
        return "inchangees";
    return std::to_string(c->cellule1) + "," + std::to_string(c->cellule2);
}

TEST(CellulesSemestre, UneLigneDuTableauParCasAuxNiveaux1Et3)
{
    // nul is default-constructed, so it is a null QString, which the table expects to count as
    // neither "O" nor "N".
    const QString O = S("O"), N = S("N"), nul;
    struct Cas {
        const char* nom;
        QString mono;
        int position;
        QString semestrialisation;
        int niveau;
        const char* attendu;
    };
    // The expected pairs are drawn from the two semesters of the level, 2 x niveau - 1 and 2 x
    // niveau: 1 and 2 at level 1, 5 and 6 at level 3. Mono position 1 repeats the first, position
    // 2 repeats the second, position 3 gives both, and another position gives no value. For a
    // diploma that is not mono, "N" repeats the first semester and anything else gives both.
    const Cas cas[] = {
        {"mono position 1, niveau 1", O, 1, O, 1, "1,1"},
        {"mono position 1, niveau 3", O, 1, O, 3, "5,5"},
        {"mono position 2, niveau 1", O, 2, O, 1, "2,2"},
        {"mono position 2, niveau 3", O, 2, O, 3, "6,6"},
        {"mono position 3, niveau 1", O, 3, O, 1, "1,2"},
        {"mono position 3, niveau 3", O, 3, O, 3, "5,6"},
        {"mono position 0, niveau 1", O, 0, O, 1, "inchangees"},
        {"mono position 4, niveau 3", O, 4, O, 3, "inchangees"},
        {"mono position -1, niveau 3", O, -1, O, 3, "inchangees"},
        // The mono-semester rows come before the semestrialisation row.
        {"mono position 3 l'emporte sur N", O, 3, N, 3, "5,6"},
        {"mono position 2 l'emporte sur N", O, 2, N, 1, "2,2"},
        {"mono autre position l'emporte sur N", O, 7, N, 3, "inchangees"},
        {"mono position 2, semestrialisation nulle", O, 2, nul, 3, "6,6"},
        {"non mono, semestrialisation N, niveau 1", N, 0, N, 1, "1,1"},
        {"non mono, semestrialisation N, niveau 3", N, 0, N, 3, "5,5"},
        // The position counts only for a mono-semester diploma.
        {"non mono, position 2 ignoree, N", N, 2, N, 3, "5,5"},
        {"non mono, position 1 ignoree, O", N, 1, O, 3, "5,6"},
        {"non mono, semestrialisation O, niveau 1", N, 0, O, 1, "1,2"},
        {"non mono, semestrialisation O, niveau 3", N, 0, O, 3, "5,6"},
        {"non mono, semestrialisation vide", N, 0, S(""), 3, "5,6"},
        {"mono nul compte comme non O, N", nul, 2, N, 1, "1,1"},
        {"mono nul compte comme non O, position 4", nul, 4, O, 3, "5,6"},
        {"mono et semestrialisation nuls", nul, 1, nul, 3, "5,6"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed name
    // tells which row failed.
    for (const Cas& c : cas)
        EXPECT_EQ(decrire(cellulesSemestre(c.mono, c.position, c.semestrialisation, c.niveau)), c.attendu) << c.nom;
}

TEST(CellulesSemestre, TitreDUneCellule)
{
    EXPECT_EQ(titreSemestre(1), S("Semestre 1"));
    EXPECT_EQ(titreSemestre(6), S("Semestre 6"));
    EXPECT_EQ(titreSemestre(12), S("Semestre 12"));
}

// ---- Grid layout -------------------------------------------------------------------------

const ColonneParcours kP1{101, 7, S("P1"), S("Informatique")};
// The first field, 102, differs from kP1's 101, which moves the colour from black to blue. That
// same number becomes the column's tag and ends the title's parenthesis, after the 9.
const ColonneParcours kP2{102, 9, S("P2"), S("Mathematiques")};
// 31 and the 1 after 501 form the pair that decides the colour; 501 is the tag. The title shows
// the choice number and the unit's code, "(C1 - UE3)", but neither 31 nor 501.
const ColonneElement kE1{S("P1"), 31, S("UE3"), 501, 1, S("EC31"), S("Anglais")};
// Same unit and same choice number as kE1: same colour although its placement differs.
const ColonneElement kE2{S("P1"), 31, S("UE3"), 502, 1, S("EC32"), S("Espagnol")};
// The pair (32, 2) differs from the (31, 1) of kE1 and kE2, so this column takes the next colour.
const ColonneElement kE3{S("P2"), 32, S("UE4"), 503, 2, S("EC41"), S("Stage")};

// Expected columns are spelled out whole, titles included, rather than built with titreParcours or
// titreElement, so that an error in those functions cannot hide in both sides of a comparison. A
// track title ends with a line break, an element title does not.
const Colonne kColP1{GenreColonne::Parcours, S("P1\n---\nInformatique\n(7 - 101)\n"), 101, Couleur::Noir, false};
const Colonne kColP2{GenreColonne::Parcours, S("P2\n---\nMathematiques\n(9 - 102)\n"), 102, Couleur::Bleu, false};
const Colonne kColE1{GenreColonne::Element, S("P1\n---\nEC31\nAnglais\n(C1 - UE3)"), 501, Couleur::Noir, false};
const Colonne kColE2{GenreColonne::Element, S("P1\n---\nEC32\nEspagnol\n(C1 - UE3)"), 502, Couleur::Noir, false};
// Blue holds wherever this constant is used below, because kE3 always follows a black kE1 or kE2
// there.
const Colonne kColE3{GenreColonne::Element, S("P2\n---\nEC41\nStage\n(C2 - UE4)"), 503, Couleur::Bleu, false};

// The separator's text colour is nobody's business: its text is empty.
void attendreSeparateur(const Colonne& c, const char* nom)
{
    EXPECT_EQ(c.genre, GenreColonne::Separateur) << nom;
    EXPECT_TRUE(c.titre.isEmpty()) << nom;
    // The table of stored assignments below expects a value of 0 to show on this column, the one
    // that carries tag 0.
    EXPECT_EQ(c.tag, 0) << nom;
    EXPECT_TRUE(c.fondNoir) << nom;
}

TEST(Disposition, TitresDesEntetes)
{
    EXPECT_EQ(titreParcours(kP1), S("P1\n---\nInformatique\n(7 - 101)\n"));
    EXPECT_EQ(titreElement(kE3), S("P2\n---\nEC41\nStage\n(C2 - UE4)"));
}

TEST(Disposition, DeuxParcoursPuisLeSeparateurPuisTroisElements)
{
    const Disposition d = disposerColonnes({kP1, kP2}, {kE1, kE2, kE3});
    // An ASSERT, because the lines below index the list and would read past its end if it were
    // shorter. Two tracks, one separator and three elements make 6.
    ASSERT_EQ(d.colonnes.size(), 6);
    // separation is the separator's own index, which equals the number of tracks since they come
    // first.
    EXPECT_EQ(d.separation, 2);
    EXPECT_EQ(d.colonnes[0], kColP1);
    EXPECT_EQ(d.colonnes[1], kColP2);
    attendreSeparateur(d.colonnes[2], "separateur entre parcours et elements");
    EXPECT_EQ(d.colonnes[3], kColE1);
    EXPECT_EQ(d.colonnes[4], kColE2);
    EXPECT_EQ(d.colonnes[5], kColE3);
}

TEST(Disposition, SemestreSansParcoursOuSansElement)
{
    {
        // With no track the separator is the first column.
        const Disposition d = disposerColonnes({}, {kE1, kE3});
        ASSERT_EQ(d.colonnes.size(), 3);
        EXPECT_EQ(d.separation, 0);
        attendreSeparateur(d.colonnes[0], "sans parcours");
        EXPECT_EQ(d.colonnes[1], kColE1);
        // kE3 follows kE1 here: the pair changed, so blue.
        EXPECT_EQ(d.colonnes[2], kColE3);
    }
    {
        // The separator stays even with nothing to its right: 2 tracks + 1 = 3 columns.
        const Disposition d = disposerColonnes({kP1, kP2}, {});
        ASSERT_EQ(d.colonnes.size(), 3);
        EXPECT_EQ(d.separation, 2);
        EXPECT_EQ(d.colonnes[0], kColP1);
        EXPECT_EQ(d.colonnes[1], kColP2);
        attendreSeparateur(d.colonnes[2], "sans element");
    }
    {
        const Disposition d = disposerColonnes({}, {});
        // An empty semester still gives one column, so separation points at a real column here
        // too.
        ASSERT_EQ(d.colonnes.size(), 1);
        EXPECT_EQ(d.separation, 0);
        attendreSeparateur(d.colonnes[0], "ni parcours ni element");
    }
}

// Keeps the colours of one kind in column order. Filtering leaves out the separator, whose colour
// the tests do not fix.
QList<Couleur> couleurs(const Disposition& d, GenreColonne genre)
{
    QList<Couleur> r;
    for (const Colonne& c : d.colonnes)
        if (c.genre == genre)
            r.append(c.texte);
    return r;
}

TEST(Disposition, CycleDesCouleursDesParcours)
{
    using enum Couleur;
    struct Cas {
        const char* nom;
        QList<qlonglong> mrsemKeys;
        QList<Couleur> attendu;
    };
    // Traced on the third row: 11 starts black, 12 differs so blue, the second 12 stays blue, 13
    // gives red, the second 13 stays red, and 14 goes back to blue.
    const Cas cas[] = {
        {"un seul", {11}, {Noir}},
        // After red comes blue, never black again.
        {"le noir ne fait que commencer", {11, 12, 13, 14, 15, 16}, {Noir, Bleu, Rouge, Bleu, Rouge, Bleu}},
        {"meme cle, meme couleur", {11, 12, 12, 13, 13, 14}, {Noir, Bleu, Bleu, Rouge, Rouge, Bleu}},
        {"tous la meme cle", {11, 11, 11}, {Noir, Noir, Noir}},
        // Compared with the previous column, not with the first.
        {"retour a une cle deja vue", {11, 12, 11}, {Noir, Bleu, Rouge}},
    };
    for (const Cas& c : cas) {
        QList<ColonneParcours> parcours;
        // Only the key varies; the other fields are the same for each track, so a colour change
        // can come from nothing else.
        for (qlonglong k : c.mrsemKeys)
            parcours.append(ColonneParcours{k, 1, S("P"), S("Parcours")});
        const Disposition d = disposerColonnes(parcours, {});
        EXPECT_EQ(couleurs(d, GenreColonne::Parcours), c.attendu) << c.nom;
    }
}

TEST(Disposition, CycleDesCouleursDesElements)
{
    using enum Couleur;
    // A change in either number moves the colour on: (1, 1) then (1, 2) goes from black to blue,
    // and so does (1, 1) then (2, 1).
    struct Paire {
        qlonglong mueKey;
        qlonglong mrecOrdre;
    };
    struct Cas {
        const char* nom;
        QList<Paire> paires;
        QList<Couleur> attendu;
    };
    // Traced on the fourth row: (1,1) twice is black, (1,2) blue, (2,2) red, (3,2) twice black
    // again, (4,1) blue and (4,2) red.
    const Cas cas[] = {
        {"un seul", {{1, 1}}, {Noir}},
        // After red comes black again.
        {"le cycle revient au noir", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}},
         {Noir, Bleu, Rouge, Noir, Bleu, Rouge, Noir}},
        {"seul le numero de choix change", {{1, 1}, {1, 2}, {1, 3}}, {Noir, Bleu, Rouge}},
        {"meme paire, meme couleur", {{1, 1}, {1, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 2}, {4, 1}, {4, 2}},
         {Noir, Noir, Bleu, Rouge, Noir, Noir, Bleu, Rouge}},
        {"retour a une paire deja vue", {{1, 1}, {2, 1}, {1, 1}}, {Noir, Bleu, Rouge}},
    };
    for (const Cas& c : cas) {
        QList<ColonneElement> elements;
        // Incremented before use, so the elements get 501, 502 and so on. Each key is distinct,
        // which shows that two elements share a colour through their pair and not through their
        // key.
        qlonglong mrecKey = 500;
        for (const Paire& p : c.paires)
            elements.append(ColonneElement{S("P1"), p.mueKey, S("UE"), ++mrecKey, p.mrecOrdre, S("EC"), S("Element")});
        // A track before the elements: their cycle starts on its own.
        const Disposition d = disposerColonnes({kP1, kP2}, elements);
        EXPECT_EQ(couleurs(d, GenreColonne::Element), c.attendu) << c.nom;
    }
}

TEST(Disposition, LignesDesZones)
{
    // The table below relies on this bound: zone 60 is the last with a row and 61 has none. Titles
    // start with two blanks and pad the number to two digits.
    EXPECT_EQ(nombreZones, 60);
    EXPECT_EQ(titreZone(1), S("  Zone 01"));
    EXPECT_EQ(titreZone(9), S("  Zone 09"));
    EXPECT_EQ(titreZone(10), S("  Zone 10"));
    EXPECT_EQ(titreZone(60), S("  Zone 60"));

    struct Cas {
        const char* nom;
        int zone;
        std::optional<int> attendu;
    };
    // Zones count from 1 and rows from 0, so zone 60 is on row 59. Empty braces mean no row, which
    // the optional keeps apart from row 0.
    const Cas cas[] = {
        {"premiere zone", 1, 0}, {"zone 2", 2, 1},          {"derniere zone", 60, 59},
        {"au-dela de 60", 61, {}}, {"zone 0", 0, {}},       {"zone negative", -3, {}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ligneDeZone(c.zone), c.attendu) << c.nom;
}

TEST(Disposition, ColonnesDUneAffectationEnregistree)
{
    // Tags by column: 101 and 102 at 0 and 1, the separator at 2, then 501, 502 and 503 at 3, 4
    // and 5. Hence 502 under "EC" is expected at 4.
    const Disposition d = disposerColonnes({kP1, kP2}, {kE1, kE2, kE3});
    struct Cas {
        const char* nom;
        qlonglong valeur;
        const char* type;
        QList<int> attendu;
    };
    // A value of 0 is expected on the separator whatever the type, even an empty one. An empty
    // list means the assignment shows in no column.
    const Cas cas[] = {
        {"parcours", 102, "PA", {1}},
        {"premier parcours", 101, "PA", {0}},
        {"element", 502, "EC", {4}},
        {"dernier element", 503, "EC", {5}},
        // The type chooses the side: a key of the other side shows nowhere.
        {"cle d'element sous PA", 502, "PA", {}},
        {"cle de parcours sous EC", 101, "EC", {}},
        {"valeur 0 de type PA", 0, "PA", {2}},
        {"valeur 0 de type EC", 0, "EC", {2}},
        {"valeur 0 sans type", 0, "", {2}},
        {"cle inconnue", 999, "PA", {}},
        {"type inconnu", 101, "XX", {}},
    };
    for (const Cas& c : cas) {
        QList<int> colonnes = colonnesDeAffectation(d, c.valeur, S(c.type));
        // The order in which the columns come back is not part of the rule. Sorting them means a
        // row expecting several columns must list them in ascending order.
        std::sort(colonnes.begin(), colonnes.end());
        EXPECT_EQ(colonnes, c.attendu) << c.nom;
    }
}

// ---- Value palette -----------------------------------------------------------------------

TEST(Palette, QuatreValeursDeUnAQuatre)
{
    const QList<ValeurPalette> p = palette();
    // Stops the test on a wrong size, since the loop reads four entries by index.
    ASSERT_EQ(p.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].tag, i + 1) << i;
        EXPECT_EQ(p[i].titre, QString::number(i + 1)) << i;
    }
}

// ---- A click in the grid -----------------------------------------------------------------

TEST(Clic, TypeDeLaColonne)
{
    struct Cas {
        const char* nom;
        int colonne;
        int separation;
        const char* attendu;
    };
    // The side follows from comparing the column with the separator: below it "PA", on it an empty
    // text, above it "EC". With the separator at 0, column 1 is already an element.
    const Cas cas[] = {
        {"premier parcours", 0, 2, "PA"},   {"dernier parcours", 1, 2, "PA"},  {"separateur", 2, 2, ""},
        {"premier element", 3, 2, "EC"},    {"element lointain", 5, 2, "EC"},
        {"separateur en tete", 0, 0, ""},   {"element sans parcours", 1, 0, "EC"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(typeColonne(c.colonne, c.separation), S(c.attendu)) << c.nom;
}

TEST(Clic, CeQuUnClicEnvoie)
{
    const QString A = S("AJOUTER"), D = S("SUPPRIMER");
    struct Cas {
        const char* nom;
        int colonne;
        int separation;
        int etat;
        int tagPalette;
        int tagCellule;
        Clic attendu;
    };
    // The palette's tag and the cell's differ in each row, so taking the wrong one fails. In the
    // third row the state is 0, the palette holds 3 and the cell 4: the click sends 4.
    const Cas cas[] = {
        {"parcours coche: la valeur de la palette", 1, 2, 1, 3, 0, {false, S("PA"), A, 3, 1}},
        {"element coche: la valeur de la palette", 4, 2, 1, 2, 0, {false, S("EC"), A, 2, 1}},
        // Removing sends the old mark value, not the palette's.
        {"parcours decoche: l'ancienne valeur", 0, 2, 0, 3, 4, {false, S("PA"), D, 4, 0}},
        {"element decoche: l'ancienne valeur", 5, 2, 0, 1, 2, {false, S("EC"), D, 2, 0}},
        {"premier element sans parcours", 1, 0, 1, 4, 0, {false, S("EC"), A, 4, 1}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(interpreterClic(c.colonne, c.separation, c.etat, c.tagPalette, c.tagCellule), c.attendu) << c.nom;
}

TEST(Clic, LeSeparateurEstRefuse)
{
    struct Cas {
        const char* nom;
        int colonne;
        int separation;
        int etat;
        int tagPalette;
        int tagCellule;
    };
    const Cas cas[] = {
        {"separateur coche", 2, 2, 1, 3, 0},
        {"separateur decoche", 2, 2, 0, 3, 3},
        {"separateur en tete", 0, 0, 1, 1, 0},
    };
    // Only the refusal is checked; what the other fields of a refused click hold is left open.
    for (const Cas& c : cas)
        EXPECT_TRUE(interpreterClic(c.colonne, c.separation, c.etat, c.tagPalette, c.tagCellule).refuse) << c.nom;
}

TEST(Clic, CleDuMouchard)
{
    // The four numbers are joined by hyphens in the order of the arguments, without padding.
    EXPECT_EQ(cleMouchard(12, 5, 3, 101), S("12-5-3-101"));
    EXPECT_EQ(cleMouchard(12, 60, 4, 503), S("12-60-4-503"));
    // Keys beyond int are written whole.
    EXPECT_EQ(cleMouchard(9876543210LL, 1, 1, 123456789012LL), S("9876543210-1-1-123456789012"));
}

// ---- Header ------------------------------------------------------------------------------

TEST(Entete, LibellePropose)
{
    const QVariant absent;
    // Unlike absent, which is an invalid QVariant, this one has the string type but holds a null
    // value. Both must add nothing to the label.
    const QVariant nulBase{QMetaType::fromType<QString>()};
    struct Cas {
        const char* nom;
        int semestre;
        QVariant grade;
        int niveau;
        QVariant abreviation;
        const char* attendu;
    };
    // The level is written even without a grade, so "L2" becomes "2". Both blanks around that part
    // are fixed, which is why a missing abbreviation leaves one at the end.
    const Cas cas[] = {
        {"tout renseigne", 3, QVariant(S("L")), 2, QVariant(S("INFO")), "Semestre 3 - L2 INFO"},
        {"master", 1, QVariant(S("M")), 1, QVariant(S("MIAGE")), "Semestre 1 - M1 MIAGE"},
        {"grade absent", 3, absent, 2, QVariant(S("INFO")), "Semestre 3 - 2 INFO"},
        {"grade nul de la base", 3, nulBase, 2, QVariant(S("INFO")), "Semestre 3 - 2 INFO"},
        // The blank before the abbreviation stays.
        {"abreviation absente", 5, QVariant(S("L")), 3, absent, "Semestre 5 - L3 "},
        {"abreviation nulle de la base", 5, QVariant(S("L")), 3, nulBase, "Semestre 5 - L3 "},
        {"les deux absents", 6, absent, 3, nulBase, "Semestre 6 - 3 "},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(libellePropose(c.semestre, c.grade, c.niveau, c.abreviation), S(c.attendu)) << c.nom;
}

} // namespace
