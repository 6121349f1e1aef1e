// The diploma jury's award rules checked against values worked out by hand, one table per rule:
// the mention ladder, the mention codes, the diploma average and its mention, the selection rule,
// the annual compensation, the computing of a row, the forcing, the title and the clearing.
//
// A semester is written "flags|mark/base", the flags being i included (its header on),
// r blocking (red central cell), o exemption (orange central and parallel cells), n not acquired
// (red parallel cell), y light yellow (counted in an earlier average). A semester without any
// "mark/base" has no result: base 0, brown cells. "/20" is a result without a mark.
#include "CalculsDiplome.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

namespace diplome {
// Failures name the colour rather than dumping its bytes.
void PrintTo(Fond f, std::ostream* os)
{
    // The name is picked by the enumerator's integer value, so the table must follow the numeric
    // order of Fond. A colour added to the enum without a name here would index past the end.
    static const char* const noms[] = {"Blanc", "Rouge", "Orange", "Brun", "JauneClair", "RougeClair"};
    *os << noms[int(f)];
}
// GoogleTest finds PrintTo by argument-dependent lookup, which is why both overloads sit in
// namespace diplome rather than in the anonymous namespace below.
void PrintTo(DecisionTitre t, std::ostream* os)
{
    static const char* const noms[] = {"Accorder", "DemanderAnnulation", "Rien"};
    *os << noms[int(t)];
}
} // namespace diplome

using namespace diplome;

namespace {

// The parse result is dereferenced without a check, so the text has to be a valid decimal. A mark
// such as "ABI" therefore stays text in Semestre::texte and does not go through here.
Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

// Keeps the order given. The ladder ties each floor to a mention by its position, so callers list
// the floors from lowest to highest.
QList<Decimal> planchers(std::initializer_list<const char*> valeurs)
{
    QList<Decimal> r;
    for (const char* v : valeurs)
        r.append(d(v));
    return r;
}

// Floors on a base of 20 for "RP", "RAB", "RB" and "RTB", in that order: 14.00 reaches the third
// floor but not the fourth, hence "RB".
const QList<Decimal> quatre = planchers({"10", "12", "14", "16"});

// The two texts that stand for an absence in a mark cell. Either one ends up in the average cell
// in place of a number and leads to "Aj".
const Absences absences{QStringLiteral("ABI"), QStringLiteral("ABJ")};

// Turns the notation described at the top into a Semestre. "io|14/20" splits into the flags "io",
// the mark "14" and the base 20, giving an included semester with orange cells. A string without a
// bar has no flags.
Semestre sem(const char* s)
{
    Semestre r;
    QString t = QString::fromUtf8(s);
    // Without a bar the index is -1, so the mid(barre + 1) below starts at 0 and keeps the whole
    // text. For "i|12/20" the index is 1: the flags are "i" and the rest is "12/20".
    const qsizetype barre = t.indexOf(QLatin1Char('|'));
    const QString drapeaux = barre < 0 ? QString() : t.left(barre);
    t = t.mid(barre + 1);
    // The presence of the slash separates two cases that both lack a mark. "/20" gives index 0, so
    // an empty text with a base of 20; "i|" gives -1 and becomes a semester without result.
    const qsizetype oblique = t.lastIndexOf(QLatin1Char('/'));
    if (oblique < 0) {
        r.fond = r.fondParallele = Fond::Brun;
    } else {
        r.texte = t.left(oblique);
        r.base = d(t.mid(oblique + 1).toUtf8().constData());
    }
    // Flags run after the default colours and from left to right, so a later one can override an
    // earlier one: "on" would paint both cells orange, then the parallel one red. An unknown
    // letter is ignored without a failure.
    for (QChar c : drapeaux) {
        switch (c.toLatin1()) {
        case 'i': r.inclus = true; break;
        case 'r': r.fond = Fond::Rouge; break;
        case 'o': r.fond = r.fondParallele = Fond::Orange; break;
        case 'n': r.fondParallele = Fond::Rouge; break;
        case 'y': r.fond = Fond::JauneClair; break;
        }
    }
    return r;
}

// A selected row, not validated, holding the results of an earlier computing that the new one
// must replace.
LigneDiplome ligne(std::initializer_list<const char*> semestres)
{
    LigneDiplome l;
    for (const char* s : semestres)
        l.semestres.append(sem(s));
    // calculerLigne, forcer and vider refuse a row that is not selected, so the tests of a refusal
    // switch this off themselves.
    l.selection = true;
    // The average table expects none of these four values, so a cell that computing forgot to
    // overwrite makes the comparison fail.
    l.mention = QStringLiteral("RTB");
    l.moyenne = QStringLiteral("19.00");
    l.points = QStringLiteral("1.00");
    l.bases = QStringLiteral("2.00");
    return l;
}

// Markers in column order, so that one comparison checks the two semesters of the level and also
// that the other columns were left alone.
QList<int> marqueurs(const LigneDiplome& l)
{
    QList<int> r;
    for (const Semestre& s : l.semestres)
        r.append(s.marqueur);
    return r;
}

// Everything a row holds, to show that an operation left it alone.
QString instantane(const LigneDiplome& l)
{
    // Two snapshots are compared as text, before and after an operation that must refuse. A field
    // added to Semestre or LigneDiplome has to be added here too, or a change to it would go
    // unnoticed.
    QString r;
    for (const Semestre& s : l.semestres)
        r += QStringLiteral("[%1 %2 %3 %4 %5 %6]")
                 .arg(int(s.inclus))
                 .arg(s.texte, s.base.toString())
                 .arg(int(s.fond))
                 .arg(int(s.fondParallele))
                 .arg(s.marqueur);
    // The four texts go in through a single arg call, which substitutes them together, so a "%"
    // inside a cell is not taken for a marker. The later calls fill the lowest marker left, so
    // their order must match %5 to %10.
    r += QStringLiteral(" %1|%2|%3|%4 %5 %6 %7 %8 %9 %10")
             .arg(l.mention, l.moyenne, l.points, l.bases)
             .arg(int(l.fondMention))
             .arg(int(l.fondMoyenne))
             .arg(l.etatSauve)
             .arg(int(l.selection))
             .arg(int(l.attente))
             .arg(int(l.titre));
    return r;
}

// 2 turns the selection rule on and 1 turns it off. The other options keep their defaults.
Options avecRegle(int regleSelection)
{
    Options o;
    o.regleSelection = regleSelection;
    return o;
}

// What computing does to a selected row once the compensation is done: average then mention.
void moyenneEtMention(LigneDiplome& l, const Options& options = {})
{
    // The order matters: calculerMention reads the average cell, and the mention cell when the
    // average is empty. Called first, it would grade the 19.00 left by ligne and answer "RTB"
    // whatever the semesters hold.
    calculerMoyenne(l, absences);
    calculerMention(l, options, absences, quatre);
}

// ---------------------------------------------------------------------------------------------
// The mention ladder.

TEST(EchelleMention, PlanchersSeuilBaseEtDrapeau)
{
    struct Cas {
        // Numbers are kept as text and parsed by d, because a binary floating-point literal could
        // not hold a value such as 9.995 exactly, and the rounding cases depend on that last
        // digit.
        const char* note;
        const char* seuil;
        const char* base;
        // Chooses between the two answers below the threshold: 9.99 against 10 is "RC" when set
        // and "Aj" when not.
        bool compensation;
        // Always written on a base of 20, whatever the base of the mark. The ladder scales them by
        // base / 20 but takes the threshold as it is: with base 30, 17.99 is under 12 * 1.5 = 18
        // and over the threshold 15, hence "RP".
        QList<Decimal> planchers;
        const char* attendu;
    };
    // The shorter lists drop floors from the top, which puts the best mentions out of reach one by
    // one: 19 gives "RB" with three floors, 19.5 gives "RAB" with two and "RP" with one.
    const QList<Decimal> deux = planchers({"10", "12"});
    const QList<Decimal> trois = planchers({"10", "12", "14"});
    const QList<Decimal> un = planchers({"10"});
    // Many cases stand in pairs around a limit, such as 18 and 17.99 on base 30, so that a floor
    // compared with "greater than" instead of "at least" would fail.
    const Cas cas[] = {
        {"14.00", "10", "20", false, quatre, "RB"},
        {"13.999", "10", "20", false, quatre, "RB"},  // rounded to 14.00 first
        {"13.994", "10", "20", false, quatre, "RAB"}, // 13.99
        {"12", "10", "20", false, quatre, "RAB"},
        {"11.99", "10", "20", false, quatre, "RP"},
        {"10", "10", "20", false, quatre, "RP"},
        {"16.00", "10", "20", false, quatre, "RTB"},
        {"15.999", "10", "20", false, quatre, "RTB"}, // 16.00
        {"20", "10", "20", false, quatre, "RTB"},
        {"9.994", "10", "20", false, quatre, "Aj"},   // 9.99
        {"9.995", "10", "20", false, quatre, "RP"},   // a half goes up: 10.00
        {"0", "10", "20", false, quatre, "Aj"},
        {"9.99", "10", "20", true, quatre, "RC"},
        {"0", "10", "20", true, quatre, "RC"},
        {"12", "10", "20", true, quatre, "RAB"},      // the flag only speaks below the threshold
        // Fewer floors: the best mention is the one of the highest floor there is.
        {"19", "10", "20", false, trois, "RB"},
        {"13", "10", "20", false, trois, "RAB"},
        {"12", "10", "20", false, deux, "RAB"},
        {"19.5", "10", "20", false, deux, "RAB"},
        {"11.99", "10", "20", false, deux, "RP"},
        {"10", "10", "20", false, un, "RP"},
        {"19.5", "10", "20", false, un, "RP"},
        {"9.99", "10", "20", false, un, "Aj"},
        // A lowest floor above the threshold: the threshold is the pass floor.
        {"10.5", "10", "20", false, planchers({"11", "12", "14", "16"}), "RP"},
        // Base 30: factor 1.5, floors 15, 18, 21, 24; the threshold is given on that base.
        {"24", "15", "30", false, quatre, "RTB"},
        {"23.99", "15", "30", false, quatre, "RB"},
        {"21", "15", "30", false, quatre, "RB"},
        {"20.99", "15", "30", false, quatre, "RAB"},
        {"18", "15", "30", false, quatre, "RAB"},
        {"17.99", "15", "30", false, quatre, "RP"},
        {"15", "15", "30", false, quatre, "RP"},
        {"14.99", "15", "30", false, quatre, "Aj"},
        // Base 10: factor 0.5, floors 5, 6, 7, 8.
        {"8", "5", "10", false, quatre, "RTB"},
        {"7.99", "5", "10", false, quatre, "RB"},
        {"6", "5", "10", false, quatre, "RAB"},
        {"5", "5", "10", false, quatre, "RP"},
        {"4.99", "5", "10", true, quatre, "RC"},
        // No floor at all: the threshold is the pass floor.
        {"10", "10", "20", false, {}, "RP"},
        {"20", "10", "20", false, {}, "RP"},
        {"9.99", "10", "20", false, {}, "Aj"},
        {"9.99", "10", "20", true, {}, "RC"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 seuil %2 base %3 drapeau %4 planchers %5")
                         .arg(c.note, c.seuil, c.base)
                         .arg(int(c.compensation))
                         .arg(c.planchers.size())
                         .toStdString());
        EXPECT_EQ(mentionDeNote(d(c.note), d(c.seuil), d(c.base), c.compensation, c.planchers), QString::fromUtf8(c.attendu));
    }
}

// The match is exact: case and trailing spaces count, and a text outside the seven mentions gives
// 0, including the "#" that marks a row of exemptions. Codes rise with the quality of the mention
// from 1 to 4 only; "Aj" is 6, so a larger code does not mean a better result.
TEST(CodeMention, TexteVersCode)
{
    const struct {
        const char* texte;
        int code;
    } cas[] = {
        {"RTB", 4}, {"RB", 3}, {"RAB", 2}, {"RP", 1}, {"RC", 5}, {"Aj", 6}, {"Rj", 7},
        {"#", 0},   {"", 0},   {"rb", 0},  {"AJ", 0}, {"TB", 0}, {"RB ", 0},
    };
    for (const auto& c : cas)
        EXPECT_EQ(construireMention(QString::fromUtf8(c.texte)), c.code) << c.texte;
}

// ---------------------------------------------------------------------------------------------
// The diploma average and its mention (floors 10, 12, 14, 16; selection rule off).

TEST(MoyenneDiplome, CellulesEtMention)
{
    struct Cas {
        const char* nom;
        // An initializer_list does not own its strings' array. The arrays live as long as the
        // table because it is brace-initialised in place; copying a Cas into a container that
        // outlives the table would leave this member dangling.
        std::initializer_list<const char*> semestres;
        const char* moyenne;
        // The plain total of the marks as written, not brought to a common base. For 12/20 and
        // 27/30 it is 39.00 over 50.00, which would read as 15.60 on 20, whereas the average is
        // the mean of 12 and 18, 15.00.
        const char* points;
        // Empty when an included semester blocks the row, but still filled when an absence or a
        // missing mark stops the average later: 40.00 with an empty points cell beside it.
        const char* bases;
        const char* mention;
        // Orange is kept for the pass obtained from exemptions without marks. The other outcomes,
        // passed or failed, are painted light red.
        Fond fondMention;
    };
    const Cas cas[] = {
        // B = 50, S = 12*50/20 + 27*50/30 = 30 + 45 = 75, n = 2: (75/2)*20/50 = 15; T = 12 + 27.
        {"S5 12/20 et S6 27/30", {"14/20", "15/20", "", "", "i|12/20", "i|27/30"}, "15.00", "39.00", "50.00", "RB", Fond::RougeClair},
        // Blocked before any other included cell: no "#" either, so no "RP".
        {"un semestre bloquant inclus", {"14/20", "15/20", "", "", "ir|12/20", "i|27/30"}, "", "", "", "", Fond::RougeClair},
        {"un semestre bloquant inclus apres une note", {"14/20", "15/20", "", "i|15/20", "i|12/20", "ir|9/30"}, "", "", "", "", Fond::RougeClair},
        {"un semestre bloquant non inclus", {"r|14/20", "15/20", "", "", "i|12/20", "i|27/30"}, "15.00", "39.00", "50.00", "RB", Fond::RougeClair},
        // B is shown before the second pass meets the absence; the total of points is not.
        {"une absence", {"14/20", "15/20", "", "", "i|ABI/20", "i|12/20"}, "ABI", "", "40.00", "Aj", Fond::RougeClair},
        {"une absence justifiee apres une note", {"14/20", "15/20", "", "", "i|12/20", "i|ABJ/20"}, "ABJ", "", "40.00", "Aj", Fond::RougeClair},
        {"une absence non incluse", {"ABI/20", "15/20", "", "", "i|12/20", "i|27/30"}, "15.00", "39.00", "50.00", "RB", Fond::RougeClair},
        {"un semestre inclus sans note ni dispense", {"14/20", "15/20", "", "", "i|12/20", "i|/20"}, "", "", "40.00", "", Fond::RougeClair},
        {"que des dispenses sans note", {"14/20", "15/20", "", "", "io|/20", "io|/20"}, "", "", "", "RP", Fond::Orange},
        // The exemption without mark brings no base and is skipped: 12/20 alone.
        {"une dispense sans note et une note", {"14/20", "15/20", "", "", "io|/20", "i|12/20"}, "12.00", "12.00", "20.00", "RAB", Fond::RougeClair},
        // An exemption with a mark counts: (14 + 12) / 2.
        {"une dispense notee", {"14/20", "15/20", "", "", "io|14/20", "i|12/20"}, "13.00", "26.00", "40.00", "RAB", Fond::RougeClair},
        // Only exemptions, but with marks: "#" is replaced by the ladder's answer for 15.00.
        {"que des dispenses notees", {"14/20", "15/20", "", "", "io|14/20", "io|16/20"}, "15.00", "30.00", "40.00", "RB", Fond::RougeClair},
        {"aucun semestre inclus", {"14/20", "15/20", "", "", "12/20", "27/30"}, "", "", "", "", Fond::RougeClair},
        // A semester without result is not counted even when included.
        {"un semestre inclus sans resultat", {"14/20", "15/20", "", "i|", "i|12/20", "i|27/30"}, "15.00", "39.00", "50.00", "RB", Fond::RougeClair},
        // 38 / 3 = 12.666...
        {"une moyenne arrondie", {"14/20", "15/20", "", "i|12/20", "i|13/20", "i|13/20"}, "12.67", "38.00", "60.00", "RAB", Fond::RougeClair},
        // 41.99 / 3 = 13.9966...: shown 14.00, whose mention is "RB".
        {"une moyenne arrondie au plancher", {"14/20", "15/20", "", "i|14/20", "i|14/20", "i|13.99/20"}, "14.00", "41.99", "60.00", "RB", Fond::RougeClair},
        // On 20: 8 + 16 + 12 = 36, / 3 = 12; T = 8 + 24 + 12; B = 20 + 30 + 10.
        {"trois bases", {"14/20", "15/20", "", "i|8/20", "i|24/30", "i|6/10"}, "12.00", "38.00", "60.00", "RAB", Fond::RougeClair},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        LigneDiplome l = ligne(c.semestres);
        // True means the row was handled, not that an average was found: blocked rows, absences
        // and rows with nothing included return true as well.
        EXPECT_TRUE(calculerMoyenne(l, absences));
        calculerMention(l, Options{}, absences, quatre);
        EXPECT_EQ(l.moyenne, QString::fromUtf8(c.moyenne));
        EXPECT_EQ(l.points, QString::fromUtf8(c.points));
        EXPECT_EQ(l.bases, QString::fromUtf8(c.bases));
        EXPECT_EQ(l.mention, QString::fromUtf8(c.mention));
        EXPECT_EQ(l.fondMention, c.fondMention);
        // The average cell takes the same colour as the mention, so one expected value serves for
        // both.
        EXPECT_EQ(l.fondMoyenne, c.fondMention);
    }
}

// The average is (12 + 15) / 2 = 13.50. S6 counts although it is not acquired, since a red
// parallel cell does not block; S4 has a red central cell but is not included, so it does not
// block either.
TEST(MoyenneDiplome, RepeintLesSemestres)
{
    LigneDiplome l = ligne({"y|14/20", "i|12/20", "io|/20", "r|9/20", "", "in|15/20"});
    calculerMoyenne(l, absences);
    EXPECT_EQ(l.moyenne, QStringLiteral("13.50"));
    // Counted: light yellow; with a result, not included: white again; an exemption, a blocking
    // result and no result keep their colour.
    const QList<Fond> attendus = {Fond::Blanc, Fond::JauneClair, Fond::Orange, Fond::Rouge, Fond::Brun, Fond::JauneClair};
    for (int k = 0; k < attendus.size(); ++k)
        EXPECT_EQ(l.semestres[k].fond, attendus[k]) << "S" << k + 1;
}

// Writes the two cells that calculerMoyenne would normally leave, to test calculerMention alone.
// The average comes from the cell and not from the semester: 16.00 gives "RTB" although the row's
// one mark is 12/20.
TEST(MentionDiplome, DeLaCelluleMoyenne)
{
    struct Cas {
        const char* moyenne;
        // Matters when the average is empty: "#" becomes "RP" on orange, while another mention
        // such as "RB" is wiped. With an average or an absence text, the former mention is simply
        // replaced.
        const char* mentionAvant;
        const char* mention;
        Fond fond;
    };
    const Cas cas[] = {
        {"12.50", "", "RAB", Fond::RougeClair},
        {"16.00", "", "RTB", Fond::RougeClair},
        {"9.99", "RP", "Aj", Fond::RougeClair},
        {"ABI", "", "Aj", Fond::RougeClair},
        {"ABJ", "RB", "Aj", Fond::RougeClair},
        {"", "#", "RP", Fond::Orange},
        {"", "RB", "", Fond::RougeClair},
        {"", "", "", Fond::RougeClair},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.moyenne, c.mentionAvant).toStdString());
        LigneDiplome l = ligne({"i|12/20"});
        l.moyenne = QString::fromUtf8(c.moyenne);
        l.mention = QString::fromUtf8(c.mentionAvant);
        calculerMention(l, Options{}, absences, quatre);
        EXPECT_EQ(l.mention, QString::fromUtf8(c.mention));
        EXPECT_EQ(l.moyenne, QString::fromUtf8(c.moyenne));
        EXPECT_EQ(l.fondMention, c.fond);
        EXPECT_EQ(l.fondMoyenne, c.fond);
    }
}

// The rule looks at included semesters and fails the row if one has a mark below half its own base
// or a red parallel cell. Exactly half is enough. It changes the mention and leaves the average as
// computed.
TEST(RegleSelection, UnSemestreFaibleOuNonAcquis)
{
    struct Cas {
        const char* nom;
        std::initializer_list<const char*> semestres;
        const char* moyenne;
        const char* sansRegle;
        const char* avecRegle;
    };
    const Cas cas[] = {
        // (9.5 + 16) / 2 = 12.75: "RAB" by the ladder, but 9.5 is below half of 20.
        {"9.5/20 parmi d'autres", {"i|9.5/20", "i|16/20"}, "12.75", "RAB", "Aj"},
        {"9.5/20 seul", {"i|9.5/20"}, "9.50", "Aj", "Aj"},
        {"la moitie de la base", {"i|10/20", "i|16/20"}, "13.00", "RAB", "RAB"},
        // 14.9/30 is 9.933 on 20; (9.933 + 16) / 2 = 12.967; 2 * 14.9 < 30.
        {"sous la moitie d'une base de 30", {"i|14.9/30", "i|16/20"}, "12.97", "RAB", "Aj"},
        {"un semestre non acquis", {"in|12/20", "i|14/20"}, "13.00", "RAB", "Aj"},
        {"non acquis mais non inclus", {"n|12/20", "i|14/20", "i|16/20"}, "15.00", "RB", "RB"},
        {"faible mais non inclus", {"9/20", "i|14/20", "i|16/20"}, "15.00", "RB", "RB"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each setting gets its own fresh row, because computing writes into the row and the
        // second run must not start from the results of the first.
        LigneDiplome sans = ligne(c.semestres);
        moyenneEtMention(sans, avecRegle(1));
        EXPECT_EQ(sans.moyenne, QString::fromUtf8(c.moyenne));
        EXPECT_EQ(sans.mention, QString::fromUtf8(c.sansRegle));
        LigneDiplome avec = ligne(c.semestres);
        moyenneEtMention(avec, avecRegle(2));
        EXPECT_EQ(avec.moyenne, QString::fromUtf8(c.moyenne));
        EXPECT_EQ(avec.mention, QString::fromUtf8(c.avecRegle));
    }
}

// ---------------------------------------------------------------------------------------------
// The annual compensation: level 3, semesters 5 and 6 in columns 4 and 5, included or not.

TEST(CompensationAnnuelle, MarqueursDesDeuxSemestresDuNiveau)
{
    struct Cas {
        const char* nom;
        const char* s5;
        const char* s6;
        // 1 asks for the compensation and 2 turns it off.
        int compensationAnnuelle;
        // 1 is granted, 2 is asked but refused, 0 is not asked. Granting needs a numeric mark in
        // both semesters, neither of them unacquired, and a mean of at least 10 on 20: 12/30 and
        // 12/20 give (8 + 12) / 2 = 10, but 11.9/30 brings the mean to about 9.97.
        int attendu;
    };
    const Cas cas[] = {
        {"8 et 12, acquis", "8/20", "12/20", 1, 1},
        {"8 et 11.9", "8/20", "11.9/20", 1, 2},
        {"10 et 10", "i|10/20", "i|10/20", 1, 1},
        // On 20: 8 and 12; the program's B = 50: 2 * ((12*50/30 + 12*50/20) / 2 * 20/50) = 20.
        {"bases differentes", "12/30", "12/20", 1, 1},
        {"11.9 sur 30 et 12 sur 20", "11.9/30", "12/20", 1, 2},
        {"dernier semestre sans resultat", "14/20", "", 1, 2},
        {"premier semestre sans resultat", "", "14/20", 1, 2},
        {"une absence", "ABI/20", "14/20", 1, 2},
        {"une absence justifiee", "14/20", "ABJ/20", 1, 2},
        {"un semestre non acquis", "n|12/20", "12/20", 1, 2},
        {"l'autre semestre non acquis", "12/20", "n|12/20", 1, 2},
        {"une dispense sans note", "o|/20", "12/20", 1, 2},
        {"une dispense notee", "o|10/20", "10/20", 1, 1},
        {"option sur l'etiquette 2", "8/20", "12/20", 2, 0},
        {"option sur l'etiquette 2, sans resultat", "8/20", "", 2, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The first four columns hold pairs of 8 and 12 that would be granted if they were
        // examined, so work done on the wrong level shows up as a marker other than 0.
        LigneDiplome l = ligne({"8/20", "12/20", "8/20", "12/20", c.s5, c.s6});
        // Markers left by an earlier computing, other than the expected ones.
        l.semestres[4].marqueur = l.semestres[5].marqueur = c.attendu == 1 ? 2 : 1;
        Options o;
        o.compensationAnnuelle = c.compensationAnnuelle;
        compenserAnnee(l, 3, o, absences);
        EXPECT_EQ(marqueurs(l), (QList<int>{0, 0, 0, 0, c.attendu, c.attendu}));
    }
}

// Level n covers columns 2n - 2 and 2n - 1, here 2 and 3. The 4/20 pair of level 1 would be
// refused with 2, so its zeros show that the level was not touched.
TEST(CompensationAnnuelle, LesColonnesDuNiveau)
{
    LigneDiplome l = ligne({"4/20", "4/20", "8/20", "12/20"});
    compenserAnnee(l, 2, Options{}, absences);
    EXPECT_EQ(marqueurs(l), (QList<int>{0, 0, 1, 1}));
}

// ---------------------------------------------------------------------------------------------
// Computing a row, forcing, title, clearing.

TEST(CalculLigne, SelectionneeNonValidee)
{
    // One call goes through compensation, average and mention. The mean of 8 and 12 falls exactly
    // on the threshold: enough for the markers to be 1 and for the mention to be "RP".
    LigneDiplome l = ligne({"14/20", "15/20", "", "", "i|8/20", "i|12/20"});
    EXPECT_TRUE(calculerLigne(l, 3, Options{}, absences, quatre));
    EXPECT_EQ(marqueurs(l), (QList<int>{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(l.moyenne, QStringLiteral("10.00"));
    EXPECT_EQ(l.points, QStringLiteral("20.00"));
    EXPECT_EQ(l.bases, QStringLiteral("40.00"));
    EXPECT_EQ(l.mention, QStringLiteral("RP"));
    EXPECT_EQ(l.semestres[4].fond, Fond::JauneClair);
}

// Compensation does not rescue a row from the selection rule: both markers are 1 and the average
// is 10.00, yet the mention is "Aj".
TEST(CalculLigne, AvecLaRegleDeSelection)
{
    LigneDiplome l = ligne({"14/20", "15/20", "", "", "i|8/20", "i|12/20"});
    EXPECT_TRUE(calculerLigne(l, 3, avecRegle(2), absences, quatre));
    EXPECT_EQ(marqueurs(l), (QList<int>{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(l.moyenne, QStringLiteral("10.00"));
    EXPECT_EQ(l.mention, QStringLiteral("Aj")); // 8 is below half of 20
}

// Each pass breaks one condition while the other still holds, so both guards are tested
// separately: a selected row with a saved state, then an unsaved row that is not selected.
TEST(CalculLigne, ValideeOuNonSelectionneeRestentTelles)
{
    for (const bool validee : {true, false}) {
        SCOPED_TRACE(validee ? "validee" : "non selectionnee");
        LigneDiplome l = ligne({"14/20", "15/20", "", "", "i|8/20", "i|12/20"});
        // Computing this row would give "RP", 10.00 and 20.00, so the stored values differ from it
        // and a recomputation could not pass for an untouched row.
        l.mention = QStringLiteral("RB");
        l.moyenne = QStringLiteral("14.50");
        l.points = QStringLiteral("29.00");
        l.bases = QStringLiteral("40.00");
        if (validee)
            l.etatSauve = 2;
        else
            l.selection = false;
        const QString avant = instantane(l);
        EXPECT_FALSE(calculerLigne(l, 3, Options{}, absences, quatre));
        EXPECT_EQ(instantane(l), avant);
    }
}

// Sets the average and mention directly instead of computing them, so that each condition of
// forcer can be varied alone. The marks 6 and 11 do average 8.50, the value used in most cases.
LigneDiplome aForcer(const char* moyenne, const char* mention)
{
    LigneDiplome l = ligne({"14/20", "15/20", "", "", "i|6/20", "i|11/20"});
    l.moyenne = QString::fromUtf8(moyenne);
    l.mention = QString::fromUtf8(mention);
    return l;
}

// Forcing needs all of these at once: a selected row, no saved state, the mention "Aj" and an
// average that is a number. 0.00 is a number and can be forced; an empty cell or an absence
// cannot.
TEST(Forcage, AjourneDevientRj)
{
    struct Cas {
        const char* nom;
        const char* moyenne;
        const char* mention;
        bool selection;
        int etatSauve;
        bool force;
    };
    const Cas cas[] = {
        {"une note et Aj", "8.50", "Aj", true, 0, true},
        {"une note sous les autres textes", "0.00", "Aj", true, 0, true},
        {"non selectionnee", "8.50", "Aj", false, 0, false},
        {"validee", "8.50", "Aj", true, 1, false},
        {"moyenne vide", "", "Aj", true, 0, false},
        {"absence", "ABI", "Aj", true, 0, false},
        {"absence justifiee", "ABJ", "Aj", true, 0, false},
        {"deja RP", "10.00", "RP", true, 0, false},
        {"RC", "8.50", "RC", true, 0, false},
        {"sans mention", "8.50", "", true, 0, false},
        {"deja Rj", "8.50", "Rj", true, 0, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        LigneDiplome l = aForcer(c.moyenne, c.mention);
        l.selection = c.selection;
        l.etatSauve = c.etatSauve;
        const QString avant = instantane(l);
        EXPECT_EQ(forcer(l, absences), c.force);
        if (c.force) {
            EXPECT_EQ(l.mention, QStringLiteral("Rj"));
            // The average is kept, so a forced row shows "Rj" beside a mark that is still below
            // the threshold.
            EXPECT_EQ(l.moyenne, QString::fromUtf8(c.moyenne));
        } else {
            EXPECT_EQ(instantane(l), avant);
        }
    }
}

// A waiting row is not granted the title whatever its mention. Otherwise "RP" to "RTB", "RC" and
// "Rj" grant it, even if it is already ticked. When it is not granted, a ticked title has to be
// put to the user and an unticked one needs nothing. The saved state plays no part.
TEST(Titre, Decision)
{
    struct Cas {
        const char* nom;
        bool attente;
        bool titre;
        const char* mention;
        int etatSauve;
        DecisionTitre attendu;
    };
    const Cas cas[] = {
        {"RB", false, false, "RB", 0, DecisionTitre::Accorder},
        {"RP", false, false, "RP", 0, DecisionTitre::Accorder},
        {"RC", false, false, "RC", 0, DecisionTitre::Accorder},
        {"Rj", false, false, "Rj", 0, DecisionTitre::Accorder},
        {"deja accorde", false, true, "RTB", 0, DecisionTitre::Accorder},
        {"resultat valide", false, false, "RB", 3, DecisionTitre::Accorder},
        {"Aj sans titre", false, false, "Aj", 0, DecisionTitre::Rien},
        {"sans mention ni titre", false, false, "", 0, DecisionTitre::Rien},
        {"Aj avec titre", false, true, "Aj", 0, DecisionTitre::DemanderAnnulation},
        {"sans mention avec titre", false, true, "", 0, DecisionTitre::DemanderAnnulation},
        {"en attente", true, false, "RB", 0, DecisionTitre::Rien},
        {"en attente avec titre", true, true, "RTB", 0, DecisionTitre::DemanderAnnulation},
        {"en attente, validee, avec titre", true, true, "RB", 1, DecisionTitre::DemanderAnnulation},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        LigneDiplome l = ligne({"i|12/20"});
        l.attente = c.attente;
        l.titre = c.titre;
        l.mention = QString::fromUtf8(c.mention);
        l.etatSauve = c.etatSauve;
        EXPECT_EQ(decisionTitre(l), c.attendu);
    }
}

// The decision has to be taken again after forcing, since it depends on the mention: with "Aj" a
// ticked title leads to a question, with "Rj" it is granted. Waiting still prevails over "Rj".
TEST(Forcage, PuisLeTitre)
{
    struct Cas {
        bool attente;
        bool titre;
        DecisionTitre attendu;
    };
    const Cas cas[] = {
        {false, false, DecisionTitre::Accorder},
        {true, false, DecisionTitre::Rien},
        {true, true, DecisionTitre::DemanderAnnulation},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("attente %1 titre %2").arg(int(c.attente)).arg(int(c.titre)).toStdString());
        LigneDiplome l = aForcer("8.50", "Aj");
        l.attente = c.attente;
        l.titre = c.titre;
        EXPECT_EQ(decisionTitre(l), c.titre ? DecisionTitre::DemanderAnnulation : DecisionTitre::Rien);
        EXPECT_TRUE(forcer(l, absences));
        EXPECT_EQ(l.mention, QStringLiteral("Rj"));
        EXPECT_EQ(decisionTitre(l), c.attendu);
    }
}

// Fills each cell that vider must empty, so that a partial clearing is visible.
LigneDiplome aVider()
{
    LigneDiplome l = ligne({"14/20", "15/20", "", "", "i|8/20", "i|12/20"});
    l.mention = QStringLiteral("RP");
    l.moyenne = QStringLiteral("10.00");
    l.points = QStringLiteral("20.00");
    l.bases = QStringLiteral("40.00");
    l.semestres[4].marqueur = l.semestres[5].marqueur = 1;
    // A marker outside the level of the two included semesters: clearing has to reset the markers
    // of all columns, as it takes no level.
    l.semestres[1].marqueur = 2;
    l.titre = true;
    l.attente = true;
    return l;
}

TEST(Vidage, CellulesMarqueursEtTitre)
{
    LigneDiplome l = aVider();
    EXPECT_TRUE(vider(l));
    EXPECT_EQ(l.mention, QString());
    EXPECT_EQ(l.moyenne, QString());
    EXPECT_EQ(l.points, QString());
    EXPECT_EQ(l.bases, QString());
    EXPECT_EQ(marqueurs(l), (QList<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(l.titre);
    // The semesters' results, the saved state and the boxes other than the title stay.
    EXPECT_EQ(l.semestres[4].texte, QStringLiteral("8"));
    EXPECT_TRUE(l.semestres[4].inclus);
    EXPECT_EQ(l.etatSauve, 0);
    EXPECT_TRUE(l.selection);
    EXPECT_TRUE(l.attente);
}

// Clearing has the same two guards as computing and forcing. The saved state is 1 here and 2 in
// the computing test: both values protect the row.
TEST(Vidage, ValideeOuNonSelectionneeRestentTelles)
{
    for (const bool validee : {true, false}) {
        SCOPED_TRACE(validee ? "validee" : "non selectionnee");
        LigneDiplome l = aVider();
        if (validee)
            l.etatSauve = 1;
        else
            l.selection = false;
        // Taken after the guard is set up, so the comparison covers what vider does and not the
        // preparation of the row.
        const QString avant = instantane(l);
        EXPECT_FALSE(vider(l));
        EXPECT_EQ(instantane(l), avant);
    }
}

} // namespace
