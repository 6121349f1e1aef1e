// What a success attestation prints, checked against texts worked out by hand: the mention lines
// of the floors, a student's mention text found by its key, the title awarded, the head's
// signature and the year.
#include "AttestationsDiplome.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace attestation;

namespace {

// Precondition: the text is a well-formed number, since the result of parse is dereferenced
// without a test. Floors go from text to Decimal directly, so a value such as 12.3 never passes
// through a binary double.
Decimal d(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }

struct Plancher {
    int cle;
    const char* abreviation;
    const char* plancher;
};

// Keeps the order of the braces and does not sort, so a table written as 9, 3, 12, 7 reaches the
// tested function in just that order.
QList<PlancherMention> planchers(std::initializer_list<Plancher> valeurs)
{
    QList<PlancherMention> r;
    for (const Plancher& p : valeurs)
        r.append(PlancherMention{p.cle, QString::fromUtf8(p.abreviation), d(p.plancher)});
    return r;
}

// Keys that are not 1, 2, 3, 4, given out of order: nothing may take a key for a position.
const QList<PlancherMention> kPlanchers = planchers({{9, "B", "14"}, {3, "P", "10"}, {12, "TB", "16"}, {7, "AB", "12"}});

// Each upper bound is the floor of the next key: P stops at 12.00 because AB, the next one, starts
// there. TB has no next key, hence no "et <" part. The two blanks before a number or a bracket
// matter, as the texts are compared character by character.
const QString kLigneP = QStringLiteral("mention P   ( >= 10.00 et < 12.00 )");
const QString kLigneAB = QStringLiteral("mention AB   ( >= 12.00 et < 14.00 )");
const QString kLigneB = QStringLiteral("mention B   ( >= 14.00 et < 16.00 )");
const QString kLigneTB = QStringLiteral("mention TB   ( >= 16.00 )");

// Turns the whole list into one string, so a single comparison covers the number of lines, their
// order, their keys and their texts. The key is put in first and the text last, so a percent sign
// in a text would not be taken for a placeholder.
QString decrire(const QList<LigneMention>& lignes)
{
    QString r;
    for (const LigneMention& l : lignes)
        r += QStringLiteral("[%1] %2\n").arg(l.cle).arg(l.texte);
    return r;
}

// The list given as 9, 3, 12, 7 must come out as 3, 7, 9, 12, and the upper bounds must follow
// that sorted order, not the order of input.
TEST(LignesMentions, UneLigneParPlancherDansLOrdreDesCles)
{
    struct Cas {
        const char* nom;
        QList<PlancherMention> planchers;
        QList<LigneMention> attendu;
    };
    // In the row with decimals the bounds are rounded, not cut: 9.999 prints as 10.00 and 14.004
    // as 14.00. The same rounded writing serves as lower bound of one line and upper bound of the
    // line before.
    const Cas cas[] = {
        {"quatre planchers en desordre", kPlanchers, {{3, kLigneP}, {7, kLigneAB}, {9, kLigneB}, {12, kLigneTB}}},
        {"quatre planchers dans l'ordre",
         planchers({{1, "P", "10"}, {2, "AB", "12"}, {3, "B", "14"}, {4, "TB", "16"}}),
         {{1, kLigneP}, {2, kLigneAB}, {3, kLigneB}, {4, kLigneTB}}},
        // The last floor, even alone, has no upper bound.
        {"un seul plancher", planchers({{5, "P", "10"}}), {{5, QStringLiteral("mention P   ( >= 10.00 )")}}},
        {"aucun plancher", {}, {}},
        // Two decimals and a point, whatever the floor's own writing.
        {"decimales",
         planchers({{2, "AB", "12.3"}, {1, "P", "9.999"}, {3, "B", "14.004"}}),
         {{1, QStringLiteral("mention P   ( >= 10.00 et < 12.30 )")},
          {2, QStringLiteral("mention AB   ( >= 12.30 et < 14.00 )")},
          {3, QStringLiteral("mention B   ( >= 14.00 )")}}},
        {"plancher zero", planchers({{1, "P", "0"}}), {{1, QStringLiteral("mention P   ( >= 0.00 )")}}},
        // A null abbreviation is empty: the blank after "mention" and the three before "(" stay.
        {"abreviation vide",
         planchers({{1, "", "10"}, {2, "AB", "12"}}),
         {{1, QStringLiteral("mention    ( >= 10.00 et < 12.00 )")}, {2, QStringLiteral("mention AB   ( >= 12.00 )")}}},
        {"abreviation de deux mots, cles espacees",
         planchers({{4, "Tres Bien", "16"}, {2, "Assez Bien", "12"}}),
         {{2, QStringLiteral("mention Assez Bien   ( >= 12.00 et < 16.00 )")}, {4, QStringLiteral("mention Tres Bien   ( >= 16.00 )")}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(decrire(lignesMentions(c.planchers)), decrire(c.attendu));
    }
}

// The accented letter is written as its two UTF-8 bytes. A hexadecimal escape runs on as long as
// hexadecimal digits follow, so it ends here only because "s" is not one; a letter from a to f
// right after it would be swallowed.
TEST(LignesMentions, TexteAccentue)
{
    const QList<LigneMention> lignes = lignesMentions(planchers({{1, "Tr\xc3\xa8s Bien", "16"}}));
    // Has to stop the test when the size is wrong, because the next line reads element 0.
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_EQ(lignes[0].texte, QString::fromUtf8("mention Tr\xc3\xa8s Bien   ( >= 16.00 )"));
}

TEST(TexteMention, LaLigneDuPlancherDeCetteCle)
{
    struct Cas {
        const char* nom;
        int mentKey;
        // When false the text is empty even for a key that has a floor, such as 7.
        bool avecMention;
        QString attendu;
    };
    // Key 3 tells a key from a position too: it must give P, whereas the third line in key order
    // is B and index 3 is TB.
    const Cas cas[] = {
        {"deuxieme plancher par sa cle", 7, true, kLigneAB},
        {"premier plancher", 3, true, kLigneP},
        {"troisieme plancher", 9, true, kLigneB},
        {"dernier plancher, sans borne haute", 12, true, kLigneTB},
        // Codes that would be lines if the key were taken as a position in the list.
        {"cle 1 absente", 1, true, QString()},
        {"cle 2 absente", 2, true, QString()},
        {"cle 4 absente", 4, true, QString()},
        {"cle 0", 0, true, QString()},
        {"cle au-dela des planchers", 13, true, QString()},
        {"cle negative", -1, true, QString()},
        {"option sans mention", 7, false, QString()},
        {"option sans mention, dernier plancher", 12, false, QString()},
        {"option sans mention, cle absente", 2, false, QString()},
    };
    // Qt holds a null QString equal to an empty one, so these rows require an empty text without
    // settling which of the two is returned.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(texteMention(kPlanchers, c.mentKey, c.avecMention), c.attendu);
    }
}

// Here keys and positions coincide, the ordinary case that the scattered keys above leave out. Key
// 5 is one past the last floor, and an empty list gives an empty text whatever the key.
TEST(TexteMention, ClesUnAQuatreEtSansPlancher)
{
    const QList<PlancherMention> p = planchers({{1, "P", "10"}, {2, "AB", "12"}, {3, "B", "14"}, {4, "TB", "16"}});
    EXPECT_EQ(texteMention(p, 2, true), kLigneAB);
    EXPECT_EQ(texteMention(p, 4, true), kLigneTB);
    EXPECT_EQ(texteMention(p, 5, true), QString());
    EXPECT_EQ(texteMention({}, 1, true), QString());
    EXPECT_EQ(texteMention({}, 0, false), QString());
}

// The two separating blanks are always there and nothing is trimmed: an empty first part leaves a
// leading blank, an empty last part a trailing one, and three empty parts leave two blanks.
TEST(TitreDecerne, TroisPartiesJointesParUnBlanc)
{
    struct Cas {
        const char* terme;
        const char* titre;
        const char* libelle;
        const char* attendu;
    };
    const Cas cas[] = {
        {"Diplome de", "Licence", "Informatique", "Diplome de Licence Informatique"},
        // An empty part keeps its blank on each side: two blanks in a row.
        {"Grade de", "", "Master", "Grade de  Master"},
        {"", "Licence", "Informatique", " Licence Informatique"},
        {"Diplome de", "Licence", "", "Diplome de Licence "},
        {"", "", "", "  "},
        {"Dipl\xc3\xb4me de", "Licence", "G\xc3\xa9nie civil", "Dipl\xc3\xb4me de Licence G\xc3\xa9nie civil"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attendu);
        EXPECT_EQ(titreDecerne(QString::fromUtf8(c.terme), QString::fromUtf8(c.titre), QString::fromUtf8(c.libelle)),
                  QString::fromUtf8(c.attendu));
    }
}

// The link " de l'" is fixed text, chosen neither from the title nor from the first letter of the
// establishment, and it stays when either of them is empty.
TEST(SignatureChef, PremiereLigne)
{
    struct Cas {
        const char* titre;
        const char* etablissement;
        const char* attendu;
    };
    const Cas cas[] = {
        {"Le President", "Universite de Rennes", "Le President de l'Universite de Rennes"},
        {"La Pr\xc3\xa9sidente", "Universit\xc3\xa9 d'Angers", "La Pr\xc3\xa9sidente de l'Universit\xc3\xa9 d'Angers"},
        {"", "Universite de Rennes", " de l'Universite de Rennes"},
        {"Le President", "", "Le President de l'"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attendu);
        EXPECT_EQ(premiereLigneChef(QString::fromUtf8(c.titre), QString::fromUtf8(c.etablissement)), QString::fromUtf8(c.attendu));
    }
}

// "du " goes before the second word whatever the article in the title, so "La" and "Le" titles are
// treated alike.
TEST(SignatureChef, SecondeLigneDuSecondMot)
{
    struct Cas {
        const char* titre;
        const char* attendu;
    };
    const Cas cas[] = {
        {"Le President", "du President"},
        {"La Pr\xc3\xa9sidente", "du Pr\xc3\xa9sidente"},
        // Only the second word, however long the title.
        {"Le President de l'Universite", "du President"},
        {"Le Directeur General", "du Directeur"},
        // Fewer than two words: an empty line, not "du ".
        {"President", ""},
        {"", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.titre);
        EXPECT_EQ(secondeLigneChef(QString::fromUtf8(c.titre)), QString::fromUtf8(c.attendu));
    }
}

// The year comes in as text but is counted as a number: 1999 gives 2000 as second year, which a
// change of the last digit alone would miss. With true the text comes back alone, without a second
// year.
TEST(AnneeImprimee, CivileOuUniversitaire)
{
    EXPECT_EQ(anneeImprimee(QStringLiteral("2026"), false), QStringLiteral("2026 / 2027"));
    EXPECT_EQ(anneeImprimee(QStringLiteral("1999"), false), QStringLiteral("1999 / 2000"));
    EXPECT_EQ(anneeImprimee(QStringLiteral("2026"), true), QStringLiteral("2026"));
}

} // namespace
