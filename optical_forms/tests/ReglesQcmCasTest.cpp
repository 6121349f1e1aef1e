// The multiple-choice rules checked against values worked out by hand, one table per rule: the
// points typed, the question numbers of a zone, the title of stored points and the total a test is
// worth.
#include "ReglesQcm.h"

#include <gtest/gtest.h>

using foundation::Decimal;
using namespace qcm;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

Decimal D(const char* t) { return *Decimal::parse(S(t)); }

// Failures read as numbers rather than bytes.
std::string decrire(const std::optional<Decimal>& d) { return d ? d->toString(QLatin1Char('.')).toStdString() : "rien"; }

std::string decrire(const std::optional<int>& n) { return n ? std::to_string(*n) : "rien"; }

// ---- Points typed --------------------------------------------------------------------------

TEST(LirePoints, NombresAccepteesAvecLeurValeur)
{
    struct Cas {
        const char* texte;
        const char* attendu;
    };
    const Cas cas[] = {
        {"1", "1"},
        {"0", "0"},
        {"2.5", "2.5"},
        {"0.25", "0.25"},
        {"1.50", "1.5"},
        {"12", "12"},
        {"100", "100"},
        // A comma reads as a decimal mark as a point does: truncating 1,5 to 1 would store a value
        // the user never typed.
        {"1,5", "1.5"},
        {"0,25", "0.25"},
        {"2,50", "2.5"},
        // Negative points may be typed; they never count in the total.
        {"-1", "-1"},
        {"-0.5", "-0.5"},
        {"-0,75", "-0.75"},
        {"-0", "0"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(decrire(lirePoints(S(c.texte))), c.attendu) << '"' << c.texte << '"';
}

TEST(LirePoints, TextesQuiNeSontPasDesPoints)
{
    const char* const textes[] = {
        "",       // nothing typed: a null value
        "   ",    //
        "abc",    //
        "1,5,0",  // two marks
        "1.5.0",  //
        "1.234",  // three decimals: the titles show two
        "1,005",  //
        "1e2",    // no exponent
        "+1",     // only a minus may lead
        "--1",    //
        "1 5",    //
        "1$",     // nothing typed may reach a record chain's separator
        "1-",     //
        "-",      //
        ",",      //
    };
    for (const char* t : textes)
        EXPECT_EQ(decrire(lirePoints(S(t))), "rien") << '"' << t << '"';
}

// ---- Question numbers of a zone ------------------------------------------------------------

TEST(LireQuestion, NumerosDeLaGrille)
{
    struct Cas {
        const char* texte;
        std::optional<int> attendu;
    };
    const Cas cas[] = {
        {"1", 1},
        {"60", 60},
        {"7", 7},
        {"30", 30},
        {" 7 ", 7},
        {"12  ", 12},
        {"\t5", 5},
        // The row header shows "%02d": typing what it shows gives the same question.
        {"05", 5},
        {"01", 1},
        // Beyond the grid.
        {"0", std::nullopt},
        {"61", std::nullopt},
        {"100", std::nullopt},
        {"-1", std::nullopt},
        // Not a whole number.
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"5.5", std::nullopt},
        {"5,5", std::nullopt},
        {"1 0", std::nullopt},
        {"1e1", std::nullopt},
        {"7a", std::nullopt},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(decrire(lireQuestion(S(c.texte))), decrire(c.attendu)) << '"' << c.texte << '"';
}

// ---- Titles of stored points ---------------------------------------------------------------

TEST(TitrePoints, DeuxDecimalesEtUnPoint)
{
    struct Cas {
        const char* valeur;
        const char* titre;
    };
    const Cas cas[] = {
        {"1", "1.00"},
        {"1.5", "1.50"},
        {"0.25", "0.25"},
        {"0", "0.00"},
        {"12", "12.00"},
        {"1234.5", "1234.50"},
        {"-2", "-2.00"},
        {"-0.5", "-0.50"},
        // More decimals than shown: rounded, a half away from zero.
        {"2.675", "2.68"},
        {"0.125", "0.13"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(titrePoints(D(c.valeur)), S(c.titre)) << c.valeur;
}

// A loaded title is "1.00" while the points typed are "1": the two texts differ, which is what
// makes emptying a zone leave loaded boxes alone.
TEST(TitrePoints, UnTitreChargeNEgalePasLesPointsTapes)
{
    EXPECT_NE(titrePoints(*lirePoints(S("1"))), S("1"));
    EXPECT_EQ(titrePoints(*lirePoints(S("1"))), S("1.00"));
}

// ---- Total ---------------------------------------------------------------------------------

const std::optional<Decimal> rien;

Question Q(std::optional<Decimal> c1, std::optional<Decimal> c2, std::optional<Decimal> c3, std::optional<Decimal> c4,
           std::optional<Decimal> r = std::nullopt)
{
    Question q;
    q.cases = {c1, c2, c3, c4};
    q.rien = r;
    return q;
}

TEST(Total, CasesEtColonneSansReponse)
{
    struct Cas {
        const char* nom;
        QList<Question> questions;
        const char* attendu;
    };
    const Cas cas[] = {
        {"aucune question", {}, "0"},
        {"une question sans case ni colonne sans reponse", {Q(rien, rien, rien, rien)}, "0"},
        {"deux cases", {Q(D("1"), D("0.5"), rien, rien)}, "1.5"},
        {"quatre cases", {Q(D("1"), D("2"), D("3"), D("4"))}, "10"},
        {"cases dans le desordre", {Q(rien, rien, D("2"), rien)}, "2"},
        {"case negative ignoree", {Q(D("2"), D("-1"), rien, rien)}, "2"},
        {"case a zero ignoree", {Q(D("2"), D("0"), rien, rien)}, "2"},
        {"seulement des cases negatives", {Q(D("-1"), D("-0.5"), rien, rien)}, "0"},
        // The no-answer column counts only for a question without any box.
        {"sans reponse seule", {Q(rien, rien, rien, rien, D("0.5"))}, "0.5"},
        {"case et sans reponse: les cases seules", {Q(D("1"), rien, rien, rien, D("0.5"))}, "1"},
        {"sans reponse negative", {Q(rien, rien, rien, rien, D("-1"))}, "0"},
        {"sans reponse a zero", {Q(rien, rien, rien, rien, D("0"))}, "0"},
        // A box worth nothing or less is still a box: the question has one, so its no-answer
        // points are left out.
        {"case negative et sans reponse", {Q(D("-1"), rien, rien, rien, D("2"))}, "0"},
        {"case a zero et sans reponse", {Q(rien, rien, rien, D("0"), D("2"))}, "0"},
        {"plusieurs questions",
         {Q(D("1"), D("0.25"), rien, rien), Q(rien, rien, rien, rien, D("0.5")), Q(D("2"), rien, rien, rien, D("1")),
          Q(rien, rien, rien, rien), Q(D("-3"), D("1.75"), rien, rien)},
         "5.5"},
        // Sums stay exact.
        {"dixiemes", {Q(D("0.1"), D("0.1"), D("0.1"), rien)}, "0.3"},
        {"centiemes", {Q(D("0.01"), rien, rien, rien), Q(D("0.02"), rien, rien, rien)}, "0.03"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(decrire(total(c.questions)), c.attendu) << c.nom;
}

TEST(Total, SoixanteQuestions)
{
    QList<Question> questions;
    for (int i = 1; i <= nombreQuestions; ++i)
        questions.append(i % 2 ? Q(D("1"), rien, rien, rien, D("5")) : Q(rien, rien, rien, rien, D("0.5")));
    // 30 questions worth one box of 1, 30 worth their no-answer 0.5.
    EXPECT_EQ(decrire(total(questions)), "45");
}

} // namespace
