// The jury's computations checked against values worked out by hand, one table per rule: the unit
// and semester marks, the mention of a mark, the mentions of a row, the compensation rules, the
// eliminations, the credits, the credit constraint, the access-diploma quota and the exceptional
// rule. Each row says why its expected texts are what they are.
//
// A cell is written as a text with prefixes for its state: "o|" exempted (orange), "v|" green,
// "b|" not registered (brown, tag 0), "j|" yellow, "r|" registered with a negative key, and "n|"
// for a unit or element that is not counted (a header value).
#include "CalculsJury.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

#include <functional>

using namespace jury;

namespace {

Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }
// A number as the grid writes it: the tests compare texts, not the way a number is formatted.
QString n(const char* t) { return texteDe(d(t)); }

QList<PlancherMention> quatrePlanchers()
{
    return {{d("10"), 1, "P"}, {d("12"), 2, "AB"}, {d("14"), 3, "B"}, {d("16"), 4, "TB"}};
}

struct Saisie {
    QString texte;
    Etat etat = Etat::Normal;
    bool inscrit = true;
    bool compte = true;
    bool clefNegative = false;
};

Saisie lire(const char* s)
{
    Saisie r;
    QString t = QString::fromUtf8(s ? s : "");
    while (t.size() >= 2 && t[1] == QLatin1Char('|')) {
        switch (t[0].toLatin1()) {
        case 'o': r.etat = Etat::Exempte; break;
        case 'v': r.etat = Etat::Vert; break;
        case 'b': r.etat = Etat::NonInscrit; r.inscrit = false; break;
        case 'j': r.etat = Etat::Jaune; break;
        case 'n': r.compte = false; break;
        case 'r': r.clefNegative = true; break;
        }
        t = t.mid(2);
    }
    r.texte = t;
    return r;
}

Unite unite(const char* coefficient = "1", const char* seuil = "10", const char* base = "20", const char* credits = "6")
{
    Unite u;
    u.coefficient = d(coefficient);
    u.seuil = d(seuil);
    u.base = d(base);
    u.credits = d(credits);
    return u;
}

Element element(const char* coefficient = "1", const char* seuil = "10", const char* base = "20", const char* credits = "3")
{
    Element e;
    e.coefficient = d(coefficient);
    e.seuil = d(seuil);
    e.base = d(base);
    e.credits = d(credits);
    return e;
}

// A grid built left to right: units with their elements, a-la-carte units after the boundary,
// then the compensation rules.
struct Grille {
    Plan plan;
    QList<int> ue;         // column A of each unit
    QList<QList<int>> ec;  // the element columns of each unit
    QList<int> regles;     // the result column of each rule

    Grille()
    {
        plan.planchers = quatrePlanchers();
        plan.constantes.calculFinal = true;
    }

    int ajouter(Unite u, QList<Element> ecs = {}, bool carte = false)
    {
        if (!ue.isEmpty() || carte) {
            const int s = plan.ajouterSeparateur();
            if (carte && plan.bordCarte < 0)
                plan.bordCarte = s;
        }
        const int i = int(ue.size());
        u.code = QStringLiteral("UE%1").arg(i + 1);
        ue << plan.ajouterUnite(u);
        QList<int> colonnes;
        int j = 0;
        for (Element e : ecs) {
            e.code = QStringLiteral("EC%1%2").arg(i + 1).arg(++j);
            colonnes << plan.ajouterElement(e);
        }
        ec << colonnes;
        return i;
    }

    int regle(const QList<int>& unites, bool obligatoire = false, bool finale = false, const char* seuil = "10",
              const char* base = "20")
    {
        if (regles.isEmpty())
            plan.ajouterSeparateur();
        Regle r;
        r.seuil = d(seuil);
        r.base = d(base);
        r.obligatoire = obligatoire;
        r.finale = finale;
        for (int i : unites) {
            const Unite& u = U(i);
            r.unites << UniteDeRegle{u.code, u.colonneC(), u.comptee};
        }
        regles << plan.ajouterRegle(r);
        return int(regles.size()) - 1;
    }

    const Unite& U(int i) const { return *plan.uniteDe(ue[i]); }

    // Every cell registered (key 100 + column).
    Ligne ligne() const
    {
        Ligne l = ligneVide(plan);
        for (int c = 0; c < plan.nombreDeColonnes(); ++c)
            if (plan.genre(c) != Genre::Separateur)
                l.cellules[c].tag = 100 + c;
        return l;
    }
};

void poser(Cellule& c, const Saisie& s)
{
    c.texte = s.texte;
    c.etat = s.etat;
    if (!s.inscrit)
        c.tag = 0;
    else if (s.clefNegative)
        c.tag = -11;
}

void poser(Ligne& l, int colonne, const char* s) { poser(l.cellules[colonne], lire(s)); }

// The state of a unit goes to its four cells; the text goes to the cell of the given column (C by
// default).
void poserUe(Ligne& l, const Unite& u, const char* s, int colonne = -1)
{
    const Saisie x = lire(s);
    for (int c = u.colonneA; c <= u.colonneD(); ++c) {
        Saisie etat = x;
        etat.texte = l.cellules[c].texte;
        poser(l.cellules[c], etat);
    }
    l.cellules[colonne < 0 ? u.colonneC() : colonne].texte = x.texte;
}

void semestreExempte(Ligne& l)
{
    for (Cellule& c : l.semestre)
        c.etat = Etat::Exempte;
}

QString texte(const Ligne& l, int colonne) { return l.cellules[colonne].texte; }

// ---------------------------------------------------------------- unit mark

// One unit (base 20, pass mark 10) of two elements: coefficient 2 then 1, both on base 20.
struct CasNoteUe {
    const char* nom;
    const char* e1;
    const char* e2;
    const char* ue; // the unit's state and the mark already in its cell
    const char* jury;
    const char* attendu;
};

TEST(CasNoteUe, MoyennePondereeDesElements)
{
    const CasNoteUe cas[] = {
        // (12×2 + 8×1) × 20 / (20×2 + 20×1) = 640 / 60 = 10.666…
        {"weighted mean brought to the unit base", "12", "8", "", "", "10.67"},
        // 12×2 × 20 / (20×2) = 12
        {"exempted element without mark adds nothing", "12", "o|", "", "", "12.00"},
        // (24 + 6) × 20 / 60 = 10
        {"exempted element with a mark counts", "12", "o|6", "", "", "10.00"},
        {"one absent element makes the unit absent", "15", "ABS", "", "", "ABS"},
        {"the first absence met decides: ABJ then ABS", "ABJ", "ABS", "", "", "ABJ"},
        {"an absence before a missing mark", "ABS", "", "", "", "ABS"},
        // the walk stops at the missing mark before it meets the absence
        {"a missing mark before an absence leaves the unit empty", "", "ABS", "9.00", "", ""},
        {"registered element without mark empties the unit", "12", "", "9.00", "", ""},
        {"unregistered element is passed over", "12", "b|", "", "", "12.00"},
        {"green element of a unit that is not green is passed over", "12", "v|4", "", "", "12.00"},
        // (12×2 + 6×1) × 20 / 60 = 10
        {"green unit counts its green elements", "v|12", "v|6", "v|", "", "10.00"},
        {"green unit counts its plain elements too", "v|12", "6", "v|", "", "10.00"},
        // 10.666… + 1 = 11.666…
        {"unit jury points are added", "12", "8", "", "1", "11.67"},
        {"jury points on a unit left without mark", "12", "", "", "1", ""},
        {"jury points on an absent unit", "ABS", "8", "", "1", "ABS"},
        {"exempted unit is not recomputed", "12", "8", "o|7.00", "", "7.00"},
        {"unregistered unit is not recomputed", "12", "8", "b|7.00", "", "7.00"},
        {"yellow unit cell is not recomputed", "12", "8", "j|7.00", "", "7.00"},
    };
    for (const CasNoteUe& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        g.ajouter(unite(), {element("2"), element("1")});
        Ligne l = g.ligne();
        poserUe(l, g.U(0), c.ue);
        poser(l, g.ec[0][0], c.e1);
        poser(l, g.ec[0][1], c.e2);
        l.cellules[g.U(0).colonneD()].texte = QString::fromUtf8(c.jury);
        calculerModule(g.plan, l, g.ec[0][0]);
        EXPECT_EQ(texte(l, g.U(0).colonneC()), QString::fromUtf8(c.attendu));
    }
}

// Variants of the plan or of the student's own values, each on its own small grid.
struct CasNoteUeVariante {
    const char* nom;
    std::function<void(Grille&)> plan;
    std::function<void(const Grille&, Ligne&)> ligne;
    const char* attendu;
};

// The marks of the two elements of the first unit.
std::function<void(const Grille&, Ligne&)> noter(const char* a, const char* b)
{
    return [a, b](const Grille& g, Ligne& l) {
        poser(l, g.ec[0][0], a);
        poser(l, g.ec[0][1], b);
    };
}

TEST(CasNoteUe, BasesCoefficientsBonusEtValeursIndividuelles)
{
    const auto deuxElements = [](Grille& g) { g.ajouter(unite(), {element("2"), element("1")}); };
    const CasNoteUeVariante cas[] = {
        // (5 + 10) × 20 / (10×1 + 20×1) = 300 / 30 = 10
        {"elements on bases 10 and 20, unit on 20",
         [](Grille& g) { g.ajouter(unite("1", "10", "20"), {element("1", "5", "10"), element("1")}); },
         noter("5", "10"), "10.00"},
        // (5 + 10) × 30 / 30 = 15
        {"the same unit on base 30",
         [](Grille& g) { g.ajouter(unite("1", "15", "30"), {element("1", "5", "10"), element("1")}); },
         noter("5", "10"), "15.00"},
        // weights all 0: no mark (a mark of 0 would fail every student of such a unit)
        {"elements of coefficient 0", [](Grille& g) { g.ajouter(unite(), {element("0"), element("0")}); },
         noter("12", "14"), ""},
        {"an uncounted element is passed over, even without mark",
         [](Grille& g) {
             Element e = element("1");
             e.compte = false;
             g.ajouter(unite(), {element("2"), e});
         },
         noter("12", ""), "12.00"},
        // 10.666… + 0.5 = 11.166…
        {"bonifiable unit takes the units' bonus, whatever the semester's bonus kind",
         [](Grille& g) {
             Unite u = unite();
             u.bonifiable = true;
             g.ajouter(u, {element("2"), element("1")});
             g.plan.constantes.bonifiable = 0;
         },
         [](const Grille& g, Ligne& l) {
             poser(l, g.ec[0][0], "12");
             poser(l, g.ec[0][1], "8");
             l.bonifications[1] = QStringLiteral("0.5");
         },
         "11.17"},
        // 10.666… + 0.5 + 1 = 12.166…
        {"bonus then jury points",
         [](Grille& g) {
             Unite u = unite();
             u.bonifiable = true;
             g.ajouter(u, {element("2"), element("1")});
         },
         [](const Grille& g, Ligne& l) {
             poser(l, g.ec[0][0], "12");
             poser(l, g.ec[0][1], "8");
             l.bonifications[1] = QStringLiteral("0.5");
             l.cellules[g.U(0).colonneD()].texte = QStringLiteral("1");
         },
         "12.17"},
        {"a unit that is not bonifiable ignores the units' bonus", deuxElements,
         [](const Grille& g, Ligne& l) {
             poser(l, g.ec[0][0], "12");
             poser(l, g.ec[0][1], "8");
             l.bonifications[1] = QStringLiteral("0.5");
         },
         "10.67"},
        // the unit's own base 30: 32 × 30 / 60 = 16
        {"the student's own unit base", deuxElements,
         [](const Grille& g, Ligne& l) {
             noter("12", "8")(g, l);
             l.individuel = true;
             l.comptageUe << Comptage(100 + g.U(0).colonneC(), "30", "1", "UE1");
         },
         "16.00"},
        // second element on its own base 10: (12×2 + 5×1) × 20 / (40 + 10) = 580 / 50 = 11.6
        {"the student's own element base", deuxElements,
         [](const Grille& g, Ligne& l) {
             noter("12", "5")(g, l);
             l.individuel = true;
             l.comptageEc << Comptage(100 + g.ec[0][1], "10", "1", "EC12", "10");
         },
         "11.60"},
        {"an individual record of another code falls back to the header", deuxElements,
         [](const Grille& g, Ligne& l) {
             noter("12", "8")(g, l);
             l.individuel = true;
             l.comptageEc << Comptage(100 + g.ec[0][1], "10", "1", "EC99", "10");
         },
         "10.67"},
        {"individual records are not looked at when the counting tag is white", deuxElements,
         [](const Grille& g, Ligne& l) {
             noter("12", "8")(g, l);
             l.individuel = false;
             l.comptageEc << Comptage(100 + g.ec[0][1], "10", "1", "EC12", "10");
         },
         "10.67"},
        // the NaN coefficient: the missing mark does not empty the unit; 24 × 20 / 40 = 12
        {"coefficient NaN: a missing mark adds nothing", deuxElements,
         [](const Grille& g, Ligne& l) {
             noter("12", "")(g, l);
             l.individuel = true;
             l.comptageEc << Comptage(100 + g.ec[0][1], "20", "NaN", "EC12", "10");
         },
         "12.00"},
        // NaN read as a number is 0: the mark weighs nothing; 24 × 20 / 40 = 12
        {"coefficient NaN: a mark weighs nothing", deuxElements,
         [](const Grille& g, Ligne& l) {
             noter("12", "2")(g, l);
             l.individuel = true;
             l.comptageEc << Comptage(100 + g.ec[0][1], "20", "NaN", "EC12", "10");
         },
         "12.00"},
        // half away from zero: (10 + 10.01) / 2 = 10.005 shows 10.01
        {"rounding of the shown mark", [](Grille& g) { g.ajouter(unite(), {element("1"), element("1")}); },
         noter("10", "10.01"), "10.01"},
    };
    for (const CasNoteUeVariante& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        c.plan(g);
        Ligne l = g.ligne();
        c.ligne(g, l);
        calculerModule(g.plan, l, g.ec[0][0]);
        EXPECT_EQ(texte(l, g.U(0).colonneC()), QString::fromUtf8(c.attendu));
    }
}

TEST(CasNoteUe, NoteSaisieEtPointsDeJury)
{
    // The unit's mark may be typed: the jury points go on the typed mark, and a second edit of the
    // points starts again from the typed mark.
    Grille g;
    g.plan.constantes.possibiliteUe = true;
    g.ajouter(unite(), {element("2"), element("1")});
    const Unite& u = g.U(0);
    Ligne l = g.ligne();
    poser(l, g.ec[0][0], "12");
    poser(l, g.ec[0][1], "8");
    l.cellules[u.colonneC()].texte = QStringLiteral("12");
    l.cellules[u.colonneD()].texte = QStringLiteral("1");
    calculerModule(g.plan, l, u.colonneD());
    EXPECT_EQ(texte(l, u.colonneC()), "13.00"); // 12 + 1
    l.cellules[u.colonneD()].texte = QStringLiteral("2");
    calculerModule(g.plan, l, u.colonneD());
    EXPECT_EQ(texte(l, u.colonneC()), "14.00"); // 12 + 2, not 13 + 2

    // Typing the mark itself: 12 + 2.
    Ligne l2 = g.ligne();
    poser(l2, g.ec[0][0], "12");
    poser(l2, g.ec[0][1], "8");
    l2.cellules[u.colonneC()].texte = QStringLiteral("12");
    l2.cellules[u.colonneD()].texte = QStringLiteral("2");
    calculerModule(g.plan, l2, u.colonneC());
    EXPECT_EQ(texte(l2, u.colonneC()), "14.00");

    // An element edited: the unit comes from its elements even when typing is allowed.
    Ligne l3 = g.ligne();
    poser(l3, g.ec[0][0], "12");
    poser(l3, g.ec[0][1], "8");
    l3.cellules[u.colonneC()].texte = QStringLiteral("15");
    calculerModule(g.plan, l3, g.ec[0][1]);
    EXPECT_EQ(texte(l3, u.colonneC()), "10.67");

    // Without the right to type, an edit of the unit's own mark is recomputed from the elements.
    Grille h;
    h.ajouter(unite(), {element("2"), element("1")});
    Ligne l4 = h.ligne();
    poser(l4, h.ec[0][0], "12");
    poser(l4, h.ec[0][1], "8");
    l4.cellules[h.U(0).colonneC()].texte = QStringLiteral("15");
    calculerModule(h.plan, l4, h.U(0).colonneC());
    EXPECT_EQ(texte(l4, h.U(0).colonneC()), "10.67");
}

// ---------------------------------------------------------------- semester mark

// Three units on base 20, their marks typed into their mark cells.
struct CasNoteSemestre {
    const char* nom;
    std::array<const char*, 3> notes;
    std::array<const char*, 3> coefficients;
    int bonifiable;
    const char* bonus;
    const char* jury;
    const char* attendu;
};

TEST(CasNoteSemestre, MoyenneDesUnites)
{
    const CasNoteSemestre cas[] = {
        // (10 + 12 + 14) × 20 / 60 = 12
        {"coefficient-weighted mean", {"10", "12", "14"}, {"1", "1", "1"}, 0, "", "", "12.00"},
        // (10×1 + 12×2 + 14×1) × 20 / 80 = 48 × 20 / 80 = 12
        {"coefficients weigh the marks", {"10", "12", "14"}, {"1", "2", "1"}, 0, "", "", "12.00"},
        // (10 + 13×2) × 20 / 60 = 12
        {"a weight of 2", {"10", "13", "14"}, {"1", "2", "0"}, 0, "", "", "12.00"},
        {"first absence left to right: ABJ then ABS", {"ABJ", "ABS", "12"}, {"1", "1", "1"}, 0, "", "", "ABJ"},
        {"first absence left to right: ABS then ABJ", {"ABS", "ABJ", "12"}, {"1", "1", "1"}, 0, "", "", "ABS"},
        // the absences are looked for over all units before any mark is read
        {"an absence after a missing mark", {"", "ABS", "12"}, {"1", "1", "1"}, 0, "", "", "ABS"},
        {"a missing unit mark", {"10", "", "12"}, {"1", "1", "1"}, 0, "", "", ""},
        {"brown unit with ABS is left out", {"b|ABS", "12", "14"}, {"1", "1", "1"}, 0, "", "", "13.00"},
        {"green unit is left out", {"v|20", "12", "14"}, {"1", "1", "1"}, 0, "", "", "13.00"},
        {"green unit with ABS is left out", {"v|ABS", "12", "14"}, {"1", "1", "1"}, 0, "", "", "13.00"},
        {"uncounted unit is left out", {"n|ABS", "12", "14"}, {"1", "1", "1"}, 0, "", "", "13.00"},
        // coefficient 0, mark 0: (12 + 14) × 20 / 40 = 13
        {"exempted unit without mark weighs nothing", {"o|", "12", "14"}, {"1", "1", "1"}, 0, "", "", "13.00"},
        // (8 + 12 + 13) / 3 = 11
        {"exempted unit with a mark counts", {"o|8", "12", "13"}, {"1", "1", "1"}, 0, "", "", "11.00"},
        // weights all 0: no mark
        {"coefficients summing to 0", {"10", "12", "14"}, {"0", "0", "0"}, 0, "", "", ""},
        {"every unit unregistered: no mark", {"b|10", "b|12", "b|14"}, {"1", "1", "1"}, 0, "", "", ""},
        // 12 + 0.5
        {"semester jury points", {"10", "12", "14"}, {"1", "1", "1"}, 0, "", "0.5", "12.50"},
        {"a bonus without bonus kind is ignored", {"10", "12", "14"}, {"1", "1", "1"}, 0, "3", "", "12.00"},
        // S = 300, W = 600: (300 + 10) × 20 / 600 = 10.333…
        {"bonus on the total", {"10", "10", "10"}, {"10", "10", "10"}, 2, "10", "", "10.33"},
        // 10 + 10
        {"bonus on the mark", {"10", "10", "10"}, {"10", "10", "10"}, 1, "10", "", "20.00"},
        // 10 + 10 + 0.25
        {"bonus on the mark then jury points", {"10", "10", "10"}, {"10", "10", "10"}, 1, "10", "0.25", "20.25"},
        // (10.01 + 10 + 10) / 3 = 10.00333…
        {"rounded down when shown", {"10.01", "10", "10"}, {"1", "1", "1"}, 0, "", "", "10.00"},
        // (10.01 + 10.005 + 10) / 3 = 10.005: half away from zero
        {"half rounded away from zero when shown", {"10.01", "10.005", "10"}, {"1", "1", "1"}, 0, "", "", "10.01"},
    };
    for (const CasNoteSemestre& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        g.plan.constantes.bonifiable = c.bonifiable;
        for (int i = 0; i < 3; ++i) {
            Unite u = unite(c.coefficients[i]);
            u.comptee = lire(c.notes[i]).compte;
            g.ajouter(u);
        }
        Ligne l = g.ligne();
        for (int i = 0; i < 3; ++i)
            poserUe(l, g.U(i), c.notes[i]);
        l.semestre[Ligne::Note].texte = QStringLiteral("15.55");
        l.bonifications[0] = QString::fromUtf8(c.bonus);
        l.semestre[Ligne::PointsJury].texte = QString::fromUtf8(c.jury);
        calculerDiplome(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Note].texte, QString::fromUtf8(c.attendu));
    }
}

TEST(CasNoteSemestre, SemestreNonCalculeBaseIndividuelleEtRegleDuSite)
{
    const auto troisUnites = [](Grille& g) {
        for (int i = 0; i < 3; ++i)
            g.ajouter(unite());
    };
    const auto notes = [](Grille& g, Ligne& l, std::array<const char*, 3> n) {
        for (int i = 0; i < 3; ++i)
            poserUe(l, g.U(i), n[i]);
    };
    {
        SCOPED_TRACE("exempted semester: nothing computed");
        Grille g;
        troisUnites(g);
        Ligne l = g.ligne();
        notes(g, l, {"10", "12", "14"});
        semestreExempte(l);
        l.semestre[Ligne::Note].texte = QStringLiteral("9.00");
        calculerDiplome(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Note].texte, "9.00");
    }
    {
        SCOPED_TRACE("typed semester mark: nothing computed");
        Grille g;
        troisUnites(g);
        g.plan.constantes.calculFinal = false;
        Ligne l = g.ligne();
        notes(g, l, {"10", "12", "14"});
        l.semestre[Ligne::Note].texte = QStringLiteral("9.00");
        calculerDiplome(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Note].texte, "9.00");
    }
    {
        // 36 × 30 / 60 = 18
        SCOPED_TRACE("the student's own semester base 30");
        Grille g;
        troisUnites(g);
        Ligne l = g.ligne();
        notes(g, l, {"10", "12", "14"});
        l.individuel = true;
        l.baseSemestre = QStringLiteral("30");
        calculerDiplome(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Note].texte, "18.00");
        EXPECT_EQ(recupererComptagePourSemestre(g.plan, l), d("30"));
        l.individuel = false;
        EXPECT_EQ(recupererComptagePourSemestre(g.plan, l), d("20"));
    }
    {
        // the first unit weighs 3: (30 + 12 + 14) × 20 / 100 = 11.2
        SCOPED_TRACE("the student's own unit coefficient");
        Grille g;
        troisUnites(g);
        Ligne l = g.ligne();
        notes(g, l, {"10", "12", "14"});
        l.individuel = true;
        l.comptageUe << Comptage(100 + g.U(0).colonneC(), "20", "3", "UE1");
        calculerDiplome(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Note].texte, "11.20");
    }

    struct Site {
        const char* nom;
        std::array<const char*, 4> notes;
        std::array<const char*, 4> coefficients;
        bool carte; // the last two units after the a-la-carte boundary
        bool regle;
        int bonifiable;
        const char* bonus;
        const char* maximum;
        const char* attendu;
    };
    const Site sites[] = {
        // S1 = 84 + 72 = 156, W1 = 12; mean of the second group (120 + 192) / 24 = 13, W2 = 24 cut to
        // 30 - 12 = 18: (13 × 18 + 156) / 30 = 13
        {"site rule: a-la-carte mean, coefficients cut to 30", {"14", "12", "10", "16"}, {"6", "6", "12", "12"}, true,
         true, 0, "", "20", "13.00"},
        // S1 = 120 + 48 = 168, W1 = 12; second mean 13, W2 18: (234 + 168) / 30 = 13.4
        {"site rule: a-la-carte mean weighs the cut coefficient", {"20", "8", "10", "16"}, {"6", "6", "12", "12"}, true,
         true, 0, "", "20", "13.40"},
        // the plain rule on the same marks: 480 × 20 / 720 = 13.333…
        {"the plain rule on the same marks", {"20", "8", "10", "16"}, {"6", "6", "12", "12"}, true, false, 0, "", "20",
         "13.33"},
        // one group only: mean 480 / 36 = 13.333…, W2 cut to 30: 13.333… × 30 / 30
        {"site rule without a-la-carte section: the weighted mean", {"20", "8", "10", "16"}, {"6", "6", "12", "12"},
         false, true, 0, "", "20", "13.33"},
        // the units' scale is kept: no scaling to base 30
        {"site rule on a semester base of 30", {"14", "12", "10", "16"}, {"6", "6", "12", "12"}, true, true, 0, "",
         "30", "13.00"},
        {"site rule ignores the bonus on the total", {"14", "12", "10", "16"}, {"6", "6", "12", "12"}, true, true, 2,
         "5", "20", "13.00"},
        // 13 + 1
        {"site rule takes the bonus on the mark", {"14", "12", "10", "16"}, {"6", "6", "12", "12"}, true, true, 1, "1",
         "20", "14.00"},
    };
    for (const Site& s : sites) {
        SCOPED_TRACE(s.nom);
        Grille g;
        g.plan.constantes.regleSite = s.regle;
        g.plan.constantes.bonifiable = s.bonifiable;
        g.plan.constantes.maximum = d(s.maximum);
        for (int i = 0; i < 4; ++i)
            g.ajouter(unite(s.coefficients[i]), {}, s.carte && i == 2);
        Ligne l = g.ligne();
        for (int i = 0; i < 4; ++i)
            poserUe(l, g.U(i), s.notes[i]);
        l.bonifications[0] = QString::fromUtf8(s.bonus);
        calculerDiplome(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Note].texte, QString::fromUtf8(s.attendu));
    }
}

TEST(CasNoteSemestre, Bonifications)
{
    Grille g;
    g.ajouter(unite());
    Ligne l = g.ligne();
    l.bonifications = {QStringLiteral("2"), QStringLiteral("1.5")};
    g.plan.constantes.bonifiable = 0;
    EXPECT_EQ(recupererBonification(g.plan, l, 0), d("0")); // no bonus kind
    EXPECT_EQ(recupererBonification(g.plan, l, 1), d("1.5")); // the units' bonus needs no kind
    g.plan.constantes.bonifiable = 1;
    EXPECT_EQ(recupererBonification(g.plan, l, 0), d("2"));
    l.bonifications = {QString(), QString()};
    EXPECT_EQ(recupererBonification(g.plan, l, 0), d("0"));
    EXPECT_EQ(recupererBonification(g.plan, l, 1), d("0"));
}

// ---------------------------------------------------------------- mention of a mark

struct CasMention {
    const char* nom;
    const char* note;
    const char* seuil;
    const char* base;
    bool compense;
    const char* code;
    int stocke;
};

TEST(CasMention, MentionDeNote)
{
    const CasMention cas[] = {
        {"a mark on a floor reaches it", "12", "10", "20", false, "AB", 2},
        {"the fourth floor", "16", "10", "20", false, "TB", 4},
        {"the top of the scale", "20", "10", "20", false, "TB", 4},
        {"the pass mark gets the first floor", "10", "10", "20", false, "P", 1},
        // 13.999 shows 14.00
        {"rounded mark reaches the third floor", "13.999", "10", "20", false, "B", 3},
        // 9.996 shows 10.00, which is not below 10
        {"rounded mark reaches the pass mark", "9.996", "10", "20", false, "P", 1},
        // 9.995 shows 10.00 (half away from zero)
        {"half rounded away from zero", "9.995", "10", "20", false, "P", 1},
        // 11.995 shows 12.00
        {"half rounded up to a floor", "11.995", "10", "20", false, "AB", 2},
        {"just under a floor", "11.994", "10", "20", false, "P", 1},
        {"below the pass mark", "9.99", "10", "20", false, "Aj", 6},
        {"below the pass mark, compensated", "9.99", "10", "20", true, "RC", 5},
        // factor 1.5: floors 15, 18, 21, 24
        {"base 30 below its pass mark", "14", "15", "30", false, "Aj", 6},
        {"base 30 at its pass mark", "15", "15", "30", false, "P", 1},
        {"base 30 just below the scaled second floor", "17.99", "15", "30", false, "P", 1},
        {"base 30 on the scaled second floor", "18", "15", "30", false, "AB", 2},
        {"base 30 on the scaled third floor", "21", "15", "30", false, "B", 3},
        {"base 30 on the scaled fourth floor", "24", "15", "30", false, "TB", 4},
        // factor 30.1 / 20 = 1.505 rounds to 1.51: second floor 12 × 1.51 = 18.12 > 18.1
        {"the factor is rounded before it scales the floors", "18.1", "15", "30.1", false, "P", 1},
        // factor 13.3 / 20 = 0.665 rounds to 0.67 (half away): second floor 8.04 > 8; the lowest
        // floor is min(6.7, 6.65) = 6.65
        {"the factor is rounded half away from zero", "8", "6.65", "13.3", false, "P", 1},
        // the lowest floor falls to the pass mark: min(10, 8) = 8
        {"a pass mark below the first floor", "9", "8", "20", false, "P", 1},
        {"at a pass mark below the first floor", "8", "8", "20", false, "P", 1},
        {"under a pass mark below the first floor", "7.99", "8", "20", false, "Aj", 6},
        {"a pass mark above the first floor", "11", "12", "20", false, "Aj", 6},
        {"a pass mark on the second floor", "12", "12", "20", false, "AB", 2},
        // base 0: every floor scales to 0
        {"base 0 at the pass mark gets the fourth floor", "10", "10", "0", false, "TB", 4},
        {"base 0 below the pass mark", "9", "10", "0", false, "Aj", 6},
    };
    const EchelleMentions echelle(quatrePlanchers());
    for (const CasMention& c : cas) {
        SCOPED_TRACE(c.nom);
        const Mention m = mentionDeNote(d(c.note), d(c.seuil), d(c.base), quatrePlanchers(), c.compense);
        EXPECT_EQ(m.code, QString::fromUtf8(c.code));
        EXPECT_EQ(m.codeStocke, c.stocke);
        const Mention e = echelle.mention(d(c.note), d(c.seuil), d(c.base), c.compense);
        EXPECT_EQ(e.code, QString::fromUtf8(c.code));
        EXPECT_EQ(e.codeStocke, c.stocke);
    }
}

TEST(CasMention, NombreDePlanchersEtCodes)
{
    QList<PlancherMention> cinq = quatrePlanchers();
    cinq << PlancherMention{d("18"), 7, "EX"};
    EXPECT_EQ(mentionDeNote(d("19"), d("10"), d("20"), cinq, false).code, "TB"); // never the fifth
    const QList<PlancherMention> deux{{d("10"), 1, "P"}, {d("12"), 2, "AB"}};
    EXPECT_EQ(mentionDeNote(d("19"), d("10"), d("20"), deux, false).code, "AB");
    const QList<PlancherMention> un{{d("10"), 1, "P"}};
    EXPECT_EQ(mentionDeNote(d("19"), d("10"), d("20"), un, false).code, "P");
    EXPECT_EQ(mentionDeNote(d("9"), d("8"), d("20"), un, false).code, "P"); // min(10, 8)

    EXPECT_EQ(codeDeMention("RC", quatrePlanchers()), 5);
    EXPECT_EQ(codeDeMention("Aj", quatrePlanchers()), 6);
    EXPECT_EQ(codeDeMention("", quatrePlanchers()), 0);
    EXPECT_EQ(codeDeMention("Admis", quatrePlanchers()), 0);
    EXPECT_EQ(codeDeMention("B", quatrePlanchers()), 3);
    // a floor's own code wins over the fixed codes
    const QList<PlancherMention> ajPlancher{{d("10"), 9, "Aj"}};
    EXPECT_EQ(codeDeMention("Aj", ajPlancher), 9);
}

// ---------------------------------------------------------------- mentions of a row

// Three units (base 20, pass mark 10), the semester mark typed.
struct CasMentions {
    const char* nom;
    std::array<const char*, 3> notes;
    const char* coefficient; // of every unit
    const char* semestre;
    const char* attenduSemestre;
    std::array<const char*, 3> attendus; // the unit mentions
};

TEST(CasMentions, SemestreEtUnites)
{
    const CasMentions cas[] = {
        // T = 60 cut to 20
        {"floors of the semester and units", {"12", "14", "16"}, "1", "12", "AB", {"AB", "B", "TB"}},
        {"absent semester", {"12", "12", "12"}, "1", "ABS", "Aj", {"AB", "AB", "AB"}},
        {"justified absent semester", {"12", "12", "12"}, "1", "ABJ", "Aj", {"AB", "AB", "AB"}},
        {"semester without mark", {"12", "12", "12"}, "1", "", "", {"AB", "AB", "AB"}},
        // the unrounded mark is compared with the pass mark before any rounding
        {"typed semester mark of 9.996", {"12", "12", "12"}, "1", "9.996", "Aj", {"AB", "AB", "AB"}},
        // 13.999 shows 14.00
        {"typed semester mark of 13.999", {"12", "12", "12"}, "1", "13.999", "B", {"AB", "AB", "AB"}},
        {"absent unit", {"ABS", "12", "12"}, "1", "12", "Aj", {"Aj", "AB", "AB"}},
        {"justified absent unit", {"ABJ", "12", "12"}, "1", "12", "Aj", {"Aj", "AB", "AB"}},
        {"unit without mark", {"", "12", "12"}, "1", "12", "AB", {"", "AB", "AB"}},
        // 9.996 is below 10 before the rounding
        {"unit mark of 9.996", {"9.996", "12", "12"}, "1", "12", "Aj", {"Aj", "AB", "AB"}},
        {"exempted unit with a mark", {"o|14", "12", "12"}, "1", "12", "AB", {"B", "AB", "AB"}},
        {"exempted unit without mark", {"o|", "12", "12"}, "1", "12", "AB", {"", "AB", "AB"}},
        {"exempted failed unit fails the semester", {"o|8", "12", "12"}, "1", "12", "Aj", {"Aj", "AB", "AB"}},
        {"green unit gets its mention", {"v|14", "12", "12"}, "1", "12", "AB", {"B", "AB", "AB"}},
        {"green failed unit does not fail the semester", {"v|8", "12", "12"}, "1", "12", "AB", {"Aj", "AB", "AB"}},
        {"uncounted failed unit does not fail the semester", {"n|8", "12", "12"}, "1", "12", "AB", {"Aj", "AB", "AB"}},
        // a brown unit keeps whatever its mention cell held, and that is not read
        {"brown unit is left alone", {"b|8", "12", "12"}, "1", "12", "AB", {"Aj", "AB", "AB"}},
        // T = 3 × 20 × 0.25 = 15: factor 0.75, floors 7.5, 9, 10.5, 12
        {"weighted base below the semester base scales the floors", {"12", "12", "12"}, "0.25", "10.5", "B",
         {"AB", "AB", "AB"}},
        // T = 0 gives no mention; below the pass mark it is still "Aj"
        {"no counted unit: no mention", {"b|", "b|", "b|"}, "1", "10", "", {"Aj", "Aj", "Aj"}},
        {"no counted unit, below the pass mark", {"b|", "b|", "b|"}, "1", "9.99", "Aj", {"Aj", "Aj", "Aj"}},
        // the exempted unit without mark weighs 0: T = 2 × 20 × 0.25 = 10, floors 5, 6, 7, 8
        {"exempted unit without mark leaves the weighted base", {"o|", "12", "12"}, "0.25", "10", "TB",
         {"", "AB", "AB"}},
    };
    for (const CasMentions& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        g.plan.constantes.calculFinal = false;
        for (int i = 0; i < 3; ++i) {
            Unite u = unite(c.coefficient);
            u.comptee = lire(c.notes[i]).compte;
            g.ajouter(u);
        }
        Ligne l = g.ligne();
        for (int i = 0; i < 3; ++i) {
            poserUe(l, g.U(i), c.notes[i]);
            if (lire(c.notes[i]).etat == Etat::NonInscrit)
                l.cellules[g.U(i).colonneB()].texte = QStringLiteral("Aj");
        }
        l.semestre[Ligne::Note].texte = QString::fromUtf8(c.semestre);
        l.semestre[Ligne::Mention].texte = QStringLiteral("x");
        calculerMentions(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, QString::fromUtf8(c.attenduSemestre));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(texte(l, g.U(i).colonneB()), QString::fromUtf8(c.attendus[i])) << "unit " << i + 1;
    }
}

TEST(CasMentions, BaseIndividuelleSemestreExempteEtNoteCalculee)
{
    {
        // the header's pass mark 10 stays; the floors are scaled to the student's base 30: 15, 18, 21, 24
        SCOPED_TRACE("the student's own unit base");
        Grille g;
        g.plan.constantes.calculFinal = false;
        g.ajouter(unite());
        g.ajouter(unite());
        Ligne l = g.ligne();
        poserUe(l, g.U(0), "18");
        poserUe(l, g.U(1), "14");
        l.individuel = true;
        l.comptageUe << Comptage(100 + g.U(0).colonneC(), "30", "1", "UE1")
                     << Comptage(100 + g.U(1).colonneC(), "30", "1", "UE2");
        l.semestre[Ligne::Note].texte = QStringLiteral("12");
        calculerMentions(g.plan, l);
        EXPECT_EQ(texte(l, g.U(0).colonneB()), "AB");
        EXPECT_EQ(texte(l, g.U(1).colonneB()), "P"); // 14 is past the pass mark 10 but below 15
    }
    {
        SCOPED_TRACE("exempted semester: nothing written, the blocked mark kept");
        Grille g;
        g.plan.constantes.elimination = d("5");
        g.ajouter(unite());
        Ligne l = g.ligne();
        poserUe(l, g.U(0), "4");
        l.cellules[g.U(0).colonneB()].texte = QStringLiteral("x");
        semestreExempte(l);
        l.semestre[Ligne::Note].texte = QStringLiteral("4");
        l.semestre[Ligne::Mention].texte = QStringLiteral("x");
        l.bloquee = true;
        calculerMentions(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, "x");
        EXPECT_EQ(texte(l, g.U(0).colonneB()), "x");
        EXPECT_TRUE(l.bloquee);
    }
    {
        // units 9.992 and 10 on a pass mark of 9 are both "P"; the semester (9.992 + 10) / 2 =
        // 9.996 shows 10.00 and is read back as shown, so it passes
        SCOPED_TRACE("computed semester mark read back as shown");
        Grille g;
        g.ajouter(unite("1", "9"));
        g.ajouter(unite("1", "9"));
        Ligne l = g.ligne();
        poserUe(l, g.U(0), "9.992");
        poserUe(l, g.U(1), "10");
        calculerSemestre(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Note].texte, "10.00");
        EXPECT_EQ(texte(l, g.U(0).colonneB()), "P");
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, "P");
    }
}

// ---------------------------------------------------------------- eliminations

// One unit (pass mark 5) of one element; the semester pass mark is 7.
struct CasElimination {
    const char* nom;
    const char* eliminationSemestre;
    const char* eliminationUe;
    const char* eliminationEc;
    const char* ue;      // "n|" for a unit that is not counted
    const char* ec;      // "n|" for an element that is not counted
    const char* semestre;
    bool bloque;
    const char* mentionUe;
    const char* mentionSemestre;
};

TEST(CasElimination, NotesEliminatoires)
{
    // units on pass mark 5: 12 gets "AB", 6 gets "P" (the lowest floor falls to 5)
    const CasElimination cas[] = {
        {"semester mark equal to its elimination mark", "8", "-1", "-1", "12", "12", "8", true, "AB", "Aj"},
        // 8.01 ≥ 7: lowest floor min(10, 7) = 7
        {"semester mark above its elimination mark", "8", "-1", "-1", "12", "12", "8.01", false, "AB", "P"},
        {"unit mark equal to its elimination mark", "-1", "6", "-1", "6", "6", "12", true, "Aj", "Aj"},
        {"unit mark above its elimination mark", "-1", "6", "-1", "6.01", "6", "12", false, "P", "AB"},
        // no counted unit left: a weighted base of 0 gives the semester no mention
        {"uncounted unit: the unit fails, not the semester", "-1", "6", "-1", "n|6", "6", "12", true, "Aj", ""},
        {"absent unit is not eliminating", "-1", "6", "-1", "ABS", "ABS", "12", false, "Aj", "Aj"},
        {"eliminating element under a passed unit", "-1", "-1", "5", "12", "5", "12", true, "Aj", "Aj"},
        {"uncounted eliminating element", "-1", "-1", "5", "12", "n|5", "12", false, "AB", "AB"},
        {"brown eliminating element", "-1", "-1", "5", "12", "b|5", "12", false, "AB", "AB"},
        {"green eliminating element", "-1", "-1", "5", "12", "v|5", "12", false, "AB", "AB"},
        {"absent element is not eliminating", "-1", "-1", "5", "12", "ABS", "12", false, "AB", "AB"},
        {"an elimination mark of -1 never eliminates", "-1", "-1", "-1", "12", "0", "12", false, "AB", "AB"},
        {"eliminating element of an uncounted unit", "-1", "-1", "5", "n|12", "5", "12", true, "Aj", ""},
        // the unit's own mark is looked at only when its mention is not "Aj" yet: 4 < 5 fails it
        // first, and the blocked mark is not set by it
        {"failed unit under its elimination mark", "-1", "4", "-1", "4", "4", "12", false, "Aj", "Aj"},
    };
    for (const CasElimination& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        g.plan.constantes.calculFinal = false;
        g.plan.constantes.minimum = d("7");
        g.plan.constantes.elimination = d(c.eliminationSemestre);
        Unite u = unite("1", "5");
        u.elimination = d(c.eliminationUe);
        u.comptee = lire(c.ue).compte;
        Element e = element();
        e.elimination = d(c.eliminationEc);
        e.compte = lire(c.ec).compte;
        g.ajouter(u, {e});
        Ligne l = g.ligne();
        poserUe(l, g.U(0), c.ue);
        poser(l, g.ec[0][0], c.ec);
        l.semestre[Ligne::Note].texte = QString::fromUtf8(c.semestre);
        l.bloquee = !c.bloque; // the rule sets it either way
        calculerMentions(g.plan, l);
        EXPECT_EQ(l.bloquee, c.bloque);
        EXPECT_EQ(texte(l, g.U(0).colonneB()), QString::fromUtf8(c.mentionUe));
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, QString::fromUtf8(c.mentionSemestre));
    }

    Grille g;
    EXPECT_TRUE(estEliminatoire(g.plan, QStringLiteral("5"), d("5")));
    EXPECT_TRUE(estEliminatoire(g.plan, QStringLiteral("4,5"), d("5")));
    EXPECT_FALSE(estEliminatoire(g.plan, QStringLiteral("5.01"), d("5")));
    EXPECT_FALSE(estEliminatoire(g.plan, QStringLiteral("ABS"), d("5")));
    EXPECT_FALSE(estEliminatoire(g.plan, QStringLiteral("ABJ"), d("5")));
    EXPECT_FALSE(estEliminatoire(g.plan, QString(), d("5")));
    EXPECT_FALSE(estEliminatoire(g.plan, QStringLiteral("0"), d("-1")));
}

TEST(CasElimination, UniteCompenseePuisEliminee)
{
    // 8 is compensated by the rule (8 + 13 = 21 ≥ 20), then its mark equals its elimination mark:
    // a mention other than "Aj" is checked, so it fails again and blocks the student.
    Grille g;
    g.plan.constantes.calculFinal = false;
    Unite u = unite();
    u.elimination = d("8");
    g.ajouter(u);
    g.ajouter(unite());
    g.regle({0, 1});
    Ligne l = g.ligne();
    poserUe(l, g.U(0), "8");
    poserUe(l, g.U(1), "13");
    l.semestre[Ligne::Note].texte = QStringLiteral("12");
    calculerMentions(g.plan, l);
    EXPECT_EQ(texte(l, g.regles[0]), "Admis");
    EXPECT_EQ(texte(l, g.U(0).colonneB()), "Aj");
    EXPECT_TRUE(l.bloquee);
    EXPECT_EQ(l.semestre[Ligne::Mention].texte, "Aj");
}

// ---------------------------------------------------------------- compensation rules

struct SpecRegle {
    QList<int> unites;
    bool obligatoire = false;
    bool finale = false;
    const char* seuil = "10";
    const char* base = "20";
};

// Units on base 20, pass mark 10, coefficient 1; units after the boundary index are a la carte.
struct CasRegle {
    const char* nom;
    QList<const char*> notes;
    QList<SpecRegle> regles;
    const char* semestre;
    QList<std::pair<const char*, const char*>> resultats; // per rule: result, total
    QList<const char*> mentions;                          // per unit
    const char* mentionSemestre;
    int carte = -1; // index of the first unit a la carte
    int bonifiable = 0;
    const char* bonus = "";
    const char* jury = "";
};

TEST(CasRegle, ReglesDeCompensation)
{
    const QList<CasRegle> cas = {
        // N = 8 + 13 = 21, W = 40, h = 10 × 40 / 20 = 20
        {"optional rule met compensates its failed unit", {"8", "13"}, {{{0, 1}}}, "10.5", {{"Admis", "21.00"}},
         {"RC", "AB"}, "P"},
        // N = 6 + 13 = 19 < 20; the last rule met no absence, so every rule compensates
        {"optional rule not met still compensates when the last rule met no absence", {"6", "13"}, {{{0, 1}}}, "10.5",
         {{"", "19.00"}}, {"RC", "AB"}, "P"},
        {"mandatory rule not met fails the semester", {"6", "13"}, {{{0, 1}, true}}, "10.5", {{"", "19.00"}},
         {"Aj", "AB"}, "Aj"},
        // R1 and R3 mandatory met, R2 mandatory not met (6 + 12 = 18), R4 optional met: R1 compensates
        // (before the first failing mandatory rule), R3 does not, R4 does
        {"mandatory rules compensate up to the first that fails",
         {"8", "13", "6", "12", "9", "12", "9", "12"},
         {{{0, 1}, true}, {{2, 3}, true}, {{4, 5}, true}, {{6, 7}}},
         "12",
         {{"Admis", "21.00"}, {"", "18.00"}, {"Admis", "21.00"}, {"Admis", "21.00"}},
         {"RC", "AB", "Aj", "AB", "Aj", "AB", "RC", "AB"},
         "Aj"},
        // all mandatory rules met, last rule without absence: the optional rule not met compensates too
        {"all mandatory rules met: every rule compensates", {"8", "13", "6", "13"}, {{{0, 1}, true}, {{2, 3}}}, "12",
         {{"Admis", "21.00"}, {"", "19.00"}}, {"RC", "AB", "RC", "AB"}, "AB"},
        // the last rule met an absence: P is NO, the optional rule not met compensates nothing
        {"last rule meets an absence", {"6", "13", "ABS"}, {{{0, 1}}, {{2}}}, "12", {{"", "19.00"}, {"", ""}},
         {"Aj", "AB", "Aj"}, "Aj"},
        {"rule of unregistered units stays empty", {"b|", "b|", "12"}, {{{0, 1}}}, "12", {{"", ""}}, {"", "", "AB"},
         "AB"},
        {"rule whose only counted unit is absent", {"ABS", "n|5"}, {{{0, 1}}}, "12", {{"", ""}}, {"Aj", "Aj"}, "Aj"},
        // the exempted unit without mark adds base 0: N = 20, W = 40, h = 20, a tie meets the rule
        {"exempted unit without mark lowers the threshold", {"o|", "9", "11"}, {{{0, 1, 2}}}, "10",
         {{"Admis", "20.00"}}, {"", "RC", "P"}, "P"},
        // h = 4.75 × 40 / 10 = 19 and N = 19
        {"rule pass mark on its own base", {"8", "11"}, {{{0, 1}, false, false, "4.75", "10"}}, "12",
         {{"Admis", "19.00"}}, {"RC", "P"}, "AB"},
        // 9.995 + 10 = 19.995 shows 20.00, read back: 20 ≥ 20
        {"rule total read back as shown", {"9.995", "10"}, {{{0, 1}, true}}, "12", {{"Admis", "20.00"}},
         {"RC", "P"}, "AB"},
        // green unit passed over: N = 8 + 13, W = 40; a green "Aj" is not compensated
        {"green unit neither counts nor is compensated", {"v|6", "8", "13"}, {{{0, 1, 2}}}, "12",
         {{"Admis", "21.00"}}, {"Aj", "RC", "AB"}, "AB"},
        // 19 + 2 × 40 / 20 = 23
        {"final rule with a bonus on the mark", {"8", "11"}, {{{0, 1}, true, true}}, "12", {{"Admis", "23.00"}},
         {"RC", "P"}, "AB", -1, 1, "2"},
        {"the same rule not final takes no bonus", {"8", "11"}, {{{0, 1}, true, false}}, "12", {{"", "19.00"}},
         {"Aj", "P"}, "Aj", -1, 1, "2"},
        // 19 + 2
        {"final rule with a bonus on the total", {"8", "11"}, {{{0, 1}, true, true}}, "12", {{"Admis", "21.00"}},
         {"RC", "P"}, "AB", -1, 2, "2"},
        // 19 + 0.5 × 40 / 20 = 20, for any rule
        {"semester jury points scaled to the rule's weights", {"8", "11"}, {{{0, 1}, true}}, "12",
         {{"Admis", "20.00"}}, {"RC", "P"}, "AB", -1, 0, "", "0.5"},
        // the a-la-carte unit adds: N = 8 + 13 = 21, W = 40
        {"final rule takes the a-la-carte units", {"8", "13"}, {{{0}, true, true}}, "12", {{"Admis", "21.00"}},
         {"RC", "AB"}, "AB", 1},
        // N = 8, W = 20, h = 10
        {"a rule that is not final leaves them out", {"8", "13"}, {{{0}, true}}, "12", {{"", "8.00"}}, {"Aj", "AB"},
         "Aj", 1},
        // N = 8 + 9 = 17 < 20, but the last rule met no absence: the rule's unit and, the rule being
        // final, the failed a-la-carte unit are compensated
        {"final rule compensates the a-la-carte units", {"8", "9"}, {{{0}, false, true}}, "12", {{"", "17.00"}},
         {"RC", "RC"}, "AB", 1},
        {"an absent a-la-carte unit empties a final rule", {"8", "ABS"}, {{{0}, false, true}}, "12", {{"", ""}},
         {"Aj", "Aj"}, "Aj", 1},
    };
    for (const CasRegle& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        g.plan.constantes.calculFinal = false;
        g.plan.constantes.bonifiable = c.bonifiable;
        for (int i = 0; i < c.notes.size(); ++i) {
            Unite u = unite();
            u.comptee = lire(c.notes[i]).compte;
            g.ajouter(u, {}, i == c.carte);
        }
        for (const SpecRegle& r : c.regles)
            g.regle(r.unites, r.obligatoire, r.finale, r.seuil, r.base);
        Ligne l = g.ligne();
        for (int i = 0; i < c.notes.size(); ++i)
            poserUe(l, g.U(i), c.notes[i]);
        for (int k : g.regles) {
            l.cellules[k].texte = QStringLiteral("x");
            l.cellules[k + 1].texte = QStringLiteral("x");
        }
        l.semestre[Ligne::Note].texte = QString::fromUtf8(c.semestre);
        l.semestre[Ligne::PointsJury].texte = QString::fromUtf8(c.jury);
        l.bonifications[0] = QString::fromUtf8(c.bonus);
        calculerMentions(g.plan, l);
        for (int k = 0; k < c.resultats.size(); ++k) {
            EXPECT_EQ(texte(l, g.regles[k]), QString::fromUtf8(c.resultats[k].first)) << "rule " << k + 1;
            EXPECT_EQ(texte(l, g.regles[k] + 1), QString::fromUtf8(c.resultats[k].second)) << "rule " << k + 1;
        }
        for (int i = 0; i < c.mentions.size(); ++i)
            EXPECT_EQ(texte(l, g.U(i).colonneB()), QString::fromUtf8(c.mentions[i])) << "unit " << i + 1;
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, QString::fromUtf8(c.mentionSemestre));
    }
}

// ---------------------------------------------------------------- credits

// Unit 1 (6 credits) of two elements (3 credits each, pass mark 10), unit 2 alike.
struct CasCredits {
    const char* nom;
    const char* mention1; // with unit 1's state
    const char* e11;
    const char* e12;
    const char* mention2;
    const char* e21;
    const char* e22;
    const char* credits1;
    const char* credits2;
    const char* semestre;
};

TEST(CasCredits, CreditsDesUnitesEtDuSemestre)
{
    const CasCredits cas[] = {
        {"failed unit gives the credits of its passed elements", "Aj", "12", "8", "b|", "b|", "b|", "3", "", "3"},
        {"passed unit gives its own credits", "P", "12", "8", "b|", "b|", "b|", "6", "", "6"},
        {"compensated unit gives its own credits", "RC", "8", "8", "b|", "b|", "b|", "6", "", "6"},
        {"exempted unit without mark gives its credits", "o|", "o|", "o|", "b|", "b|", "b|", "6", "", "6"},
        {"green unit shows its credits, the semester none", "v|P", "v|12", "v|12", "b|", "b|", "b|", "6", "", ""},
        {"nothing earned: empty credits", "Aj", "8", "8", "b|", "b|", "b|", "", "", ""},
        {"exempted element without mark gives its credits", "Aj", "o|", "8", "b|", "b|", "b|", "3", "", "3"},
        {"absent element gives nothing", "Aj", "ABS", "12", "b|", "b|", "b|", "3", "", "3"},
        {"green element of a failed unit shows in the unit only", "Aj", "v|12", "8", "b|", "b|", "b|", "3", "", ""},
        {"uncounted element gives nothing", "Aj", "n|12", "12", "b|", "b|", "b|", "3", "", "3"},
        // an uncounted unit is not credited as a whole: its elements are
        {"uncounted unit gives its passed elements", "n|P", "12", "8", "b|", "b|", "b|", "3", "", "3"},
        {"unit without mention gives its passed elements", "", "12", "", "b|", "b|", "b|", "3", "", "3"},
        {"unregistered unit gives nothing", "b|", "b|", "b|", "P", "12", "12", "", "6", "6"},
        // 6 + 3 + 3
        {"two units", "P", "12", "12", "Aj", "10", "10", "6", "6", "12"},
    };
    for (const CasCredits& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        for (auto [m, a, b] : {std::tuple{c.mention1, c.e11, c.e12}, std::tuple{c.mention2, c.e21, c.e22}}) {
            Unite u = unite();
            u.comptee = lire(m).compte;
            Element x = element(), y = element();
            x.compte = lire(a).compte;
            y.compte = lire(b).compte;
            g.ajouter(u, {x, y});
        }
        Ligne l = g.ligne();
        const std::array<std::array<const char*, 3>, 2> saisies{{{c.mention1, c.e11, c.e12}, {c.mention2, c.e21, c.e22}}};
        for (int i = 0; i < 2; ++i) {
            poserUe(l, g.U(i), saisies[i][0], g.U(i).colonneB());
            l.cellules[g.U(i).colonneA].texte = QStringLiteral("99");
            poser(l, g.ec[i][0], saisies[i][1]);
            poser(l, g.ec[i][1], saisies[i][2]);
        }
        l.semestre[Ligne::Credits].texte = QStringLiteral("99");
        calculerCredits(g.plan, l);
        const auto attendu = [](const char* t) { return *t ? n(t) : QString(); };
        EXPECT_EQ(texte(l, g.U(0).colonneA), lire(c.mention1).etat == Etat::NonInscrit ? QString() : attendu(c.credits1));
        EXPECT_EQ(texte(l, g.U(1).colonneA), lire(c.mention2).etat == Etat::NonInscrit ? QString() : attendu(c.credits2));
        EXPECT_EQ(l.semestre[Ligne::Credits].texte, attendu(c.semestre));
    }
}

TEST(CasCredits, SeuilsEtValeursIndividuelles)
{
    {
        SCOPED_TRACE("an element at its pass mark of 10.5");
        Grille g;
        g.ajouter(unite(), {element("1", "10.5"), element()});
        Ligne l = g.ligne();
        l.cellules[g.U(0).colonneB()].texte = QStringLiteral("Aj");
        poser(l, g.ec[0][0], "10.5");
        poser(l, g.ec[0][1], "8");
        calculerCredits(g.plan, l);
        EXPECT_EQ(texte(l, g.U(0).colonneA), n("3"));
        EXPECT_EQ(l.semestre[Ligne::Credits].texte, n("3"));
    }
    {
        SCOPED_TRACE("exempted semester: nothing");
        Grille g;
        g.ajouter(unite(), {element(), element()});
        Ligne l = g.ligne();
        l.cellules[g.U(0).colonneB()].texte = QStringLiteral("P");
        semestreExempte(l);
        l.semestre[Ligne::Credits].texte = QStringLiteral("7");
        calculerCredits(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Credits].texte, "7");
    }
    {
        SCOPED_TRACE("an individual element record with an empty base never credits");
        Grille g;
        g.ajouter(unite(), {element(), element()});
        Ligne l = g.ligne();
        l.cellules[g.U(0).colonneB()].texte = QStringLiteral("Aj");
        poser(l, g.ec[0][0], "12");
        poser(l, g.ec[0][1], "8");
        l.individuel = true;
        l.comptageEc << Comptage(100 + g.ec[0][0], "", "1", "EC11", "10.00\n1.00\n20.00\n-1.00");
        calculerCredits(g.plan, l);
        EXPECT_EQ(texte(l, g.U(0).colonneA), QString());
        EXPECT_EQ(l.semestre[Ligne::Credits].texte, QString());
    }
    {
        // pass 5 on the student's base 10: 6 passes
        SCOPED_TRACE("an individual element record with its own base and pass mark");
        Grille g;
        g.ajouter(unite(), {element(), element()});
        Ligne l = g.ligne();
        l.cellules[g.U(0).colonneB()].texte = QStringLiteral("Aj");
        poser(l, g.ec[0][0], "6");
        poser(l, g.ec[0][1], "8");
        l.individuel = true;
        l.comptageEc << Comptage(100 + g.ec[0][0], "10", "1", "EC11", "5.00\n1.00\n10.00\n-1.00");
        calculerCredits(g.plan, l);
        EXPECT_EQ(texte(l, g.U(0).colonneA), n("3"));
        EXPECT_EQ(l.semestre[Ligne::Credits].texte, n("3"));
    }
    {
        // the pass text is the header's row 1 after " * ": its leading number, 10, is the pass mark;
        // the unit is (4 + 8) / 2 = 6, failed, and no element reaches 10
        SCOPED_TRACE("individual values on both elements, marks 4 and 8");
        Grille g;
        g.ajouter(unite(), {element(), element()});
        Ligne l = g.ligne();
        poser(l, g.ec[0][0], "4");
        poser(l, g.ec[0][1], "8");
        l.individuel = true;
        l.comptageEc << Comptage(100 + g.ec[0][0], "20", "1", "EC11", "10.00\n1.00\n20.00\n-1.00")
                     << Comptage(100 + g.ec[0][1], "20", "1", "EC12", "10.00\n1.00\n20.00\n-1.00");
        calculerLigneEntiere(g.plan, l);
        EXPECT_EQ(texte(l, g.U(0).colonneC()), "6.00");
        EXPECT_EQ(texte(l, g.U(0).colonneB()), "Aj");
        EXPECT_EQ(texte(l, g.U(0).colonneA), QString());
        EXPECT_EQ(l.semestre[Ligne::Credits].texte, QString());
    }
}

TEST(CasCredits, NoteExacteDeLUnite)
{
    // 9.99 and 10: the unit is 9.995, shown 10.00, and stays 9.995 for its mention (failed), so
    // its credits are those of the element at 10; the semester shows 10.00 but fails with it.
    Grille g;
    g.ajouter(unite(), {element(), element()});
    Ligne l = g.ligne();
    poser(l, g.ec[0][0], "9.99");
    poser(l, g.ec[0][1], "10");
    calculerLigneEntiere(g.plan, l);
    EXPECT_EQ(texte(l, g.U(0).colonneC()), "10.00");
    EXPECT_EQ(texte(l, g.U(0).colonneB()), "Aj");
    EXPECT_EQ(texte(l, g.U(0).colonneA), n("3"));
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "10.00");
    EXPECT_EQ(l.semestre[Ligne::Mention].texte, "Aj");
    EXPECT_EQ(l.semestre[Ligne::Credits].texte, n("3"));

    // 10.005, 10.005 and 10 (exact) give (30.01 / 3) = 10.0033…, not the 10.01 of the shown marks
    Grille h;
    h.ajouter(unite(), {element(), element()});
    h.ajouter(unite(), {element(), element()});
    h.ajouter(unite(), {element()});
    Ligne m = h.ligne();
    for (int i = 0; i < 2; ++i) {
        poser(m, h.ec[i][0], "10");
        poser(m, h.ec[i][1], "10.01");
    }
    poser(m, h.ec[2][0], "10");
    calculerLigneEntiere(h.plan, m);
    EXPECT_EQ(texte(m, h.U(0).colonneC()), "10.01");
    EXPECT_EQ(m.semestre[Ligne::Note].texte, "10.00");
}

// ---------------------------------------------------------------- credit constraint

struct CasContrainte {
    const char* nom;
    int contraignant;
    const char* credits;
    const char* mention;
    const char* attenduCredits;
    const char* attenduMention;
};

TEST(CasContrainte, ContrainteDeCredits)
{
    const CasContrainte cas[] = {
        {"credits below the semester's fail it", 1, "27", "B", "27", "Aj"},
        {"credits reaching the semester's", 1, "30", "B", "30", "B"},
        {"no credits at all", 1, "", "P", "", "Aj"},
        {"all or nothing: failed gives 0", 2, "27", "Aj", "0", "Aj"},
        {"all or nothing: no mention gives 0", 2, "27", "", "0", ""},
        {"all or nothing: any floor gives all", 2, "6", "P", "30", "P"},
        {"all or nothing: compensated gives all", 2, "6", "RC", "30", "RC"},
        {"no constraint", 0, "27", "B", "27", "B"},
    };
    for (const CasContrainte& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        g.plan.constantes.palier = d("30");
        g.plan.constantes.contraignant = c.contraignant;
        g.ajouter(unite());
        Ligne l = g.ligne();
        l.semestre[Ligne::Credits].texte = *c.credits ? n(c.credits) : QString();
        l.semestre[Ligne::Mention].texte = QString::fromUtf8(c.mention);
        calculerContrainte(g.plan, l);
        const QString credits = *c.attenduCredits ? n(c.attenduCredits) : QString();
        if (c.contraignant == 2)
            EXPECT_EQ(nombre(l.semestre[Ligne::Credits].texte), d(c.attenduCredits));
        else
            EXPECT_EQ(l.semestre[Ligne::Credits].texte, credits);
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, QString::fromUtf8(c.attenduMention));
    }
}

// ---------------------------------------------------------------- access-diploma quota

// Three units of two elements each; the quota is 6 registered, counted, not green elements.
struct CasDaeu {
    const char* nom;
    bool daeu;
    std::array<const char*, 6> elements;
    std::array<const char*, 3> unites; // states and mentions
    const char* attenduSemestre;
    std::array<const char*, 3> attendus;
};

TEST(CasDaeu, QuotaDElements)
{
    const CasDaeu cas[] = {
        {"six registered elements", true, {"", "", "", "", "", ""}, {"P", "AB", "Aj"}, "P", {"P", "AB", "Aj"}},
        {"five registered elements", true, {"b|", "", "", "", "", ""}, {"P", "AB", "P"}, "Aj", {"Aj", "Aj", "Aj"}},
        // the quota counts registrations, absences included
        {"absences still count", true, {"ABS", "ABS", "", "", "", ""}, {"Aj", "P", "P"}, "P", {"Aj", "P", "P"}},
        {"a negative registration key counts", true, {"r|", "", "", "", "", ""}, {"P", "P", "P"}, "P",
         {"P", "P", "P"}},
        {"a green element does not count", true, {"v|", "", "", "", "", ""}, {"P", "P", "P"}, "Aj",
         {"Aj", "Aj", "Aj"}},
        {"an uncounted element does not count", true, {"n|", "", "", "", "", ""}, {"P", "P", "P"}, "Aj",
         {"Aj", "Aj", "Aj"}},
        // exempted, green and brown unit mentions stay as they were
        {"exempted, green and brown units keep their mentions", true, {"b|", "", "", "", "", ""},
         {"o|P", "v|P", "b|P"}, "Aj", {"P", "P", "P"}},
        {"another speciality", false, {"b|", "", "", "", "", ""}, {"P", "P", "P"}, "P", {"P", "P", "P"}},
    };
    for (const CasDaeu& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        g.plan.constantes.daeu = c.daeu;
        g.plan.constantes.quotaDaeu = 6;
        for (int i = 0; i < 3; ++i) {
            Element a = element(), b = element();
            a.compte = lire(c.elements[2 * i]).compte;
            b.compte = lire(c.elements[2 * i + 1]).compte;
            g.ajouter(unite(), {a, b});
        }
        Ligne l = g.ligne();
        for (int i = 0; i < 3; ++i) {
            poserUe(l, g.U(i), c.unites[i], g.U(i).colonneB());
            poser(l, g.ec[i][0], c.elements[2 * i]);
            poser(l, g.ec[i][1], c.elements[2 * i + 1]);
        }
        l.semestre[Ligne::Mention].texte = QStringLiteral("P");
        calculerContrainteDaeu(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, QString::fromUtf8(c.attenduSemestre));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(texte(l, g.U(i).colonneB()), QString::fromUtf8(c.attendus[i])) << "unit " << i + 1;
    }
}

// ---------------------------------------------------------------- exceptional rule

// Two units (base 20, coefficient 1), the semester mark and the mentions already written.
struct CasExceptionnel {
    const char* nom;
    bool exceptionnel;
    int contraignant;
    const char* coefficient;
    std::array<const char*, 2> unites; // state, mention; marks are 12 (or empty for "o|")
    const char* semestre;
    const char* mention;
    const char* attenduSemestre;
    std::array<const char*, 2> attendus;
};

TEST(CasExceptionnel, RegleExceptionnelle)
{
    const CasExceptionnel cas[] = {
        // T = 40 cut to 20
        {"a passed mark over a failed unit", true, 0, "1", {"Aj", "AB"}, "10.5", "Aj", "P", {"RC", "AB"}},
        {"a failed mark", true, 0, "1", {"Aj", "AB"}, "9.5", "P", "Aj", {"Aj", "AB"}},
        {"with a credit constraint it does nothing", true, 1, "1", {"Aj", "AB"}, "10.5", "Aj", "Aj", {"Aj", "AB"}},
        {"not asked for", false, 0, "1", {"Aj", "AB"}, "10.5", "Aj", "Aj", {"Aj", "AB"}},
        {"absent semester", true, 0, "1", {"Aj", "AB"}, "ABS", "Aj", "Aj", {"Aj", "AB"}},
        {"semester without mark", true, 0, "1", {"Aj", "AB"}, "", "x", "x", {"Aj", "AB"}},
        {"exempted and green failed units stay failed", true, 0, "1", {"o|Aj", "v|Aj"}, "12", "Aj", "AB",
         {"Aj", "Aj"}},
        // T = 2 × 20 × 0.25 = 10: factor 0.5, floors 5, 6, 7, 8
        {"the weighted base scales the floors", true, 0, "0.25", {"Aj", "AB"}, "12", "Aj", "TB", {"RC", "AB"}},
    };
    for (const CasExceptionnel& c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        g.plan.constantes.exceptionnel = c.exceptionnel;
        g.plan.constantes.contraignant = c.contraignant;
        g.ajouter(unite(c.coefficient));
        g.ajouter(unite(c.coefficient));
        Ligne l = g.ligne();
        for (int i = 0; i < 2; ++i) {
            poserUe(l, g.U(i), c.unites[i], g.U(i).colonneB());
            l.cellules[g.U(i).colonneC()].texte = QStringLiteral("12");
        }
        l.semestre[Ligne::Note].texte = QString::fromUtf8(c.semestre);
        l.semestre[Ligne::Mention].texte = QString::fromUtf8(c.mention);
        l.bloquee = true;
        calculerExceptionnel(g.plan, l);
        EXPECT_EQ(l.semestre[Ligne::Mention].texte, QString::fromUtf8(c.attenduSemestre));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(texte(l, g.U(i).colonneB()), QString::fromUtf8(c.attendus[i])) << "unit " << i + 1;
        EXPECT_TRUE(l.bloquee); // never touched
    }
}

TEST(CasExceptionnel, RemplaceLeQuotaDansLaChaine)
{
    // The access-diploma quota fails the row (5 elements for 6), then the exceptional rule gives the
    // semester its floor back and the failed units "RC"; the credits stay as computed before.
    Grille g;
    g.plan.constantes.daeu = true;
    g.plan.constantes.quotaDaeu = 6;
    g.plan.constantes.exceptionnel = true;
    g.ajouter(unite(), {element(), element()});
    g.ajouter(unite(), {element(), element(), element()});
    Ligne l = g.ligne();
    for (int c : g.ec[0] + g.ec[1])
        poser(l, c, "12");
    calculerLigneEntiere(g.plan, l);
    EXPECT_EQ(l.semestre[Ligne::Note].texte, "12.00");
    EXPECT_EQ(l.semestre[Ligne::Mention].texte, "AB");
    EXPECT_EQ(texte(l, g.U(0).colonneB()), "RC");
    EXPECT_EQ(texte(l, g.U(1).colonneB()), "RC");
    EXPECT_EQ(l.semestre[Ligne::Credits].texte, n("12"));
}

// ---------------------------------------------------------------- entry points

TEST(CasEntrees, ColonnesEtBonusDesUnites)
{
    Grille g;
    g.ajouter(unite(), {element("2"), element("1")}); // UE1
    g.ajouter(unite(), {element()});                  // UE2 exempted
    g.ajouter(unite(), {element()});                  // UE3 green
    g.ajouter(unite());                               // UE4 without elements
    g.ajouter(unite(), {element(), element()});       // UE5, first element not followed
    Ligne l = g.ligne();
    poserUe(l, g.U(1), "o|");
    poserUe(l, g.U(2), "v|");
    poser(l, g.ec[4][0], "b|");
    EXPECT_EQ(colonnesPourBonificationUe(g.plan, l), (QList<int>{g.ec[0][0], g.ec[0][1], g.ec[4][1]}));

    // The compute action: on a unit's column A, B or D nothing; on its mark column the semester
    // chain without the units; on an element column its unit and the chain.
    Grille h;
    h.ajouter(unite(), {element("2"), element("1")});
    const Unite& u = h.U(0);
    const auto deuxLignes = [&] {
        QList<Ligne> lignes;
        for (int i = 0; i < 2; ++i) {
            Ligne x = h.ligne();
            poser(x, h.ec[0][0], "12");
            poser(x, h.ec[0][1], "8");
            x.cellules[u.colonneC()].texte = QStringLiteral("12");
            lignes << x;
        }
        return lignes;
    };
    for (int colonne : {u.colonneA, u.colonneB(), u.colonneD()}) {
        QList<Ligne> lignes = deuxLignes();
        calculerColonne(h.plan, lignes, colonne);
        for (const Ligne& x : lignes) {
            EXPECT_EQ(texte(x, u.colonneC()), "12") << colonne;
            EXPECT_EQ(x.semestre[Ligne::Note].texte, QString()) << colonne;
        }
    }
    QList<Ligne> lignes = deuxLignes();
    calculerColonne(h.plan, lignes, u.colonneC());
    for (const Ligne& x : lignes) {
        EXPECT_EQ(texte(x, u.colonneC()), "12");
        EXPECT_EQ(x.semestre[Ligne::Note].texte, "12.00");
        EXPECT_EQ(x.semestre[Ligne::Mention].texte, "AB");
    }
    lignes = deuxLignes();
    calculerColonne(h.plan, lignes, h.ec[0][1]);
    for (const Ligne& x : lignes) {
        EXPECT_EQ(texte(x, u.colonneC()), "10.67");
        EXPECT_EQ(x.semestre[Ligne::Note].texte, "10.67");
        EXPECT_EQ(x.semestre[Ligne::Mention].texte, "P");
    }
}

TEST(CasEntrees, MoyenneDeLaPromotion)
{
    Grille g;
    g.ajouter(unite());
    const auto moyenne = [&](QList<const char*> textes) {
        QList<Cellule> cellules;
        for (const char* t : textes) {
            Cellule c;
            poser(c, lire(t));
            cellules << c;
        }
        QList<const Cellule*> p;
        MoyenneDeColonne m(g.plan);
        for (const Cellule& c : cellules) {
            p << &c;
            m.ajouter(c);
        }
        const QString a = moyenneDeColonne(g.plan, p);
        EXPECT_EQ(m.texte(), a);
        return a;
    };
    // (10 + 12.5) / 2: absences, empty and brown cells left out
    EXPECT_EQ(moyenne({"10", "12.5", "ABS", "ABJ", "", "b|20"}), "11.25");
    EXPECT_EQ(moyenne({"ABS", "", "b|20"}), "0.00");
    // orange and green cells count: (8 + 12) / 2
    EXPECT_EQ(moyenne({"o|8", "v|12"}), "10.00");
    // (10 + 10.01) / 2 = 10.005, half away from zero
    EXPECT_EQ(moyenne({"10", "10.01"}), "10.01");
}

} // namespace
