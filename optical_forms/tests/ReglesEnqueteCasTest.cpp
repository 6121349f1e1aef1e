// The surveys' rules checked against values worked out by hand, one table per rule: the code of a
// numbered sheet, the rows of a run of sheets, the typed number of sheets and the text of the
// results export.
#include "ReglesEnquete.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <ostream>

// Failures show the text, its tabs and line feeds spelt out.
void PrintTo(const QString& s, std::ostream* os)
{
    QString t = s;
    t.replace(QLatin1Char('\t'), QLatin1String("\\t")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    *os << '"' << t.toStdString() << '"';
}

using namespace enquetes;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// ---- Code of a sheet -----------------------------------------------------------------------

TEST(CodeFeuille, SixChiffresTiretTroisAuMoins)
{
    struct Cas {
        qlonglong cle;
        qlonglong numero;
        const char* attendu;
    };
    const Cas cas[] = {
        {12, 1, "000012-001"},
        {12, 21, "000012-021"},
        {12, 999, "000012-999"},
        // "%03d" is a minimum width.
        {12, 1000, "000012-1000"},
        {12, 12345, "000012-12345"},
        {123456, 5, "123456-005"},
        // "%06d" too.
        {1234567, 5, "1234567-005"},
        {1, 100, "000001-100"},
        {0, 0, "000000-000"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(codeFeuille(c.cle, c.numero), S(c.attendu)) << c.cle << " " << c.numero;
}

// ---- Numbered sheets -----------------------------------------------------------------------

struct Feuilles {
    QStringList codesDessines;
    QList<QVariantMap> lignes;
};

Feuilles feuilles(qlonglong cle, qlonglong depart, int nombre)
{
    Feuilles f;
    f.lignes = feuillesNumerotees(cle, depart, nombre, [&f](const QString& code) {
        f.codesDessines.append(code);
        return QByteArray("EPS ") + code.toLatin1();
    });
    return f;
}

TEST(FeuillesNumerotees, NumerosAPartirDeLaValeurRendue)
{
    struct Cas {
        const char* nom;
        qlonglong cle;
        qlonglong depart;
        int nombre;
        QStringList numeros;
        QStringList codes;
    };
    const Cas cas[] = {
        {"premiere impression", 7, 0, 3, {"1", "2", "3"}, {"000007-001", "000007-002", "000007-003"}},
        // A second print of 10 after a first of 20.
        {"suite apres 20",
         7,
         20,
         10,
         {"21", "22", "23", "24", "25", "26", "27", "28", "29", "30"},
         {"000007-021", "000007-022", "000007-023", "000007-024", "000007-025", "000007-026", "000007-027", "000007-028",
          "000007-029", "000007-030"}},
        {"passage de 999 a 1000", 4321, 997, 4, {"998", "999", "1000", "1001"},
         {"004321-998", "004321-999", "004321-1000", "004321-1001"}},
        {"une seule feuille", 123456, 41, 1, {"42"}, {"123456-042"}},
        {"aucune feuille", 7, 20, 0, {}, {}},
    };
    for (const Cas& c : cas) {
        const Feuilles f = feuilles(c.cle, c.depart, c.nombre);
        ASSERT_EQ(f.lignes.size(), c.numeros.size()) << c.nom;
        EXPECT_EQ(f.codesDessines, c.codes) << c.nom;
        for (int i = 0; i < f.lignes.size(); ++i) {
            const QVariantMap& l = f.lignes[i];
            EXPECT_EQ(QSet<QString>(l.keyBegin(), l.keyEnd()), (QSet<QString>{S("enqKey"), S("enqNumero"), S("enqCB")})) << c.nom;
            EXPECT_EQ(l.value(S("enqKey")).toString(), QString::number(c.cle)) << c.nom << " " << i;
            EXPECT_EQ(l.value(S("enqNumero")).toString(), c.numeros[i]) << c.nom << " " << i;
            EXPECT_EQ(l.value(S("enqCB")).toByteArray(), QByteArray("EPS ") + c.codes[i].toLatin1()) << c.nom << " " << i;
        }
    }
}

// ---- Number of sheets typed ----------------------------------------------------------------

TEST(NombreFiches, NombreTape)
{
    struct Cas {
        const char* texte;
        std::optional<int> attendu;
        bool refuse;
    };
    const Cas cas[] = {
        // Nothing typed: nothing printed, and nothing to refuse.
        {"", std::nullopt, false},
        {"   ", std::nullopt, false},
        {"1", 1, false},
        {"10", 10, false},
        {" 10 ", 10, false},
        {"010", 10, false},
        {"250", 250, false},
        {"10000", 10000, false},
        {"10001", std::nullopt, true},
        {"0", std::nullopt, true},
        {"-3", std::nullopt, true},
        {"abc", std::nullopt, true},
        {"2.5", std::nullopt, true},
        {"2,5", std::nullopt, true},
        {"1e3", std::nullopt, true},
        {"1 0", std::nullopt, true},
        {"10$", std::nullopt, true},
        {"99999999999999999999", std::nullopt, true},
    };
    for (const Cas& c : cas) {
        bool refuse = false;
        const std::optional<int> n = nombreFiches(S(c.texte), &refuse);
        EXPECT_EQ(n.has_value(), c.attendu.has_value()) << '"' << c.texte << '"';
        if (n && c.attendu)
            EXPECT_EQ(*n, *c.attendu) << '"' << c.texte << '"';
        EXPECT_EQ(refuse, c.refuse) << '"' << c.texte << '"';
    }
}

// ---- Results export ------------------------------------------------------------------------

Question question(int numero, bool cochee, const char* libelle, std::array<const char*, 4> reponses)
{
    Question q;
    q.numero = numero;
    q.cochee = cochee;
    q.libelle = S(libelle);
    for (int k = 0; k < 4; ++k)
        q.reponses[k] = S(reponses[k]);
    return q;
}

Reponse reponse(const char* feuille, int numero, std::array<const char*, 4> valeurs)
{
    Reponse r;
    r.feuille = S(feuille);
    r.question = numero;
    for (int k = 0; k < 4; ++k)
        r.valeurs[k] = S(valeurs[k]);
    return r;
}

// Three questions: the first and third take part, the second is not ticked; the first has no
// label for its third answer.
QList<Question> grilleType()
{
    return {question(1, true, "Satisfait ?", {"Oui", "Non", "", "Sans avis"}),
            question(2, false, "Age", {"<20", "20-25", "25-30", ">30"}),
            question(3, true, "Filiere", {"L1", "L2", "L3", "M1"})};
}

const QString kEntete = S("QUESTIONS\tSatisfait ?\t\t\t\tFiliere\t\t\t\n"
                          "REPONSES\tOui\tNon\t\tSans avis\tL1\tL2\tL3\tM1\n");

TEST(TexteResultats, DeuxFeuillesDeuxQuestionsRetenues)
{
    const QList<Reponse> lignes = {
        reponse("000012-001", 1, {"1", "0", "1", "0"}),
        reponse("000012-001", 2, {"0", "1", "0", "0"}),
        reponse("000012-001", 3, {"0", "1", "0", "0"}),
        reponse("000012-002", 1, {"0", "1", "0", "0"}),
        reponse("000012-002", 2, {"1", "0", "0", "0"}),
        reponse("000012-002", 3, {"0", "0", "0", "1"}),
    };
    // Answer 3 of the first question has no label: its value is left empty, whatever was read.
    EXPECT_EQ(texteResultats(grilleType(), lignes), kEntete + S("000012-001\t1\t0\t\t0\t0\t1\t0\t0\n"
                                                                "000012-002\t0\t1\t\t0\t0\t0\t0\t1\n"));
}

TEST(TexteResultats, Cas)
{
    struct Cas {
        const char* nom;
        QList<Question> grille;
        QList<Reponse> lignes;
        QString attendu;
    };
    const Cas cas[] = {
        {"une seule feuille: une ligne",
         grilleType(),
         {reponse("000012-001", 1, {"1", "0", "0", "0"}), reponse("000012-001", 3, {"0", "0", "1", "0"})},
         kEntete + S("000012-001\t1\t0\t\t0\t0\t0\t1\t0\n")},
        {"aucune reponse chargee: l'entete seule", grilleType(), {}, kEntete},
        // A ticked question without a label is left out of header and body alike.
        {"question cochee sans libelle",
         {question(1, true, "", {"a", "b", "c", "d"}), question(2, true, "Q2", {"w", "x", "y", "z"})},
         {reponse("F1", 1, {"1", "1", "1", "1"}), reponse("F1", 2, {"1", "0", "0", "1"})},
         S("QUESTIONS\tQ2\t\t\t\nREPONSES\tw\tx\ty\tz\nF1\t1\t0\t0\t1\n")},
        {"aucune question retenue",
         {question(1, false, "Q1", {"a", "b", "c", "d"}), question(2, true, "", {"a", "b", "c", "d"})},
         {reponse("F1", 1, {"1", "1", "1", "1"}), reponse("F1", 2, {"1", "1", "1", "1"})},
         S("QUESTIONS\nREPONSES\n")},
        {"aucun libelle de reponse",
         {question(1, true, "Q1", {"", "", "", ""})},
         {reponse("F1", 1, {"1", "1", "1", "1"})},
         S("QUESTIONS\tQ1\t\t\t\nREPONSES\t\t\t\t\nF1\t\t\t\t\n")},
        // A sheet with rows only for questions that take no part has no line.
        {"feuille sans question retenue",
         grilleType(),
         {reponse("F1", 2, {"1", "0", "0", "0"}), reponse("F2", 1, {"1", "0", "0", "0"}),
          reponse("F2", 3, {"1", "0", "0", "0"})},
         kEntete + S("F2\t1\t0\t\t0\t1\t0\t0\t0\n")},
        // A row for a question the grid does not show takes no part either.
        {"question hors de la grille",
         grilleType(),
         {reponse("F1", 7, {"1", "1", "1", "1"}), reponse("F2", 3, {"1", "0", "0", "0"}),
          reponse("F2", 61, {"1", "1", "1", "1"})},
         kEntete + S("F2\t\t\t\t\t1\t0\t0\t0\n")},
        // A value read is written as it stands, an empty one included.
        {"valeurs vides ou textes",
         {question(1, true, "Q1", {"a", "b", "c", "d"})},
         {reponse("F1", 1, {"", "X", "", "12"})},
         S("QUESTIONS\tQ1\t\t\t\nREPONSES\ta\tb\tc\td\nF1\t\tX\t\t12\n")},
        // The questions of a sheet keep the grid's order whatever the order of their rows.
        {"questions d'une feuille dans le desordre",
         grilleType(),
         {reponse("F1", 3, {"0", "1", "0", "0"}), reponse("F1", 1, {"1", "0", "0", "0"}),
          reponse("F2", 3, {"0", "0", "0", "1"}), reponse("F2", 1, {"0", "1", "0", "0"})},
         kEntete + S("F1\t1\t0\t\t0\t0\t1\t0\t0\nF2\t0\t1\t\t0\t0\t0\t0\t1\n")},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(texteResultats(c.grille, c.lignes), c.attendu) << c.nom;
}

// Each distinct sheet gives one line, even when its rows are not next to one another (the window
// hands them sorted by sheet; the line order then follows).
TEST(TexteResultats, UneLigneParFeuille)
{
    const QList<Reponse> lignes = {
        reponse("F2", 3, {"0", "0", "0", "1"}),
        reponse("F1", 3, {"0", "1", "0", "0"}),
        reponse("F2", 1, {"0", "1", "0", "0"}),
        reponse("F1", 1, {"1", "0", "0", "0"}),
    };
    QStringList corps = texteResultats(grilleType(), lignes).split(QLatin1Char('\n')).mid(2);
    ASSERT_FALSE(corps.isEmpty());
    EXPECT_TRUE(corps.takeLast().isEmpty());
    std::sort(corps.begin(), corps.end());
    EXPECT_EQ(corps, (QStringList{S("F1\t1\t0\t\t0\t0\t1\t0\t0"), S("F2\t0\t1\t\t0\t0\t0\t0\t1")}));
}

// Each question keeps its own four columns: a sheet without a row for a question taking part leaves
// those four cells empty rather than shifting the next question's values under it.
TEST(TexteResultats, FeuilleSansLigneLaisseSesColonnesVides)
{
    const QList<Reponse> lignes = {
        reponse("F1", 3, {"0", "0", "1", "0"}),
        reponse("F2", 1, {"1", "0", "0", "0"}),
    };
    EXPECT_EQ(texteResultats(grilleType(), lignes), kEntete + S("F1\t\t\t\t\t0\t0\t1\t0\n"
                                                                "F2\t1\t0\t\t0\t\t\t\t\n"));
}

// Sixty questions, all taking part: the header has 1 + 240 columns and so has every sheet's line.
TEST(TexteResultats, SoixanteQuestions)
{
    QList<Question> grille;
    QList<Reponse> lignes;
    for (int i = 1; i <= nombreQuestions; ++i) {
        grille.append(question(i, true, "Q", {"a", "b", "c", "d"}));
        lignes.append(reponse("F1", i, {"1", "0", "0", "1"}));
    }
    const QStringList texte = texteResultats(grille, lignes).split(QLatin1Char('\n'));
    ASSERT_EQ(texte.size(), 4); // three lines and the empty text after the last line feed
    EXPECT_TRUE(texte[3].isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(texte[i].split(QLatin1Char('\t')).size(), 1 + 4 * nombreQuestions) << i;
    EXPECT_TRUE(texte[2].startsWith(S("F1\t1\t0\t0\t1\t1\t0\t0\t1\t")));
}

} // namespace
