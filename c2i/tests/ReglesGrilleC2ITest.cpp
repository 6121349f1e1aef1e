// The rules of the C2I competence grid on small grids: what typing gives, the final result, the
// jury date of ticked rows, the four checks (a validation runs them as a save does) and the chain.
#include "ReglesGrilleC2I.h"

#include <gtest/gtest.h>

namespace {

using namespace orvanel::c2i;

// Gives the tests a grid of one row and two columns, numbered 12 and 13, with both cells empty and
// nothing stored. `finale` only sets `avecResultat`, which turns on the rules that concern the
// final result.
GrilleC2I grille(bool finale)
{
    GrilleC2I g;
    g.avecResultat = finale;
    g.colonnes = {{12, QStringLiteral("D1"), QStringLiteral("A")}, {13, QStringLiteral("D2"), QStringLiteral("B")}};
    LigneC2I l;
    l.libelle = QStringLiteral("1 - 851 - DUPONT Jean");
    l.numero = 851;
    // One cell per column: the tests write to `cellules[1]` directly, so the list must already
    // hold two.
    l.cellules = {{}, {}};
    g.lignes = {l};
    return g;
}

// A state is 1 for O, 0 for N and -1 for other text, the empty string included. Letter case does
// not count, nor do the blanks around " n ".
TEST(ReglesGrilleC2I, Etat)
{
    EXPECT_EQ(recupererEtat("O"), 1);
    EXPECT_EQ(recupererEtat("o"), 1);
    EXPECT_EQ(recupererEtat("N"), 0);
    EXPECT_EQ(recupererEtat(" n "), 0);
    EXPECT_EQ(recupererEtat("X"), -1);
    EXPECT_EQ(recupererEtat(""), -1);
}

// What one typed cell gives, by its text, its stored tag and the row's marker. An empty text is
// refused when the tag is not 0, since a record stands behind the cell. With marker 3, N is
// refused only in a grid with a final result, while O still passes there.
TEST(ReglesGrilleC2I, Saisie)
{
    struct Cas {
        const char* nom;
        bool finale;
        int marqueur;
        const char* texte;
        int tag;
        IssueSaisie issue;
        const char* message;
    } cas[] = {
        {"o accepted", false, 0, "o", 0, IssueSaisie::Valeur, ""},
        {"n accepted", true, 0, "n", 5, IssueSaisie::Valeur, ""},
        {"empty without result", false, 0, "", 0, IssueSaisie::Vide, ""},
        {"empty with stored result", false, 0, "", 5, IssueSaisie::Erreur, "Impossible de vider la valeur en D2 (B) pour 1 - 851 - DUPONT Jean"},
        {"N once certificate stored", true, 3, "N", 0, IssueSaisie::Erreur, "Impossible de modifier la valeur en D2 (B) pour 1 - 851 - DUPONT Jean"},
        {"N with marker below final", false, 3, "N", 0, IssueSaisie::Valeur, ""},
        {"O once certificate stored", true, 3, "O", 0, IssueSaisie::Valeur, ""},
        {"other text", false, 0, "X", 0, IssueSaisie::Erreur, "Erreur de valeur en D2 (B) pour 1 - 851 - DUPONT Jean"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        GrilleC2I g = grille(c.finale);
        g.lignes[0].marqueur = c.marqueur;
        // The cell under test is the second one, which is why the messages name D2 (B).
        g.lignes[0].cellules[1] = {QString::fromUtf8(c.texte), c.tag, false};
        const SaisieC2I s = saisirCellule(g, 0, 1);
        EXPECT_EQ(s.issue, c.issue);
        EXPECT_EQ(s.message, QString::fromUtf8(c.message));
    }
}

// The result is O only when each cell that counts holds O in either case; an empty cell gives N
// just as "n" does.
TEST(ReglesGrilleC2I, ResultatDesCompetences)
{
    LigneC2I l;
    l.cellules = {{"O"}, {"o"}};
    EXPECT_EQ(resultatCompetences(l), "O");
    l.cellules[1].texte = "n";
    EXPECT_EQ(resultatCompetences(l), "N");
    l.cellules[1].texte = "";
    EXPECT_EQ(resultatCompetences(l), "N");
    // The third field marks the cell as red. Such a cell is left out, so the "O" of the first cell
    // decides alone.
    l.cellules[1] = {"X", 0, true};
    EXPECT_EQ(resultatCompetences(l), "O");
}

// A date change is first asked for with refusDateJury, then made with appliquerDateJury, which
// returns the number of ticked rows it dated: 2 while both are ticked, 1 once the second is not.
TEST(ReglesGrilleC2I, DateDeJury)
{
    const QDate juin(2011, 6, 15);
    GrilleC2I g = grille(true);
    LigneC2I autre = g.lignes[0];
    autre.libelle = "2 - 45 - MARTIN Paul";
    g.lignes.append(autre);
    g.lignes[0].cochee = true;
    // A marker above 0 locks the date the row already has: clearing it or moving it to July is
    // refused, giving the same date again is not.
    g.lignes[0].marqueur = 4;
    g.lignes[0].date = "15/06/2011";
    g.lignes[1].cochee = true;

    EXPECT_EQ(refusDateJury(g, 0, {}).value_or(""), "Impossible de vider la date pour 1 - 851 - DUPONT Jean");
    EXPECT_EQ(refusDateJury(g, 1, QDate(2011, 7, 1)).value_or(""), "Impossible de modifier la date pour 1 - 851 - DUPONT Jean");
    EXPECT_FALSE(refusDateJury(g, 2, juin).has_value()) << "the date he already has";
    EXPECT_EQ(appliquerDateJury(g, 2, juin), 2);
    EXPECT_EQ(g.lignes[1].date, "15/06/2011");

    // With the marker back at 0 the same clearing is accepted.
    g.lignes[0].marqueur = 0;
    ASSERT_FALSE(refusDateJury(g, 0, {}).has_value());
    // The unticked row must keep its date when the ticked one loses its own.
    g.lignes[1].cochee = false;
    EXPECT_EQ(appliquerDateJury(g, 0, {}), 1);
    EXPECT_EQ(g.lignes[0].date, "");
    EXPECT_EQ(g.lignes[1].date, "15/06/2011");
}

// One row goes through the checks per case. Red cells come first, then emptied stored cells, then
// a stored N under a result O, then the jury date. The last two apply only with `finale`: the same
// stored N passes without it. A result N takes no date at marker 0 but needs one at marker 2.
TEST(ReglesGrilleC2I, Verifications)
{
    struct Cas {
        const char* nom;
        bool finale;
        CelluleC2I a, b;
        const char* resultat;
        int marqueur;
        const char* date;
        const char* echec; // "" when the row passes
    } cas[] = {
        {"red cell", false, {"O"}, {"X", 0, true}, "", 0, "", "Il reste une erreur de valeur en D2 (B) pour 1 - 851 - DUPONT Jean"},
        {"emptied stored", false, {"", 7}, {"O"}, "", 0, "", "Impossible de vider la valeur en D1 (A) pour 1 - 851 - DUPONT Jean"},
        {"red before emptied", false, {"", 7}, {"X", 0, true}, "", 0, "", "Il reste une erreur de valeur en D2 (B) pour 1 - 851 - DUPONT Jean"},
        {"stored N under O", true, {"n", 7}, {"O"}, "O", 0, "15/06/2011", "Impossible de modifier la valeur en D1 (A) pour 1 - 851 - DUPONT Jean"},
        {"stored N not checked below final", false, {"n", 7}, {"O"}, "O", 0, "", ""},
        {"O without date", true, {"O"}, {"O"}, "O", 0, "", "Il faut une date de jury pour 1 - 851 - DUPONT Jean"},
        {"N with date", true, {"O"}, {"N"}, "N", 0, "15/06/2011", "Il ne faut pas de date de jury pour 1 - 851 - DUPONT Jean"},
        {"N with date, stored", true, {"O"}, {"N"}, "N", 2, "15/06/2011", ""},
        {"stored without date", true, {"O"}, {"N"}, "N", 2, "", "Il faut une date de jury pour 1 - 851 - DUPONT Jean"},
        {"O with date", true, {"O"}, {"o"}, "O", 0, "15/06/2011", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        GrilleC2I g = grille(c.finale);
        LigneC2I& l = g.lignes[0];
        l.cellules = {c.a, c.b};
        l.resultat = c.resultat;
        l.marqueur = c.marqueur;
        l.date = c.date;
        // The list holds the indexes of the rows to check. A row that passes returns no message,
        // which value_or turns into the empty `echec` of the table.
        EXPECT_EQ(verifierGrille(g, {0}).value_or(""), QString::fromUtf8(c.echec));
    }
}

// Each check covers all the chosen rows before the next one starts, so the second row's red cell
// is reported although the first row would fail a later check.
TEST(ReglesGrilleC2I, VerificationsParPassesEtLignesChoisies)
{
    GrilleC2I g = grille(true);
    g.lignes.append(g.lignes[0]);
    g.lignes[1].libelle = "2 - 45 - MARTIN Paul";
    g.lignes[0].cellules = {{"", 7}, {"O"}};             // fails check 2
    g.lignes[1].cellules = {{"O"}, {"X", 0, true}};      // fails check 1
    QStringList progres;
    // The callback receives the check, the row's rank from 1 and the number of rows. It is called
    // for the failing row too, hence "2 / 2" as the last entry, and nothing from check 2 follows.
    const auto echec = verifierGrille(g, {0, 1}, [&](Verification v, int i, int n) {
        progres << QStringLiteral("VERIF%1 %2 / %3").arg(int(v)).arg(i).arg(n);
    });
    EXPECT_EQ(echec.value_or(""), "Il reste une erreur de valeur en D2 (B) pour 2 - 45 - MARTIN Paul") << "check 1 runs over every row first";
    EXPECT_EQ(progres, QStringList({"VERIF1 1 / 2", "VERIF1 2 / 2"}));
    EXPECT_FALSE(verifierGrille(g, {}).has_value()) << "only the rows given are checked";
}

TEST(ReglesGrilleC2I, Chaine)
{
    GrilleC2I g = grille(false);
    g.lignes[0].date = "15/06/2011";
    g.lignes[0].cellules = {{"O"}, {"n"}};
    EXPECT_EQ(chaineResultat(g, 0), "I$851$15/06/2011$12$1$13$0$$");

    g.lignes[0].externe = true;
    g.lignes[0].numero = 45;
    g.lignes[0].date = "";
    g.lignes[0].cellules = {{"O"}, {""}};
    EXPECT_EQ(chaineResultat(g, 0), "E$45$$12$1$$");

    // A tag other than 0 replaces the column's number as the key: 31 is sent instead of 13. The
    // empty first cell sends no pair.
    g.lignes[0].cellules = {{"", 0}, {"O", 31}};
    EXPECT_EQ(chaineResultat(g, 0), "E$45$$31$1$$") << "the stored record's key, of another part";

    g.lignes[0].cellules = {{""}, {""}};
    EXPECT_EQ(chaineResultat(g, 0), "") << "nothing to send";

    g.lignes[0].cellules = {{"O"}, {""}};
    // `$` separates the fields, so this text would shift those after it; the date field is sent
    // empty instead.
    g.lignes[0].date = "1$2$3";
    EXPECT_EQ(chaineResultat(g, 0), "E$45$$12$1$$") << "a date cell that is no date cannot reach the chain";
}

} // namespace
