// The computation of one line of the element detail, as a table of cases on a small element: two
// examination elements, EX1 (an absence stays an absence) with two examinations of coefficients 1
// and 2, and EX2 (an absence counts 0) with one examination.
#include "CalculDetailEc.h"
#include "UtilFormules.h"

#include <gtest/gtest.h>

namespace {

using Genre = ColonneDetailEc::Genre;

// The same two texts serve as marks typed in the cells, as the value a group takes when absent,
// and as the codes passed with the formula, so an expected "ABS" can be compared directly.
const QString ABS = "ABS", ABJ = "ABJ";

// The line's cells in order: group EX1, its two examinations, group EX2, its examination.
LigneDetailEc ligne(const QString& ex1a, const QString& ex1b, const QString& ex2, const QString& groupe2 = {}, bool exempte2 = false)
{
    LigneDetailEc l;
    // An examination belongs to the group before it, so the order matters. The tests rely on these
    // positions: 0 and 3 are the groups, 1 the first examination of EX1. With marks 10 and 16, EX1
    // is (10*1 + 16*2) / 3 = 14. The "0" in EX2 is what makes its absence count as a mark.
    l.colonnes = {{Genre::Groupe, "EX1", ABS, ABJ, 1.0, {}, false},
                  {Genre::Examen, {}, {}, {}, 1.0, ex1a, false},
                  {Genre::Examen, {}, {}, {}, 2.0, ex1b, false},
                  {Genre::Groupe, "EX2", "0", ABJ, 1.0, groupe2, exempte2},
                  {Genre::Examen, {}, {}, {}, 1.0, ex2, false}};
    return l;
}

// Filled by position in the table, so a new field has to go at the end with a default value, or
// the existing rows shift.
struct Cas {
    const char* nom;
    LigneDetailEc ligne;
    QString formule;
    int session = 1;
    int comportement = 1;
    QString session1, session2; // the session cells before the computation
    QString attendu;            // the session cell after
    QString groupe1, groupe2;   // the group cells after
    QStringList incompletes = {};
    bool calculee = true;
};

// Takes the case by value: the session cells are written into a copy of the line, and the table
// stays as declared.
ResultatDetailEc calculer(Cas c, UtilFormules& formules)
{
    c.ligne.session1 = c.session1;
    c.ligne.session2 = c.session2;
    return calculerLigneDetailEc(c.ligne, {c.formule, c.session, c.comportement, ABS, ABJ}, formules);
}

TEST(CalculDetailEcTest, TheLineOfAnElementFromItsExaminations)
{
    LigneDetailEc verrouillee = ligne("10", "16", "12");
    verrouillee.verrouillee = true;
    // Exempted for session 1, so its case runs with session 1, whereas the locked line is tried
    // with session 2. In both the session cell keeps its old text.
    LigneDetailEc exemptee = ligne("10", "16", "12");
    exemptee.session1Exemptee = true;
    LigneDetailEc sansCoefficient = ligne("10", "", "12");
    // The other examination of EX1 is empty, so the only mark present has weight 0 and the total
    // weight is 0. EX1 must then be reported as incomplete rather than divided by zero.
    sansCoefficient.colonnes[1].coefficient = 0;

    // Groups are written with two decimals and a computed session with six; a mark taken over from
    // session 1 keeps its text, "12". Examples: (14*2 + 12) / 3 = 13.333333, and MIN(14;8) +
    // MAX(14;8)/2 = 8 + 7 = 15. In session 2, behaviour 0 keeps the better mark, 1 keeps the
    // computed one, and 2 takes session 1 only for an absence.
    const Cas cas[] = {
        {"coefficients weigh the marks of a group", ligne("10", "16", "12"), "EX1", 1, 1, "", "", "14.000000", "14.00", "12.00"},
        {"a formula over both groups", ligne("10", "16", "12"), "(EX1*2+EX2)/3", 1, 1, "", "", "13.333333", "14.00", "12.00"},
        {"MIN and MAX", ligne("10", "16", "8"), "MIN(EX1;EX2)+MAX(EX1;EX2)/2", 1, 1, "", "", "15.000000", "14.00", "8.00"},
        {"a point or a comma in a mark", ligne("10,5", "12.5", "8"), "EX1", 1, 1, "", "", "11.833333", "11.83", "8.00"},
        {"an absence stays an absence in EX1, marks or not", ligne("ABS", "16", "12"), "EX1+EX2", 1, 1, "", "", ABS, ABS, "12.00"},
        {"an absence counts 0 in EX2", ligne("10", "16", "ABS"), "EX2", 1, 1, "", "", "0.000000", "14.00", "0.00"},
        {"a justified absence stays one", ligne("ABJ", "16", "12"), "EX1", 1, 1, "", "", ABJ, ABJ, "12.00"},
        {"the absence wins over the justified absence", ligne("ABJ", "ABS", "12"), "EX1", 1, 1, "", "", ABS, ABS, "12.00"},
        {"absent then justified-absent: the last negative wins", ligne("ABS", "", "ABJ"), "EX1+EX2", 1, 1, "", "", ABJ, ABS, ABJ},
        {"an absence in a group outside the formula is no absence", ligne("ABS", "", "12"), "EX2", 1, 1, "", "", "12.000000", ABS, "12.00"},
        {"an exempted group is its own value", ligne("10", "16", "", "15", true), "(EX1+EX2)/2", 1, 1, "", "", "14.500000", "14.00", "15.00"},
        {"a group of the formula without mark nor absence", ligne("10", "16", ""), "EX1+EX2", 1, 1, "", "9", "", "14.00", "", {"EX2"}},
        {"a group outside the formula may be empty", ligne("10", "16", ""), "EX1", 1, 1, "", "", "14.000000", "14.00", ""},
        {"a group whose marks weigh nothing gives no value", sansCoefficient, "EX1", 1, 1, "", "", "", "", "12.00", {"EX1"}},
        {"a line locked for session 2 is not computed", verrouillee, "EX1", 2, 1, "12", "7", "7", "", "", {}, false},
        {"an exempted line is not computed", exemptee, "EX1", 1, 1, "15", "", "15", "", "", {}, false},
        {"session 2 as computed", ligne("6", "9", "12"), "EX1", 2, 1, "12", "", "8.000000", "8.00", "12.00"},
        {"session 2 better of two: 8 then 11 keeps 11", ligne("11", "11", "12"), "EX1", 2, 0, "8", "", "11.000000", "11.00", "12.00"},
        {"session 2 better of two: 12 then 9 gives 12", ligne("9", "9", "12"), "EX1", 2, 0, "12", "", "12", "9.00", "12.00"},
        {"session 2 better of two: an absence gives session 1", ligne("ABS", "", "12"), "EX1", 2, 0, "12", "", "12", ABS, "12.00"},
        {"session 2 better of two: an absent session 1 is no mark", ligne("ABS", "", "12"), "EX1", 2, 0, "ABS", "", ABS, ABS, "12.00"},
        {"session 2 absence replaced: takes session 1", ligne("ABS", "", "12"), "EX1", 2, 2, "12", "", "12", ABS, "12.00"},
        {"session 2 absence replaced: a lower mark stays", ligne("9", "9", "12"), "EX1", 2, 2, "12", "", "9.000000", "9.00", "12.00"},
        {"session 2 absence replaced: a justified absence stays", ligne("ABJ", "", "12"), "EX1", 2, 2, "12", "", ABJ, ABJ, "12.00"},
    };
    // One evaluator serves all the cases, so a value left behind by one line would show up in the
    // next.
    UtilFormules formules(nullptr);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const ResultatDetailEc r = calculer(c, formules);
        EXPECT_EQ(r.calculee, c.calculee);
        EXPECT_EQ(r.session, c.attendu);
        // A line that is not computed has no group results to compare; its group columns in the
        // table are just blanks.
        if (!c.calculee)
            continue;
        EXPECT_EQ(r.textes[0], c.groupe1);
        EXPECT_EQ(r.textes[3], c.groupe2);
        EXPECT_EQ(r.incompletes, c.incompletes);
        // Catches a division of zero by zero that reached the text given to the formula, even
        // where the session cell looks right.
        EXPECT_FALSE(r.valeurs.contains("nan")) << r.valeurs.toStdString();
    }
}

TEST(CalculDetailEcTest, TheValuesGivenToTheFormula)
{
    UtilFormules formules(nullptr);
    // The item of a group where nothing counts is empty, never 0/0; the absent group of the
    // formula is -1.
    EXPECT_EQ(calculerLigneDetailEc(ligne("ABS", "", ""), {"EX1", 1, 1, ABS, ABJ}, formules).valeurs, "_EX1$-1.000000$_EX2$$");
    // Each item is written as _code$value$. EX2 is listed although the formula names only EX1.
    EXPECT_EQ(calculerLigneDetailEc(ligne("10", "16", "12"), {"EX1", 1, 1, ABS, ABJ}, formules).valeurs,
              "_EX1$14.000000$_EX2$12.000000$");
    // A group with no examination column gives no item.
    LigneDetailEc seul = ligne("10", "16", "12");
    // Removes the examination of EX2 and leaves its group. A group with an empty examination gives
    // "_EX2$$", as above, but one with no examination column is left out altogether.
    seul.colonnes.removeLast();
    EXPECT_EQ(calculerLigneDetailEc(seul, {"EX1", 1, 1, ABS, ABJ}, formules).valeurs, "_EX1$14.000000$");
}

} // namespace
