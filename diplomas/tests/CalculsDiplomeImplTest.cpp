// The diploma jury's rules on one row, without a window: average, mention and its ladder, annual
// compensation, title, forcing and clearing, each on the smallest row that shows it.
#include "CalculsDiplome.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

using namespace diplome;

namespace {

Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

const Absences kAbsences{QStringLiteral("ABI"), QStringLiteral("ABJ")};
const QList<Decimal> kQuatre{d("10"), d("12"), d("14"), d("16")};

Semestre note(const char* texte, int base = 20, bool inclus = true)
{
    Semestre s;
    s.inclus = inclus;
    s.texte = QString::fromUtf8(texte);
    s.base = Decimal(base);
    return s;
}

Semestre sansResultat(bool inclus = true)
{
    Semestre s;
    s.inclus = inclus;
    s.fond = s.fondParallele = Fond::Brun;
    return s;
}

Semestre exemption(const char* texte = "", int base = 20)
{
    Semestre s = note(texte, base);
    s.fond = s.fondParallele = Fond::Orange;
    return s;
}

LigneDiplome ligne(QList<Semestre> semestres)
{
    LigneDiplome l;
    l.semestres = std::move(semestres);
    l.selection = true;
    return l;
}

// Average then mention, as the compute action does them.
LigneDiplome calculee(QList<Semestre> semestres, int selection = 1)
{
    LigneDiplome l = ligne(std::move(semestres));
    calculerMoyenne(l, kAbsences);
    Options o;
    o.regleSelection = selection;
    calculerMention(l, o, kAbsences, kQuatre);
    return l;
}

TEST(CalculsDiplome, moyenneDesSemestresInclusRameneeSurVingt)
{
    // 12/20 and 27/30: (12 + 18) / 2 = 15; the excluded S1 counts for nothing but is repainted.
    Semestre s1 = note("4", 20, false);
    s1.fond = Fond::JauneClair;
    LigneDiplome l = ligne({s1, sansResultat(false), sansResultat(false), sansResultat(false), note("12"), note("27", 30)});
    l.mention = QStringLiteral("RTB");
    EXPECT_TRUE(calculerMoyenne(l, kAbsences));
    EXPECT_EQ(l.moyenne, "15.00");
    EXPECT_EQ(l.points, "39.00");
    EXPECT_EQ(l.bases, "50.00");
    EXPECT_EQ(l.mention, "");
    EXPECT_EQ(l.semestres[0].fond, Fond::Blanc);
    EXPECT_EQ(l.semestres[1].fond, Fond::Brun);
    EXPECT_EQ(l.semestres[4].fond, Fond::JauneClair);
    EXPECT_EQ(l.semestres[5].fond, Fond::JauneClair);

    calculerMention(l, Options{}, kAbsences, kQuatre);
    EXPECT_EQ(l.mention, "RB");
    EXPECT_EQ(l.fondMention, Fond::RougeClair);
    EXPECT_EQ(l.fondMoyenne, Fond::RougeClair);

    // A mean that does not fall on two decimals is rounded once, when written: 10/20, 11/20, 11/20.
    const LigneDiplome tiers = calculee({note("10"), note("11"), note("11")});
    EXPECT_EQ(tiers.moyenne, "10.67");
    EXPECT_EQ(tiers.points, "32.00");
    // Marks written with a comma are marks.
    EXPECT_EQ(calculee({note("12,5"), note("13.5")}).moyenne, "13.00");
}

TEST(CalculsDiplome, cellulesQuiArretentLaMoyenne)
{
    struct Cas {
        const char* nom;
        QList<Semestre> semestres;
        const char *moyenne, *points, *bases, *mention;
        Fond fondMention;
    };
    Semestre bloquant = note("15");
    bloquant.fond = Fond::Rouge;
    Semestre bloquantExclu = bloquant;
    bloquantExclu.inclus = false;
    const QList<Cas> cas{
        {"bloquant inclus", {note("12"), bloquant}, "", "", "", "", Fond::RougeClair},
        {"bloquant exclu", {note("12"), bloquantExclu}, "12.00", "12.00", "20.00", "RAB", Fond::RougeClair},
        // Not even the pass of a row of exemptions once blocked.
        {"exemption puis bloquant", {exemption(), bloquant}, "", "", "", "", Fond::RougeClair},
        {"absence", {note("16"), note("ABJ")}, "ABJ", "", "40.00", "Aj", Fond::RougeClair},
        {"absence exemptee", {note("16"), exemption("ABI")}, "ABI", "", "40.00", "Aj", Fond::RougeClair},
        {"sans note", {note("16"), note("")}, "", "", "40.00", "", Fond::RougeClair},
        // A text that is no mark is not read as 0: no average is given from it.
        {"texte qui n'est pas une note", {note("16"), note("n.c.")}, "", "", "40.00", "", Fond::RougeClair},
        {"exemptions sans note", {exemption(), sansResultat(), exemption("", 30)}, "", "", "", "RP", Fond::Orange},
        {"exemption sans note a cote d'une note", {exemption(), note("13")}, "13.00", "13.00", "20.00", "RAB",
         Fond::RougeClair},
        // Exempted with marks: averaged, and the mark's mention replaces the pass of exemptions.
        {"exemptions notees", {exemption("16"), exemption("16")}, "16.00", "32.00", "40.00", "RTB", Fond::RougeClair},
        {"rien d'inclus", {note("12", 20, false), sansResultat()}, "", "", "", "", Fond::RougeClair},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const LigneDiplome l = calculee(c.semestres);
        EXPECT_EQ(l.moyenne, QString::fromUtf8(c.moyenne));
        EXPECT_EQ(l.points, QString::fromUtf8(c.points));
        EXPECT_EQ(l.bases, QString::fromUtf8(c.bases));
        EXPECT_EQ(l.mention, QString::fromUtf8(c.mention));
        EXPECT_EQ(l.fondMention, c.fondMention);
        EXPECT_EQ(l.fondMoyenne, c.fondMention);
    }
}

TEST(CalculsDiplome, echelleDesMentions)
{
    struct Cas {
        const char *note, *seuil, *base;
        bool compensation;
        QList<Decimal> planchers;
        const char* mention;
    };
    const QList<Cas> cas{
        {"14", "10", "20", false, kQuatre, "RB"},
        {"13.999", "10", "20", false, kQuatre, "RB"},
        {"13.994", "10", "20", false, kQuatre, "RAB"},
        {"16", "10", "20", false, kQuatre, "RTB"},
        {"15.995", "10", "20", false, kQuatre, "RTB"},
        {"12", "10", "20", false, kQuatre, "RAB"},
        {"11.99", "10", "20", false, kQuatre, "RP"},
        {"9.994", "10", "20", false, kQuatre, "Aj"},
        {"9.995", "10", "20", false, kQuatre, "RP"},
        {"9", "10", "20", true, kQuatre, "RC"},
        {"19", "10", "20", false, {d("10"), d("12")}, "RAB"},
        {"19", "10", "20", false, {d("10"), d("12"), d("14")}, "RB"},
        {"19", "10", "20", false, {d("10")}, "RP"},
        {"10", "10", "20", false, {}, "RP"},
        {"9.99", "10", "20", false, {}, "Aj"},
        // Floors on a base of 30: 15, 18, 21, 24.
        {"21", "15", "30", false, kQuatre, "RB"},
        {"20.99", "15", "30", false, kQuatre, "RAB"},
        // A factor of 1.505 is taken as 1.51: the second floor is 18.12, not 18.06.
        {"18.11", "15", "30.1", false, kQuatre, "RP"},
        {"18.12", "15", "30.1", false, kQuatre, "RAB"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.note) + " / " + c.base);
        EXPECT_EQ(mentionDeNote(d(c.note), d(c.seuil), d(c.base), c.compensation, c.planchers),
                  QString::fromUtf8(c.mention));
    }
}

TEST(CalculsDiplome, codesDesMentions)
{
    const QList<std::pair<const char*, int>> cas{{"RTB", 4}, {"RB", 3}, {"RAB", 2}, {"RP", 1}, {"RC", 5},
                                                 {"Aj", 6},  {"Rj", 7}, {"#", 0},   {"", 0},   {"rp", 0}};
    for (const auto& [texte, code] : cas)
        EXPECT_EQ(construireMention(QString::fromUtf8(texte)), code) << texte;
}

TEST(CalculsDiplome, regleDeSelection)
{
    // 9.5/20 beside 20/20: the mean is RB, the rule fails it.
    EXPECT_EQ(calculee({note("9.5"), note("20")}, 1).mention, "RB");
    EXPECT_EQ(calculee({note("9.5"), note("20")}, 2).mention, "Aj");
    // Half the base is enough: 15/30.
    EXPECT_EQ(calculee({note("15", 30), note("20")}, 2).mention, "RB");
    // A semester not acquired fails the row whatever its mark.
    Semestre nonAcquis = note("14");
    nonAcquis.fondParallele = Fond::Rouge;
    EXPECT_EQ(calculee({nonAcquis, note("14")}, 2).mention, "Aj");
    EXPECT_EQ(calculee({nonAcquis, note("14")}, 1).mention, "RB");
    // Excluded semesters and exemptions without mark are not examined.
    Semestre exclu = note("2", 20, false);
    exclu.fondParallele = Fond::Rouge;
    EXPECT_EQ(calculee({exclu, exemption(), note("14")}, 2).mention, "RB");
}

TEST(CalculsDiplome, compensationAnnuelle)
{
    struct Cas {
        const char* nom;
        Semestre s5, s6;
        int marqueur;
    };
    Semestre rouge = note("12");
    rouge.fondParallele = Fond::Rouge;
    Semestre orangeNote = exemption("12");
    const QList<Cas> cas{
        {"moyenne de 10", note("8"), note("12"), 1},
        {"moyenne sous 10", note("8"), note("11.9"), 2},
        {"bases differentes", note("18", 30), note("8"), 1},
        {"bases differentes sous 10", note("17.9", 30), note("8"), 2},
        {"dernier sans resultat", note("14"), sansResultat(), 2},
        {"non acquis", note("8"), rouge, 2},
        {"absence", note("20"), note("ABI"), 2},
        {"exemption sans note", note("20"), exemption(), 2},
        {"exemption notee", note("8"), orangeNote, 1},
        {"sans note", note("20"), note(""), 2},
        // Not counted as 0 either: a text that is no mark is never compensated.
        {"texte qui n'est pas une note", note("20"), note("?"), 2},
        // Compensation is not about the average: excluded semesters are compensated too.
        {"exclus", note("8", 20, false), note("12", 20, false), 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Semestre s1 = note("3");
        s1.marqueur = 2;
        LigneDiplome l = ligne({s1, note("3"), note("3"), note("3"), c.s5, c.s6});
        compenserAnnee(l, 3, Options{}, kAbsences);
        EXPECT_EQ(l.semestres[4].marqueur, c.marqueur);
        EXPECT_EQ(l.semestres[5].marqueur, c.marqueur);
        // Only the level's two semesters get markers.
        EXPECT_EQ(l.semestres[0].marqueur, 2);
        EXPECT_EQ(l.semestres[2].marqueur, 0);
    }

    // Off: both markers back to 0.
    LigneDiplome l = ligne({note("8"), note("12")});
    l.semestres[0].marqueur = l.semestres[1].marqueur = 1;
    Options sans;
    sans.compensationAnnuelle = 2;
    compenserAnnee(l, 1, sans, kAbsences);
    EXPECT_EQ(l.semestres[0].marqueur, 0);
    EXPECT_EQ(l.semestres[1].marqueur, 0);

    // A row short of the level's last semester: asked but not granted.
    LigneDiplome courte = ligne({note("8"), note("12"), note("14")});
    compenserAnnee(courte, 2, Options{}, kAbsences);
    EXPECT_EQ(courte.semestres[2].marqueur, 2);
    EXPECT_EQ(courte.semestres[0].marqueur, 0);
}

TEST(CalculsDiplome, calculerLigneLaisseLesLignesValideesEtNonSelectionnees)
{
    LigneDiplome validee = ligne({note("8"), note("12")});
    validee.etatSauve = 2;
    validee.mention = QStringLiteral("RB");
    validee.moyenne = QStringLiteral("14.00");
    EXPECT_FALSE(calculerLigne(validee, 1, Options{}, kAbsences, kQuatre));
    EXPECT_FALSE(forcer(validee, kAbsences));
    EXPECT_FALSE(vider(validee));
    EXPECT_EQ(validee.mention, "RB");
    EXPECT_EQ(validee.moyenne, "14.00");
    EXPECT_EQ(validee.semestres[0].marqueur, 0);

    LigneDiplome nonSelectionnee = ligne({note("8"), note("12")});
    nonSelectionnee.selection = false;
    EXPECT_FALSE(calculerLigne(nonSelectionnee, 1, Options{}, kAbsences, kQuatre));
    EXPECT_EQ(nonSelectionnee.moyenne, "");

    LigneDiplome l = ligne({note("8"), note("12")});
    EXPECT_TRUE(calculerLigne(l, 1, Options{}, kAbsences, kQuatre));
    EXPECT_EQ(l.semestres[0].marqueur, 1);
    EXPECT_EQ(l.moyenne, "10.00");
    EXPECT_EQ(l.mention, "RP");
}

TEST(CalculsDiplome, forcerPuisTitre)
{
    LigneDiplome echec = calculee({note("8"), note("9")});
    ASSERT_EQ(echec.mention, "Aj");
    EXPECT_EQ(decisionTitre(echec), DecisionTitre::Rien);
    EXPECT_TRUE(forcer(echec, kAbsences));
    EXPECT_EQ(echec.mention, "Rj");
    EXPECT_EQ(construireMention(echec.mention), 7);
    EXPECT_EQ(decisionTitre(echec), DecisionTitre::Accorder);
    EXPECT_FALSE(forcer(echec, kAbsences)); // already forced

    // Without a mark there is nothing to force.
    LigneDiplome absent = calculee({note("8"), note("ABI")});
    ASSERT_EQ(absent.mention, "Aj");
    EXPECT_FALSE(forcer(absent, kAbsences));
    EXPECT_EQ(absent.mention, "Aj");

    LigneDiplome nonSelectionnee = calculee({note("8"), note("9")});
    nonSelectionnee.selection = false;
    EXPECT_FALSE(forcer(nonSelectionnee, kAbsences));

    // Passed rows are not forced.
    LigneDiplome admis = calculee({note("12")});
    EXPECT_FALSE(forcer(admis, kAbsences));
    EXPECT_EQ(admis.mention, "RAB");
}

TEST(CalculsDiplome, decisionDuTitre)
{
    LigneDiplome l = calculee({note("14")});
    EXPECT_EQ(decisionTitre(l), DecisionTitre::Accorder);
    // Waiting: never granted by computation; a title already ticked is put to the user.
    l.attente = true;
    EXPECT_EQ(decisionTitre(l), DecisionTitre::Rien);
    l.titre = true;
    EXPECT_EQ(decisionTitre(l), DecisionTitre::DemanderAnnulation);
    // No mention: the same.
    LigneDiplome sans = calculee({note("")});
    sans.titre = true;
    EXPECT_EQ(decisionTitre(sans), DecisionTitre::DemanderAnnulation);
    sans.titre = false;
    EXPECT_EQ(decisionTitre(sans), DecisionTitre::Rien);
    // A validated row's title is still decided.
    LigneDiplome validee = ligne({});
    validee.etatSauve = 1;
    validee.mention = QStringLiteral("RC");
    EXPECT_EQ(decisionTitre(validee), DecisionTitre::Accorder);
}

TEST(CalculsDiplome, viderLaLigne)
{
    LigneDiplome l = ligne({note("8"), note("12")});
    calculerLigne(l, 1, Options{}, kAbsences, kQuatre);
    l.titre = true;
    EXPECT_TRUE(vider(l));
    EXPECT_EQ(l.mention, "");
    EXPECT_EQ(l.moyenne, "");
    EXPECT_EQ(l.points, "");
    EXPECT_EQ(l.bases, "");
    EXPECT_EQ(l.semestres[0].marqueur, 0);
    EXPECT_EQ(l.semestres[1].marqueur, 0);
    EXPECT_FALSE(l.titre);
}

} // namespace
