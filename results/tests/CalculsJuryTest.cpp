// The jury's computations on one row, without a window: unit and semester marks, mentions,
// compensation, eliminations, credits, the credit constraint, the access-diploma quota and the
// exceptional rule, each on the smallest grid that shows it.
#include "CalculsJury.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

using namespace jury;

namespace {

// Dereferences the parse result unchecked, so every literal passed here must be a well-formed
// decimal. A misspelt literal would be undefined behaviour, not a failed expectation.
Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

// The floors are expressed on a base of 20 and listed in ascending order. The tests on other bases
// rely on their being scaled: on base 30 the floor 12 becomes 12 x 30 / 20 = 18.
QList<PlancherMention> quatrePlanchers()
{
    return {{d("10"), 1, "P"}, {d("12"), 2, "AB"}, {d("14"), 3, "B"}, {d("16"), 4, "TB"}};
}

// The base is left at its default, which the expected marks below show to be 20. Tests that need
// another base, pass mark or elimination mark change the unit in the plan after adding it.
Unite ue(const char* code, const char* coefficient, const char* credits = "6", bool comptee = true)
{
    Unite u;
    u.code = QString::fromUtf8(code);
    u.coefficient = d(coefficient);
    u.seuil = d("10");
    u.credits = d(credits);
    u.comptee = comptee;
    return u;
}

// Base, elimination mark and the counted flag stay at their defaults. An element has no link to
// its unit here: it gets one from the order in which it is added to the plan.
Element ec(const char* code, const char* coefficient, const char* credits = "3")
{
    Element e;
    e.code = QString::fromUtf8(code);
    e.coefficient = d(coefficient);
    e.seuil = d("10");
    e.credits = d(credits);
    return e;
}

// A row in which the student is registered to every unit and element (tag: 100 + column).
Ligne ligneInscrite(const Plan& plan)
{
    // A tag other than 0 stands for a registration. Deriving it from the column makes each tag
    // distinct, so an individual record built with one cell's tag can match that cell alone. Tests
    // that unregister a student set the tag to 0, usually together with the state NonInscrit.
    Ligne l = ligneVide(plan);
    for (int c = 0; c < plan.nombreDeColonnes(); ++c)
        if (plan.genre(c) != Genre::Separateur)
            l.cellules[c].tag = 100 + c;
    return l;
}

// Writes the state as well as the text, so a call without a state puts the cell back to Normal.
// After etatUnite, a mark written in the unit's own block must therefore be given the unit's state
// again, or the block ends up with mixed states.
void noter(Ligne& l, int colonne, const char* texte, Etat etat = Etat::Normal)
{
    l.cellules[colonne].texte = QString::fromUtf8(texte);
    l.cellules[colonne].etat = etat;
}

// Paints the four cells of a unit block with a state, as the grid paints them.
void etatUnite(Ligne& l, const Unite& u, Etat etat)
{
    // The block runs from column A to column D: credits, mention, mark, jury points. The unit's
    // elements start just after it and are not painted, so a test that wants them green or
    // exempted must say so itself.
    for (int c = u.colonneA; c <= u.colonneD(); ++c)
        l.cellules[c].etat = etat;
}

QString texte(const Ligne& l, int colonne) { return l.cellules[colonne].texte; }

// Two units of two elements each (coefficients 2 and 1), then a third unit of one element.
struct Semestre {
    // The plan is held by value and changed in place by the tests. Elements are indexed across the
    // whole plan in the order added, so elements[0] is EC11 and elements[1] is EC12.
    Plan plan;
    int ue1, ec11, ec12, ue2, ec21, ec22, ue3, ec31;

    // The order of the calls builds the layout: an element joins the unit added before it, and a
    // separator closes the unit. Each call returns the column it was given, which the tests keep
    // instead of computing positions.
    Semestre()
    {
        plan.planchers = quatrePlanchers();
        ue1 = plan.ajouterUnite(ue("UE1", "1"));
        ec11 = plan.ajouterElement(ec("EC11", "2"));
        ec12 = plan.ajouterElement(ec("EC12", "1"));
        plan.ajouterSeparateur();
        ue2 = plan.ajouterUnite(ue("UE2", "1"));
        ec21 = plan.ajouterElement(ec("EC21", "1"));
        ec22 = plan.ajouterElement(ec("EC22", "1"));
        plan.ajouterSeparateur();
        ue3 = plan.ajouterUnite(ue("UE3", "1"));
        ec31 = plan.ajouterElement(ec("EC31", "1"));
        plan.ajouterSeparateur();
    }
    // The argument has to be the first column of a unit, since the result is dereferenced
    // unchecked. The reference points into the plan, so it should not be kept across the adding of
    // another unit.
    const Unite& unite(int colonneA) const { return *plan.uniteDe(colonneA); }
};

// ---- unit marks ----

TEST(CalculsJuryTest, UnitMarkIsTheWeightedMeanOfItsElementsOnTheUnitBase)
{
    // Every case edits EC11 and reads the mark of UE1. With both elements weighing in, the
    // weighted base is 20 x 2 + 20 x 1 = 60; an element passed over leaves the base too, so 12
    // alone gives 24 x 20 / 40 = 12.00. An absence replaces the mark by its own code, and a
    // missing mark on a registered element empties it.
    const struct {
        const char* cas;
        const char* ec11;
        Etat etat11;
        const char* ec12;
        Etat etat12;
        const char* attendu;
    } cas[] = {
        {"12 (coef 2) and 8 (coef 1): (24 + 8) x 20 / 60", "12", Etat::Normal, "8", Etat::Normal, "10.67"},
        {"second element exempted without mark adds nothing", "12", Etat::Normal, "", Etat::Exempte, "12.00"},
        {"an exempted element with a mark counts", "12", Etat::Normal, "18", Etat::Exempte, "14.00"},
        {"one element absent", "12", Etat::Normal, "ABS", Etat::Normal, "ABS"},
        {"one element absent with a reason", "ABJ", Etat::Normal, "15", Etat::Normal, "ABJ"},
        {"a registered element without mark", "12", Etat::Normal, "", Etat::Normal, ""},
        {"a non-registered element is passed over", "12", Etat::Normal, "", Etat::NonInscrit, "12.00"},
        {"a green element of a unit that is not green is passed over", "12", Etat::Normal, "2", Etat::Vert, "12.00"},
        {"a comma is a decimal mark", "12,5", Etat::Normal, "8", Etat::Normal, "11.00"},
    };
    for (const auto& c : cas) {
        // A fresh plan and row for each case, so that no state or computed value passes from one
        // case to the next.
        Semestre s;
        Ligne l = ligneInscrite(s.plan);
        noter(l, s.ec11, c.ec11, c.etat11);
        noter(l, s.ec12, c.ec12, c.etat12);
        // The state alone does not make a realistic unregistered cell: its registration tag has to
        // go too.
        if (c.etat12 == Etat::NonInscrit)
            l.cellules[s.ec12].tag = 0;
        // The result says that the unit was handled, not that it has a numeric mark: it is true as
        // well for the cases that end in "ABS" or an empty cell.
        EXPECT_TRUE(calculerModule(s.plan, l, s.ec11)) << c.cas;
        EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), c.attendu) << c.cas;
    }
}

TEST(CalculsJuryTest, UnitMarkTakesTheUnitBaseTheBonusAndTheJuryPoints)
{
    Semestre s;
    // The base is 10 for the unit while its elements stay on 20, so the mark is brought from the
    // elements' weighted base of 60 down to the unit's 10.
    s.plan.unites[0].bonifiable = true;
    s.plan.unites[0].base = d("10");
    Ligne l = ligneInscrite(s.plan);
    noter(l, s.ec11, "12");
    noter(l, s.ec12, "9");
    calculerModule(s.plan, l, s.ec11);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), "5.50") << "(24 + 9) x 10 / 60";
    // Index 1 holds the units' bonus and index 0 the semester's. Bonus and jury points are added
    // after the scaling to the unit base: 5.50 + 0.5 + 1.25 = 7.25. Without the bonus, 5.50 + 1.25
    // = 6.75.
    l.bonifications[1] = "0.5";
    l.cellules[s.unite(s.ue1).colonneD()].texte = "1.25";
    calculerModule(s.plan, l, s.ec12);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), "7.25");
    // The units' bonus counts only for a bonifiable unit; it does not need a semester bonus kind.
    s.plan.unites[0].bonifiable = false;
    calculerModule(s.plan, l, s.ec12);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), "6.75");
}

TEST(CalculsJuryTest, UnitStatesDecideWhatIsComputed)
{
    Semestre s;
    const int c1 = s.unite(s.ue1).colonneC();
    // In these three states the unit is not computed from its elements. The result is false and
    // the 7 stays, although 12 and 8 would have given 10.67.
    for (Etat etat : {Etat::Exempte, Etat::NonInscrit, Etat::Jaune}) {
        Ligne l = ligneInscrite(s.plan);
        etatUnite(l, s.unite(s.ue1), etat);
        // The state is passed again because the default would turn the mark cell back to Normal
        // and undo part of the painting above.
        noter(l, c1, "7", etat);
        noter(l, s.ec11, "12");
        noter(l, s.ec12, "8");
        EXPECT_FALSE(calculerModule(s.plan, l, s.ec11)) << int(etat);
        EXPECT_EQ(texte(l, c1), "7") << "left as it was";
    }
    // A green unit counts its green elements.
    Ligne l = ligneInscrite(s.plan);
    // The state of the unit decides how a green element is treated: passed over in a normal unit,
    // counted in a green one. Here (24 + 6) x 20 / 60 = 10.00.
    etatUnite(l, s.unite(s.ue1), Etat::Vert);
    noter(l, s.ec11, "12", Etat::Vert);
    noter(l, s.ec12, "6", Etat::Vert);
    calculerModule(s.plan, l, s.ec11);
    EXPECT_EQ(texte(l, c1), "10.00");
    // An element that is not counted, or whose individual coefficient is "NaN" without a mark.
    Semestre s2;
    // EC12 keeps an empty mark while the student is registered to it. If it were counted, the unit
    // mark would be empty; left out, EC11 alone gives 12.00.
    s2.plan.elements[1].compte = false;
    Ligne l2 = ligneInscrite(s2.plan);
    noter(l2, s2.ec11, "12");
    calculerModule(s2.plan, l2, s2.ec11);
    // The column c1 comes from the first plan. It is valid here because both plans are built by
    // the same constructor and have the same layout.
    EXPECT_EQ(texte(l2, c1), "12.00");
    Semestre s3;
    Ligne l3 = ligneInscrite(s3.plan);
    l3.individuel = true;
    // The record holds the registration tag, the base, the coefficient, the code and the pass
    // mark, as texts except the tag. A "NaN" coefficient takes an element without a mark out of
    // the mean instead of leaving the unit without a mark.
    l3.comptageEc = {{l3.cellules[s3.ec12].tag, "20", "NaN", "EC12", "10"}};
    noter(l3, s3.ec11, "12");
    calculerModule(s3.plan, l3, s3.ec11);
    EXPECT_EQ(texte(l3, c1), "12.00");
}

TEST(CalculsJuryTest, IndividualBasesAndCoefficientsReplaceTheHeaders)
{
    Semestre s;
    Ligne l = ligneInscrite(s.plan);
    noter(l, s.ec11, "12");
    noter(l, s.ec12, "8");
    // Only a student marked as having individual values is looked up, by registration and code.
    l.comptageEc = {{l.cellules[s.ec12].tag, "20", "3", "EC12", "10"}};
    calculerModule(s.plan, l, s.ec11);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), "10.67");
    // With the record in force, EC12 weighs 8 x 3 = 24 and the weighted base becomes 20 x 2 + 20 x
    // 3 = 100.
    l.individuel = true;
    calculerModule(s.plan, l, s.ec11);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), "9.60") << "(24 + 24) x 20 / 100";
    // The tag is right and the code is wrong: both must match for the record to be used.
    l.comptageEc = {{l.cellules[s.ec12].tag, "20", "3", "OTHER", "10"}};
    calculerModule(s.plan, l, s.ec11);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), "10.67") << "a record that matches nothing falls back";
    // The unit's record is looked up by the tag of its mark cell. Its base of 30 replaces the
    // scale of the result only; the elements keep their weighted base of 60, because their own
    // record still matches nothing.
    l.comptageUe = {{l.cellules[s.unite(s.ue1).colonneC()].tag, "30", "1", "UE1", {}}};
    calculerModule(s.plan, l, s.ec11);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), "16.00") << "(24 + 8) x 30 / 60";
    // The semester base of the row is subject to the same switch: it is read while the student has
    // individual values, and the plan's base of 20 comes back once the flag is cleared.
    l.baseSemestre = "30";
    EXPECT_EQ(recupererComptagePourSemestre(s.plan, l), d("30"));
    l.individuel = false;
    EXPECT_EQ(recupererComptagePourSemestre(s.plan, l), d("20"));
}

TEST(CalculsJuryTest, UnitWithoutWeightGetsNoMark)
{
    Semestre s;
    // With both coefficients at 0 the weighted base is 0 and the division has no meaning. The old
    // 9.00 must be cleared, because leaving it would show a mark that the elements no longer
    // support.
    s.plan.elements[0].coefficient = d("0");
    s.plan.elements[1].coefficient = d("0");
    Ligne l = ligneInscrite(s.plan);
    noter(l, s.ec11, "12");
    noter(l, s.ec12, "8");
    noter(l, s.unite(s.ue1).colonneC(), "9.00");
    calculerModule(s.plan, l, s.ec11);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), "");
    // Every element exempted without mark: no weight either.
    Semestre s2;
    Ligne l2 = ligneInscrite(s2.plan);
    // The two elements are registered but exempted without a mark, so each is passed over and
    // nothing is left to divide by. The unit ends empty, not at 0.
    noter(l2, s2.ec11, "", Etat::Exempte);
    noter(l2, s2.ec12, "", Etat::Exempte);
    calculerModule(s2.plan, l2, s2.ec11);
    EXPECT_EQ(texte(l2, s2.unite(s2.ue1).colonneC()), "");
}

TEST(CalculsJuryTest, TypedUnitMarksAndJuryPointsOfAUnitWithoutElements)
{
    Semestre s;
    // This constant lets a mark typed on the unit's own cell stand in place of the mean of its
    // elements.
    s.plan.constantes.possibiliteUe = true;
    const int c1 = s.unite(s.ue1).colonneC();
    Ligne l = ligneInscrite(s.plan);
    noter(l, s.ec11, "12");
    noter(l, s.ec12, "8");
    noter(l, c1, "15");
    // The last argument is the column that was edited, and it chooses the source of the mark. On
    // column C the typed text is taken and formatted; on an element's column the mean is computed
    // again and replaces what was typed.
    calculerModule(s.plan, l, c1);
    EXPECT_EQ(texte(l, c1), "15.00") << "typed on the unit's own cell";
    noter(l, c1, "ABJ");
    calculerModule(s.plan, l, c1);
    EXPECT_EQ(texte(l, c1), "ABJ") << "an absence typed stays";
    calculerModule(s.plan, l, s.ec12);
    EXPECT_EQ(texte(l, c1), "10.67") << "an element edited recomputes from the elements";

    // A unit without elements: its jury points run the semester chain only.
    Plan p;
    p.planchers = quatrePlanchers();
    const int a = p.ajouterUnite(ue("UE1", "1"));
    p.ajouterSeparateur();
    const Unite& u = *p.uniteDe(a);
    Ligne l2 = ligneInscrite(p);
    // The semester reads 11.50 and not 13.50: without elements there is no computation of the unit
    // mark in which the 2 jury points could be added.
    noter(l2, u.colonneC(), "11.5");
    noter(l2, u.colonneD(), "2");
    EXPECT_FALSE(calculerModule(p, l2, u.colonneD()));
    calculerCellule(p, l2, u.colonneD());
    EXPECT_EQ(texte(l2, u.colonneC()), "11.5");
    EXPECT_EQ(l2.semestre[Ligne::Note].texte, "11.50");
    EXPECT_EQ(texte(l2, u.colonneB()), "P");
}

// Whole rows through the chain, each unit of base 20, pass mark 10 and 6 credits, each element of
// coefficient 1 and 3 credits: a unit's mark is read exactly by every later rule, and a student's
// own element record carries the element header's pass text, whose leading number is the pass mark.
TEST(CalculsJuryTest, UnitMarksAndIndividualPassMarksThroughTheChain)
{
    const QString passe = "10.00\n1.00\n20.00\n-1.00"; // an element header's row 1 after " * "
    // The cases separate the exact mark from its two-decimal text. In the second, the exact mean
    // is (10.005 + 10.005 + 10) / 3 = 10.0033, shown as 10.00; a mean of the displayed marks would
    // be 10.0067, shown as 10.01.
    const struct {
        const char* cas;
        QList<QList<const char*>> notes; // each unit's element marks
        bool individuel;                 // every element with the student's own record (base 20, coefficient 1)
        QList<const char*> notesUe, mentionsUe, creditsUe;
        const char* note;
        const char* mention;
        const char* credits;
    } cas[] = {
        {"9.99 and 10: the unit's 9.995 shows 10.00 and fails; only the element at 10 gives its credits",
         {{"9.99", "10"}}, false, {"10.00"}, {"Aj"}, {"3.00"}, "10.00", "Aj", "3.00"},
        {"units at 10.005, 10.005 and 10: the semester is the mean of the exact marks",
         {{"10", "10.01"}, {"10", "10.01"}, {"10", "10"}}, false, {"10.01", "10.01", "10.00"}, {"P", "P", "P"},
         {"6.00", "6.00", "6.00"}, "10.00", "P", "18.00"},
        {"individual values, elements at 4 and 8: the unit fails and no element reaches its pass mark",
         {{"4", "8"}}, true, {"6.00"}, {"Aj"}, {""}, "6.00", "Aj", ""},
    };
    for (const auto& c : cas) {
        // The plan is built from the shape of the marks, so a case with one unit and a case with
        // three use the same code. Base and elimination marks keep their defaults.
        Plan p;
        p.planchers = quatrePlanchers();
        QList<int> colonnes;
        for (int i = 0; i < c.notes.size(); ++i) {
            colonnes << p.ajouterUnite(ue(qPrintable(QStringLiteral("UE%1").arg(i + 1)), "1", "6"));
            for (int j = 0; j < c.notes[i].size(); ++j)
                p.ajouterElement(ec(qPrintable(QStringLiteral("EC%1%2").arg(i + 1).arg(j + 1)), "1", "3"));
            p.ajouterSeparateur();
        }
        Ligne l = ligneInscrite(p);
        l.individuel = c.individuel;
        for (int i = 0; i < c.notes.size(); ++i)
            for (int j = 0; j < c.notes[i].size(); ++j) {
                // The elements of a unit occupy the columns right after its four cells, in the
                // order added, hence the offset of 4. The record below is built from the cell's
                // own tag and the element's own code, so that it matches.
                const Element& e = *p.elementDe(colonnes[i] + 4 + j);
                noter(l, e.colonne, c.notes[i][j]);
                // The individual record repeats the header's base and coefficient, so only the
                // reading of the pass mark from a text of several lines can change the outcome. If
                // that text were not understood, elements at 4 and 8 could wrongly give credits.
                if (c.individuel)
                    l.comptageEc << Comptage{l.cellules[e.colonne].tag, "20", "1", e.code, passe};
            }
        // Unit marks have to be computed before the semester, since the later rules read them.
        // This entry point runs both in that order, without a column being named.
        calculerLigneEntiere(p, l);
        for (int i = 0; i < colonnes.size(); ++i) {
            EXPECT_EQ(texte(l, colonnes[i] + 2), c.notesUe[i]) << c.cas << " unit " << i + 1;
            EXPECT_EQ(texte(l, colonnes[i] + 1), c.mentionsUe[i]) << c.cas << " unit " << i + 1;
            EXPECT_EQ(texte(l, colonnes[i]), c.creditsUe[i]) << c.cas << " unit " << i + 1;
        }
        EXPECT_EQ(l.semestre[Ligne::Note].texte, c.note) << c.cas;
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, c.mention) << c.cas;
        EXPECT_EQ(l.semestre[Ligne::Credits].texte, c.credits) << c.cas;
    }
}

// A typed unit mark is what the bonus and the jury points are added to, however often they change.
TEST(CalculsJuryTest, JuryPointsOnATypedUnitMarkStartFromTheTypedMark)
{
    Semestre s;
    s.plan.constantes.possibiliteUe = true;
    const Unite& u = s.unite(s.ue1);
    Ligne l = ligneInscrite(s.plan);
    noter(l, s.ec11, "12");
    noter(l, s.ec12, "8");
    // The elements alone would give 10.67. The typed 12 differs from it, so the expectations below
    // tell which of the two the points were added to.
    noter(l, u.colonneC(), "12");
    calculerCellule(s.plan, l, u.colonneC());
    EXPECT_EQ(texte(l, u.colonneC()), "12.00");
    // Each round replaces the points of the round before. The second gives 12 + 2 = 14.00 and not
    // 13 + 2 = 15.00, and empty points bring back 12.00: the starting mark is kept apart from the
    // total shown.
    for (const auto& [points, attendu] : {std::pair("1", "13.00"), std::pair("2", "14.00"), std::pair("", "12.00")}) {
        noter(l, u.colonneD(), points);
        calculerCellule(s.plan, l, u.colonneD());
        EXPECT_EQ(texte(l, u.colonneC()), attendu) << "jury points " << points;
    }
    // A mark computed from the elements is, likewise, what the points are added to.
    calculerCellule(s.plan, l, s.ec11);
    EXPECT_EQ(texte(l, u.colonneC()), "10.67");
    for (const auto& [points, attendu] : {std::pair("1", "11.67"), std::pair("0.5", "11.17")}) {
        noter(l, u.colonneD(), points);
        calculerCellule(s.plan, l, u.colonneD());
        EXPECT_EQ(texte(l, u.colonneC()), attendu) << "jury points " << points;
    }
    // A mark typed again is read as typed, even when it reads as the computed one did.
    noter(l, u.colonneD(), "");
    noter(l, u.colonneC(), "9");
    calculerCellule(s.plan, l, u.colonneC());
    EXPECT_EQ(texte(l, u.colonneC()), "9.00");
    EXPECT_EQ(texte(l, u.colonneB()), "Aj");
}

// A cell read again from the grid: the exact value kept beside its text, or none, whatever the cell
// read before into the same buffer held.
TEST(CalculsJuryTest, ACellReadAgainKeepsOnlyTheExactValueGivenWithIt)
{
    Cellule x;
    x.texte = "10.00";
    // The first value is the exact mark behind the text, the second the mark before bonus and jury
    // points. The text 10.00 would pass a mark that is really 9.995, so the exact value takes
    // precedence.
    x.reprendre(d("9.995"), d("9.5"));
    EXPECT_TRUE(x.calculee());
    EXPECT_EQ(x.nombre(), d("9.995"));
    EXPECT_EQ(x.depart(), d("9.5"));
    // Needed when one buffer serves several rows: the text is the same, so comparing texts could
    // not reveal that the exact value belongs to the row before.
    x.oublierCalcul(); // the next row's cell, typed "10.00"
    EXPECT_FALSE(x.calculee());
    EXPECT_EQ(x.nombre(), d("10"));
    // Here the kept value is not cleared by hand. It stops applying because the text no longer
    // matches the one it was given with, so a user's edit wins over an old computation.
    x.reprendre(d("9.995"), d("9.995"));
    x.texte = "10.01"; // another text: read as it stands
    EXPECT_FALSE(x.calculee());
    EXPECT_EQ(x.nombre(), d("10.01"));
}

// ---- semester marks ----

// One unit per mark, each of base 20 and of the coefficient given, no elements.
struct Unites {
    Plan plan;
    // First column of each unit, in the order of the coefficients. Added to it, 1 is the mention
    // and 2 the mark. A test that adds more units to the plan must append their columns here too.
    QList<int> colonnes;
    explicit Unites(const QList<const char*>& coefficients)
    {
        // Since the units have no elements, the marks written by the tests are what the semester
        // rules read. There is no unit computation that could replace them.
        plan.planchers = quatrePlanchers();
        for (int i = 0; i < coefficients.size(); ++i) {
            colonnes.append(plan.ajouterUnite(ue(qPrintable(QStringLiteral("UE%1").arg(i + 1)), coefficients[i])));
            plan.ajouterSeparateur();
        }
    }
    Ligne ligne(const QList<const char*>& notes) const
    {
        // The row is built from the plan as it is at the time of the call, so columns must be
        // added before. A list of marks shorter than the units leaves the last ones registered
        // without a mark; a longer one would index past the columns.
        Ligne l = ligneInscrite(plan);
        for (int i = 0; i < notes.size(); ++i)
            noter(l, colonnes[i] + 2, notes[i]);
        return l;
    }
};

TEST(CalculsJuryTest, SemesterMarkAndItsBonuses)
{
    // S = 300, W = 600, B = 20.
    Unites g({"30"});
    Ligne l = g.ligne({"10"});
    // The same bonus of 10 is read in two ways. Kind 2 adds it to the weighted sum before the
    // division, which is worth a third of a point here; kind 1 adds it to the mean.
    l.bonifications[0] = "10";
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "10.00") << "no bonus kind: the bonus is not read";
    g.plan.constantes.bonifiable = 2;
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "10.33") << "(300 + 10) x 20 / 600";
    g.plan.constantes.bonifiable = 1;
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "20.00") << "10 + 10";
    // Jury points are added after the mean, like a bonus of kind 1. The result of 20.50 is above
    // the base of 20: the mark is not capped.
    l.semestre[Ligne::PointsJury].texte = "0.5";
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "20.50");
    // The student's own semester base.
    g.plan.constantes.bonifiable = 0;
    // The points are cleared so that the base is the one thing that differs from the first mark:
    // 300 x 30 / 600 = 15.00.
    l.semestre[Ligne::PointsJury].texte.clear();
    l.individuel = true;
    l.baseSemestre = "30";
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "15.00");
}

TEST(CalculsJuryTest, SemesterMarkOverUnitStates)
{
    const struct {
        const char* cas;
        QList<const char*> notes;
        QList<Etat> etats;
        const char* attendu;
    } cas[] = {
        {"weighted mean", {"12", "8", "16"}, {Etat::Normal, Etat::Normal, Etat::Normal}, "11.00"},
        {"first absence met decides", {"12", "ABJ", "ABS"}, {Etat::Normal, Etat::Normal, Etat::Normal}, "ABJ"},
        {"a unit without mark", {"12", "", "16"}, {Etat::Normal, Etat::Normal, Etat::Normal}, ""},
        {"an exempted unit without mark weighs nothing", {"12", "", "16"}, {Etat::Normal, Etat::Exempte, Etat::Normal}, "14.00"},
        {"a green or unregistered unit is left out", {"12", "2", "ABS"}, {Etat::Normal, Etat::Vert, Etat::NonInscrit}, "12.00"},
        {"no unit taken into account", {"12", "2"}, {Etat::Vert, Etat::NonInscrit}, ""},
    };
    for (const auto& c : cas) {
        Unites g({"1", "1", "1"});
        // The middle unit counts double, so the first case is (12 + 2 x 8 + 16) / 4 = 11.00. With
        // the middle unit out, the divisor falls to 2: (12 + 16) / 2 = 14.00.
        g.plan.unites[1].coefficient = d("2");
        Ligne l = g.ligne(c.notes);
        for (int i = 0; i < c.etats.size(); ++i)
            etatUnite(l, g.plan.unites[i], c.etats[i]);
        // A leftover text shows that a semester without a mark is emptied and not merely left
        // unwritten.
        l.semestre[Ligne::Note].texte = "old";
        calculerDiplome(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Note].texte, c.attendu) << c.cas;
    }
    // A unit that is not counted is left out.
    Unites g({"1", "1"});
    // The absence on UE2 would make the semester "ABS" if the unit were counted. Left out, it
    // neither weighs nor spreads its absence.
    g.plan.unites[1].comptee = false;
    Ligne l = g.ligne({"12", "ABS"});
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "12.00");
}

TEST(CalculsJuryTest, SemesterMarkLeftAloneOrEmpty)
{
    Unites g({"1"});
    Ligne l = g.ligne({"12"});
    // The typed 13.5 differs from the 12 that the unit would give, so a recomputation would show.
    // It also keeps its single decimal: the text is not even formatted again.
    l.semestre[Ligne::Note].texte = "13.5";
    g.plan.constantes.calculFinal = false;
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "13.5") << "a typed semester mark";
    g.plan.constantes.calculFinal = true;
    // The exemption of the whole semester is carried by the state of its credits cell, and it
    // stops the computation even though the final mark is set to be computed.
    l.semestre[Ligne::Credits].etat = Etat::Exempte;
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "13.5") << "an exempted semester";
    // Coefficients summing to 0: no mark rather than a 0 that fails the student.
    Unites z({"0", "0"});
    Ligne lz = z.ligne({"12", "14"});
    // The bonus of kind 1 is added outside the division, so it could produce a mark of 1.00 out of
    // nothing. The absence of weight has to be tested before the bonus is added.
    z.plan.constantes.bonifiable = 1;
    lz.bonifications[0] = "1";
    calculerDiplome(z.plan, lz);
    EXPECT_EQ(lz.semestre[Ligne::Note].texte, "");
}

TEST(CalculsJuryTest, SiteRuleForUnitsChosenALaCarte)
{
    Unites g({"6", "6"});
    // The column of this separator divides the units: those before it are the regular group, those
    // after it the a-la-carte group. It must be recorded between the two groups of additions.
    g.plan.bordCarte = g.plan.ajouterSeparateur();
    g.colonnes.append(g.plan.ajouterUnite(ue("C1", "12")));
    g.plan.ajouterSeparateur();
    g.colonnes.append(g.plan.ajouterUnite(ue("C2", "12")));
    g.plan.ajouterSeparateur();
    g.plan.constantes.regleSite = true;
    // The regular group weighs 12 and sums 14 x 6 + 12 x 6 = 156. The a-la-carte group has a mean
    // of (10 + 16) / 2 = 13 and a weight of 24, cut to 30 - 12 = 18 so that the total does not
    // pass 30.
    Ligne l = g.ligne({"14", "12", "10", "16"});
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "13.00") << "group mean 13, W2 cut to 18: (13 x 18 + 156) / 30";
    // The total bonus does not enter; the mean bonus and the jury points do.
    g.plan.constantes.bonifiable = 2;
    l.bonifications[0] = "5";
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "13.00");
    g.plan.constantes.bonifiable = 1;
    // The mean bonus and the jury points are added to the finished mark: 13 + 5 + 1 = 19.00.
    l.semestre[Ligne::PointsJury].texte = "1";
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "19.00");

    // Regular coefficients of 30 or more: the a-la-carte group weighs 0, never less.
    g.plan.unites[0].coefficient = d("20");
    g.plan.unites[1].coefficient = d("20");
    g.plan.constantes.bonifiable = 0;
    l.semestre[Ligne::PointsJury].texte.clear();
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "13.00") << "(14 x 20 + 12 x 20) / 40";
    // No weight at all: no mark.
    for (auto& u : g.plan.unites)
        u.coefficient = d("0");
    calculerDiplome(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "");
    // Without an a-la-carte section every unit is in the averaged group.
    Unites sans({"1", "3"});
    sans.plan.constantes.regleSite = true;
    Ligne ls = sans.ligne({"8", "16"});
    calculerDiplome(sans.plan, ls);
    EXPECT_EQ(ls.semestre[Ligne::Note].texte, "14.00");
}

// ---- mentions ----

TEST(CalculsJuryTest, SemesterAndUnitMentions)
{
    // Two comparisons use two precisions. The pass mark is tested on the exact mark, so 9.996
    // fails although it would show 10.00; the floors are tested on the rounded mark, so 13.999
    // reaches 14. On base 30, a mark of 20 lies between the scaled floors 18 and 21 and gives the
    // second mention.
    const struct {
        const char* cas;
        const char* note;
        const char* minimum;
        const char* baseSemestre; // also the unit's base, as its weighted base
        QList<PlancherMention> planchers;
        const char* attendu;
    } cas[] = {
        {"13.999 rounds to 14.00: third floor", "13.999", "10", "20", quatrePlanchers(), "B"},
        {"9.996 is below 10 before rounding", "9.996", "10", "20", quatrePlanchers(), "Aj"},
        {"9.99", "9.99", "10", "20", quatrePlanchers(), "Aj"},
        {"a floor reached exactly", "12", "10", "20", quatrePlanchers(), "AB"},
        {"base 30: floors 15, 18, 21, 24", "20", "15", "30", quatrePlanchers(), "AB"},
        {"base 30 with pass mark 15", "14", "15", "30", quatrePlanchers(), "Aj"},
        {"pass mark 8: the lowest floor falls to it", "9", "8", "20", quatrePlanchers(), "P"},
        {"a fifth floor is never given",
         "19.5",
         "10",
         "20",
         quatrePlanchers() << PlancherMention{d("18"), 9, "F"},
         "TB"},
        {"absent", "ABS", "10", "20", quatrePlanchers(), "Aj"},
        {"no mark", "", "10", "20", quatrePlanchers(), ""},
    };
    for (const auto& c : cas) {
        Plan p;
        p.planchers = c.planchers;
        p.constantes.minimum = d(c.minimum);
        // Semester and unit get the same base, pass mark and mark, so one expected mention serves
        // for both and shows that they follow the same rule.
        p.constantes.maximum = d(c.baseSemestre);
        p.constantes.calculFinal = false; // the mark as given
        Unite u = ue("UE1", "1");
        u.base = d(c.baseSemestre);
        u.seuil = d(c.minimum);
        const int a = p.ajouterUnite(u);
        p.ajouterSeparateur();
        Ligne l = ligneInscrite(p);
        l.semestre[Ligne::Note].texte = QString::fromUtf8(c.note);
        noter(l, a + 2, c.note);
        // Called alone, without the computation of the semester mark before it, so the mark is
        // judged exactly as the case wrote it.
        calculerMentions(p, l);
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, c.attendu) << c.cas;
        EXPECT_EQ(texte(l, a + 1), c.attendu) << c.cas << " (unit)";
    }
}

// The floors are brought to each base once per plan: floors changed in place, floors replaced and
// a base changed between two computations of the same plan are all taken into account.
TEST(CalculsJuryTest, MentionsFollowFloorsAndBasesChangedBetweenComputations)
{
    Plan p;
    p.planchers = quatrePlanchers();
    p.constantes.calculFinal = false;
    const int a = p.ajouterUnite(ue("UE1", "1"));
    p.ajouterSeparateur();
    Ligne l = ligneInscrite(p);
    l.semestre[Ligne::Note].texte = "13";
    noter(l, a + 2, "13");
    // Captures the plan and the row by reference, so each call sees the changes made since the
    // last one. The same plan object is kept on purpose: a new one would start without anything
    // remembered.
    const auto mentions = [&] {
        calculerMentions(p, l);
        return std::pair(texte(l, a + 1), l.semestre[Ligne::Mention].texte);
    };
    EXPECT_EQ(mentions(), std::pair(QString("AB"), QString("AB")));
    // The mark of 13 passed the old floor of 12 but not 13.5, so it drops to the first mention.
    // The list keeps its size and place, so a check on those alone would miss the change.
    p.planchers[1].plancher = d("13.5");
    EXPECT_EQ(mentions(), std::pair(QString("P"), QString("P"))) << "second floor raised in place";
    p.planchers[0].cmenCode = "PA";
    EXPECT_EQ(mentions(), std::pair(QString("PA"), QString("PA"))) << "first floor renamed in place";
    p.planchers = {{d("10"), 1, "P"}, {d("11"), 2, "AB"}, {d("12"), 3, "B"}, {d("13"), 4, "TB"}};
    EXPECT_EQ(mentions(), std::pair(QString("TB"), QString("TB"))) << "floors replaced";
    // Doubling the base doubles the floors to 20, 22, 24 and 26, but the lowest is brought down to
    // the pass mark of 10. A mark of 13 thus gets the first mention. The semester keeps its own
    // base, hence the look at the unit alone.
    p.unites[0].base = d("40");
    p.unites[0].seuil = d("10");
    EXPECT_EQ(mentions().first, "P") << "unit base 40: floors 22, 24, 26";
    // The floors are halved to 5, 5.5, 6 and 6.5, and 13 is above them all. Results kept for base
    // 40 must not be used here.
    p.unites[0].base = d("10");
    EXPECT_EQ(mentions().first, "TB") << "back to a smaller base";
}

TEST(CalculsJuryTest, MentionsOfExemptedUnitsAndWithoutWeightedBase)
{
    Unites g({"1", "1"});
    Ligne l = g.ligne({"15", ""});
    etatUnite(l, g.plan.unites[0], Etat::Exempte);
    etatUnite(l, g.plan.unites[1], Etat::Exempte);
    // Marks and mentions are written with the exempted state, because the default would make these
    // cells Normal again.
    noter(l, g.colonnes[0] + 2, "15", Etat::Exempte);
    noter(l, g.colonnes[1] + 1, "old", Etat::Exempte);
    noter(l, g.colonnes[1] + 2, "", Etat::Exempte);
    l.semestre[Ligne::Note].texte = "15.00";
    calculerMentions(g.plan, l);
    EXPECT_EQ(texte(l, g.colonnes[0] + 1), "B") << "an exempted unit with a mark";
    EXPECT_EQ(texte(l, g.colonnes[1] + 1), "") << "an exempted unit without mark";
    EXPECT_EQ(l.semestre[Ligne::Mention].texte, "B") << "weighted base 20: the second unit weighs nothing";

    // A typed semester mark with no counted unit: no weighted base, no mention; below the pass
    // mark it still fails.
    Unites t({"1"});
    // A unit that is not counted brings no weighted base, so there is nothing to scale the floors
    // to. The pass mark needs no such base, which is why 9 can still fail while 15 gets no
    // mention.
    t.plan.unites[0].comptee = false;
    t.plan.constantes.calculFinal = false;
    Ligne lt = t.ligne({"15"});
    lt.semestre[Ligne::Note].texte = "15";
    lt.semestre[Ligne::Mention].texte = "old";
    calculerMentions(t.plan, lt);
    EXPECT_EQ(lt.semestre[Ligne::Mention].texte, "");
    lt.semestre[Ligne::Note].texte = "9";
    calculerMentions(t.plan, lt);
    EXPECT_EQ(lt.semestre[Ligne::Mention].texte, "Aj");
    // An exempted semester keeps its mention.
    lt.semestre[Ligne::Credits].etat = Etat::Exempte;
    lt.semestre[Ligne::Note].texte = "15";
    calculerMentions(t.plan, lt);
    EXPECT_EQ(lt.semestre[Ligne::Mention].texte, "Aj");
}

TEST(CalculsJuryTest, AFailedCountedUnitFailsTheSemester)
{
    Unites g({"1", "1"});
    // The mean is (18 + 8) / 2 = 13, enough for the second floor. The failed unit overrides it,
    // until the unit is no longer counted and takes both its mark and its failure out.
    Ligne l = g.ligne({"18", "8"});
    calculerSemestre(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "13.00");
    EXPECT_EQ(texte(l, g.colonnes[1] + 1), "Aj");
    EXPECT_EQ(l.semestre[Ligne::Mention].texte, "Aj");
    g.plan.unites[1].comptee = false;
    calculerSemestre(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "18.00");
    EXPECT_EQ(l.semestre[Ligne::Mention].texte, "TB");
}

// ---- compensation ----

// Three units of coefficient 1 and two rules: A over UE1 and UE2, B over UE3 (alone).
struct Compensation {
    Unites g{{"1", "1", "1"}};
    // Column of each rule's result. The column after it holds the total of the rule's marks.
    int regleA = 0, regleB = 0;
    // The rules are added after the units because they name mark columns that must already exist.
    // Their order matters as well: B comes last, and the last rule has a part of its own in
    // deciding whether the remaining failures are compensated.
    Compensation(bool obligatoireA, bool obligatoireB)
    {
        g.plan.ajouterSeparateur();
        Regle a;
        a.seuil = d("10");
        a.obligatoire = obligatoireA;
        // Each entry gives the unit's code and its mark column, the first column plus 2.
        a.unites = {{"UE1", g.colonnes[0] + 2, true}, {"UE2", g.colonnes[1] + 2, true}};
        regleA = g.plan.ajouterRegle(a);
        Regle b;
        b.seuil = d("10");
        b.obligatoire = obligatoireB;
        b.unites = {{"UE3", g.colonnes[2] + 2, true}};
        regleB = g.plan.ajouterRegle(b);
    }
    QString mentionUe(const Ligne& l, int i) const { return texte(l, g.colonnes[i] + 1); }
};

TEST(CalculsJuryTest, CompensationRuleResultAndTotal)
{
    Compensation c(false, false);
    Ligne l = c.g.ligne({"12", "9", "11"});
    calculerSemestre(c.g.plan, l);
    EXPECT_EQ(texte(l, c.regleA), "Admis");
    EXPECT_EQ(texte(l, c.regleA + 1), "21.00") << "12 + 9 against a threshold of 10 x 40 / 20";
    EXPECT_EQ(c.mentionUe(l, 1), "RC");
    EXPECT_EQ(l.semestre[Ligne::Mention].texte, "P") << "10.67, nothing fails";

    // Below the threshold; then the semester jury points brought to the rule's weight lift it.
    l = c.g.ligne({"10", "9.5", "11"});
    calculerSemestre(c.g.plan, l);
    EXPECT_EQ(texte(l, c.regleA), "");
    EXPECT_EQ(texte(l, c.regleA + 1), "19.50");
    // The last rule met no absence and no rule is mandatory: every failed unit is compensated.
    EXPECT_EQ(c.mentionUe(l, 1), "RC");
    // Jury points are on the semester base, so they are scaled to the weight of the rule: 0.25 x
    // 40 / 20 = 0.50, just enough to reach 20.
    l.semestre[Ligne::PointsJury].texte = "0.25";
    calculerSemestre(c.g.plan, l);
    EXPECT_EQ(texte(l, c.regleA + 1), "20.00");
    EXPECT_EQ(texte(l, c.regleA), "Admis");

    // An absence or a missing mark leaves the rule empty; unregistered units leave it empty too.
    for (const char* manque : {"ABS", ""}) {
        Ligne la = c.g.ligne({"12", manque, "11"});
        calculerSemestre(c.g.plan, la);
        EXPECT_EQ(texte(la, c.regleA), "") << manque;
        EXPECT_EQ(texte(la, c.regleA + 1), "") << manque;
    }
    Ligne lu = c.g.ligne({"12", "9", "11"});
    for (int i : {0, 1}) {
        // The tag of the mark cell is cleared along with the state of the block, as for a student
        // who was never registered to the unit.
        lu.cellules[c.g.colonnes[i] + 2].tag = 0;
        etatUnite(lu, c.g.plan.unites[i], Etat::NonInscrit);
    }
    calculerSemestre(c.g.plan, lu);
    EXPECT_EQ(texte(lu, c.regleA + 1), "");
    // An exempted unit without mark lowers the threshold with the weights.
    Ligne le = c.g.ligne({"", "10", "11"});
    // The exempted unit takes its 20 out of the rule's weight, so the threshold falls to 10 x 20 /
    // 20 = 10, and the single mark of 10 reaches it.
    etatUnite(le, c.g.plan.unites[0], Etat::Exempte);
    calculerSemestre(c.g.plan, le);
    EXPECT_EQ(texte(le, c.regleA + 1), "10.00");
    EXPECT_EQ(texte(le, c.regleA), "Admis");
    // A rule of base 0 is never met.
    c.g.plan.regles[0].base = d("0");
    Ligne lz = c.g.ligne({"12", "9", "11"});
    calculerSemestre(c.g.plan, lz);
    EXPECT_EQ(texte(lz, c.regleA), "");
    EXPECT_EQ(texte(lz, c.regleA + 1), "");
}

TEST(CalculsJuryTest, MandatoryAndOptionalRules)
{
    // Rule A needs 20 from UE1 and UE2, rule B needs 10 from UE3. In the last case A totals 18 and
    // fails, yet both its units are compensated because B, the last rule, is met and none is
    // mandatory; the mean of (9 + 9 + 12) / 3 = 10 then earns the first mention.
    const struct {
        const char* cas;
        bool obligatoireA, obligatoireB;
        QList<const char*> notes;
        const char* ue2;
        const char* ue3;
        const char* semestre;
    } cas[] = {
        // Every mandatory rule met and the last rule without absence: every "Aj" compensated.
        {"all met", true, true, {"12", "9", "10"}, "RC", "P", "P"},
        {"mandatory rule B not met, A met before it", true, true, {"12", "9", "8"}, "RC", "Aj", "Aj"},
        {"mandatory rule A not met: no later mandatory rule compensates", true, true, {"9", "9", "12"}, "Aj", "AB", "Aj"},
        {"optional rule met while a mandatory rule fails", false, true, {"12", "9", "8"}, "RC", "Aj", "Aj"},
        {"the last rule met an absence: only met optional rules", false, false, {"12", "9", "ABS"}, "RC", "Aj", "Aj"},
        {"optional rule not met, the last one met: all compensated", false, false, {"9", "9", "12"}, "RC", "AB", "P"},
    };
    for (const auto& c : cas) {
        // A new plan for each case, since whether a rule is mandatory is fixed when it is built.
        Compensation g(c.obligatoireA, c.obligatoireB);
        Ligne l = g.g.ligne(c.notes);
        calculerSemestre(g.g.plan, l);
        EXPECT_EQ(g.mentionUe(l, 1), c.ue2) << c.cas;
        EXPECT_EQ(g.mentionUe(l, 2), c.ue3) << c.cas;
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, c.semestre) << c.cas;
    }
    // Rules all met make every rule's "Aj" units "RC", even those of an optional rule not met.
    Compensation g(true, false);
    g.g.plan.regles[1].unites.append({"UE2", g.g.colonnes[1] + 2, true});
    Ligne l = g.g.ligne({"12", "9", "16"});
    calculerSemestre(g.g.plan, l);
    EXPECT_EQ(texte(l, g.regleA), "Admis");
    EXPECT_EQ(g.mentionUe(l, 1), "RC");
}

TEST(CalculsJuryTest, FinalRuleTakesTheUnitsChosenALaCarte)
{
    // An a-la-carte unit between the curriculum and the rule.
    Plan p;
    p.planchers = quatrePlanchers();
    const int a1 = p.ajouterUnite(ue("UE1", "1"));
    p.bordCarte = p.ajouterSeparateur();
    const int a2 = p.ajouterUnite(ue("CARTE", "1"));
    p.ajouterSeparateur();
    Regle r;
    r.seuil = d("10");
    // A final rule draws in the units beyond the border column without their being listed. Only
    // UE1 is named below, yet the total is 12 + 9 = 21 against 20, and the failed a-la-carte unit
    // is compensated.
    r.finale = true;
    r.unites = {{"UE1", a1 + 2, true}};
    const int k = p.ajouterRegle(r);
    Ligne l = ligneInscrite(p);
    noter(l, a1 + 2, "12");
    noter(l, a2 + 2, "9");
    calculerSemestre(p, l);
    EXPECT_EQ(texte(l, k + 1), "21.00");
    EXPECT_EQ(texte(l, k), "Admis");
    EXPECT_EQ(texte(l, a2 + 1), "RC");
    // The semester bonus of kind 1 enters a final rule scaled to its weight, kind 2 as it is.
    p.constantes.bonifiable = 1;
    l.bonifications[0] = "1";
    calculerMentions(p, l);
    EXPECT_EQ(texte(l, k + 1), "23.00");
    p.constantes.bonifiable = 2;
    calculerMentions(p, l);
    EXPECT_EQ(texte(l, k + 1), "22.00");
    // An a-la-carte unit without mark makes the final rule unmet.
    noter(l, a2 + 2, "");
    calculerMentions(p, l);
    EXPECT_EQ(texte(l, k), "");
}

// ---- eliminations ----

TEST(CalculsJuryTest, EliminatingMarksBlockTheStudent)
{
    // The row is the same in all cases: UE1 is worth (24 + 9) x 20 / 60 = 11.00 and the other
    // units 11. A negative elimination mark switches the test off, and a mark equal to its limit
    // eliminates. A unit that is not counted can still block the student, while its failure does
    // not reach the semester mention.
    const struct {
        const char* cas;
        const char* elimUe;
        const char* elimEc;
        const char* elimSemestre;
        bool ueComptee;
        bool bloquee;
        const char* mentionUe;
        const char* semestre;
    } cas[] = {
        {"no elimination mark", "-1", "-1", "-1", true, false, "P", "P"},
        {"unit mark equal to its elimination mark", "11", "-1", "-1", true, true, "Aj", "Aj"},
        {"element mark at its elimination mark, unit passed", "-1", "9", "-1", true, true, "Aj", "Aj"},
        {"element elimination in a unit not counted", "-1", "9", "-1", false, true, "Aj", "P"},
        {"semester mark below its elimination mark", "-1", "-1", "12", true, true, "P", "Aj"},
    };
    for (const auto& c : cas) {
        Semestre s;
        s.plan.unites[0].elimination = d(c.elimUe);
        s.plan.unites[0].comptee = c.ueComptee;
        // Index 1 is EC12, whose mark of 9 sits exactly on the limit. UE1 still has a passing
        // mean, so its failure can come from the element alone.
        s.plan.elements[1].elimination = d(c.elimEc);
        s.plan.constantes.elimination = d(c.elimSemestre);
        Ligne l = ligneInscrite(s.plan);
        noter(l, s.ec11, "12");
        noter(l, s.ec12, "9");
        for (int e : {s.ec21, s.ec22, s.ec31})
            noter(l, e, "11");
        calculerLigneEntiere(s.plan, l);
        EXPECT_EQ(texte(l, s.unite(s.ue1).colonneC()), "11.00") << c.cas;
        EXPECT_EQ(l.bloquee, c.bloquee) << c.cas;
        EXPECT_EQ(texte(l, s.unite(s.ue1).colonneB()), c.mentionUe) << c.cas;
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, c.semestre) << c.cas;
    }
    // An absence or an empty cell is not a mark, so it does not eliminate, whatever the limit. A
    // mark of 0 does with a limit of 0, which is why "no limit" has to be negative and not 0.
    Plan p;
    EXPECT_FALSE(estEliminatoire(p, "ABS", d("10")));
    EXPECT_FALSE(estEliminatoire(p, "", d("10")));
    EXPECT_TRUE(estEliminatoire(p, "0", d("0")));
    EXPECT_FALSE(estEliminatoire(p, "0", d("-1")));
}

// ---- credits ----

TEST(CalculsJuryTest, CreditsOfUnitsAndElements)
{
    // A passed unit gives its 6 credits whatever its elements did. A failed one gives the sum of
    // its passed elements: 12 and 3 make a unit mark of 9.00, so EC11 alone brings 3. When nothing
    // is earned the unit's cell is empty, not "0.00".
    const struct {
        const char* cas;
        const char* ec11;
        Etat etat11;
        const char* ec12;
        Etat etat12;
        Etat etatUe;
        const char* creditsUe;
        const char* semestre; // the other two units give 6 + 6
    } cas[] = {
        {"unit passed: its own credits", "12", Etat::Normal, "9", Etat::Normal, Etat::Normal, "6.00", "18.00"},
        {"unit failed: the passed element", "12", Etat::Normal, "3", Etat::Normal, Etat::Normal, "3.00", "15.00"},
        {"unit failed, no element passed", "8", Etat::Normal, "8", Etat::Normal, Etat::Normal, "", "12.00"},
        {"an element at its pass mark passes", "10", Etat::Normal, "6", Etat::Normal, Etat::Normal, "3.00", "15.00"},
        {"an exempted element without mark gives its credits", "6", Etat::Normal, "", Etat::Exempte, Etat::Normal, "3.00",
         "15.00"},
        {"an absent element gives nothing", "ABS", Etat::Normal, "12", Etat::Normal, Etat::Normal, "3.00", "15.00"},
        {"a green element shows but does not add", "12", Etat::Normal, "2", Etat::Vert, Etat::Normal, "6.00", "18.00"},
        {"an exempted unit gives its credits without mark", "", Etat::Exempte, "", Etat::Exempte, Etat::Exempte, "6.00",
         "18.00"},
        {"a green unit shows its credits and adds nothing", "12", Etat::Vert, "8", Etat::Vert, Etat::Vert, "6.00", "12.00"},
    };
    for (const auto& c : cas) {
        Semestre s;
        Ligne l = ligneInscrite(s.plan);
        // Painting the block first is harmless to it here, since the marks that follow are written
        // in the element columns and the unit's mark is left to the computation.
        etatUnite(l, s.unite(s.ue1), c.etatUe);
        noter(l, s.ec11, c.ec11, c.etat11);
        noter(l, s.ec12, c.ec12, c.etat12);
        for (int e : {s.ec21, s.ec22, s.ec31})
            noter(l, e, "11");
        calculerLigneEntiere(s.plan, l);
        EXPECT_EQ(texte(l, s.unite(s.ue1).colonneA), c.creditsUe) << c.cas;
        EXPECT_EQ(l.semestre[Ligne::Credits].texte, c.semestre) << c.cas;
    }
}

TEST(CalculsJuryTest, CreditsEdges)
{
    // Failed unit, element 10.5 with pass mark 10.5: it passes.
    Semestre s;
    // The unit is worth (21 + 5) x 20 / 60 = 8.67 and fails, so the credits depend on the
    // element's own pass mark, which is raised from 10 to test equality on a fraction.
    s.plan.elements[0].seuil = d("10.5");
    Ligne l = ligneInscrite(s.plan);
    noter(l, s.ec11, "10.5");
    noter(l, s.ec12, "5");
    calculerLigneEntiere(s.plan, l);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneA), "3.00");
    // An individual element record without base never gives credits on its own.
    l.individuel = true;
    // The record keeps the same pass mark and the element the same mark, so the empty base is what
    // removes the 3 credits. Only the credits are computed again, to leave the unit mark as it
    // was.
    l.comptageEc = {{l.cellules[s.ec11].tag, "", "2", "EC11", "10.5"}};
    calculerCredits(s.plan, l);
    EXPECT_EQ(texte(l, s.unite(s.ue1).colonneA), "");
    // A row that earns nothing keeps an empty semester cell; an exempted semester is left alone.
    Semestre v;
    // The student is registered everywhere but has no mark. The old text must go, and it is
    // replaced by an empty cell and not by a zero.
    Ligne lv = ligneInscrite(v.plan);
    lv.semestre[Ligne::Credits].texte = "old";
    calculerSemestre(v.plan, lv);
    EXPECT_EQ(lv.semestre[Ligne::Credits].texte, "");
    lv.semestre[Ligne::Credits].etat = Etat::Exempte;
    lv.semestre[Ligne::Credits].texte = "30";
    calculerCredits(v.plan, lv);
    EXPECT_EQ(lv.semestre[Ligne::Credits].texte, "30");
}

// ---- constraint, quota, exceptional rule ----

TEST(CalculsJuryTest, CreditConstraint)
{
    // Each unit is worth 6 credits, so three passed units give 18. Kind 1 leaves the credits alone
    // and turns the mention into a failure when they are under the level; 18 against 18 is enough.
    // Kind 2 works the other way: the mention decides, and the credits become the whole level or
    // "0.00".
    const struct {
        const char* cas;
        int contraignant;
        const char* palier;
        QList<const char*> notes;
        const char* credits;
        const char* mention;
    } cas[] = {
        {"none", 0, "30", {"14", "12", "8"}, "12.00", "Aj"},
        {"1: 12 credits below 30 fail a floor mention", 1, "30", {"14", "12", "13"}, "18.00", "Aj"},
        {"1: enough credits", 1, "18", {"14", "12", "13"}, "18.00", "AB"},
        {"2: a floor mention gives every credit", 2, "30", {"14", "12", "13"}, "30.00", "AB"},
        {"2: Aj gives none", 2, "30", {"14", "12", "8"}, "0.00", "Aj"},
    };
    for (const auto& c : cas) {
        Unites g({"1", "1", "1"});
        g.plan.constantes.contraignant = c.contraignant;
        g.plan.constantes.palier = d(c.palier);
        Ligne l = g.ligne(c.notes);
        calculerSemestre(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Credits].texte, c.credits) << c.cas;
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, c.mention) << c.cas;
    }
}

TEST(CalculsJuryTest, AccessDiplomaQuotaCountsRegisteredCountedElements)
{
    // Five elements are counted, the exempted one included. A quota of 5 is reached exactly and
    // passes; a quota of 6 is the first that fails.
    for (int quota : {5, 6}) {
        Semestre s;
        s.plan.constantes.daeu = true;
        s.plan.constantes.quotaDaeu = quota;
        Ligne l = ligneInscrite(s.plan);
        for (int e : {s.ec11, s.ec12, s.ec21, s.ec22, s.ec31})
            noter(l, e, "14");
        // The third unit exempted keeps its mention; a green element does not count.
        etatUnite(l, s.unite(s.ue3), Etat::Exempte);
        noter(l, s.ec31, "14", Etat::Exempte);
        noter(l, s.unite(s.ue3).colonneC(), "14", Etat::Exempte);
        calculerLigneEntiere(s.plan, l);
        const bool echoue = quota > 5;
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, echoue ? "Aj" : "B") << quota;
        EXPECT_EQ(texte(l, s.unite(s.ue1).colonneB()), echoue ? "Aj" : "B") << quota;
        EXPECT_EQ(texte(l, s.unite(s.ue3).colonneB()), "B") << quota;
        // One green element brings the count down to 4, under a quota of 5. The unit marks are not
        // computed again, so the failure comes from the count and not from a changed mark.
        l.cellules[s.ec22].etat = Etat::Vert;
        s.plan.constantes.quotaDaeu = 5;
        calculerSemestre(s.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, "Aj") << "4 elements count";
    }
    // Without the access diploma's speciality nothing is counted.
    Semestre s;
    // A quota that five elements could not reach shows that the number is ignored unless the
    // speciality is switched on.
    s.plan.constantes.quotaDaeu = 99;
    Ligne l = ligneInscrite(s.plan);
    for (int e : {s.ec11, s.ec12, s.ec21, s.ec22, s.ec31})
        noter(l, e, "14");
    calculerLigneEntiere(s.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Mention].texte, "B");
}

TEST(CalculsJuryTest, ExceptionalRule)
{
    // UE2 is fixed at 9.5, so the first case has a mean of (8 + 9.5 + 14) / 3 = 10.5: the semester
    // passes and its failed units are compensated. With 11 in UE3 the mean is 9.5, below the pass
    // mark, and the failures stay.
    const struct {
        const char* cas;
        int contraignant;
        const char* ue1;
        const char* ue3;
        const char* mentionUe1;
        const char* semestre;
    } cas[] = {
        {"10.5 with a failed unit: floor mention and RC", 0, "8", "14", "RC", "P"},
        {"9.5: the semester fails", 0, "8", "11", "Aj", "Aj"},
        {"with constraint 1 it does nothing", 1, "8", "14", "Aj", "Aj"},
        {"an absent semester is left alone", 0, "ABS", "14", "Aj", "Aj"},
    };
    for (const auto& c : cas) {
        Unites g({"1", "1", "1"});
        g.plan.constantes.exceptionnel = true;
        g.plan.constantes.contraignant = c.contraignant;
        Ligne l = g.ligne({c.ue1, "9.5", c.ue3});
        calculerSemestre(g.plan, l);
        EXPECT_EQ(texte(l, g.colonnes[0] + 1), c.mentionUe1) << c.cas;
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, c.semestre) << c.cas;
    }
    // It replaces an elimination's "Aj" but leaves the blocked mark and the credits.
    Unites g({"1", "1"});
    g.plan.constantes.exceptionnel = true;
    // The mean of 9 and 13 is 11, equal to the elimination mark, so the student is blocked; it is
    // also above the pass mark, so the exceptional rule applies afterwards. The 6 credits are
    // those of UE2: becoming "RC" brings UE1 none.
    g.plan.constantes.elimination = d("11");
    Ligne l = g.ligne({"9", "13"});
    calculerSemestre(g.plan, l);
    EXPECT_TRUE(l.bloquee);
    EXPECT_EQ(l.semestre[Ligne::Mention].texte, "P");
    EXPECT_EQ(texte(l, g.colonnes[0] + 1), "RC");
    EXPECT_EQ(l.semestre[Ligne::Credits].texte, "6.00");
}

// ---- entry points ----

TEST(CalculsJuryTest, ColumnsAveragesAndUnitBonus)
{
    Semestre s;
    QList<Ligne> lignes;
    for (const char* n : {"12", "8", "ABS"}) {
        Ligne l = ligneInscrite(s.plan);
        noter(l, s.ec11, n);
        noter(l, s.ec12, "10");
        lignes.append(l);
    }
    // The absent student is also unregistered from EC12, so the column run meets rows of different
    // registrations. The absence on EC11 is enough to decide the unit.
    lignes[2].cellules[s.ec12].tag = 0;
    lignes[2].cellules[s.ec12].etat = Etat::NonInscrit;
    // A unit's column A, B or D selected computes nothing.
    for (int c : {s.ue1, s.ue1 + 1, s.ue1 + 3}) {
        calculerColonne(s.plan, lignes, c);
        EXPECT_EQ(texte(lignes[0], s.unite(s.ue1).colonneC()), "") << c;
    }
    calculerColonne(s.plan, lignes, s.ec11);
    EXPECT_EQ(texte(lignes[0], s.unite(s.ue1).colonneC()), "11.33");
    EXPECT_EQ(texte(lignes[1], s.unite(s.ue1).colonneC()), "8.67");
    EXPECT_EQ(texte(lignes[2], s.unite(s.ue1).colonneC()), "ABS");
    // Holds the addresses of cells inside the rows. They stay valid only while the list of rows
    // and the cells in it are neither resized nor replaced.
    QList<const Cellule*> colonne;
    for (const auto& l : lignes)
        colonne.append(&l.cellules[s.unite(s.ue1).colonneC()]);
    // The absent student is left out of the divisor: (11.33 + 8.67) / 2 = 10.00, where counting
    // the absence as 0 would give 6.67. With no numeric mark at all, the average is "0.00" and not
    // empty.
    EXPECT_EQ(moyenneDeColonne(s.plan, colonne), "10.00");
    EXPECT_EQ(moyenneDeColonne(s.plan, {&lignes[2].cellules[s.unite(s.ue1).colonneC()]}), "0.00");
    // The unit mark column runs only the semester chain: a changed element is not taken.
    noter(lignes[0], s.ec11, "20");
    calculerColonne(s.plan, lignes, s.unite(s.ue1).colonneC());
    EXPECT_EQ(texte(lignes[0], s.unite(s.ue1).colonneC()), "11.33");

    // The units' bonus recomputes every registered element of the units followed, not green.
    Ligne l = ligneInscrite(s.plan);
    // UE2 is dropped as a whole because its block is green. EC12 is dropped by its tag alone, its
    // state being left as Normal, so both conditions have to be checked.
    etatUnite(l, s.unite(s.ue2), Etat::Vert);
    l.cellules[s.ec12].tag = 0;
    EXPECT_EQ(colonnesPourBonificationUe(s.plan, l), (QList<int>{s.ec11, s.ec31}));
}

TEST(CalculsJuryTest, RunningTheChainTwiceGivesTheSameRow)
{
    // A mandatory rule, a semester bonus and the exceptional rule together write into cells that
    // the chain also reads. A bonus added to the mark already shown, or an "RC" taken for a mark
    // of success, would make the second run differ.
    Compensation c(true, false);
    c.g.plan.constantes.bonifiable = 1;
    c.g.plan.constantes.exceptionnel = true;
    Ligne l = c.g.ligne({"12", "9", "8"});
    l.bonifications[0] = "0.5";
    calculerSemestre(c.g.plan, l);
    // A copy of the row after the first run, taken before the second one changes the original.
    const Ligne une = l;
    calculerSemestre(c.g.plan, l);
    for (int i = 0; i < l.cellules.size(); ++i)
        EXPECT_EQ(l.cellules[i].texte, une.cellules[i].texte) << i;
    // The semester has four cells of its own, kept apart from the row's columns: they need a
    // comparison of their own.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l.semestre[i].texte, une.semestre[i].texte) << i;
}

} // namespace
