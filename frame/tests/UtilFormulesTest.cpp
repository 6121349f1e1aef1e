/*
 * Checks the formula service: analysis of a formula, evaluation with a student's values, search
 * for codes, the text made from an exception, and the trial print. Every test starts with a fresh
 * SQLite database that knows the codes EX1, EX2 and TP_3, and builds its own UtilFormules on the
 * data bus. Errors in a formula reach the caller as an alert together with false, an empty text or
 * no value. For that reason a test scripts the alert before it makes the call.
 */
#include "KVADataBusOC.h"
#include "TestBackends.h"
#include "UtilFormules.h"
#include "ui/ScriptedAlerts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The examination elements are all the formula service reads of the database.
std::shared_ptr<const orm::Model> modeleExamens()
{
    // The model is built once, on the first call, and the later tests share it.
    static const auto model = [] {
        auto m = std::make_shared<orm::Model>();
        m->loadText(QStringLiteral("namespace vrelarite\n"
                                   "entity VrelExamenElement\n"
                                   "  eeltKey int key\n"
                                   "  eeltCode text(20)\n"),
                    QStringLiteral("examens.model"));
        m->validate();
        return m;
    }();
    return model;
}

// The bus works on the raw pointer of db; being declared after it, the bus is destroyed first.
class UtilFormulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase("sqlite", modeleExamens());
        int key = 1;
        for (const char* code : {"EX1", "EX2", "TP_3"})
            db->insertRow("VrelExamenElement", {{"eeltKey", key++}, {"eeltCode", code}});
        bus.initDataBusWithModel(db.get(), nullptr);
    }

    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    QTemporaryDir dir;
};

TEST_F(UtilFormulesTest, AnalysisChecksSyntaxThenEveryCodeAgainstTheExaminationElements)
{
    UtilFormules formules(&bus);
    EXPECT_TRUE(formules.analyserFormule(""));
    // The comma of 0,5 is a decimal sign, and here a semicolon separates the arguments of MAX. The
    // evaluation test shows that a comma followed by a space separates them too.
    EXPECT_TRUE(formules.analyserFormule("MAX(EX1; EX2) * 0,5 + TP_3 * 0,5"));

    // Two alerts, one for each unknown code: EX8, and ex2, because codes are compared with their
    // case.
    alerts.expect("ERREUR...", "Un ELEMENT est Inconnu !").expect("ERREUR...", "Un ELEMENT est Inconnu !");
    EXPECT_FALSE(formules.analyserFormule("EX1 + EX8 * 2 + ex2"));
    alerts.verify();

    alerts.expect("ERREUR...", "Erreur Syntaxe Formule : 'EX1 +'\nErreurSyntaxe => 'fin de formule inattendue'");
    EXPECT_FALSE(formules.analyserFormule("EX1 +"));
    alerts.expect("ERREUR...", "Erreur Syntaxe Formule : 'MOY(EX1)'\nFonctionInconnue => 'fonction inconnue 'MOY' en position 1 (MIN ou MAX)'");
    EXPECT_FALSE(formules.analyserFormule("MOY(EX1)"));
}

TEST_F(UtilFormulesTest, EvaluationAnswersTheMarkTheAbsenceCodeOrNothing)
{
    UtilFormules formules(&bus);
    const QString moyenne = "EX1 * 0,4 + EX2 * 0,6";
    // The values come as one text, with an underscore and the code, then each value closed by "$".
    // 12 * 0,4 + 14 * 0,6 is 4,8 + 8,4 = 13,2. Values may use a comma or a point: 12,5 and 14.5
    // give 5 + 8,7 = 13,7.
    const struct {
        const char* formule;
        const char* valeurs;
        std::optional<double> attendu;
        // Kept apart from the result, since both can occur at once: "EX1 +" with the value -1
        // alerts about the syntax and still answers the absence code.
        bool alerte;
    } cas[] = {
        {"", "_EX1$12$_EX2$14$", std::nullopt, true},
        {"EX1 * 0,4 + EX2 * 0,6", "_EX1$12$_EX2$14$", 13.2, false},
        {"EX1 * 0,4 + EX2 * 0,6", "_EX1$12,5$_EX2$14.5$", 13.7, false},
        // the last of several values for one code counts
        {"EX1 * 0,4 + EX2 * 0,6", "_EX1$5$12$_EX2$14$", 13.2, false},
        // an absence code wins over the formula, the last one over the others
        {"EX1 * 0,4 + EX2 * 0,6", "_EX1$12$_EX2$-1$", -1, false},
        {"EX1 * 0,4 + EX2 * 0,6", "_EX1$-2$_EX2$-1$", -1, false},
        {"EX1 * 0,4 + EX2 * 0,6", "_EX1$-1$_EX2$-2$", -2, false},
        {"EX1 +", "_EX1$-1$", -1, true},
        // without the final "$" the last value is not given
        {"EX1 * 0,4 + EX2 * 0,6", "_EX1$12$_EX2$14", std::nullopt, true},
        {"EX1 * 0,4 + EX2 * 0,6", "_EX1$12$_EX2$$", std::nullopt, true},
        {"EX1 * 0,4 + EX2 * 0,6", "_EX1$12$_EX2$abs$", std::nullopt, true},
        {"EX1 / EX2", "_EX1$12$_EX2$0$", std::nullopt, true},
        {"MIN(EX1, EX2)", "_EX1$12$_EX2$9,5$", 9.5, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.formule) + " / " + c.valeurs);
        if (c.alerte)
            alerts.expect("ERREUR...");
        const auto r = formules.evaluerFormule(c.formule, c.valeurs);
        // Ends the test on a mismatch, so that the comparison below does not read an empty
        // optional.
        ASSERT_EQ(r.has_value(), c.attendu.has_value()) << (r ? *r : 0);
        if (r)
            EXPECT_NEAR(*r, *c.attendu, 1e-9);
        alerts.verify();
    }

    // A student without a value for EX2 gets no mark, not one made with the student before's EX2.
    const auto premier = formules.evaluerFormule(moyenne, "_EX1$12$_EX2$14$");
    ASSERT_TRUE(premier.has_value());
    EXPECT_NEAR(*premier, 13.2, 1e-9);
    // The same service evaluates both students. Had it kept 14 for EX2, the answer would be 4 +
    // 8,4 = 12,4 instead of nothing.
    alerts.expect("ERREUR...", "Erreur Syntaxe Formule : 'EX1 * 0,4 + EX2 * 0,6'\nIdentifiantSansValeur => 'aucune valeur pour 'EX2''");
    EXPECT_EQ(formules.evaluerFormule(moyenne, "_EX1$10$"), std::nullopt);
}

TEST_F(UtilFormulesTest, ListsAndFindsCodes)
{
    UtilFormules formules(&bus);
    // Each code is listed once, in order of first appearance and closed by "$", so the second EX2
    // adds nothing.
    EXPECT_EQ(formules.recupererElements("MAX(EX2; EX1) + EX2 / 2"), "EX2$EX1$");
    EXPECT_EQ(formules.recupererElements(""), "");
    EXPECT_TRUE(formules.element("EX1", "EX2 + MIN(EX1, 10)"));
    // Whole codes are compared: EX is only the beginning of EX1.
    EXPECT_FALSE(formules.element("EX", "EX2 + MIN(EX1, 10)"));
    // No parsing at all when either is empty: the broken formula raises no alert.
    EXPECT_FALSE(formules.element("", "EX1 +"));
    EXPECT_FALSE(formules.element("EX1", ""));

    // One alert for each call below: an open parenthesis, then two codes with no operator between
    // them. The second answers false although EX1 stands in the text.
    alerts.expect("ERREUR...").expect("ERREUR...");
    EXPECT_EQ(formules.recupererElements("(EX1"), "");
    EXPECT_FALSE(formules.element("EX1", "EX1 EX2"));
}

TEST_F(UtilFormulesTest, ExceptionTextKeepsTheShortNameAndTheReasonBeforeTheStack)
{
    // The short name is what follows the first slash, so a/b/c gives b/c, and a name without a
    // slash is kept whole. The reason ends before the first "Stack", with the space in front of it
    // kept.
    const struct { const char* nom; const char* raison; const char* attendu; } cas[] = {
        {"formule/DivisionParZero", "division par zéro", "Erreur Syntaxe Formule : 'F'\nDivisionParZero => 'division par zéro'"},
        {"Erreur", "texte", "Erreur Syntaxe Formule : 'F'\nErreur => 'texte'"},
        {"a/b/c", "raison Stack trace: x Stack y", "Erreur Syntaxe Formule : 'F'\nb/c => 'raison '"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(UtilFormules::traitementExceptionJava(services::ComponentException(c.nom, QString::fromUtf8(c.raison)), "F"),
                  QString::fromUtf8(c.attendu));
}

TEST_F(UtilFormulesTest, PrintTestWritesItsPdfOrAlerts)
{
    const QString pdf = dir.filePath("Dossier_Inscription_test.pdf");
    QStringList demandes;
    // The service asks this function where to write, giving name and extension separately. The
    // path answered may have another name, as it does here.
    UtilFormules formules(&bus, dir.path(), [&](const QString& nom, const QString& type) {
        demandes << nom + "." + type;
        return pdf;
    });
    EXPECT_TRUE(formules.lancerImpression());
    EXPECT_EQ(demandes, QStringList{"Dossier_Inscription.pdf"});
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    // No folder "Resources" exists in dir, so the print fails even though a path for the PDF is
    // available.
    UtilFormules sansRessources(&bus, dir.filePath("Resources"), [&](const QString&, const QString&) { return pdf; });
    alerts.expect("ERREUR...");
    EXPECT_FALSE(sansRessources.lancerImpression());
    // last() needs a list that is not empty, so the test stops here if no alert was seen.
    ASSERT_FALSE(alerts.seen().isEmpty());
    EXPECT_TRUE(alerts.seen().last().message.startsWith("Erreur Syntaxe Formule : 'TEST'\nDossierIntrouvable => "));
}

} // namespace
