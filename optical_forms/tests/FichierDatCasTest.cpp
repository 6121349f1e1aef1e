// The answer files' reading and chains checked against values worked out by hand: good files of
// the three forms, each kind of bad line and its line number (a sheet read twice among them),
// files with nothing to import, the registration-wish chain and the four block chains of
// multiple-choice tests and surveys.
#include "FichierDat.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace fichier_dat;

namespace {

// Reads the literal as UTF-8, so expected texts with accents can be typed as they are. The bytes
// of an answer file are Latin-1 and do not go through here.
QString S(const char* t) { return QString::fromUtf8(t); }

// Field 2 as the reader writes it: "_" everywhere but in the given zones or questions (from 1),
// which receive their 4 bytes.
QByteArray marques(std::initializer_list<std::pair<int, const char*>> zones, int longueur = 240)
{
    // Zone n fills bytes 4(n-1) to 4n-1: zone 1 is bytes 0 to 3 and zone 60 is bytes 236 to 239.
    // The default 240 bytes hold 60 zones and 60 bytes hold 15, so a zone given must fit in
    // longueur.
    QByteArray m(longueur, '_');
    for (const auto& [n, quatre] : zones)
        m.replace(4 * (n - 1), 4, QByteArray(quatre, 4));
    return m;
}

// The zone choice of the registration-wish import: "1111" for a chosen zone, "0000" otherwise.
QString choix(std::initializer_list<int> zones)
{
    // Laid out like the marks, four characters a zone: choosing zone 3 sets characters 8 to 11.
    QString c(240, QLatin1Char('0'));
    for (int z : zones)
        c.replace(4 * (z - 1), 4, QStringLiteral("1111"));
    return c;
}

// The speciality 7 and semester 3 are those of the codes ending in "-007-3" below; the 240
// characters are 60 zones of 4.
Attendu voeux()
{
    Attendu a;
    a.forme = Attendu::Forme::Voeux;
    a.specialite = 7;
    a.semestre = 3;
    a.caracteres = 240;
    return a;
}

// The key is compared as a number with the first six characters of the code: 1234 fits
// "001234xyz". The count caracteres says how much of field 2 will be read, 60 for each block of 15
// questions.
Attendu qcm(qlonglong cle, int caracteres)
{
    Attendu a;
    a.forme = Attendu::Forme::Qcm;
    a.cle = cle;
    a.caracteres = caracteres;
    return a;
}

Attendu enquete(qlonglong cle, int caracteres)
{
    Attendu a;
    a.forme = Attendu::Forme::Enquete;
    a.cle = cle;
    a.caracteres = caracteres;
    return a;
}

// The lines that hold a fault, in the order given; a line counted once even if it has several.
QList<int> lignesFautives(const Lecture& l)
{
    // Only neighbouring repeats are merged. Faults reported out of order would show as [2,3,2], so
    // comparing the result also checks that they follow the lines of the file.
    QList<int> lignes;
    for (const Faute& f : l.fautes)
        if (lignes.isEmpty() || lignes.last() != f.ligne)
            lignes.append(f.ligne);
    return lignes;
}

// Gives "[2,3]", or "[]" for no line. The comma is added once the text is longer than its opening
// bracket. Comparing texts makes a failed test show the line numbers.
std::string decrire(const QList<int>& lignes)
{
    std::string r = "[";
    for (int n : lignes)
        r += (r.size() > 1 ? "," : "") + std::to_string(n);
    return r + "]";
}

// Two good lines of each form, of two students, seats or sheets.
struct Bonnes {
    // The line that goes before the tested one and the line that goes after it, both without a
    // line end.
    QByteArray avant, apres;
};
// The two lines of a pair carry different identities (students 42 and 43, seats xyz and abc,
// sheets 2 and 3), so neither counts as a second reading of the other.
const Bonnes voeuxBons{"000042-007-3\t" + marques({{1, "A___"}}), "000043-007-3\t" + marques({{2, "B___"}})};
const Bonnes qcmBons{"001234xyz\t" + marques({{1, "A___"}}, 60), "001234abc\t" + marques({{2, "B___"}}, 60)};
const Bonnes enqueteBons{"000015-002\t" + marques({{1, "A___"}}, 60), "000015-003\t" + marques({{2, "B___"}}, 60)};
// Initialised from voeuxBons, so it has to stay below it: constants of one source file are
// initialised in the order they are written.
const QByteArray voeuxBon = voeuxBons.avant;

// A multiple-choice test whose seats are known: a sheet must be one of them.
Attendu qcmPlaces(qlonglong cle, int caracteres, QSet<QString> places)
{
    // Without this set, as in the plain qcm cases, a seat code is accepted on its key alone.
    Attendu a = qcm(cle, caracteres);
    a.places = std::move(places);
    return a;
}

// Each content must be read without a fault and give exactly the listed sheets, in the order of
// the file and with the line each one stands on.
TEST(Lecture, BonsFichiers)
{
    struct Sheet {
        int ligne;
        const char* code;
        QByteArray marques; // Latin-1, as in the file
    };
    struct Cas {
        const char* nom;
        Attendu attendu;
        QByteArray octets;
        QList<Sheet> feuilles;
    };
    // Marks in the first and the last zone show that both ends of the 240 characters are kept.
    const QByteArray m1 = marques({{1, "A___"}, {60, "___Z"}});
    const QByteArray m2 = marques({{2, "1234"}});
    const QByteArray latin = marques({{3, "\xE9___"}, {4, "_\xE8\xE0_"}});
    // Question 15 is the last one that fits in 60 bytes.
    const QByteArray q60 = marques({{15, "B___"}}, 60);
    const Cas cas[] = {
        {"voeux, une ligne et son LF", voeux(), "000042-007-3\t" + m1 + "\n", {{1, "000042-007-3", m1}}},
        {"voeux, sans LF final", voeux(), "000042-007-3\t" + m1, {{1, "000042-007-3", m1}}},
        {"voeux, deux etudiants dans l'ordre du fichier", voeux(),
         "000042-007-3\t" + m1 + "\n000001-007-3\t" + m2 + "\n",
         {{1, "000042-007-3", m1}, {2, "000001-007-3", m2}}},
        // Empty and blank lines are skipped but still counted.
        {"lignes vides et blanches comptees", voeux(),
         "\n000042-007-3\t" + m1 + "\n\n   \n000001-007-3\t" + m2 + "\n\n",
         {{2, "000042-007-3", m1}, {5, "000001-007-3", m2}}},
        {"champs au-dela du deuxieme ignores", voeux(), "000042-007-3\t" + m1 + "\tautre\tencore", {{1, "000042-007-3", m1}}},
        {"marques Latin-1 telles quelles", voeux(), "000042-007-3\t" + latin + "\n", {{1, "000042-007-3", latin}}},
        {"qcm, code de place dont les 6 premiers font la cle", qcm(1234, 60), "001234xyz\t" + q60 + "\n",
         {{1, "001234xyz", q60}}},
        {"qcm, code de place de 6 caracteres seulement", qcm(1234, 60), "001234\t" + q60 + "\n", {{1, "001234", q60}}},
        // Field 2 is kept whole, even beyond the characters that will be read.
        {"qcm, champ 2 plus long que lu", qcm(1234, 60), "001234xyz\t" + m1 + "\n", {{1, "001234xyz", m1}}},
        {"qcm, deux blocs lus", qcm(1234, 120), "001234xyz\t" + m1.left(120) + "\n001234abc\t" + m2 + "\n",
         {{1, "001234xyz", m1.left(120)}, {2, "001234abc", m2}}},
        {"enquete 15", enquete(15, 60), "000015-002\t" + q60 + "\n000015-003\t" + m1 + "\n",
         {{1, "000015-002", q60}, {2, "000015-003", m1}}},
        {"enquete, quatre blocs lus", enquete(15, 240), "000015-002\t" + m1, {{1, "000015-002", m1}}},
        // The sheets panel prints a number of more than six digits whole.
        {"voeux, numero d'etudiant de huit chiffres", voeux(), "21000001-007-3\t" + m1 + "\n", {{1, "21000001-007-3", m1}}},
        {"voeux, numero de dix chiffres et numero court", voeux(), "2100000001-007-3\t" + m1 + "\n42-007-3\t" + m2,
         {{1, "2100000001-007-3", m1}, {2, "42-007-3", m2}}},
        // One carriage return just before the line feed ends the line with it.
        {"voeux, lignes CR LF", voeux(), "000042-007-3\t" + m1 + "\r\n\r\n000001-007-3\t" + m2 + "\r\n",
         {{1, "000042-007-3", m1}, {3, "000001-007-3", m2}}},
        {"qcm, CR LF", qcm(1234, 60), "001234xyz\t" + q60 + "\r\n", {{1, "001234xyz", q60}}},
        {"qcm, places connues", qcmPlaces(1234, 60, {S("001234xyz"), S("001234abc")}), "001234abc\t" + q60 + "\n001234xyz\t" + q60,
         {{1, "001234abc", q60}, {2, "001234xyz", q60}}},
        {"enquete, CR LF", enquete(15, 60), "000015-002\t" + q60 + "\r\n000015-003\t" + q60 + "\r\n",
         {{1, "000015-002", q60}, {2, "000015-003", q60}}},
    };
    for (const Cas& c : cas) {
        const Lecture l = lire(c.octets, c.attendu);
        EXPECT_TRUE(l.fautes.isEmpty()) << c.nom << " : fautes aux lignes " << decrire(lignesFautives(l));
        EXPECT_FALSE(l.rienAImporter()) << c.nom;
        // The sizes must agree before the loop indexes both lists. A mismatch ends the whole test,
        // and the cases after it are not tried.
        ASSERT_EQ(l.feuilles.size(), c.feuilles.size()) << c.nom;
        for (qsizetype i = 0; i < c.feuilles.size(); ++i) {
            EXPECT_EQ(l.feuilles[i].ligne, c.feuilles[i].ligne) << c.nom << " feuille " << i;
            EXPECT_EQ(l.feuilles[i].code, S(c.feuilles[i].code)) << c.nom << " feuille " << i;
            EXPECT_EQ(l.feuilles[i].marques, QString::fromLatin1(c.feuilles[i].marques)) << c.nom << " feuille " << i;
        }
    }
}

TEST(Lecture, MarquesLatin1DecodeesCaractereParCaractere)
{
    // Zone 2 is characters 4 to 7. A length of 240 shows that each byte became one character;
    // these accented bytes alone would not be valid UTF-8.
    const Lecture l = lire("000042-007-3\t" + marques({{2, "\xE9_\xC9_"}}), voeux());
    ASSERT_TRUE(l.fautes.isEmpty());
    ASSERT_EQ(l.feuilles.size(), 1);
    EXPECT_EQ(l.feuilles[0].marques.size(), 240);
    EXPECT_EQ(l.feuilles[0].marques.mid(4, 4), S("é_É_"));
}

// One bad line at line 3, between good ones: it is a fault of line 3 and of no other line.
TEST(Lecture, LigneFautive)
{
    // Each case brings its own good lines, because the lines around the bad one must suit the same
    // form, key and length.
    struct Cas {
        const char* nom;
        Attendu attendu;
        Bonnes bonnes; // line 1 and line 4
        QByteArray mauvaise;
    };
    const QByteArray m = marques({{1, "A___"}});
    // Byte 10 lies in zone 3, within what is read. The "$" is refused because it separates the
    // items of the chains built later.
    QByteArray dollar2 = m;
    dollar2[10] = '$';
    // Byte 200 lies far past the 60 characters a one-block test reads, yet still in field 2, which
    // is kept whole.
    QByteArray dollarLoin = m;
    dollarLoin[200] = '$';
    QByteArray cr2 = m;
    cr2[100] = '\r';
    // Control bytes in a zone or question that is read.
    const auto controle = [&m](int position, char octet) {
        QByteArray c = m;
        c[position] = octet;
        return c;
    };
    // With two blocks expected, the usual good lines of 60 marks would be faults themselves, so
    // these have 120.
    const Bonnes qcmDeuxBlocs{"001234xyz\t" + m.left(120), "001234abc\t" + m.left(120)};
    // The seats of the good lines are in the set, so that only the unknown seat zzz is at fault.
    const Attendu connues = qcmPlaces(1234, 60, {S("001234xyz"), S("001234abc"), S("001234def")});
    // Identities such as 000044, 001234def and 000015-004 are not those of the good lines, so a
    // fault there cannot come from the check for repeated sheets. The line with a null in its code
    // gives its length, 14, because a byte array made from a plain literal would stop at the null.
    const Cas cas[] = {
        {"voeux, autre specialite", voeux(), voeuxBons, "000042-008-3\t" + m},
        {"voeux, autre semestre", voeux(), voeuxBons, "000042-007-4\t" + m},
        {"voeux, specialite et semestre inverses", voeux(), voeuxBons, "000042-003-7\t" + m},
        {"voeux, code sans semestre", voeux(), voeuxBons, "000042-007\t" + m},
        {"voeux, code sans tiret", voeux(), voeuxBons, "000042\t" + m},
        {"voeux, code vide", voeux(), voeuxBons, "\t" + m},
        {"voeux, sans TAB", voeux(), voeuxBons, "000042-007-3" + m},
        {"voeux, code seul", voeux(), voeuxBons, "000042-007-3"},
        {"voeux, champ 2 vide", voeux(), voeuxBons, "000042-007-3\t"},
        {"voeux, champ 2 de 239", voeux(), voeuxBons, "000042-007-3\t" + m.left(239)},
        {"voeux, $ dans le champ 1", voeux(), voeuxBons, "000042-007-3$\t" + m},
        {"voeux, $ dans le champ 2", voeux(), voeuxBons, "000042-007-3\t" + dollar2},
        // A carriage return before the one that ends the line.
        {"voeux, deux CR avant le LF", voeux(), voeuxBons, "000044-007-3\t" + m + "\r\r"},
        {"voeux, CR au milieu du champ 2", voeux(), voeuxBons, "000042-007-3\t" + cr2},
        // Alone before a line feed, a CR ends an empty line: one more is a line of its own.
        {"voeux, CR seul avant le CR LF", voeux(), voeuxBons, "\r\r"},
        {"qcm, autre examen", qcm(1234, 60), qcmBons, "001235xyz\t" + m.left(60)},
        {"qcm, cle plus loin que 6 caracteres", qcm(1234, 60), qcmBons, "0001234yz\t" + m.left(60)},
        {"qcm, code de 5 caracteres", qcm(1234, 60), qcmBons, "01234\t" + m.left(60)},
        {"qcm, champ 2 de 59", qcm(1234, 60), qcmBons, "001234xyz\t" + m.left(59)},
        {"qcm, champ 2 de 119 pour deux blocs", qcm(1234, 120), qcmDeuxBlocs, "001234def\t" + m.left(119)},
        {"qcm, $ dans le champ 1", qcm(1234, 60), qcmBons, "001234$yz\t" + m.left(60)},
        // Even behind the characters that are read: it would end in a chain otherwise.
        {"qcm, $ au-dela des caracteres lus", qcm(1234, 60), qcmBons, "001234xyz\t" + dollarLoin},
        {"qcm, CR avant la tabulation", qcm(1234, 60), qcmBons, "001234def\r\t" + m.left(60)},
        {"enquete, autre enquete", enquete(15, 60), enqueteBons, "000016-002\t" + m.left(60)},
        {"enquete, code de 5 caracteres", enquete(15, 60), enqueteBons, "00015\t" + m.left(60)},
        {"enquete, sans TAB", enquete(15, 60), enqueteBons, "000015-002 " + m.left(60)},
        {"enquete, champ 2 de 59", enquete(15, 60), enqueteBons, "000015-002\t" + m.left(59)},
        {"enquete, $ dans le champ 2", enquete(15, 60), enqueteBons, "000015-002\t" + dollar2.left(60)},
        // A number of more than ten digits is no student number the sheets print.
        {"voeux, numero de onze chiffres", voeux(), voeuxBons, "21000000001-007-3\t" + m},
        // One student's second sheet, even with his number written otherwise.
        {"voeux, deuxieme feuille d'un etudiant", voeux(), voeuxBons, "000042-007-3\t" + marques({{1, "_B__"}})},
        {"voeux, meme etudiant sans ses zeros", voeux(), voeuxBons, "42-007-3\t" + m},
        {"voeux, nul dans une zone", voeux(), voeuxBons, "000044-007-3\t" + controle(1, '\0')},
        {"voeux, caractere de controle dans une zone", voeux(), voeuxBons, "000044-007-3\t" + controle(0, '\x01')},
        {"voeux, DEL dans une zone", voeux(), voeuxBons, "000044-007-3\t" + controle(2, '\x7f')},
        {"voeux, nul dans le code", voeux(), voeuxBons, QByteArray("000044-007-3\0\t", 14) + m},
        {"qcm, place lue deux fois", qcm(1234, 60), qcmBons, "001234xyz\t" + m.left(60)},
        {"qcm, place inconnue de l'examen", connues, qcmBons, "001234zzz\t" + m.left(60)},
        {"qcm, controle C1 dans une question", qcm(1234, 60), qcmBons, "001234def\t" + controle(5, '\x85').left(60)},
        {"enquete, feuille lue deux fois", enquete(15, 60), enqueteBons, "000015-002\t" + m.left(60)},
        // Sheet numbers are compared as numbers.
        {"enquete, meme numero ecrit autrement", enquete(15, 60), enqueteBons, "000015-2\t" + m.left(60)},
        {"enquete, nul dans une reponse", enquete(15, 60), enqueteBons, "000015-004\t" + controle(1, '\0').left(60)},
    };
    for (const Cas& c : cas) {
        const QByteArray octets = c.bonnes.avant + "\n\n" + c.mauvaise + "\n" + c.bonnes.apres + "\n";
        const Lecture l = lire(octets, c.attendu);
        EXPECT_EQ(decrire(lignesFautives(l)), "[3]") << c.nom;
        // A file with faults is not an empty one: the two outcomes must stay apart.
        EXPECT_FALSE(l.rienAImporter()) << c.nom;
        for (const Faute& f : l.fautes)
            EXPECT_FALSE(f.message.isEmpty()) << c.nom;
        // The good lines alone are sound: the fault is the bad line's.
        EXPECT_TRUE(lire(c.bonnes.avant + "\n\n" + c.bonnes.apres + "\n", c.attendu).fautes.isEmpty()) << c.nom;
    }
}

// The last line counts as much as the others, with or without its line feed.
TEST(Lecture, DerniereLigneFautive)
{
    struct Cas {
        const char* nom;
        QByteArray octets;
        const char* lignes;
    };
    const Cas cas[] = {
        {"autre semestre en derniere ligne", voeuxBons.avant + "\n" + voeuxBons.apres + "\n000044-007-2\t" + marques({}), "[3]"},
        // Without a line feed after it, a carriage return ends no line.
        {"CR final sans LF", voeuxBons.avant + "\n" + voeuxBons.apres + "\r", "[2]"},
        {"CR seul en fin de fichier", voeuxBon + "\n\r", "[2]"},
        {"deuxieme feuille en derniere ligne", voeuxBons.avant + "\n" + voeuxBons.apres + "\n" + voeuxBons.avant, "[3]"},
    };
    for (const Cas& c : cas) {
        const Lecture l = lire(c.octets, voeux());
        EXPECT_EQ(decrire(lignesFautives(l)), c.lignes) << c.nom;
        EXPECT_FALSE(l.rienAImporter()) << c.nom;
    }
}

// Reading goes on after a fault, so that one pass names every bad line, and the good and blank
// lines in between do not shift the numbers.
TEST(Lecture, PlusieursFautesDansLOrdreDesLignes)
{
    const QByteArray m = marques({});
    const QByteArray octets = voeuxBon + "\n"               // 1
                              + "000042-008-3\t" + m + "\n" // 2: speciality
                              + "000043-007-3" + "\n"       // 3: no TAB
                              + voeuxBons.apres + "\n"      // 4
                              + "\n"                        // 5
                              + "000044-007-3\t" + m.left(200) + "\n" // 6: short field 2
                              + "000046-007-3\t" + m + "\r\r\n" // 7: a CR before the line end
                              + "  \r\n"                    // 8
                              + "\r\n"                      // 9: empty, in a CR LF file
                              + "000045-007-9\t" + m + "\n" // 10: semester
                              + voeuxBon;                   // 11: second sheet, no line feed
    const Lecture l = lire(octets, voeux());
    EXPECT_EQ(decrire(lignesFautives(l)), "[2,3,6,7,10,11]");
    EXPECT_FALSE(l.rienAImporter());
}

TEST(Lecture, RienAImporter)
{
    struct Cas {
        const char* nom;
        QByteArray octets;
    };
    const Cas cas[] = {
        {"fichier vide", QByteArray()},
        {"un LF", "\n"},
        {"lignes vides", "\n\n\n"},
        {"lignes de blancs", "   \n \n\n      "},
        {"lignes vides CR LF", "\r\n\r\n"},
        {"un CR LF", "\r\n"},
    };
    // Whether there is something to import does not depend on the form: each of the three gets the
    // same six contents.
    for (const Attendu& a : {voeux(), qcm(1234, 60), enquete(15, 240)})
        for (const Cas& c : cas) {
            const Lecture l = lire(c.octets, a);
            EXPECT_TRUE(l.fautes.isEmpty()) << c.nom << " : fautes aux lignes " << decrire(lignesFautives(l));
            EXPECT_TRUE(l.feuilles.isEmpty()) << c.nom;
            // This needs both lists empty, no sheet and no fault.
            EXPECT_TRUE(l.rienAImporter()) << c.nom;
        }
}

// Makes a sheet without going through lire, so the chain tests stand apart from the reading tests.
// The line number is not set, as the chains do not contain it.
Feuille feuille(const char* code, const QByteArray& m)
{
    Feuille f;
    f.code = S(code);
    f.marques = QString::fromLatin1(m);
    return f;
}

TEST(Chaines, Voeux)
{
    struct Cas {
        const char* nom;
        QList<Feuille> feuilles;
        QString choix;
        const char* attendu;
    };
    // Zone 1 has two marks with a gap, so it must give two items, A and B, and none for the
    // underscores. Zone 2 holds the same mark four times and must give four items: repeats are
    // kept.
    const Feuille a = feuille("000042-007-3", marques({{1, "A_B_"}, {2, "YYYY"}, {3, "____"}, {60, "__X_"}}));
    const Feuille b = feuille("000007-007-3", marques({{2, "Z___"}, {10, "___9"}}));
    const Feuille vide = feuille("000042-007-3", marques({}));
    const Feuille latin = feuille("000042-007-3", marques({{5, "\xE9_\xE0_"}}));
    // The four extra characters would be a zone 61, and must not reach the chain.
    QByteArray longue = marques({{60, "___W"}});
    longue += "QQQQ";
    const Feuille auDela = feuille("000042-007-3", longue);
    // An item is number, zone and mark, each followed by "$", and a last "$" closes the chain:
    // student 000042 with X in zone 60 gives "000042$60$X$$". The number is the text before the
    // first dash, with its leading zeros. When no chosen zone is marked, the chain is "$" alone.
    const Cas cas[] = {
        // Zone 2 is marked but not chosen; zone 3 is chosen but not marked.
        {"zones choisies d'une feuille", {a}, choix({1, 3, 60}), "000042$1$A$000042$1$B$000042$60$X$$"},
        {"deux feuilles dans l'ordre, zeros de tete gardes", {a, b}, choix({2, 10}),
         "000042$2$Y$000042$2$Y$000042$2$Y$000042$2$Y$000007$2$Z$000007$10$9$$"},
        {"aucune zone choisie", {a, b}, choix({}), "$"},
        {"zones choisies sans marque", {vide, vide}, choix({1, 2, 3, 60}), "$"},
        {"aucune feuille", {}, choix({1}), "$"},
        {"marques Latin-1", {latin}, choix({5}), "000042$5$é$000042$5$à$$"},
        {"rien au-dela des 240 caracteres", {auDela}, choix({60}), "000042$60$W$$"},
        {"numero de huit chiffres", {feuille("21000001-007-3", marques({{1, "A___"}}))}, choix({1}), "21000001$1$A$$"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(chaineVoeux(c.feuilles, c.choix), S(c.attendu)) << c.nom;
}

// Sheet A: questions 1, 15, 16, 30, 31, 45, 46, 60 marked; sheet B: question 2 only.
const Feuille qcmA = feuille("001234xyz", marques({{1, "A___"}, {15, "___D"}, {16, "B_C_"}, {30, "EEEE"},
                                                   {31, "F___"}, {45, "___J"}, {46, "G___"}, {60, "H___"}}));
// Its one mark is in the first block, so in the other blocks it stands for a sheet without
// answers.
const Feuille qcmB = feuille("001234abc", marques({{2, "_B__"}}));

// What sheet A gives for questions 1 to 15: its code, then each question number with its four
// marks as they are, then a "$" that closes the sheet. Unlike the wish chain, unmarked questions
// are written too, as "____".
const char* const A0 = "001234xyz$1$A___$2$____$3$____$4$____$5$____$6$____$7$____$8$____$9$____$10$____$"
                       "11$____$12$____$13$____$14$____$15$___D$$";
const char* const B0 = "001234abc$1$____$2$_B__$3$____$4$____$5$____$6$____$7$____$8$____$9$____$10$____$"
                       "11$____$12$____$13$____$14$____$15$____$$";
const char* const A1 = "001234xyz$16$B_C_$17$____$18$____$19$____$20$____$21$____$22$____$23$____$24$____$"
                       "25$____$26$____$27$____$28$____$29$____$30$EEEE$$";
// A sheet with nothing marked in a block still has its full item there, so that it is not lost
// from the chain.
const char* const B1 = "001234abc$16$____$17$____$18$____$19$____$20$____$21$____$22$____$23$____$24$____$"
                       "25$____$26$____$27$____$28$____$29$____$30$____$$";
const char* const A2 = "001234xyz$31$F___$32$____$33$____$34$____$35$____$36$____$37$____$38$____$39$____$"
                       "40$____$41$____$42$____$43$____$44$____$45$___J$$";
const char* const A3 = "001234xyz$46$G___$47$____$48$____$49$____$50$____$51$____$52$____$53$____$54$____$"
                       "55$____$56$____$57$____$58$____$59$____$60$H___$$";

// Joins the sheets' items and adds the "$" that closes the chain. As each item already ends in
// "$$", a chain of sheets ends in "$$$".
QString chaine(std::initializer_list<const char*> items)
{
    QString c;
    for (const char* i : items)
        c += S(i);
    return c + QLatin1Char('$');
}

TEST(Chaines, BlocsQcm)
{
    struct Cas {
        const char* nom;
        QList<Feuille> feuilles;
        // The last question of the test decides how many blocks of 15 are used.
        int derniere;
        QList<int> questions;
        QList<QString> attendu;
    };
    const QString seul = QStringLiteral("$");
    // The counts lie on both sides of each limit: 15 uses one block and 16 two, 30 two and 31
    // three, 45 three and 46 four. A used block is written whole, so 16 questions still give items
    // up to question 30. There are four chains in each result, "$" for an unused block.
    const Cas cas[] = {
        {"15 questions : un bloc et trois $", {qcmA, qcmB}, 15, {}, {chaine({A0, B0}), seul, seul, seul}},
        {"1 question : tout le premier bloc", {qcmA}, 1, {}, {chaine({A0}), seul, seul, seul}},
        {"16 questions : le second bloc entier", {qcmA, qcmB}, 16, {}, {chaine({A0, B0}), chaine({A1, B1}), seul, seul}},
        {"30 questions : deux blocs", {qcmA, qcmB}, 30, {}, {chaine({A0, B0}), chaine({A1, B1}), seul, seul}},
        {"31 questions : trois blocs", {qcmA}, 31, {}, {chaine({A0}), chaine({A1}), chaine({A2}), seul}},
        {"45 questions : trois blocs", {qcmA}, 45, {}, {chaine({A0}), chaine({A1}), chaine({A2}), seul}},
        {"46 questions : quatre blocs", {qcmA}, 46, {}, {chaine({A0}), chaine({A1}), chaine({A2}), chaine({A3})}},
        {"60 questions : quatre blocs", {qcmA}, 60, {}, {chaine({A0}), chaine({A1}), chaine({A2}), chaine({A3})}},
        {"0 question : quatre $", {qcmA, qcmB}, 0, {}, {seul, seul, seul, seul}},
        {"aucune feuille", {}, 60, {}, {seul, seul, seul, seul}},
        // The ticked questions belong to surveys only.
        {"questions cochees sans effet", {qcmA, qcmB}, 15, {2}, {chaine({A0, B0}), seul, seul, seul}},
    };
    // The last argument false asks for the multiple-choice form, in which the list of questions
    // has no effect.
    for (const Cas& c : cas)
        EXPECT_EQ(chainesBlocs(c.feuilles, c.derniere, c.questions, false), c.attendu) << c.nom;
}

// Sheet 1: questions 1, 2, 15, 16, 17, 30, 40, 60 marked; sheet 2: nothing marked.
const Feuille enq1 = feuille("000015-001", marques({{1, "ZZZZ"}, {2, "X___"}, {15, "P___"}, {16, "Q___"},
                                                    {17, "_Y\xE9_"}, {30, "R___"}, {40, "W___"}, {60, "V___"}}));
// A sheet with no answer at all, which must still appear for each ticked question, as
// "000015-002$2$____$$".
const Feuille enq2 = feuille("000015-002", marques({}));

TEST(Chaines, BlocsEnquete)
{
    struct Cas {
        const char* nom;
        QList<Feuille> feuilles;
        int derniere;
        QList<int> questions;
        // Plain literals here, turned into strings in the loop below, because the expected chains
        // contain an accent.
        QList<const char*> attendu;
    };
    // Two choices meet: the last question opens blocks, and the ticked list picks questions inside
    // them. With 20 the first two blocks are open, so question 40 is left out. With 31 the third
    // block is open to its end, and 40 is written although it lies past 31. Ticking 17 before 2
    // changes nothing, as each goes to its own block.
    const Cas cas[] = {
        {"questions 2 et 17", {enq1, enq2}, 20, {2, 17},
         {"000015-001$2$X___$$000015-002$2$____$$$", "000015-001$17$_Yé_$$000015-002$17$____$$$", "$", "$"}},
        {"questions cochees dans le desordre", {enq1, enq2}, 20, {17, 2},
         {"000015-001$2$X___$$000015-002$2$____$$$", "000015-001$17$_Yé_$$000015-002$17$____$$$", "$", "$"}},
        {"aucune question cochee", {enq1, enq2}, 60, {}, {"$", "$", "$", "$"}},
        // Block 2 is used but holds no ticked question: no sheet item at all.
        {"bloc utilise sans question cochee", {enq1, enq2}, 20, {2}, {"000015-001$2$X___$$000015-002$2$____$$$", "$", "$", "$"}},
        {"question cochee dans un bloc inutilise", {enq1, enq2}, 20, {2, 40},
         {"000015-001$2$X___$$000015-002$2$____$$$", "$", "$", "$"}},
        {"question 40 dans le troisieme bloc", {enq1}, 31, {40}, {"$", "$", "000015-001$40$W___$$$", "$"}},
        {"bornes des blocs", {enq1}, 60, {1, 15, 16, 30, 31, 45, 46, 60},
         {"000015-001$1$ZZZZ$15$P___$$$", "000015-001$16$Q___$30$R___$$$", "000015-001$31$____$45$____$$$",
          "000015-001$46$____$60$V___$$$"}},
        {"0 question", {enq1, enq2}, 0, {2, 17}, {"$", "$", "$", "$"}},
        {"aucune feuille", {}, 60, {2, 17}, {"$", "$", "$", "$"}},
    };
    for (const Cas& c : cas) {
        QList<QString> attendu;
        for (const char* t : c.attendu)
            attendu.append(S(t));
        // True asks for the survey form, where only ticked questions are written and an open block
        // without any gives "$".
        EXPECT_EQ(chainesBlocs(c.feuilles, c.derniere, c.questions, true), attendu) << c.nom;
    }
}

} // namespace
