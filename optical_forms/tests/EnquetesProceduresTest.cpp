// The surveys' procedures on each database: the chain of answers read back (replacing a sheet's
// earlier answers, refused whole when one item is wrong), the numbering of the answer sheets, a
// question left with nothing taken out; and, on the shared server, the examinations right of the
// survey's year asked by every write.
#include "FacultyFixture.h"
#include "LoginServeur.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Runs each case once per backend, on a fresh database holding the faculty data and one survey
// created through its own procedure. The helpers build on that survey's key, so they work only
// once SetUp has run.
class EnquetesProceduresTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        // The key goes in as 0 and the new one comes back under the same name in the outputs.
        const auto r = appeler("pLmdInsQentete", {{"qentkey", 0}, {"persid", QVariant()}, {"qentlibelle", "Satisfaction"},
                                                  {"qentdate", QDate(2025, 10, 2)}, {"fannkey", 2025}});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        enquete = r.outputs.value("qentkey").toLongLong();
    }
    // What a window that has just loaded the survey sends.
    database::CallOutcome appeler(const char* procedure, const QVariantMap& a)
    {
        // The versions are completed from the database at each call, so a refusal seen through
        // this helper is not due to a stale version. The test of concurrent saves calls the runner
        // directly for that reason.
        return runner->call(QLatin1String(procedure), testing_support::avecVersions(*db, QLatin1String(procedure), a));
    }
    QStringList lignes(const QString& sql, const QVariantList& binds = {}) { return testing_support::rowsAsText(*db, sql, binds); }
    // Same form as enquetes::codeFeuille: survey 42, sheet 7 gives "000042-007".
    QString code(int feuille) const { return QStringLiteral("%1-%2").arg(enquete, 6, 10, QLatin1Char('0')).arg(feuille, 3, 10, QLatin1Char('0')); }
    // A chain holds, for each sheet, its code and "$", then question, "$", four marks and "$" for
    // each question, then a "$" ending the sheet; one more "$" ends the block.
    database::CallOutcome bloc(const QString& chaine, const char* drapeau = "O")
    {
        return appeler("pLmdInsQrecuperation", {{"qentkey", enquete}, {"qrcpchaine", chaine}, {"qrcpflag", drapeau}});
    }

    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    // Declared after db, so it is destroyed before the database it was built on.
    std::unique_ptr<database::ProcedureRunner> runner;
    qlonglong enquete = 0;
};

TEST_P(EnquetesProceduresTest, AnswersReadBackReplaceASheetsEarlierOnesAndAWrongItemRefusesTheBlock)
{
    // Sheets have to be printed before their answers are accepted, so ten are numbered first.
    ASSERT_TRUE(appeler("pLmdUpdQedition", {{"qentkey", enquete}, {"qedivaleur", 10}}).ok);
    // A lone "$" is a complete block without any sheet, and it is accepted.
    ASSERT_TRUE(bloc("$").ok);
    // Sheet 1 answers questions 1 and 2, sheet 2 question 1 with four blanks. An underscore stands
    // for an unmarked box and is read back as an empty column.
    ASSERT_TRUE(bloc(QStringLiteral("%1$1$X___$2$_XY_$$%2$1$____$$$").arg(code(1), code(2))).ok);
    ASSERT_TRUE(bloc(QStringLiteral("%1$1$___X$$$").arg(code(1)), "N").ok);
    // Sheet 1 written without its zeros is sheet 1 still: kept under its printed code.
    const QString court = QStringLiteral("%1-1").arg(enquete, 6, 10, QLatin1Char('0'));
    // This block names question 2 only, so the answer to question 1 from the block before must
    // survive it.
    const auto r = bloc(QStringLiteral("%1$2$Z___$$$").arg(court), "N");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Sheet 1 ends with "___X" for question 1 and "Z___" for question 2, each from the last block
    // that named it. Sheet 2, absent from the later blocks, keeps its blank row.
    EXPECT_EQ(lignes("SELECT QRCP_VALEUR, QMAT_LIGNE, QRCP_COLONNE11, QRCP_COLONNE21, QRCP_COLONNE31, QRCP_COLONNE41 FROM VREL_ENQUETE_RECUPERATION "
                     "ORDER BY QRCP_VALEUR, QMAT_LIGNE"),
              (QStringList{code(1) + "|1||||X", code(1) + "|2|Z|||", code(2) + "|1||||"}));

    // One refused block: the label shown on failure, the chain, the flag and the start of the
    // expected error. The default prefix covers both 20649 and 20659, for the cases where the
    // exact refusal is not checked.
    struct Cas {
        const char* quoi;
        QString chaine;
        const char* drapeau;
        QString refus = QStringLiteral("ORA-206");
    };
    // A well-formed code whose survey key is one above this survey's, so only the owner of the
    // sheet is wrong.
    const QString autre = QStringLiteral("%1-001").arg(enquete + 1, 6, 10, QLatin1Char('0'));
    const QString cle = QStringLiteral("%1").arg(enquete, 6, 10, QLatin1Char('0'));
    // Several chains put a valid answer of sheet 3 before the wrong item. That sheet appears in no
    // accepted block, so a single row of it found after the loop would mean a block was partly
    // written.
    for (const Cas& c : {Cas{"no closing $", code(3) + "$1$X___$$", "O"},
                         Cas{"a sheet of another survey", code(3) + "$1$X___$$" + autre + "$1$X___$$$", "N", "ORA-20649: Fiche d'une autre enquete"},
                         // Ten sheets printed: numbers 1 to 10.
                         Cas{"a sheet never printed", code(3) + "$1$X___$$" + code(999) + "$1$X___$$$", "N",
                             "ORA-20659: Fiche numéro 999 jamais imprimée : 10 fiche(s) imprimée(s)"},
                         Cas{"sheet number 0", code(0) + "$1$X___$$$", "N", "ORA-20659: Fiche numéro 0 jamais imprimée"},
                         Cas{"a number of ten digits", cle + "-0000000003$1$X___$$$", "N", "ORA-20649: Numéro de fiche illisible"},
                         Cas{"a code over 20 characters", cle + "-" + QString(20, '0') + "3$1$X___$$$", "N", "ORA-20649: Numéro de fiche illisible"},
                         Cas{"a question beyond the sheet", code(3) + "$61$X___$$$", "N"},
                         Cas{"marks of 3 characters", code(3) + "$1$X__$$$", "N"},
                         Cas{"a wrong flag", QStringLiteral("$"), "X"},
                         Cas{"something after the closing $", QStringLiteral("$") + code(3) + "$$", "N"},
                         // Its answers would replace one another: the same number twice in a block.
                         Cas{"a sheet twice in a block", code(3) + "$1$X___$$" + court.chopped(1) + "3$2$X___$$$", "N"},
                         Cas{"a sheet number that is none", code(3) + "x$1$X___$$$", "N"},
                         // A nul would fail on the shared server only: refused on both.
                         Cas{"a nul in the marks", code(3) + QStringLiteral("$1$X") + QChar(0) + "__$$$", "N"},
                         Cas{"a control byte in the marks", code(3) + QStringLiteral("$1$X") + QChar(0x1B) + "__$$$", "N"}}) {
        // A refused call must leave the runner usable, as all the cases share it.
        const auto r = bloc(c.chaine, c.drapeau);
        EXPECT_FALSE(r.ok) << c.quoi;
        EXPECT_TRUE(r.error.startsWith(c.refus)) << c.quoi << " " << r.error.toStdString();
    }
    // The valid first item of a refused block is not kept.
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_ENQUETE_RECUPERATION WHERE QRCP_VALEUR = ?", {code(3)}), QStringList{"0"});
}

TEST_P(EnquetesProceduresTest, SheetsAreNumberedAfterThoseAlreadyPrintedAndAnEmptyQuestionIsTakenOut)
{
    auto r = appeler("pLmdUpdQedition", {{"qentkey", enquete}, {"qedivaleur", 20}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The count of sheets to print goes in, and the count printed before comes out under the same
    // name: 0 for the first run, 20 for the second. Passed as depart to feuillesNumerotees with 10
    // sheets, 20 gives numbers 21 to 30.
    EXPECT_EQ(r.outputs.value("qedivaleur").toInt(), 0);
    r = appeler("pLmdUpdQedition", {{"qentkey", enquete}, {"qedivaleur", 10}});
    EXPECT_EQ(r.outputs.value("qedivaleur").toInt(), 20);
    // A run of 0 sheets is refused and leaves the stored total at 20 + 10 = 30.
    EXPECT_FALSE(appeler("pLmdUpdQedition", {{"qentkey", enquete}, {"qedivaleur", 0}}).ok);
    EXPECT_EQ(lignes("SELECT QEDI_VALEUR FROM VREL_ENQUETE_EDITION"), QStringList{"30"});

    const auto question = [&](int ligne, const QString& libelle, const QString& c1) {
        return appeler("pLmdUpdQmatrice", {{"qentkey", enquete}, {"qmatligne", ligne}, {"qmatlibelle", libelle}, {"qmatcolonne1", c1},
                                           {"qmatcolonne2", ""}, {"qmatcolonne3", ""}, {"qmatcolonne4", ""}});
    };
    ASSERT_TRUE(question(7, "Accueil", "Bon").ok);
    // Question 60 is the last one allowed, and an answer without a label is enough for it to be
    // accepted.
    ASSERT_TRUE(question(60, "", "Seule").ok);
    EXPECT_FALSE(question(61, "Trop loin", "").ok);
    // With its label and its four answers all empty, question 60 loses its row; only question 7 is
    // left to read back.
    ASSERT_TRUE(question(60, "", "").ok);
    EXPECT_EQ(lignes("SELECT QMAT_LIGNE, QMAT_LIBELLE, QMAT_COLONNE1, QMAT_COLONNE2 FROM VREL_ENQUETE_MATRICE"), QStringList{"7|Accueil|Bon|"});

    // A deleted survey takes nothing more.
    ASSERT_TRUE(appeler("pLmdDelQentete", {{"qentkey", enquete}}).ok);
    // The same call succeeded before the deletion, so the deleted survey is the only thing that
    // changed.
    EXPECT_FALSE(question(7, "Accueil", "Bon").ok);
    EXPECT_FALSE(bloc("$").ok);
}

// Two windows loaded before either saved: the second is refused, naming the survey, and writes
// nothing; a grid's questions are one save, each carrying the version the one before left.
TEST_P(EnquetesProceduresTest, ASaveOfASurveyOthersSavedSinceItsLoadIsRefused)
{
    // Both refusals numbered ORA-20985 below, of a question and of the header, carry this same
    // text; the numbering of the sheets has its own number and wording.
    const QString enqueteModifiee = QString::fromUtf8("L'enquête Satisfaction a été modifiée par un autre utilisateur depuis son chargement : "
                                                      "rien n'est enregistré. Rechargez puis enregistrez de nouveau.");
    // The first sheets count as a change: a window that loaded none printed comes second.
    const auto premiere = runner->call("pLmdUpdQedition", {{"qentkey", enquete}, {"qedivaleur", 20}, {"qediversion", 0}});
    ASSERT_TRUE(premiere.ok) << premiere.error.toStdString();
    // The window sent version 0, meaning no sheet printed yet, and gets back 1 for its next save.
    EXPECT_EQ(premiere.outputs.value("qediversion").toInt(), 1);
    // The second window still holds version 0, which the first save has made stale.
    EXPECT_EQ(runner->call("pLmdUpdQedition", {{"qentkey", enquete}, {"qedivaleur", 10}, {"qediversion", 0}}).error,
              QString::fromUtf8("ORA-20986: La numérotation des fiches de l'enquête Satisfaction a été modifiée par un autre utilisateur "
                                "depuis son chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau."));
    // The total stays at 20 rather than 30, and the version at 1: the refused run changed neither.
    EXPECT_EQ(lignes("SELECT QEDI_VALEUR, QEDI_VERSION FROM VREL_ENQUETE_EDITION"), QStringList{"20|1"});
    // Loaded with sheets printed, the row gone since.
    db->exec("DELETE FROM VREL_ENQUETE_EDITION");
    // A version of 1 with no row left is refused too, and the row is not created again.
    EXPECT_TRUE(runner->call("pLmdUpdQedition", {{"qentkey", enquete}, {"qedivaleur", 5}, {"qediversion", 1}}).error.startsWith("ORA-20986"));
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_ENQUETE_EDITION"), QStringList{"0"});

    // The version sent is the survey's, not the question's, so saving any question makes the other
    // windows' copies of the whole survey stale.
    const auto question = [&](int ligne, const char* libelle, int version) {
        return runner->call("pLmdUpdQmatrice", {{"qentkey", enquete}, {"qentversion", version}, {"qmatligne", ligne}, {"qmatlibelle", libelle}});
    };
    // Question 1 carries version 0 and gets 1, question 2 carries 1 and gets 2, question 3 carries
    // 2 and gets 3.
    for (int ligne = 1; ligne <= 3; ++ligne) {
        const auto r = question(ligne, "Q", ligne - 1);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.outputs.value("qentversion").toInt(), ligne);
    }
    // Version 0 is what the first question was saved with; three saves later it is refused, even
    // though the question exists.
    EXPECT_EQ(question(1, "Ecrasee", 0).error, "ORA-20985: " + enqueteModifiee);
    // One save behind is already too old: the survey is at version 3.
    EXPECT_EQ(runner->call("pLmdUpdQentete", {{"qentkey", enquete}, {"qentversion", 2}, {"qentlibelle", "Autre"}}).error, "ORA-20985: " + enqueteModifiee);
    // Still at 3 with its first label, so a refused save does not raise the version.
    EXPECT_EQ(lignes("SELECT QENT_LIBELLE, QENT_VERSION FROM VREL_ENQUETE_ENTETE"), QStringList{"Satisfaction|3"});
    EXPECT_EQ(lignes("SELECT QMAT_LIGNE, QMAT_LIBELLE FROM VREL_ENQUETE_MATRICE ORDER BY 1"), (QStringList{"1|Q", "2|Q", "3|Q"}));
    // The same change passes with the current version, which shows that the earlier refusal came
    // from the version alone.
    ASSERT_TRUE(runner->call("pLmdUpdQentete", {{"qentkey", enquete}, {"qentversion", 3}, {"qentlibelle", "Autre"}}).ok);
}

// The backend's name ends each test's name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, EnquetesProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

// On the shared server, as a login of the application.
class EnquetesDroitsServeurTest : public ::testing::Test, protected LoginServeur {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so the body can count on
        // an open server.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("enq");
        // The login's examinations right: this year's diploma years only.
        proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N' WHERE FANN_KEY <> 2025");
        // Inserted directly by the owner: the login could not create a survey of 2024 itself, as
        // the refusals below show.
        ancienne = proprietaire->insertRow("VrelEnqueteEntete", {{"fannKey", 2024}, {"qentLibelle", "2024"}, {"qentValidite", "O"}}).toLongLong();
    }
    // As the login, with what a window that has just loaded the survey sends.
    database::CallOutcome appeler(const char* procedure, const QVariantMap& a) const
    {
        // The versions are read as the owner while the call is made as the login, so what is
        // refused is the right and not a stale version.
        return LoginServeur::appeler(QLatin1String(procedure), testing_support::avecVersions(*proprietaire, QLatin1String(procedure), a));
    }

    // Key of the 2024 survey, the year for which the login has no examinations right.
    qlonglong ancienne = 0;
};

TEST_F(EnquetesDroitsServeurTest, EveryWriteAsksTheExaminationsRightOfTheSurveysYear)
{
    // The writes on the 2025 survey come first: their success shows that the login can run these
    // procedures, so the refusals further down depend on the year.
    const auto r = appeler("pLmdInsQentete", {{"qentkey", 0}, {"qentlibelle", "2025"}, {"fannkey", 2025}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const qlonglong cette = r.outputs.value("qentkey").toLongLong();
    // Five sheets are numbered so that sheet 1, loaded next, counts as printed.
    EXPECT_TRUE(appeler("pLmdUpdQedition", {{"qentkey", cette}, {"qedivaleur", 5}}).ok);
    // A sheet's answers loaded, then replaced by a second file.
    const QString chaine = QStringLiteral("%1-001$1$X___$$$").arg(cette, 6, 10, QLatin1Char('0'));
    for (int fois = 0; fois < 2; ++fois) {
        const auto charge = appeler("pLmdInsQrecuperation", {{"qentkey", cette}, {"qrcpchaine", chaine}, {"qrcpflag", "O"}});
        EXPECT_TRUE(charge.ok) << charge.error.toStdString();
    }
    // Two loads of the same answer leave one row, so the second replaced the first instead of
    // adding to it.
    EXPECT_EQ(proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_ENQUETE_RECUPERATION").value(0).value(0).toInt(), 1);
    EXPECT_TRUE(appeler("pLmdUpdQmatrice", {{"qentkey", cette}, {"qmatligne", 1}, {"qmatlibelle", "Q"}}).ok);
    // The first save of question 1 creates its row and this one changes it, so the login is tried
    // on both paths.
    EXPECT_TRUE(appeler("pLmdUpdQmatrice", {{"qentkey", cette}, {"qmatligne", 1}, {"qmatlibelle", "Q2"}}).ok);

    // The six calls run while the list is built, before the first check. The last one sends an
    // empty block, which this survey's year is enough to have refused.
    for (const auto& refus : {appeler("pLmdInsQentete", {{"qentkey", 0}, {"qentlibelle", "2024"}, {"fannkey", 2024}}),
                              appeler("pLmdUpdQentete", {{"qentkey", ancienne}, {"qentlibelle", "Autre"}}),
                              appeler("pLmdDelQentete", {{"qentkey", ancienne}}),
                              appeler("pLmdUpdQmatrice", {{"qentkey", ancienne}, {"qmatligne", 1}, {"qmatlibelle", "Q"}}),
                              appeler("pLmdUpdQedition", {{"qentkey", ancienne}, {"qedivaleur", 5}}),
                              appeler("pLmdInsQrecuperation", {{"qentkey", ancienne}, {"qrcpchaine", "$"}, {"qrcpflag", "O"}})})
        EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << refus.error.toStdString();
    // Read as the owner, the 2024 survey keeps its label and its validity, so neither the refused
    // change nor the refused deletion left a trace.
    EXPECT_EQ(proprietaire->rows("SELECT QENT_LIBELLE, QENT_VALIDITE FROM vrelarite.VREL_ENQUETE_ENTETE WHERE QENT_KEY = ?", {ancienne}),
              (QList<QVariantList>{{"2024", "O"}}));
}

} // namespace
