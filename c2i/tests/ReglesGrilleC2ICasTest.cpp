// The competence grid's rules checked against cases worked out by hand: typing a cell, the final
// result, the jury dates, the four checks before a store and the chain sent for one candidate.
#include "ReglesGrilleC2I.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

using namespace orvanel::c2i;

namespace {

// Checks the grid's rules on small grids built in memory, with no window and no database. ligne
// and grille build the rows and the two fixed columns, and the message helpers rebuild the exact
// wording expected for a column and a candidate. Most tests run a table of named cases through one
// rule function and compare its answer, the case's name being traced on failure. The rules are
// taken in the order of use: typing a cell, computing the result, setting the jury date, verifying
// the rows, then writing the chain for one row.
const QString kL1 = QStringLiteral("1 - 851 - DUPONT Jean");
const QString kL2 = QStringLiteral("2 - 45 - MARTIN Anne");

// Short form of a cell for the tables: `tag` is the key of the stored record, 0 when nothing is
// stored, and `rouge` marks a cell in error. {"O", 12} is thus a stored O, {"X", 0, true} an
// unstored text in error.
struct Cel {
    const char* texte;
    int tag = 0;
    bool rouge = false;
};

// The defaults give a checked internal row with no result, no stored final result (`marqueur` 0)
// and no date. `externe` comes last, so an external row has to spell out `cochee` as well.
LigneC2I ligne(const QString& libelle, int numero, std::initializer_list<Cel> cellules, const char* resultat = "",
               int marqueur = 0, const char* date = "", bool cochee = true, bool externe = false)
{
    LigneC2I l;
    l.libelle = libelle;
    l.numero = numero;
    l.externe = externe;
    l.cochee = cochee;
    l.date = QString::fromUtf8(date);
    l.resultat = QString::fromUtf8(resultat);
    l.marqueur = marqueur;
    for (const Cel& c : cellules)
        l.cellules.append(CelluleC2I{QString::fromUtf8(c.texte), c.tag, c.rouge});
    return l;
}

// Two columns whose keys differ from any tag used below, so a key taken from the wrong place shows.
GrilleC2I grille(bool avecResultat, std::initializer_list<LigneC2I> lignes)
{
    GrilleC2I g;
    // Keys 12 and 13 reappear in the expected chains, and msg repeats the codes and types: these
    // must change together. Tags 112 and 113 in the cases stand for records stored under a key
    // that is not the column's.
    g.colonnes = {ColonneC2I{12, QStringLiteral("D1.1"), QStringLiteral("P")},
                  ColonneC2I{13, QStringLiteral("D2.3"), QStringLiteral("T")}};
    g.lignes = QList<LigneC2I>(lignes);
    g.avecResultat = avecResultat;
    return g;
}

// Any column but 0 is taken as the second. For column 1 and kL2 the three places receive "D2.3",
// "T" and "2 - 45 - MARTIN Anne".
QString msg(const char* modele, int colonne, const QString& libelle)
{
    const QString code = colonne == 0 ? QStringLiteral("D1.1") : QStringLiteral("D2.3");
    const QString type = colonne == 0 ? QStringLiteral("P") : QStringLiteral("T");
    return QString::fromUtf8(modele).arg(code, type, libelle);
}

// Expected both when a cell is typed and when the grid is verified, so the two rules must keep the
// same wording.
QString vider(int c, const QString& l) { return msg("Impossible de vider la valeur en %1 (%2) pour %3", c, l); }
QString modifier(int c, const QString& l) { return msg("Impossible de modifier la valeur en %1 (%2) pour %3", c, l); }
QString erreurValeur(int c, const QString& l) { return msg("Erreur de valeur en %1 (%2) pour %3", c, l); }
// Distinct from erreurValeur: that one answers the typing of a bad text, this one a cell still in
// error when the grid is verified.
QString resteErreur(int c, const QString& l) { return msg("Il reste une erreur de valeur en %1 (%2) pour %3", c, l); }
QString fautDate(const QString& l) { return QStringLiteral("Il faut une date de jury pour %1").arg(l); }
QString pasDeDate(const QString& l) { return QStringLiteral("Il ne faut pas de date de jury pour %1").arg(l); }

// Lets a missing message be compared and printed as text, and keeps it apart from a message that
// is present but empty.
QString texte(const std::optional<QString>& r) { return r ? *r : QStringLiteral("<rien>"); }

// Only a single O or N, in either case, is a state. The digits 0 and 1 give -1 although they are
// the values returned for N and O, so a state cannot be fed back as text.
TEST(EtatCellule, LettresAccepteesEtAutresTextes)
{
    const std::pair<const char*, int> cas[] = {
        {"O", 1}, {"o", 1}, {"N", 0}, {"n", 0}, {"", -1}, {"X", -1}, {"0", -1}, {"1", -1}, {"OO", -1}, {"Non", -1}, {"$", -1},
    };
    for (const auto& [t, etat] : cas) {
        SCOPED_TRACE(t);
        EXPECT_EQ(recupererEtat(QString::fromUtf8(t)), etat);
    }
}

// An empty text is refused only over a stored record (nonzero tag). An N is refused only at the
// final level with a nonzero marker, whatever the cell's tag. Any text other than O or N is a
// value error, even where a result is stored.
TEST(SaisieCellule, IssueEtMessageSelonTexteTagEtMarqueur)
{
    struct Cas {
        const char* nom;
        bool avecResultat;
        Cel cellule;
        int marqueur;
        int colonne;
        IssueSaisie issue;
        QString message;
    };
    // A tag of 113 in the column of key 13 is refused like a tag of 12 in the column of key 12:
    // what counts is that a record exists, not that its key matches the column.
    const Cas cas[] = {
        {"vide sans resultat stocke", false, {""}, 0, 0, IssueSaisie::Vide, {}},
        {"vide sans resultat stocke, finale", true, {""}, 5, 0, IssueSaisie::Vide, {}},
        {"vide avec resultat stocke", false, {"", 12}, 0, 0, IssueSaisie::Erreur, vider(0, kL1)},
        {"vide avec resultat stocke, seconde colonne", true, {"", 113}, 0, 1, IssueSaisie::Erreur, vider(1, kL1)},
        {"O", false, {"O"}, 0, 0, IssueSaisie::Valeur, {}},
        {"o garde", false, {"o", 12}, 0, 0, IssueSaisie::Valeur, {}},
        {"N en partie", false, {"N", 12}, 0, 0, IssueSaisie::Valeur, {}},
        // The marker is unused below the final level.
        {"N en partie, marqueur ignore", false, {"N", 12}, 3, 0, IssueSaisie::Valeur, {}},
        {"N en finale sans marqueur", true, {"N", 12}, 0, 0, IssueSaisie::Valeur, {}},
        {"N en finale, resultat stocke", true, {"N"}, 3, 0, IssueSaisie::Erreur, modifier(0, kL1)},
        {"n en finale, resultat stocke", true, {"n", 13}, 3, 1, IssueSaisie::Erreur, modifier(1, kL1)},
        {"O en finale, resultat stocke", true, {"O", 12}, 3, 0, IssueSaisie::Valeur, {}},
        {"o en finale, resultat stocke", true, {"o"}, 3, 1, IssueSaisie::Valeur, {}},
        {"X", false, {"X"}, 0, 0, IssueSaisie::Erreur, erreurValeur(0, kL1)},
        {"X sur resultat stocke", true, {"X", 12}, 3, 1, IssueSaisie::Erreur, erreurValeur(1, kL1)},
        {"chiffre 1", false, {"1"}, 0, 0, IssueSaisie::Erreur, erreurValeur(0, kL1)},
        {"deux lettres", false, {"ON"}, 0, 0, IssueSaisie::Erreur, erreurValeur(0, kL1)},
        {"dollar", true, {"O$1"}, 0, 1, IssueSaisie::Erreur, erreurValeur(1, kL1)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The cell under test sits in the given column of the second row; the other cell holds a
        // plain "O". The first row's stored result must not count for the second.
        LigneC2I l = c.colonne == 0 ? ligne(kL1, 851, {c.cellule, {"O"}}, "O", c.marqueur)
                                    : ligne(kL1, 851, {{"O"}, c.cellule}, "O", c.marqueur);
        const GrilleC2I g = grille(c.avecResultat, {ligne(kL2, 45, {{"O", 12}, {"O", 13}}, "O", 7, "15/06/2011"), l});
        const SaisieC2I s = saisirCellule(g, 1, c.colonne);
        // Compared as integers so that a failure prints readable values.
        EXPECT_EQ(int(s.issue), int(c.issue));
        // The message is compared only for an error; for the other outcomes the table's empty
        // message is not a requirement.
        if (c.issue == IssueSaisie::Erreur)
            EXPECT_EQ(s.message, c.message);
    }
}

// One N or one empty cell is enough for N. {"O", "X"} gives O because the X is passed over, while
// {"X", ""} gives N because the empty cell still counts.
TEST(ResultatFinal, NDesQuUneCompetenceEstNonOuVide)
{
    struct Cas {
        const char* nom;
        QList<const char*> textes;
        const char* attendu;
    };
    const Cas cas[] = {
        {"tout O", {"O", "O", "O"}, "O"},
        {"O et o", {"o", "O"}, "O"},
        {"un N", {"O", "N", "O"}, "N"},
        {"un n", {"O", "n"}, "N"},
        {"une vide", {"O", ""}, "N"},
        {"tout vide", {"", ""}, "N"},
        // A cell in error with another text leaves the result to the others.
        {"O et une erreur", {"O", "X"}, "O"},
        {"N et une erreur", {"X", "N"}, "N"},
        {"vide et une erreur", {"X", ""}, "N"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        LigneC2I l;
        l.libelle = kL1;
        // The X is also flagged in error, as it would be after a refused typing; the other texts
        // are not. The row's own result stays unset, so the answer can come only from the cells.
        for (const char* t : c.textes)
            l.cellules.append(CelluleC2I{QString::fromUtf8(t), 0, QString::fromUtf8(t) == QStringLiteral("X")});
        EXPECT_EQ(resultatCompetences(l), QString::fromUtf8(c.attendu));
    }
}

// The same day as the "15/06/2011" written in the rows below, so those rows already carry the
// jury's date.
const QDate kJury(2011, 6, 15);

// Parity 0 means no jury, which would empty the date; 1 and 2 set the jury's date. Only a checked
// row with a stored final result, in a grid with a result column, can refuse. With a jury, a
// stored result refuses only if it already has a different date: one without a date may receive
// it.
TEST(DateJury, RefusAvantToutChangement)
{
    struct Cas {
        const char* nom;
        GrilleC2I g;
        int parite;
        std::optional<QString> attendu;
    };
    const QString viderDate1 = QStringLiteral("Impossible de vider la date pour %1").arg(kL1);
    const QString modifierDate1 = QStringLiteral("Impossible de modifier la date pour %1").arg(kL1);
    const QString viderDate2 = QStringLiteral("Impossible de vider la date pour %1").arg(kL2);
    const QString modifierDate2 = QStringLiteral("Impossible de modifier la date pour %1").arg(kL2);
    // With several refusing rows, the first in grid order gives the message. In the case "la
    // seconde ligne refuse", row 0 already has 15/06/2011 and passes, so row 1, dated 02/06/2011,
    // is the one named.
    const Cas cas[] = {
        {"aucun jury, resultat stocke", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "15/06/2011")}), 0, viderDate1},
        {"aucun jury, resultat stocke sans date", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "")}), 0, viderDate1},
        {"aucun jury, pas de resultat stocke", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "15/06/2011")}), 0, std::nullopt},
        {"autre date, resultat stocke", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "01/06/2011")}), 1, modifierDate1},
        {"autre date paire, resultat stocke", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "01/06/2011")}), 2, modifierDate1},
        {"meme date, resultat stocke", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "15/06/2011")}), 1, std::nullopt},
        {"pas de date, resultat stocke", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "")}), 2, std::nullopt},
        {"autre date, pas de resultat stocke", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "01/06/2011")}), 1, std::nullopt},
        {"ligne non cochee", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "01/06/2011", false)}), 0, std::nullopt},
        {"sans colonne de resultat", grille(false, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "01/06/2011")}), 0, std::nullopt},
        {"la seconde ligne refuse",
         grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "15/06/2011"), ligne(kL2, 45, {{"O"}, {"O"}}, "O", 2, "02/06/2011")}),
         1, modifierDate2},
        {"la premiere refusee l'emporte",
         grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "01/06/2011"), ligne(kL2, 45, {{"O"}, {"O"}}, "O", 2, "")}),
         0, viderDate1},
        {"la premiere non cochee",
         grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 3, "01/06/2011", false), ligne(kL2, 45, {{"O"}, {"O"}}, "O", 2, "")}),
         0, viderDate2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // kJury is passed even with parity 0. The first case, whose row has that very date, is
        // still refused, which shows that the parity decides and not the date.
        EXPECT_EQ(texte(refusDateJury(c.g, c.parite, kJury)), texte(c.attendu));
    }
}

// The three rows have marker 0, so no stored result stands in the way of a change. The return
// value is the number of rows written.
TEST(DateJury, EcriteDansLesSeulesLignesCochees)
{
    GrilleC2I g = grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "01/06/2011"),
                                ligne(kL2, 45, {{"N"}, {"O"}}, "N", 0, "01/06/2011", false),
                                ligne(QStringLiteral("3 - 7 - DURAND Paul"), 7, {{""}, {""}}, "N", 0, "")});
    // Rows 0 and 2 are checked, hence 2; row 2 had no date and gains one. The day and month are
    // padded to two digits, the form the chain requires.
    EXPECT_EQ(appliquerDateJury(g, 2, QDate(2011, 6, 5)), 2);
    EXPECT_EQ(g.lignes[0].date, QStringLiteral("05/06/2011"));
    EXPECT_EQ(g.lignes[1].date, QStringLiteral("01/06/2011"));
    EXPECT_EQ(g.lignes[2].date, QStringLiteral("05/06/2011"));

    // Parity 0 with a null date empties the checked rows and counts them in the same way; the
    // unchecked row keeps its own date.
    EXPECT_EQ(appliquerDateJury(g, 0, QDate()), 2);
    EXPECT_EQ(g.lignes[0].date, QString());
    EXPECT_EQ(g.lignes[1].date, QStringLiteral("01/06/2011"));
    EXPECT_EQ(g.lignes[2].date, QString());

    for (LigneC2I& l : g.lignes)
        l.cochee = false;
    // With nothing checked the count is 0, and row 0 stays empty although a valid date was given.
    EXPECT_EQ(appliquerDateJury(g, 1, kJury), 0);
    EXPECT_EQ(g.lignes[0].date, QString());
}

// `lignes` holds the indexes in the grid of the rows to verify, and `attendu` the first message
// expected, absent when the rows pass.
struct CasVerif {
    const char* nom;
    GrilleC2I g;
    QList<int> lignes;
    std::optional<QString> attendu;
};

// Shared by the tests of the successive checks. It uses non-fatal expectations, so one failing
// case does not hide the following ones.
void verifierCas(std::initializer_list<CasVerif> cas)
{
    for (const CasVerif& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(texte(verifierGrille(c.g, c.lignes)), texte(c.attendu));
    }
}

// Covers the first two checks: a cell left in error, then an empty cell over a stored record. The
// error flag decides whatever the text, so an empty red cell with tag 12 gives the error message
// and not the one about emptying. Within a row, the leftmost cell is reported.
TEST(Verification, ErreursEtResultatsStockesVides)
{
    verifierCas({
        {"grille propre", grille(false, {ligne(kL1, 851, {{"O", 12}, {""}}), ligne(kL2, 45, {{"n"}, {"o", 13}})}), {0, 1}, std::nullopt},
        {"cellule rouge", grille(false, {ligne(kL1, 851, {{"O"}, {"X", 0, true}})}), {0}, resteErreur(1, kL1)},
        {"cellule rouge vide", grille(false, {ligne(kL1, 851, {{"", 12, true}, {"O"}})}), {0}, resteErreur(0, kL1)},
        {"deux rouges: ordre des colonnes", grille(false, {ligne(kL1, 851, {{"X", 0, true}, {"Y", 0, true}})}), {0}, resteErreur(0, kL1)},
        // The first check runs over every row before the second starts.
        {"rouge en ligne 2 avant vide en ligne 1",
         grille(false, {ligne(kL1, 851, {{"", 12}, {"O"}}), ligne(kL2, 45, {{"O"}, {"X", 0, true}})}), {0, 1}, resteErreur(1, kL2)},
        {"resultat stocke vide", grille(false, {ligne(kL1, 851, {{"O"}, {"", 113}})}), {0}, vider(1, kL1)},
        {"resultat stocke vide, a la validation", grille(false, {ligne(kL1, 851, {{"", 12}, {"O"}})}), {0}, vider(0, kL1)},
        {"vide sans resultat stocke", grille(false, {ligne(kL1, 851, {{""}, {""}})}), {0}, std::nullopt},
        // Only the listed rows are checked.
        {"rouge hors des lignes verifiees",
         grille(false, {ligne(kL1, 851, {{"X", 0, true}, {"O"}}), ligne(kL2, 45, {{"O"}, {"O"}})}), {1}, std::nullopt},
        {"vide stocke hors des lignes verifiees",
         grille(false, {ligne(kL1, 851, {{"O"}, {"O"}}), ligne(kL2, 45, {{"", 12}, {"O"}})}), {0}, std::nullopt},
    });
}

// Covers the third check, which refuses an N over a stored record when the final result is O. It
// is narrower than the typing rule: an N with tag 0 passes here even with marker 3, where
// saisirCellule refuses it.
TEST(Verification, NonSurResultatObtenu)
{
    verifierCas({
        {"N stocke, resultat O", grille(true, {ligne(kL1, 851, {{"O", 12}, {"N", 13}}, "O", 3, "15/06/2011")}), {0}, modifier(1, kL1)},
        {"n stocke, resultat O, validation", grille(true, {ligne(kL1, 851, {{"n", 12}, {"O"}}, "O", 3, "15/06/2011")}), {0}, modifier(0, kL1)},
        {"N non stocke, resultat O", grille(true, {ligne(kL1, 851, {{"O"}, {"N"}}, "O", 3, "15/06/2011")}), {0}, std::nullopt},
        {"N stocke, resultat N", grille(true, {ligne(kL1, 851, {{"N", 12}, {"O"}}, "N", 0, "")}), {0}, std::nullopt},
        {"N stocke sans colonne de resultat", grille(false, {ligne(kL1, 851, {{"N", 12}, {"O"}}, "O", 3)}), {0}, std::nullopt},
    });
}

// Covers the fourth check, made only with a result column. A date is required when the marker is
// set or the result is O, and forbidden when the marker is 0 and the result is N or empty. The
// marker comes first: with marker 3 and result N, a date is accepted and its absence refused.
TEST(Verification, DatesDeJury)
{
    verifierCas({
        {"marqueur, date", grille(true, {ligne(kL1, 851, {{"O", 12}, {"O", 13}}, "O", 3, "15/06/2011")}), {0}, std::nullopt},
        {"marqueur, sans date", grille(true, {ligne(kL1, 851, {{"O", 12}, {"O", 13}}, "O", 3, "")}), {0}, fautDate(kL1)},
        {"marqueur, resultat N, sans date", grille(true, {ligne(kL1, 851, {{"O", 12}, {"O", 13}}, "N", 3, "")}), {0}, fautDate(kL1)},
        {"marqueur, resultat N, date", grille(true, {ligne(kL1, 851, {{"O", 12}, {"N"}}, "N", 3, "15/06/2011")}), {0}, std::nullopt},
        {"O sans date", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "")}), {0}, fautDate(kL1)},
        {"O avec date", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "15/06/2011")}), {0}, std::nullopt},
        {"N avec date", grille(true, {ligne(kL1, 851, {{"O"}, {"N"}}, "N", 0, "15/06/2011")}), {0}, pasDeDate(kL1)},
        {"resultat vide avec date", grille(true, {ligne(kL1, 851, {{""}, {""}}, "", 0, "15/06/2011")}), {0}, pasDeDate(kL1)},
        {"N sans date", grille(true, {ligne(kL1, 851, {{"O"}, {"N"}}, "N", 0, "")}), {0}, std::nullopt},
        {"sans colonne de resultat", grille(false, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, ""), ligne(kL2, 45, {{"N"}, {"O"}}, "N", 0, "15/06/2011")}), {0, 1}, std::nullopt},
        {"la seconde ligne", grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "15/06/2011"), ligne(kL2, 45, {{"O"}, {"N"}}, "N", 0, "15/06/2011")}), {0, 1}, pasDeDate(kL2)},
        // The third check, over every row, comes before any date.
        {"non stocke en ligne 2 avant date en ligne 1",
         grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, ""), ligne(kL2, 45, {{"N", 12}, {"O"}}, "O", 2, "15/06/2011")}), {0, 1}, modifier(0, kL2)},
    });
}

using Etape = std::tuple<int, int, int>;

TEST(Verification, ProgressionParPasseEtParLigne)
{
    const GrilleC2I propre = grille(true, {ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "15/06/2011"),
                                           ligne(kL2, 45, {{"N"}, {""}}, "N", 0, "")});
    QList<Etape> vu;
    // The check is recorded by its numeric value, so the expected list also fixes the numbering of
    // Verification from 1 to 4.
    const auto noter = [&vu](Verification v, int position, int nombre) { vu.append({int(v), position, nombre}); };
    EXPECT_FALSE(verifierGrille(propre, {0, 1}, noter));
    // Each check goes through all the rows before the next begins: 4 checks over 2 rows make 8
    // steps. Positions start at 1 and the last number is the count of rows verified.
    const QList<Etape> attendu = {{1, 1, 2}, {1, 2, 2}, {2, 1, 2}, {2, 2, 2}, {3, 1, 2}, {3, 2, 2}, {4, 1, 2}, {4, 2, 2}};
    EXPECT_EQ(vu, attendu);

    // The checks stop at the first failure: nothing of a later pass is announced.
    GrilleC2I rouge = propre;
    rouge.lignes[0].cellules[1].enErreur = true;
    rouge.lignes[0].cellules[1].texte = QStringLiteral("X");
    vu.clear();
    EXPECT_EQ(texte(verifierGrille(rouge, {0, 1}, noter)), resteErreur(1, kL1));
    // Only the presence of steps from check 1 is required, not how many are announced before the
    // failure in row 0 stops the run.
    ASSERT_FALSE(vu.isEmpty());
    for (const Etape& e : vu)
        EXPECT_EQ(std::get<0>(e), 1);

    // Without a progress function the checks still run.
    EXPECT_EQ(texte(verifierGrille(rouge, {0, 1})), resteErreur(1, kL1));
}

TEST(ChaineResultat, UneLigneEnvoyee)
{
    struct Cas {
        const char* nom;
        LigneC2I l;
        const char* attendu;
    };
    // The key sent is the cell's tag when there is one, else the column's: tag 112 in column 0
    // replaces 12. A text in error is not left out but sent with state -1. The unchecked row still
    // gives its chain, so choosing the rows is up to the caller. An unusable date leaves its field
    // empty and the rest unchanged.
    const Cas cas[] = {
        {"interne avec date", ligne(kL1, 851, {{"O"}, {"N"}}, "N", 0, "15/06/2011"), "I$851$15/06/2011$12$1$13$0$$"},
        {"externe sans date", ligne(kL2, 45, {{"O"}, {""}}, "", 0, "", true, true), "E$45$$12$1$$"},
        {"seconde colonne seule", ligne(kL2, 45, {{""}, {"n"}}, "", 0, "", false, true), "E$45$$13$0$$"},
        {"lettres minuscules", ligne(kL1, 851, {{"o"}, {"n"}}), "I$851$$12$1$13$0$$"},
        // The stored record's key, which at the final level may be another part's competence.
        {"cle du resultat stocke", ligne(kL1, 851, {{"O", 112}, {"N", 13}}, "O", 3, "15/06/2011"), "I$851$15/06/2011$112$1$13$0$$"},
        {"autre texte", ligne(kL1, 851, {{"X", 0, true}, {"O"}}), "I$851$$12$-1$13$1$$"},
        {"aucune competence", ligne(kL1, 851, {{""}, {""}}, "N", 0, "15/06/2011"), ""},
        {"aucune competence, resultat stocke", ligne(kL1, 851, {{"", 12}, {"", 13}}, "O", 3, "15/06/2011"), ""},
        // Only a date "dd/mm/yyyy" reaches the chain.
        {"date portant des dollars", ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "15/06/2011$99$1"), "I$851$$12$1$13$1$$"},
        {"date au format ISO", ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "2011-06-15"), "I$851$$12$1$13$1$$"},
        {"date impossible", ligne(kL1, 851, {{"O"}, {"O"}}, "O", 0, "31/02/2011"), "I$851$$12$1$13$1$$"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The row under test is at index 1. Row 0 has number 1 and two N, so a chain built from
        // the wrong row would show at once.
        const GrilleC2I g = grille(true, {ligne(QStringLiteral("0 - 1 - X Y"), 1, {{"N"}, {"N"}}), c.l});
        EXPECT_EQ(chaineResultat(g, 1), QString::fromUtf8(c.attendu));
    }
}

} // namespace
