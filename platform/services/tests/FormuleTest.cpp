/*
 * Checks the formula engine from text to number: the grammar parses a text into a formula, which
 * is then evaluated against a context of named values. Failures of either step arrive as a
 * ComponentException, and the tests compare its name rather than its wording. The reading of
 * single numbers and the print test are checked at the end.
 */
#include "services/Formule.h"
#include "services/TestImpression.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using services::ComponentException;
using services::Contexte;
using services::GrammaireFormule;

namespace {

// One row of the table below: either a value or an error name is expected, and attendu is ignored
// when erreur is filled.
struct Cas {
    const char* formule;
    double attendu;     // when erreur is empty
    const char* erreur; // the exception's name, or "" for a value
};

// EX1 = 12, EX2 = 14, TP_3 = 8.5, Écrit = 10; nothing else has a value.
Contexte contexteType()
{
    Contexte c;
    c.assigne("EX1", 12);
    c.assigne("EX2", 14);
    c.assigne("TP_3", 8.5);
    c.assigne("Écrit", 10);
    return c;
}

TEST(Formule, EvaluatesByTheUsualRules)
{
    // Worked rows: EX2 - EX1 - 1 is (14 - 12) - 1 = 1, where grouping from the right would give 3;
    // EX1 / 2 / 3 is 6 / 3 = 2. EX1 * 0,4 + EX2 * 0.6 is 4.8 + 8.4 = 13.2. The nested row is
    // MAX(6; 4) + MIN(14, 20) = 6 + 14 = 20.
    const Cas cas[] = {
        // precedence and associativity
        {"EX1 + EX2 * 2", 40, ""},
        {"(EX1 + EX2) * 2", 52, ""},
        {"EX2 - EX1 - 1", 1, ""},
        {"EX1 / 2 / 3", 2, ""},
        {"EX1 - -EX2", 26, ""},
        {"-EX1 * 2 + +3", -21, ""},
        {"-(EX1 + EX2) / 2", -13, ""},
        // weighted sums, decimal marks
        {"EX1 * 0,4 + EX2 * 0.6", 13.2, ""},
        {",5 + .5 + 1,25", 0, "formule/ErreurSyntaxe"},
        {".5 + 1,25", 1.75, ""},
        {"TP_3*2", 17, ""},
        {"Écrit + 1", 11, ""},
        // MIN and MAX, any number of arguments, any case; a comma between digits is a decimal mark
        {"MAX(EX1, EX2, TP_3)", 14, ""},
        {"min(EX1,EX2,TP_3)", 8.5, ""},
        {"MAX(EX1)", 12, ""},
        {"MIN(12,5)", 12.5, ""},
        {"MIN(12, 5)", 5, ""},
        {"MIN(12;5)", 5, ""},
        {"MAX(EX1 * 0,5; EX2 - 10) + MIN(MAX(EX1, EX2), 20)", 20, ""},
        // errors
        {"EX1 + EX9", 0, "formule/IdentifiantSansValeur"},
        {"EX1 / (EX2 - 14)", 0, "formule/DivisionParZero"},
        {"EX1 / 0,0", 0, "formule/DivisionParZero"},
        {"MOY(EX1, EX2)", 0, "formule/FonctionInconnue"},
        {"MIN()", 0, "formule/ErreurSyntaxe"},
        {"MAX(EX1, EX2", 0, "formule/ErreurSyntaxe"},
        {"(EX1 + EX2", 0, "formule/ErreurSyntaxe"},
        {"EX1 + EX2)", 0, "formule/ErreurSyntaxe"},
        {"EX1 +", 0, "formule/ErreurSyntaxe"},
        {"EX1 EX2", 0, "formule/ErreurSyntaxe"},
        {"2EX1", 0, "formule/ErreurSyntaxe"},
        {"EX1 % 2", 0, "formule/ErreurSyntaxe"},
        {"EX1 ^ 2", 0, "formule/ErreurSyntaxe"},
        {"   ", 0, "formule/ErreurSyntaxe"},
        {"EX1, EX2", 0, "formule/ErreurSyntaxe"},
    };
    // One grammar serves all the rows, so a syntax error in one must leave nothing behind that
    // disturbs the next.
    GrammaireFormule grammaire;
    const Contexte contexte = contexteType();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.formule);
        try {
            // The texts are decoded as UTF-8 so that the accented name Écrit matches the name
            // assigned in the context.
            const double r = grammaire.analyse(QString::fromUtf8(c.formule))->evalue(contexte);
            // Reaching this line means that a value came out, which fails a row that expects an
            // error.
            EXPECT_STREQ(c.erreur, "") << "answered " << r;
            if (!*c.erreur)
                EXPECT_NEAR(r, c.attendu, 1e-9);
        } catch (const ComponentException& e) {
            // A row that expects a value has an empty name here, so an unexpected exception fails
            // it as well.
            EXPECT_EQ(e.name().toStdString(), c.erreur) << e.reason().toStdString();
            EXPECT_FALSE(e.reason().isEmpty());
        }
    }
}

TEST(Formule, IdentifiersOnceInOrderOfAppearance)
{
    GrammaireFormule grammaire;
    // The second EX2 is dropped, while EX1 and ex1 stay two names: identifiers keep their case
    // although function names do not. Neither MAX nor the number 0,5 is listed.
    EXPECT_EQ(grammaire.analyse("MAX(EX2, EX1) + EX2 * 0,5 - ex1")->listeIdentifiants(),
              QStringList({"EX2", "EX1", "ex1"}));
    EXPECT_EQ(grammaire.analyse("MIN(12; 4)")->listeIdentifiants(), QStringList());
}

TEST(Formule, ContextHoldsOnlyWhatWasAssignedAndRefusesNonNumbers)
{
    GrammaireFormule grammaire;
    const auto f = grammaire.analyse("EX1 + EX2");
    Contexte c;
    c.assigne("EX1", 12);
    c.assigne("EX2", 14);
    EXPECT_DOUBLE_EQ(f->evalue(c), 26);
    // The formula object is kept and evaluated again, so what it finds depends on the context it
    // is handed and not on an earlier evaluation.
    c.vider();
    c.assigne("EX1", 10);
    EXPECT_THROW(f->evalue(c), ComponentException) << "EX2 of the earlier values must be gone";
    EXPECT_THROW(c.assigne("EX2", std::nan("")), ComponentException);
    // A result past the range of numbers is no mark.
    c.assigne("EX2", 1e308);
    // 1e308 times itself overflows a double to infinity, which must raise instead of being
    // returned.
    EXPECT_THROW(grammaire.analyse("EX2 * EX2")->evalue(c), ComponentException);
}

// Comparisons with a NaN are false, so a minimum or maximum built on them alone would keep or lose
// it depending on its position. The NaN is therefore tried first, last and in the middle.
TEST(Formule, NotANumberIsRefusedWhereverItStandsInMinAndMax)
{
    GrammaireFormule grammaire;
    Contexte c;
    c.assigne("X", 1e308);
    // X * 10 - X * 10 is infinity minus infinity: not a number.
    for (const char* formule : {"MIN(5; X * 10 - X * 10)", "MIN(X * 10 - X * 10; 5)", "MAX(5; X * 10 - X * 10)",
                                "MAX(X * 10 - X * 10; 5)", "MIN(1; X * 10 - X * 10; 2)"}) {
        SCOPED_TRACE(formule);
        try {
            const double r = grammaire.analyse(formule)->evalue(c);
            // Records the failure without leaving the loop, so the remaining formulas are still
            // tried.
            ADD_FAILURE() << "answered " << r;
        } catch (const ComponentException& e) {
            EXPECT_EQ(e.name(), "formule/ResultatInvalide");
        }
    }
    // An infinite argument is still a number that MIN and MAX can order.
    EXPECT_DOUBLE_EQ(grammaire.analyse("MIN(5; X * 10)")->evalue(c), 5);
    // X * 10 overflows to infinity, yet the result is the finite 5 in either order; only the final
    // result has to be finite.
    EXPECT_DOUBLE_EQ(grammaire.analyse("MIN(X * 10; 5)")->evalue(c), 5);
}

TEST(Formule, DeepOrLongTextIsRefusedNotCrashing)
{
    GrammaireFormule grammaire;
    // Depth is tried in two forms, 5000 parentheses here and 100000 signs below; both must end in
    // an exception and not in an exhausted stack.
    const QString profonde = QString(5000, '(') + "1" + QString(5000, ')');
    EXPECT_THROW(grammaire.analyse(profonde), ComponentException);
    EXPECT_THROW(grammaire.analyse(QString(100000, '-') + "1"), ComponentException);
    QString longue = "1";
    for (int i = 0; i < 20000; ++i)
        longue += "+1";
    // 40001 characters with no nesting at all: a long flat sum is refused too.
    EXPECT_THROW(grammaire.analyse(longue), ComponentException);
    // Reasonable nesting still works.
    EXPECT_DOUBLE_EQ(grammaire.analyse(QString(50, '(') + "2" + QString(50, ')'))->evalue({}), 2);
}

// Blanks around the number are accepted. Text that is no number gives nullopt rather than 0, and
// so does "inf", which Qt's own conversion would accept.
TEST(Formule, ReadsNumbersWithEitherMark)
{
    EXPECT_EQ(services::lireNombre("12,5"), 12.5);
    EXPECT_EQ(services::lireNombre(" -1 "), -1);
    EXPECT_EQ(services::lireNombre("abc"), std::nullopt);
    EXPECT_EQ(services::lireNombre(""), std::nullopt);
    EXPECT_EQ(services::lireNombre("inf"), std::nullopt);
}

TEST(TestImpression, WritesAPdfOrRaises)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("Dossier_Inscription.pdf");
    services::TestImpression impression;
    impression.ouvrirImpression(dir.path(), pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with these characters, so this tells a real document from an empty file.
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    try {
        impression.ouvrirImpression(dir.filePath("absent"), pdf);
        ADD_FAILURE() << "a missing resources folder must raise";
    } catch (const ComponentException& e) {
        EXPECT_EQ(e.name(), "impression/DossierIntrouvable");
    }
    // The resources folder exists here; it is the folder of the PDF that does not, so the failure
    // comes from the writing.
    EXPECT_THROW(impression.ouvrirImpression(dir.path(), dir.filePath("absent/x.pdf")), ComponentException);
}

} // namespace
