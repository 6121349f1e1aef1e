// The answer files read from their bytes: good sheets, each kind of bad line, carriage returns,
// empty files, Latin-1 marks, a long file; and the chains built from the sheets.
#include "FichierDat.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace fichier_dat;

namespace {

// 240 marks are 60 zones of four boxes, with "_" for an unmarked box.
QByteArray marques(char c = '_', int n = 240) { return QByteArray(n, c); }

// Adds no newline, so each case decides how its lines end and whether the last one is closed.
QByteArray ligne(const QByteArray& code, const QByteArray& m = marques()) { return code + '\t' + m; }

// The defaults match the "-012-1" codes used below. `caracteres` keeps the default of Attendu,
// with which the table expects 240 marks to pass and 239 to fail.
Attendu voeux(qlonglong specialite = 12, int semestre = 1)
{
    Attendu a;
    a.forme = Attendu::Forme::Voeux;
    a.specialite = specialite;
    a.semestre = semestre;
    return a;
}

Attendu qcm(qlonglong cle, int caracteres = 60)
{
    Attendu a;
    a.forme = Attendu::Forme::Qcm;
    a.cle = cle;
    a.caracteres = caracteres;
    return a;
}

Attendu enquete(qlonglong cle, int caracteres = 60)
{
    Attendu a;
    a.forme = Attendu::Forme::Enquete;
    a.cle = cle;
    a.caracteres = caracteres;
    return a;
}

std::string decrire(const Lecture& l)
{
    std::string r;
    for (const Feuille& f : l.feuilles)
        r += "F" + std::to_string(f.ligne) + ":" + f.code.toStdString() + " ";
    for (const Faute& f : l.fautes)
        r += "X" + std::to_string(f.ligne) + " ";
    return r;
}

} // namespace

TEST(Lire, TableDesFichiers)
{
    const QByteArray bon = ligne("004711-012-1");
    const QByteArray autre = ligne("004712-012-1");
    struct Cas {
        const char* nom;
        QByteArray octets;
        Attendu attendu;
        const char* lu; // sheets "F<line>:<code>" then faults "X<line>"
    };
    // Line numbers count the skipped blank lines, hence F3 after two of them. The specialite is
    // compared by value ("0012" is 12), but the key of a QCM has a fixed width, so "00042" fails
    // for 42. A carriage return is dropped before a newline, not at the start of a line. A
    // repeated student keeps the first sheet and the later one is the fault. 18446744073709551628
    // is 2^64 + 12: arithmetic that wrapped at 64 bits would take it for specialite 12.
    const Cas cas[] = {
        {"deux feuilles", bon + "\n" + autre + "\n", voeux(), "F1:004711-012-1 F2:004712-012-1 "},
        {"sans saut final", bon + "\n" + autre, voeux(), "F1:004711-012-1 F2:004712-012-1 "},
        {"lignes vides et blanches sautees", "\n  \t\n" + bon + "\n\n \n", voeux(), "F3:004711-012-1 "},
        {"champs en plus ignores", bon + "\tautre\tencore", voeux(), "F1:004711-012-1 "},
        {"zeros en tete de la specialite", ligne("004711-0012-01"), voeux(), "F1:004711-0012-01 "},
        {"fichier vide", "", voeux(), ""},
        {"lignes vides seulement", "\n\n   \n", voeux(), ""},
        {"autre specialite", bon + "\n" + ligne("004711-013-1"), voeux(), "F1:004711-012-1 X2 "},
        {"autre semestre", ligne("004711-012-2"), voeux(), "X1 "},
        // "%06d" is a least width: a number is read as the digits it holds, one to ten.
        {"numero etudiant court", ligne("04711-012-1"), voeux(), "F1:04711-012-1 "},
        {"numero etudiant de huit chiffres", ligne("21000001-012-1"), voeux(), "F1:21000001-012-1 "},
        {"numero etudiant de onze chiffres", ligne("21000000001-012-1"), voeux(), "X1 "},
        {"numero etudiant non numerique", ligne("00471a-012-1"), voeux(), "X1 "},
        {"deux parties", ligne("004711-012"), voeux(), "X1 "},
        {"quatre parties", ligne("004711-012-1-1"), voeux(), "X1 "},
        {"semestre vide", ligne("004711-012-"), voeux(), "X1 "},
        {"code vide", ligne(""), voeux(), "X1 "},
        {"sans tabulation", "004711-012-1 " + marques(), voeux(), "X1 "},
        {"champ 2 trop court", ligne("004711-012-1", marques('_', 239)), voeux(), "X1 "},
        {"champ 2 absent", "004711-012-1\t", voeux(), "X1 "},
        {"dollar dans les marques", ligne("004711-012-1", "$" + marques('_', 239)), voeux(), "X1 "},
        {"dollar au-dela des champs lus", bon + "\t$", voeux(), "X1 "},
        {"dollar dans le code", ligne("004711-012-1$"), voeux(), "X1 "},
        {"CRLF", bon + "\r\n" + autre + "\r\n", voeux(), "F1:004711-012-1 F2:004712-012-1 "},
        {"ligne vide CRLF", bon + "\n\r\n" + autre, voeux(), "F1:004711-012-1 F3:004712-012-1 "},
        {"retour chariot seul", bon + "\n\r" + autre, voeux(), "F1:004711-012-1 X2 "},
        {"deuxieme feuille d'un etudiant", bon + "\n" + autre + "\n" + bon, voeux(), "F1:004711-012-1 F2:004712-012-1 X3 "},
        {"toutes les fautes listees", ligne("x") + "\n" + bon + "\n" + ligne("y"), voeux(), "F2:004711-012-1 X1 X3 "},
        {"qcm bon", ligne("000042017") + "\n" + ligne("000042"), qcm(42), "F1:000042017 F2:000042 "},
        {"qcm autre examen", ligne("000043017"), qcm(42), "X1 "},
        {"qcm code court", ligne("00042"), qcm(42), "X1 "},
        {"qcm 120 caracteres lus", ligne("000042001", marques('_', 119)), qcm(42, 120), "X1 "},
        {"enquete bonne", ligne("000007-001") + "\n" + ligne("000007-1234"), enquete(7), "F1:000007-001 F2:000007-1234 "},
        {"enquete autre", ligne("000008-001"), enquete(7), "X1 "},
        {"enquete sans numero", ligne("000007-"), enquete(7), "X1 "},
        {"enquete sans tiret", ligne("0000070001"), enquete(7), "X1 "},
        {"specialite enorme ne boucle pas", ligne("004711-18446744073709551628-1"), voeux(), "X1 "},
    };
    for (const Cas& c : cas) {
        const Lecture l = lire(c.octets, c.attendu);
        EXPECT_EQ(decrire(l), c.lu) << c.nom;
        for (const Faute& f : l.fautes)
            EXPECT_FALSE(f.message.isEmpty()) << c.nom;
    }
}

TEST(Lire, MessagesDesFautes)
{
    // Three faults of different kinds in one file: a well-formed code for another specialite, a
    // code without the three parts, and a short line ending in a lone carriage return.
    const Lecture l = lire(ligne("004711-013-1") + "\n" + ligne("000043001") + "\n" + "a\tb\r", voeux());
    // Fatal, because the lines below index the three entries.
    ASSERT_EQ(l.fautes.size(), 3);
    EXPECT_EQ(l.fautes[0].message, QStringLiteral("Une Ligne du FICHIER ne correspond pas au MASQUE !"));
    EXPECT_NE(l.fautes[1].message, l.fautes[0].message); // not a sheet code at all
    EXPECT_NE(l.fautes[2].message, l.fautes[1].message);
    // value(0) gives a default Faute when the list is empty, so a missing fault shows up as a
    // wrong message instead of an access out of range.
    EXPECT_EQ(lire(ligne("000043001"), qcm(42)).fautes.value(0).message, QStringLiteral("Une Ligne du FICHIER ne correspond pas au QCM !"));
    EXPECT_EQ(lire(ligne("000043-001"), enquete(42)).fautes.value(0).message,
              QStringLiteral("Une Ligne du FICHIER ne correspond pas a l'ENQUETE !"));
}

// Nothing to import means neither sheets nor faults: a bad line alone already makes it false.
// "\r\n" is a blank line, while a "\r" with no newline after it is content, and therefore a fault.
TEST(Lire, RienAImporter)
{
    EXPECT_TRUE(lire("", voeux()).rienAImporter());
    EXPECT_TRUE(lire("\n \n\t\n", voeux()).rienAImporter());
    EXPECT_TRUE(lire("\r\n", voeux()).rienAImporter());
    EXPECT_FALSE(lire("\r", voeux()).rienAImporter());
    EXPECT_FALSE(lire(ligne("004711-012-1"), voeux()).rienAImporter());
}

TEST(Lire, MarquesLatin1GardeesTellesQuelles)
{
    // The reader writes one byte per character: é (0xE9) and ÿ (0xFF) are marks, not UTF-8.
    QByteArray m = marques();
    m[0] = char(0xE9);
    m[5] = char(0xFF);
    m[239] = char(0xA0); // a no-break space at the end is still a mark
    // The extra field holds bytes that are not valid UTF-8 either, and it must not disturb the
    // sheet.
    const Lecture l = lire(ligne("004711-012-1", m) + "\tcommentaire \xE9t\xE9", voeux());
    ASSERT_EQ(l.feuilles.size(), 1) << decrire(l);
    EXPECT_EQ(l.feuilles[0].marques.size(), 240);
    EXPECT_EQ(l.feuilles[0].marques.at(0), QChar(0xE9));
    EXPECT_EQ(l.feuilles[0].marques.at(5), QChar(0xFF));
    EXPECT_EQ(l.feuilles[0].marques.at(239), QChar(0xA0));
    // A box at index i belongs to zone i / 4 + 1, so 0, 5 and 239 give zones 1, 2 and 60. The
    // student number is the part of the code before the first dash.
    EXPECT_EQ(chaineVoeux(l.feuilles, QString(240, QLatin1Char('1'))), QString::fromLatin1("004711$1$\xE9$004711$2$\xFF$004711$60$\xA0$$"));
}

TEST(Lire, DixMilleLignes)
{
    QByteArray octets;
    // The student numbers run from 100000 to 109999 without repeats, as a second sheet for the
    // same student would be a fault.
    for (int i = 0; i < 10000; ++i)
        octets += ligne(QByteArray::number(100000 + i) + "-012-1", marques('A')) + "\n";
    QElapsedTimer t;
    t.start();
    Lecture l = lire(octets, voeux());
    EXPECT_EQ(l.feuilles.size(), 10000);
    EXPECT_TRUE(l.fautes.isEmpty());
    // The closing newline does not add a line: the last sheet is 10000, not 10001.
    EXPECT_EQ(l.feuilles.last().ligne, 10000);
    EXPECT_EQ(l.feuilles.last().code, QStringLiteral("109999-012-1"));
    EXPECT_LT(t.elapsed(), 2000);

    // A fault on the very last line is still found.
    octets += ligne("109999-012-2");
    l = lire(octets, voeux());
    ASSERT_EQ(l.fautes.size(), 1);
    EXPECT_EQ(l.fautes[0].ligne, 10001);
}

TEST(ChaineVoeux, ZonesChoisiesEtCasesMarquees)
{
    QString m(240, QLatin1Char('_'));
    m[0] = QLatin1Char('A');  // zone 1, first box
    m[3] = QLatin1Char('D');  // zone 1, fourth box
    m[4] = QLatin1Char('A');  // zone 2: not chosen
    m[236] = QLatin1Char('X'); // zone 60
    // One character per box: zone 1 chosen, zone 2 not, then 228 zeros for the 57 zones 3 to 59,
    // and zone 60 chosen. The total must stay 240 to line up with the marks.
    QString choix = QString(4, QLatin1Char('1')) + QString(4, QLatin1Char('0')) + QString(228, QLatin1Char('0')) + QString(4, QLatin1Char('1'));
    // The second sheet has no marked box, so it must leave no trace in the chain, not even its
    // student number.
    const QList<Feuille> feuilles{{1, QStringLiteral("000012-012-1"), m}, {2, QStringLiteral("000013-012-1"), QString(240, QLatin1Char('_'))}};
    EXPECT_EQ(chaineVoeux(feuilles, choix), QStringLiteral("000012$1$A$000012$1$D$000012$60$X$$"));
    EXPECT_EQ(chaineVoeux({}, choix), QStringLiteral("$"));
    EXPECT_EQ(chaineVoeux(feuilles, QString(240, QLatin1Char('0'))), QStringLiteral("$"));
    // The choice matrix reads "1111": a partly ticked zone cannot occur, but a lone "1" still counts by box.
    EXPECT_EQ(chaineVoeux(feuilles, QStringLiteral("0001")), QStringLiteral("000012$1$D$$"));
}

TEST(ChainesBlocs, QcmEtEnquete)
{
    QString m(240, QLatin1Char('_'));
    // Fills the four marks of question q with its last digit, so 3 gives "3333", 47 gives "7777"
    // and 60 gives "0000". Marks cut at the wrong offset would then show in the expected strings.
    for (int q = 1; q <= 60; ++q)
        m.replace(4 * (q - 1), 4, QStringLiteral("%1").arg(q % 10).repeated(4));
    const QList<Feuille> f{{1, QStringLiteral("000042001"), m}};
    // Builds the expected items on its own from `m`, as number, "$", four marks, "$": question 3
    // gives "3$3333$".
    const auto questions = [&](int de, int a) {
        QString r;
        for (int q = de; q <= a; ++q)
            r += QStringLiteral("%1$%2$").arg(q).arg(m.mid(4 * (q - 1), 4));
        return r;
    };

    // Highest question 15: one block, three "$".
    QList<QString> c = chainesBlocs(f, 15, {}, false);
    ASSERT_EQ(c.size(), 4);
    // The whole sheet code opens the block, unlike the voeux chain, which keeps the student
    // number. Of the two final "$", the first closes the sheet and the second the chain.
    EXPECT_EQ(c[0], QStringLiteral("000042001$") + questions(1, 15) + QStringLiteral("$$"));
    EXPECT_EQ(c[1], QStringLiteral("$"));
    EXPECT_EQ(c[3], QStringLiteral("$"));
    // 16: the second block whole.
    c = chainesBlocs(f, 16, {}, false);
    // The highest question decides which blocks are used, not where the last one stops: 16 still
    // reads up to 30.
    EXPECT_EQ(c[1], QStringLiteral("000042001$") + questions(16, 30) + QStringLiteral("$$"));
    EXPECT_EQ(c[2], QStringLiteral("$"));
    // No question at all: four "$", with or without sheets.
    EXPECT_EQ(chainesBlocs(f, 0, {}, false), QList<QString>(4, QStringLiteral("$")));
    EXPECT_EQ(chainesBlocs({}, 60, {}, false), QList<QString>(4, QStringLiteral("$")));

    // A survey takes the ticked questions only, and a sheet adds nothing where none is ticked.
    const QList<Feuille> deux{{1, QStringLiteral("000007-001"), m}, {2, QStringLiteral("000007-002"), m}};
    // Blocks hold 15 questions, so 3 falls in the first, and 47 and 60 in the fourth. The two
    // blocks between have no ticked question and shrink to the closing "$", without sheet codes.
    c = chainesBlocs(deux, 60, {3, 47, 60}, true);
    const QString q3 = QStringLiteral("3$3333$");
    EXPECT_EQ(c[0], QStringLiteral("000007-001$") + q3 + QStringLiteral("$000007-002$") + q3 + QStringLiteral("$$"));
    EXPECT_EQ(c[1], QStringLiteral("$"));
    EXPECT_EQ(c[2], QStringLiteral("$"));
    // Each sheet closes with its own "$" before the next code begins, so the last sheet ends in
    // three: its last item, the sheet and the chain.
    EXPECT_EQ(c[3], QStringLiteral("000007-001$47$7777$60$0000$$000007-002$47$7777$60$0000$$$"));
    EXPECT_EQ(chainesBlocs(deux, 60, {}, true), QList<QString>(4, QStringLiteral("$")));
    // A ticked question beyond the highest one is not read: its block is unused.
    EXPECT_EQ(chainesBlocs(deux, 15, {16}, true), QList<QString>(4, QStringLiteral("$")));
}
