// The sheets' plain rules checked against values worked out by hand, one table per rule: the
// students view of the choice, the chain, the typed anonymous count, the anonymous numbers, the
// bar code texts, the anonymous rows, the question asked before printing and the year.
#include "ReglesFeuilles.h"

#include <gtest/gtest.h>

#include <climits>

using namespace feuilles;

namespace {

// The tables keep their texts as const char* and pass them through here where they are compared,
// since the functions under test work on QString.
QString S(const char* t) { return QString::fromUtf8(t); }

// Turns the optional list into one text, so that a refusal and an empty list stay distinct in a
// comparison: no value gives "refuse", an empty list "[]", and 5, 4, 3 gives "[5,4,3]".
std::string decrire(const std::optional<QList<int>>& numeros)
{
    if (!numeros)
        return "refuse";
    std::string r = "[";
    // The text already holds the opening bracket, so a size above 1 means a number has been
    // written and a comma is due.
    for (int n : *numeros)
        r += (r.size() > 1 ? "," : "") + std::to_string(n);
    return r + "]";
}

// Only tags 1 and 2 have a view of their own; 0, 3 and -1 all fall back to the general one.
TEST(Etudiants, VueSelonLeChoix)
{
    struct Cas {
        const char* nom;
        int tag;
        const char* attendu;
    };
    const Cas cas[] = {
        {"pas encore edites", 1, "VVrelMasqueEtudiantsRestes"},
        {"deja edites", 2, "VVrelMasqueEtudiantsEdites"},
        {"tag 0", 0, "VVrelMasqueEtudiants"},
        {"tag 3", 3, "VVrelMasqueEtudiants"},
        {"tag negatif", -1, "VVrelMasqueEtudiants"},
    };
    // The case's name goes into the failure message, as the loop gives every case the same source
    // line.
    for (const Cas& c : cas)
        EXPECT_EQ(vueEtudiants(c.tag), S(c.attendu)) << c.nom;
}

// Each number is followed by "$" and one more "$" closes the chain: 12 gives "12$" then "$". With
// no student only the closing "$" remains.
TEST(Etudiants, ChaineDesInscriptions)
{
    struct Cas {
        const char* nom;
        QList<qlonglong> numeros;
        const char* attendu;
    };
    const Cas cas[] = {
        {"aucun etudiant", {}, "$"},
        {"un etudiant", {12}, "12$$"},
        // The order of the selection, not sorted.
        {"trois dans l'ordre donne", {30, 7, 1234}, "30$7$1234$$"},
        {"numero au-dela d'un int", {9876543210LL}, "9876543210$$"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(chaineEtudiants(c.numeros), S(c.attendu)) << c.nom;
}

TEST(Anonymes, NombreTape)
{
    struct Cas {
        const char* nom;
        const char* texte;
        std::optional<int> attendu;
    };
    // An empty expected value means the text is refused, whereas "0" is a valid count. The upper
    // limit is exact: 2147483647 passes and 2147483648 does not.
    const Cas cas[] = {
        {"trois", "3", 3},
        {"zero", "0", 0},
        {"blancs autour", "  12 ", 12},
        {"zeros en tete", "007", 7},
        {"le plus grand int", "2147483647", INT_MAX},
        {"vide", "", {}},
        {"blancs seuls", "   ", {}},
        {"negatif", "-1", {}},
        {"signe plus", "+3", {}},
        {"point decimal", "3.0", {}},
        {"virgule decimale", "3,5", {}},
        {"lettres", "abc", {}},
        {"chiffres puis lettre", "3a", {}},
        {"blanc au milieu", "1 2", {}},
        {"au-dela d'un int", "2147483648", {}},
        {"bien au-dela", "99999999999999999999", {}},
    };
    // The optionals are compared whole, so a refusal can't pass for a count of 0.
    for (const Cas& c : cas)
        EXPECT_EQ(nombreAnonymes(S(c.texte)), c.attendu) << c.nom;
}

TEST(Anonymes, NumerosEnDescendant)
{
    struct Cas {
        const char* nom;
        int premier;
        int nombre;
        const char* attendu;
    };
    // The last number, premier - nombre + 1, must be at least 1: 3 and 3 end at 1 and pass, 2 and
    // 3 would end at 0 and are refused. A count of 0 gives an empty list even when the first
    // number is itself out of range.
    const Cas cas[] = {
        {"5 puis 3 feuilles", 5, 3, "[5,4,3]"},
        {"jusqu'a 1 exactement", 3, 3, "[3,2,1]"},
        {"une feuille numero 1", 1, 1, "[1]"},
        {"5000 puis 3 feuilles", 5000, 3, "[5000,4999,4998]"},
        {"depuis le plus grand int", INT_MAX, 2, "[2147483647,2147483646]"},
        // No sheet is numbered 0 or below.
        {"descendrait a 0", 2, 3, "refuse"},
        {"premier numero 0 (fonction en echec)", 0, 1, "refuse"},
        {"premier numero negatif", -4, 2, "refuse"},
        {"compte enorme", 1, INT_MAX, "refuse"},
        {"compte negatif", 5, -1, "refuse"},
        // No anonymous sheet: nothing to number, whatever came back.
        {"aucune feuille", 5, 0, "[]"},
        {"aucune feuille, premier 0", 0, 0, "[]"},
        {"aucune feuille, premier negatif", -4, 0, "[]"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(decrire(numerosAnonymes(c.premier, c.nombre)), c.attendu) << c.nom;
}

TEST(CodeBarre, TexteAvecSesZeros)
{
    struct Cas {
        const char* nom;
        qlonglong etudNumero;
        qlonglong fspnKey;
        const char* msemOrdre;
        const char* attendu;
    };
    // The first two fields are padded with zeros to at least six and three digits, while the
    // semester is a text copied without padding.
    const Cas cas[] = {
        {"petits nombres", 42, 7, "3", "000042-007-3"},
        {"exemple du texte", 1234, 56, "3", "001234-056-3"},
        {"zeros", 0, 0, "1", "000000-000-1"},
        {"largeurs exactes", 123456, 789, "2", "123456-789-2"},
        {"semestre a deux chiffres", 42, 7, "10", "000042-007-10"},
        // Wider than the field: written whole.
        {"numero a sept chiffres", 1234567, 56, "3", "1234567-056-3"},
        {"specialite a quatre chiffres", 42, 1234, "3", "000042-1234-3"},
        {"numero au-dela d'un int", 9876543210LL, 56, "3", "9876543210-056-3"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(texteCodeBarre(c.etudNumero, c.fspnKey, S(c.msemOrdre)), S(c.attendu)) << c.nom;
}

// Chains the two rules: the numbers counted down from 5000 feed the bar code text, where 4999
// gains its leading zeros.
TEST(CodeBarre, TroisAnonymesDepuis5000)
{
    const std::optional<QList<int>> numeros = numerosAnonymes(5000, 3);
    // Must stop the test here, because reading an optional without a value is undefined.
    ASSERT_TRUE(numeros);
    QStringList textes;
    for (int n : *numeros)
        textes.append(texteCodeBarre(n, 56, S("3")));
    EXPECT_EQ(textes, QStringList({S("005000-056-3"), S("004999-056-3"), S("004998-056-3")}));
}

TEST(Anonymes, LigneDUneFeuilleAnonyme)
{
    const QVariantMap l = ligneAnonyme(4999, 56, 3, QVariant(S("5")));
    // The type is checked apart from the text, since toString would give "4999" for an integer
    // too.
    EXPECT_EQ(l.value(S("etudNumero")).metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(l.value(S("etudNumero")).toString(), S("4999"));
    EXPECT_EQ(l.value(S("adrNom")).toString(), S("..."));
    EXPECT_EQ(l.value(S("adrPrenom")).toString(), S("..."));
    EXPECT_EQ(l.value(S("fspnKey")).toLongLong(), 56);
    EXPECT_EQ(l.value(S("idiplAnneeSuivie")).toInt(), 3);
    // Compared as a QVariant, so that the stored type counts as well as the text.
    EXPECT_EQ(l.value(S("msemOrdre")), QVariant(S("5")));

    // The semester is taken as given, a number as well as a text.
    EXPECT_EQ(ligneAnonyme(1, 56, 3, QVariant(6)).value(S("msemOrdre")), QVariant(6));
}

TEST(Impression, QuestionAvantDImprimer)
{
    EXPECT_EQ(texteConfirmation(S("2"), S("3")), S("Est-ce bien 2 Selectionne(s) et 3 Anonyme(s) ?"));
    // The selected count first, then the anonymous one.
    EXPECT_EQ(texteConfirmation(S("0"), S("15")), S("Est-ce bien 0 Selectionne(s) et 15 Anonyme(s) ?"));
}

TEST(Impression, Annee)
{
    struct Cas {
        const char* nom;
        int annee;
        QString civile;
        const char* attendu;
    };
    // Only "NON" gives the two-year form, 2026 becoming "2026 / 2027". The setting is held as a
    // QString so the table can tell an empty text from a null one; both give the single year, as
    // "OUI" does.
    const Cas cas[] = {
        {"annee universitaire", 2026, S("NON"), "2026 / 2027"},
        {"annee civile", 2026, S("OUI"), "2026"},
        {"reglage vide", 2026, S(""), "2026"},
        {"reglage nul", 2026, QString(), "2026"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(libelleAnnee(c.annee, c.civile), S(c.attendu)) << c.nom;
}

} // namespace
