// What the diploma jury's save sends for one row: the three "$" chains from the cells, and which
// procedures the row runs, one table of rows each.
#include "SauvegardeDiplome.h"

#include <gtest/gtest.h>

using namespace sauvegarde_diplome;
using diplome::Fond;

namespace {

// These two texts stand for an average that is really an absence. The row "absent" below has the
// average "ABI" on a cell that is not orange, and so runs no result call.
const diplome::Absences kAbsences{QStringLiteral("ABI"), QStringLiteral("ABJ")};

// One semester column: its central and parallel backgrounds, header state and marker.
struct Col {
    // Column defaults: white cells, not included, marker 0. A column written {} therefore adds no
    // pair to the compensation chain or to the semester chain, and serves to hold a position.
    Fond fond = Fond::Blanc;
    Fond parallele = Fond::Blanc;
    bool inclus = false;
    int marqueur = 0;
    // The key copied to cles. It is 0 in the filler columns, and no expected chain contains a 0
    // key since those columns are left out.
    int cle = 0;
};

// Fills semestres and cles in the same loop, so that entry k of one belongs to entry k of the
// other; the chains pair a key with a column number and would mix semesters if the two lists
// drifted apart. Selection, result key and mention stay at their defaults, for the caller to set.
LigneSauvee ligne(const QList<Col>& colonnes)
{
    LigneSauvee l;
    for (const Col& c : colonnes) {
        diplome::Semestre s;
        s.fond = c.fond;
        s.fondParallele = c.parallele;
        s.inclus = c.inclus;
        s.marqueur = c.marqueur;
        l.ligne.semestres << s;
        l.cles << c.cle;
    }
    return l;
}

// A chain is a run of "key$number$" pairs closed by one more "$". The four empty columns push the
// two filled ones to positions 5 and 6, which gives "812$5$" then "813$6$" then "$". With no pair,
// the closing "$" is all that remains.
TEST(SauvegardeDiplomeLignes, LesChaines)
{
    // Semesters 5 and 6 of keys 812 and 813, both compensated and counted.
    const LigneSauvee l = ligne({{}, {}, {}, {}, {Fond::JauneClair, Fond::Blanc, true, 1, 812}, {Fond::JauneClair, Fond::Rouge, true, 1, 813}});
    // Column 6 has a red parallel cell and is still listed: with marker 1, a brown parallel cell
    // is what shuts a column out.
    EXPECT_EQ(chaineCompensation(l), "812$5$813$6$$");
    EXPECT_EQ(chaineSemestres(l), "812$5$813$6$$");

    struct Cas {
        const char* nom;
        Col col;
        bool compensation, semestre;
    };
    // The two flags move independently. The compensation chain looks at the marker and the
    // parallel cell, so a column not included can be in it; the semester chain wants an included
    // column with a light yellow or red central cell, whatever its marker.
    const Cas cas[] = {
        {"marqueur 2", {Fond::JauneClair, Fond::Blanc, true, 2, 7}, false, true},
        {"marqueur 1 sans resultat", {Fond::Brun, Fond::Brun, true, 1, 7}, false, false},
        {"non inclus", {Fond::JauneClair, Fond::Blanc, false, 1, 7}, true, false},
        {"bloquant inclus", {Fond::Rouge, Fond::Blanc, true, 0, 7}, false, true},
        {"dispense", {Fond::Orange, Fond::Orange, true, 0, 7}, false, false},
        {"blanc inclus", {Fond::Blanc, Fond::Blanc, true, 0, 7}, false, false},
    };
    for (const Cas& c : cas) {
        // The column under test comes second, after an empty one, so the expected number is 2: it
        // comes from the position in the row, not from a count of the pairs sent.
        const LigneSauvee x = ligne({{}, c.col});
        EXPECT_EQ(chaineCompensation(x), c.compensation ? "7$2$$" : "$") << c.nom;
        EXPECT_EQ(chaineSemestres(x), c.semestre ? "7$2$$" : "$") << c.nom;
    }

    // The mention becomes a number (RP 1, RB 3, Rj 7) and the decimal point a comma. An empty
    // average leaves its field empty, hence "1$" + "$" + "$".
    EXPECT_EQ(chaineResultat("RB", "12.35"), "3$12,35$$");
    EXPECT_EQ(chaineResultat("RP", ""), "1$$$");
    EXPECT_EQ(chaineResultat("Rj", "9.50"), "7$9,50$$");
    // A text never adds a field.
    EXPECT_EQ(chaineResultat("RB", "1$2"), "3$12$$");
}

TEST(SauvegardeDiplomeLignes, LesAppelsDUneLigne)
{
    struct Cas {
        const char* nom;
        bool selection;
        int idipl;
        int etat;
        bool attente;
        const char* mention;
        const char* moyenne;
        Fond fondMention;
        bool niveauTitre;
        bool compensation, resultat, titre;
    };
    // Each row departs from "ligne calculee" in what its name says, and the three last flags are
    // the calls expected. An average that is empty or an absence stops the result call unless the
    // mention's cell is orange, as in "RP des dispenses".
    const Cas cas[] = {
        {"ligne calculee", true, 10, 0, false, "RB", "14.00", Fond::RougeClair, true, true, true, true},
        {"non selectionnee", false, 10, 0, false, "RB", "14.00", Fond::RougeClair, true, false, false, false},
        {"sans resultat charge", true, 0, 0, false, "RB", "14.00", Fond::RougeClair, true, false, false, false},
        {"validee: le titre seul", true, 10, 1, false, "RB", "14.00", Fond::RougeClair, true, false, false, true},
        {"ligne en attente: pas de compensation", true, 10, 0, true, "RB", "14.00", Fond::RougeClair, true, false, true, true},
        {"ajourne", true, 10, 0, false, "Aj", "8.00", Fond::RougeClair, true, true, false, true},
        {"sans mention", true, 10, 0, false, "", "", Fond::Blanc, true, true, false, true},
        {"absent", true, 10, 0, false, "RP", "ABI", Fond::RougeClair, false, true, false, false},
        {"RP des dispenses", true, 10, 0, false, "RP", "", Fond::Orange, false, true, true, false},
        {"RP sans moyenne ni dispense", true, 10, 0, false, "RP", "", Fond::RougeClair, false, true, false, false},
        {"force", true, 10, 0, false, "Rj", "9.00", Fond::RougeClair, true, true, true, true},
    };
    for (const Cas& c : cas) {
        // Both columns carry marker 1, so there is a pair to compensate in every case; a missing
        // compensation call then comes from the selection, the result key, the saved state or the
        // waiting row.
        LigneSauvee l = ligne({{Fond::JauneClair, Fond::Blanc, true, 1, 5}, {Fond::JauneClair, Fond::Blanc, true, 1, 6}});
        l.ligne.selection = c.selection;
        l.idiplNumero = c.idipl;
        l.ligne.etatSauve = c.etat;
        l.ligneAttente = c.attente;
        l.ligne.mention = QLatin1String(c.mention);
        l.ligne.moyenne = QLatin1String(c.moyenne);
        l.ligne.fondMention = c.fondMention;
        const Appels a = appels(l, c.niveauTitre, kAbsences);
        EXPECT_EQ(a.compensation, c.compensation) << c.nom;
        EXPECT_EQ(a.resultat, c.resultat) << c.nom;
        EXPECT_EQ(a.titre, c.titre) << c.nom;
    }
    // Markers 2 only: no compensation call.
    LigneSauvee l = ligne({{Fond::JauneClair, Fond::Blanc, true, 2, 5}, {Fond::JauneClair, Fond::Blanc, true, 2, 6}});
    l.ligne.selection = true;
    l.idiplNumero = 10;
    l.ligne.mention = QStringLiteral("RP");
    l.ligne.moyenne = QStringLiteral("10.00");
    // Having nothing to compensate does not hold back the result: the same row still sends "RP"
    // with 10.00.
    EXPECT_FALSE(appels(l, true, kAbsences).compensation);
    EXPECT_TRUE(appels(l, true, kAbsences).resultat);
}

} // namespace
