// What the diploma jury's save sends for one row, checked against chains worked out by hand: the
// compensation, result and semester chains, and which of the three procedures a row runs.
//
// A row has six semester columns (a level 3 diploma); column k holds semester k + 1 and its
// semester result has the key 808 + k, so semesters 5 and 6 have the keys 812 and 813.
#include "SauvegardeDiplome.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace sauvegarde_diplome;
using diplome::Fond;

namespace {

const diplome::Absences kAbsences{QStringLiteral("ABI"), QStringLiteral("ABJ")};

// The calls of a row, readable in a failure.
std::string decrire(const Appels& a)
{
    std::string r;
    r += a.compensation ? "compensation " : "- ";
    r += a.resultat ? "resultat " : "- ";
    r += a.titre ? "titre" : "-";
    return r;
}

// One column: "flags|marker" where the flags are i included, y light yellow central cell,
// r red central cell, o exemption (orange central and parallel cells), b no result (brown cells),
// n not acquired (red parallel cell); the marker is the parallel cell's compensation marker.
diplome::Semestre colonne(const char* s)
{
    diplome::Semestre r;
    r.base = 20;
    QString t = QString::fromUtf8(s);
    const qsizetype barre = t.indexOf(QLatin1Char('|'));
    if (barre >= 0) {
        r.marqueur = t.mid(barre + 1).toInt();
        t = t.left(barre);
    }
    for (QChar c : t) {
        switch (c.toLatin1()) {
        case 'i': r.inclus = true; break;
        case 'y': r.fond = Fond::JauneClair; break;
        case 'r': r.fond = Fond::Rouge; break;
        case 'o': r.fond = r.fondParallele = Fond::Orange; break;
        case 'b': r.fond = r.fondParallele = Fond::Brun; r.base = 0; break;
        case 'n': r.fondParallele = Fond::Rouge; break;
        }
    }
    if (r.fond != Fond::Brun)
        r.texte = QStringLiteral("12");
    return r;
}

LigneSauvee ligne(std::initializer_list<const char*> colonnes)
{
    LigneSauvee l;
    int cle = 808;
    for (const char* c : colonnes) {
        diplome::Semestre s = colonne(c);
        l.ligne.semestres.append(s);
        // A semester without result has no key.
        l.cles.append(s.fondParallele == Fond::Brun ? 0 : cle);
        ++cle;
    }
    return l;
}

TEST(ChaineCompensation, SemestresAuMarqueurUn)
{
    struct Cas {
        const char* nom;
        std::initializer_list<const char*> colonnes;
        const char* attendu;
    };
    const Cas cas[] = {
        {"semestres 5 et 6 compenses", {"y", "y", "y", "y", "iy|1", "iy|1"}, "812$5$813$6$$"},
        {"marqueurs 2", {"y", "y", "y", "y", "iy|2", "iy|2"}, "$"},
        {"aucun marqueur", {"y", "y", "y", "y", "iy", "iy"}, "$"},
        {"le semestre 6 seul", {"y", "y", "y", "y", "iy|2", "iy|1"}, "813$6$$"},
        {"dans l'ordre des colonnes", {"y|1", "y", "y", "y", "iy", "iy|1"}, "808$1$813$6$$"},
        // Only the parallel cell's colour and marker count, not the header nor the central cell.
        {"semestres non inclus", {"y", "y", "y", "y", "|1", "r|1"}, "812$5$813$6$$"},
        {"cellule parallele rouge", {"y", "y", "y", "y", "in|1", "iy"}, "812$5$$"},
        {"dispense", {"y", "y", "y", "y", "io|1", "iy"}, "812$5$$"},
        // A brown parallel cell has no result to compensate, whatever its marker.
        {"cellule parallele brune", {"y", "y", "y", "y", "ib|1", "iy|1"}, "813$6$$"},
        {"toutes brunes", {"b|1", "b|1", "b", "b", "b|1", "b|1"}, "$"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(chaineCompensation(ligne(c.colonnes)), QString::fromUtf8(c.attendu));
    }
}

TEST(ChaineResultat, CodeEtMoyenneAVirgule)
{
    struct Cas {
        const char* mention;
        const char* moyenne;
        const char* attendu;
    };
    const Cas cas[] = {
        {"RB", "12.35", "3$12,35$$"},
        {"RTB", "16.00", "4$16,00$$"},
        {"RAB", "12.5", "2$12,5$$"},
        {"RP", "10.00", "1$10,00$$"},
        {"RC", "9.99", "5$9,99$$"},
        {"Rj", "8.50", "7$8,50$$"},
        // The "#" of a row of exemptions turned into "RP": no average.
        {"RP", "", "1$$$"},
        {"RB", "14,00", "3$14,00$$"},
        {"RB", "14", "3$14$$"},
        {"Aj", "7.00", "6$7,00$$"},
        {"", "", "0$$$"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attendu);
        EXPECT_EQ(chaineResultat(QString::fromUtf8(c.mention), QString::fromUtf8(c.moyenne)), QString::fromUtf8(c.attendu));
    }
}

TEST(ChaineSemestres, SemestresInclusCompteOuBloquants)
{
    struct Cas {
        const char* nom;
        std::initializer_list<const char*> colonnes;
        const char* attendu;
    };
    const Cas cas[] = {
        {"semestres 5 et 6 comptes", {"y", "y", "y", "y", "iy", "iy"}, "812$5$813$6$$"},
        {"un semestre bloquant", {"y", "y", "y", "y", "iy", "ir"}, "812$5$813$6$$"},
        {"dans l'ordre des colonnes", {"iy", "y", "y", "ir", "y", "iy"}, "808$1$811$4$813$6$$"},
        // Not included: left out however it is painted.
        {"semestres non inclus", {"y", "r", "y", "y", "y", "iy"}, "813$6$$"},
        {"une dispense", {"y", "y", "y", "y", "io", "iy"}, "813$6$$"},
        {"une cellule blanche", {"y", "y", "y", "y", "i", "iy"}, "813$6$$"},
        {"sans resultat", {"y", "y", "y", "y", "ib", "iy"}, "813$6$$"},
        // The compensation marker plays no part here.
        {"marqueurs sans effet", {"y", "y", "y", "y", "iy|1", "iy|2"}, "812$5$813$6$$"},
        {"que des dispenses", {"y", "y", "y", "y", "io", "io"}, "$"},
        {"aucun semestre inclus", {"y", "y", "y", "y", "y", "y"}, "$"},
        {"aucun semestre", {}, "$"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(chaineSemestres(ligne(c.colonnes)), QString::fromUtf8(c.attendu));
    }
}

// A selected row of a level 3 diploma with a loaded result (key 5001), not validated, computed
// "RB" 14.00, with the annual compensation granted on semesters 5 and 6.
LigneSauvee aSauver()
{
    LigneSauvee l = ligne({"y", "y", "y", "y", "iy|1", "iy|1"});
    l.idiplNumero = 5001;
    l.ligne.selection = true;
    l.ligne.mention = QStringLiteral("RB");
    l.ligne.moyenne = QStringLiteral("14.00");
    l.ligne.points = QStringLiteral("28.00");
    l.ligne.bases = QStringLiteral("40.00");
    l.ligne.fondMention = l.ligne.fondMoyenne = Fond::RougeClair;
    l.ligne.titre = true;
    return l;
}

TEST(AppelsSauvegarde, ProceduresDUneLigne)
{
    struct Cas {
        const char* nom;
        void (*changer)(LigneSauvee&);
        bool niveauTitre;
        Appels attendu;
    };
    const Cas cas[] = {
        {"ligne complete, niveau a titre", [](LigneSauvee&) {}, true, {true, true, true}},
        {"ligne complete, niveau sans titre", [](LigneSauvee&) {}, false, {true, true, false}},
        {"titre non coche: l'appel du titre porte son etat", [](LigneSauvee& l) { l.ligne.titre = false; }, true, {true, true, true}},
        // Only selected rows are saved.
        {"non selectionnee", [](LigneSauvee& l) { l.ligne.selection = false; }, true, {false, false, false}},
        {"non selectionnee, validee", [](LigneSauvee& l) { l.ligne.selection = false; l.ligne.etatSauve = 1; }, true, {false, false, false}},
        // Without a loaded diploma result there is no key to save under: no call at all.
        {"sans resultat charge", [](LigneSauvee& l) { l.idiplNumero = 0; }, true, {false, false, false}},
        {"sans resultat charge, ligne en attente", [](LigneSauvee& l) { l.idiplNumero = 0; l.ligneAttente = true; }, true, {false, false, false}},
        // The compensation call needs at least one pair.
        {"marqueurs 2", [](LigneSauvee& l) { l.ligne.semestres[4].marqueur = l.ligne.semestres[5].marqueur = 2; }, true, {false, true, true}},
        {"aucun marqueur", [](LigneSauvee& l) { l.ligne.semestres[4].marqueur = l.ligne.semestres[5].marqueur = 0; }, true, {false, true, true}},
        {"marqueur 1 sur une cellule brune seulement",
         [](LigneSauvee& l) {
             l.ligne.semestres[5].marqueur = 0;
             l.ligne.semestres[4].fond = l.ligne.semestres[4].fondParallele = Fond::Brun;
         },
         true, {false, true, true}},
        {"un seul semestre compense", [](LigneSauvee& l) { l.ligne.semestres[4].marqueur = 2; }, true, {true, true, true}},
        // A waiting row added to the grid (red header text) sends no compensation; the waiting box is another thing.
        {"ligne en attente", [](LigneSauvee& l) { l.ligneAttente = true; }, true, {false, true, true}},
        {"ligne en attente, sans titre", [](LigneSauvee& l) { l.ligneAttente = true; }, false, {false, true, false}},
        {"case d'attente cochee", [](LigneSauvee& l) { l.ligne.attente = true; }, true, {true, true, true}},
        // A validated result is neither compensated nor saved again; its title still is.
        {"validee", [](LigneSauvee& l) { l.ligne.etatSauve = 1; }, true, {false, false, true}},
        {"validee, etat 2", [](LigneSauvee& l) { l.ligne.etatSauve = 2; }, true, {false, false, true}},
        {"validee, niveau sans titre", [](LigneSauvee& l) { l.ligne.etatSauve = 1; }, false, {false, false, false}},
        {"validee, ligne en attente", [](LigneSauvee& l) { l.ligne.etatSauve = 1; l.ligneAttente = true; }, true, {false, false, true}},
        // Mentions without a result to send: codes 6 and 0.
        {"Aj", [](LigneSauvee& l) { l.ligne.mention = QStringLiteral("Aj"); l.ligne.moyenne = QStringLiteral("8.00"); }, true, {true, false, true}},
        {"Aj, niveau sans titre", [](LigneSauvee& l) { l.ligne.mention = QStringLiteral("Aj"); }, false, {true, false, false}},
        {"mention vide", [](LigneSauvee& l) { l.ligne.mention.clear(); l.ligne.moyenne.clear(); }, true, {true, false, true}},
        {"mention inconnue", [](LigneSauvee& l) { l.ligne.mention = QStringLiteral("#"); l.ligne.moyenne.clear(); l.ligne.fondMention = Fond::Orange; }, true, {true, false, true}},
        {"RC", [](LigneSauvee& l) { l.ligne.mention = QStringLiteral("RC"); l.ligne.moyenne = QStringLiteral("9.50"); }, true, {true, true, true}},
        {"Rj", [](LigneSauvee& l) { l.ligne.mention = QStringLiteral("Rj"); l.ligne.moyenne = QStringLiteral("8.50"); }, true, {true, true, true}},
        // An empty or absent average goes on only with an orange cell 0 (the "#" turned into "RP").
        {"moyenne vide, cellule 0 orange",
         [](LigneSauvee& l) {
             l.ligne.mention = QStringLiteral("RP");
             l.ligne.moyenne.clear();
             l.ligne.fondMention = l.ligne.fondMoyenne = Fond::Orange;
         },
         true, {true, true, true}},
        {"moyenne vide, cellule 0 non orange", [](LigneSauvee& l) { l.ligne.moyenne.clear(); }, true, {true, false, true}},
        {"absence, cellule 0 non orange", [](LigneSauvee& l) { l.ligne.mention = QStringLiteral("RP"); l.ligne.moyenne = QStringLiteral("ABI"); }, true, {true, false, true}},
        {"absence justifiee, cellule 0 non orange", [](LigneSauvee& l) { l.ligne.mention = QStringLiteral("RP"); l.ligne.moyenne = QStringLiteral("ABJ"); }, true, {true, false, true}},
        {"absence, cellule 0 orange",
         [](LigneSauvee& l) {
             l.ligne.mention = QStringLiteral("RP");
             l.ligne.moyenne = QStringLiteral("ABJ");
             l.ligne.fondMention = Fond::Orange;
         },
         true, {true, true, true}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        LigneSauvee l = aSauver();
        c.changer(l);
        EXPECT_EQ(decrire(appels(l, c.niveauTitre, kAbsences)), decrire(c.attendu));
    }
}

// Every included semester an exemption without mark: the mention "#" became "RP" on an orange
// cell 0 and the row is saved with "1$$$" and no semester.
TEST(AppelsSauvegarde, LigneDeDispenses)
{
    LigneSauvee l = ligne({"y", "y", "y", "y", "io", "io"});
    l.idiplNumero = 5002;
    l.ligne.selection = true;
    l.ligne.mention = QStringLiteral("RP");
    l.ligne.fondMention = l.ligne.fondMoyenne = Fond::Orange;
    EXPECT_EQ(decrire(appels(l, true, kAbsences)), decrire(Appels{false, true, true}));
    EXPECT_EQ(chaineResultat(l.ligne.mention, l.ligne.moyenne), QStringLiteral("1$$$"));
    EXPECT_EQ(chaineSemestres(l), QStringLiteral("$"));
    EXPECT_EQ(chaineCompensation(l), QStringLiteral("$"));
}

// The annual compensation of a level 3 diploma: one call with both semesters.
TEST(AppelsSauvegarde, CompensationDesSemestresCinqEtSix)
{
    const LigneSauvee l = aSauver();
    EXPECT_EQ(decrire(appels(l, false, kAbsences)), decrire(Appels{true, true, false}));
    EXPECT_EQ(chaineCompensation(l), QStringLiteral("812$5$813$6$$"));
    EXPECT_EQ(chaineResultat(l.ligne.mention, l.ligne.moyenne), QStringLiteral("3$14,00$$"));
    EXPECT_EQ(chaineSemestres(l), QStringLiteral("812$5$813$6$$"));
}

} // namespace
