// The sheets' procedures on each database: each user's work rows are his own, the students are
// recorded as printed, the chain is checked, and the anonymous numbers of a year are reserved
// counting down, never below 1.
#include "FacultyFixture.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/FirstStart.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Each test runs once per backend named by the parameter, on a database made anew in SetUp, so
// counters and work rows start empty.
class FeuillesProceduresTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        masque = db->insertRow("VrelMasqueEntete", {{"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo}, {"msemOrdre", 1},
                                                    {"mentLibelle", "Voeux"}, {"mentValidite", "O"}})
                     .toLongLong();
        // Index i of inscrits is the key of student number 100 + i. Chains are built from the
        // keys, while lignesDe gives back the numbers, so index 2 is expected as 102.
        for (int i = 0; i < 3; ++i)
            inscrits << db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 100 + i}, {"fannKey", 2025}, {"adrNom", QString("NOM%1").arg(i)},
                                                                  {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}})
                            .toLongLong();
        // Same year and speciality but level 2: a registration that exists and yet does not belong
        // to the level 1 sheets asked for by feuilles.
        autreNiveau = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 200}, {"fannKey", 2025}, {"adrNom", "AUTRE"},
                                                                {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 2}})
                          .toLongLong();
    }
    // The defaults make a call the procedure accepts. A test passes in plus only what it wants to
    // differ.
    database::CallOutcome feuilles(qlonglong agent, const QString& chaine, const QVariantMap& plus = {})
    {
        QVariantMap a{{"mentkey", masque}, {"dlogkey", agent}, {"fannkey", 2025}, {"fspnkey", faculty.speLicenceInfo},
                      {"idiplannee", 1}, {"msemordre", 1}, {"idiplchaine", chaine}};
        // Inserting a map overwrites the keys already there: with {"msemordre", 2} the semester 1
        // above becomes 2 and the rest stays.
        a.insert(plus);
        return runner->call("pLmdInsMfeuille", a);
    }
    // The step pas is how many numbers to reserve; 0 only asks for the next one.
    database::CallOutcome anonymes(int pas, int annee = 2025) { return runner->call("fLmdRecupMetudiant", {{"fannkey", annee}, {"pas", pas}}); }
    QList<qlonglong> lignesDe(qlonglong agent)
    {
        QList<qlonglong> out;
        for (const auto& r : db->rows("SELECT ETUD_NUMERO FROM VREL_MASQUE_FEUILLE_OPTIQUE WHERE DLOG_KEY = ? ORDER BY ETUD_NUMERO", {agent}))
            out << r[0].toLongLong();
        return out;
    }
    // Each key is followed by "$" and one more "$" closes the chain: keys 5 and 6 give "5$6$$",
    // and an empty list gives "$".
    QString chaine(std::initializer_list<int> indices)
    {
        QString c;
        for (int i : indices)
            c += QString::number(inscrits[i]) + "$";
        return c + "$";
    }

    // The runner is built on *db, so db is declared first: members are destroyed in reverse order
    // and the runner goes before its database.
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
    qlonglong masque = 0, autreNiveau = 0;
    QList<qlonglong> inscrits;
};

TEST_P(FeuillesProceduresTest, TwoUsersPrintingAtOnceKeepTheirOwnRows)
{
    ASSERT_TRUE(feuilles(faculty.agent, chaine({0, 1})).ok);
    ASSERT_TRUE(feuilles(faculty.autreAgent, chaine({2})).ok);
    EXPECT_EQ(lignesDe(faculty.agent), (QList<qlonglong>{100, 101}));
    EXPECT_EQ(lignesDe(faculty.autreAgent), QList<qlonglong>{102});
    // A new print replaces the user's rows only.
    ASSERT_TRUE(feuilles(faculty.agent, chaine({2})).ok);
    // Rows 100 and 101 of the first print are gone, and the other user's row is still there below,
    // although both users have now printed the same student.
    EXPECT_EQ(lignesDe(faculty.agent), QList<qlonglong>{102});
    EXPECT_EQ(lignesDe(faculty.autreAgent), QList<qlonglong>{102});
    // Printed twice, recorded once; the views tell printed from not yet printed.
    EXPECT_EQ(db->rows("SELECT MEDI_NOMBRE FROM VREL_MASQUE_EDITION WHERE IDIPL_NUMERO = ?", {inscrits[2]}).first()[0].toInt(), 2);
    // Four prints were made (two students, then one, then the same one again), but three different
    // students are counted.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM V_VREL_MASQUE_ETUDIANTS_EDITES WHERE MENT_KEY = ?", {masque}).first()[0].toInt(), 3);
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM V_VREL_MASQUE_ETUDIANTS_RESTES WHERE MENT_KEY = ?", {masque}).first()[0].toInt(), 1);
    // The empty chain clears the user's rows and records nothing.
    ASSERT_TRUE(feuilles(faculty.agent, "$").ok);
    EXPECT_TRUE(lignesDe(faculty.agent).isEmpty());
}

TEST_P(FeuillesProceduresTest, RefusesAChainOrAMaskThatIsNotTheDiplomas)
{
    // Each case spoils one thing in a call that would otherwise succeed, and names the error code
    // it must give. The chain "12" lacks its closing "$", "12$x$$" holds an item that is no
    // number, and the last case puts a student of the right level before one of level 2, giving
    // "key$other$$".
    const struct {
        QString chaine;
        QVariantMap plus;
        const char* erreur;
    } cas[] = {
        {chaine({0}), {{"dlogkey", QVariant()}}, "ORA-20650"},
        {chaine({0}), {{"mentkey", 999999}}, "ORA-20652"},
        {chaine({0}), {{"msemordre", 2}}, "ORA-20653"},
        {"12", {}, "ORA-20654"},
        {"12$x$$", {}, "ORA-20654"},
        {QString::number(autreNiveau) + "$$", {}, "ORA-20655"},
        {chaine({0}).chopped(1) + QString::number(autreNiveau) + "$$", {}, "ORA-20655"},
    };
    for (const auto& c : cas) {
        const auto r = feuilles(faculty.agent, c.chaine, c.plus);
        // Only the start is compared, because the text after the code is free to change. A refusal
        // comes back in the outcome's error.
        EXPECT_TRUE(r.error.startsWith(QLatin1String(c.erreur))) << c.chaine.toStdString() << " " << r.error.toStdString();
    }
    // Nothing may be left behind by a refused chain, not even the valid first student of the last
    // case.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_MASQUE_EDITION").first()[0].toInt(), 0);
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_MASQUE_FEUILLE_OPTIQUE").first()[0].toInt(), 0);
}

TEST_P(FeuillesProceduresTest, AnonymousNumbersAreReservedCountingDownAndNeverBelowOne)
{
    // Gives the first number of the reserved run; the run goes down from it, so 999999 with a step
    // of 3 means 999999, 999998 and 999997.
    auto premier = [&](int pas) {
        const auto r = anonymes(pas);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.outputs.value("returnValue").toLongLong();
    };
    // Asking for 0 leaves the counter alone, which is why the next call still starts at 999999.
    EXPECT_EQ(premier(0), 999999) << "nothing reserved";
    EXPECT_EQ(premier(3), 999999);
    // Three numbers are gone, so these two are 999996 and 999995, and the next one told is 999994.
    EXPECT_EQ(premier(2), 999996);
    EXPECT_EQ(premier(0), 999994);
    // Another year counts on its own.
    EXPECT_EQ(anonymes(1, 2024).outputs.value("returnValue").toLongLong(), 999999);
    EXPECT_TRUE(anonymes(-1).error.startsWith("ORA-20656"));

    // The column holds the last number given. With 3 there, only 2 and 1 remain.
    db->exec("UPDATE VREL_MASQUE_ANONYME SET MANO_DERNIER = 3 WHERE FANN_KEY = 2025");
    EXPECT_TRUE(anonymes(3).error.startsWith("ORA-20657")) << "2, 1, 0";
    // The refused request for three took nothing: the two remaining numbers can still be had, and
    // the counter then stands at 1.
    EXPECT_EQ(premier(2), 2);
    EXPECT_EQ(db->rows("SELECT MANO_DERNIER FROM VREL_MASQUE_ANONYME WHERE FANN_KEY = 2025").first()[0].toInt(), 1);
    EXPECT_TRUE(anonymes(1).error.startsWith("ORA-20657"));
    EXPECT_EQ(premier(0), 0) << "with nothing asked, the next number is told even when none is left";
}

// The lambda names each run after its backend. Google Test accepts only letters, digits and
// underscores in such names, and they must differ.
INSTANTIATE_TEST_SUITE_P(Backends, FeuillesProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

// On the shared server, a login prints for itself only, and only with the registrations right on
// the diploma year: the procedure checks both as it runs, whatever the client sends.
class FeuillesServeur : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs; it then
        // resets null pointers, which does nothing.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        // PostgreSQL roles belong to the whole server and outlive a database, so a fixed name
        // could meet the role of another run. The eight hexadecimal digits make it new each time.
        login = QStringLiteral("feu") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        const QString adresse = testing_support::emptyPostgresAddress(orvanel::standardModel());
        auto reglages = *database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD"));
        proprietaire = std::make_unique<database::Database>(reglages, orvanel::standardModel());
        orvanel::seedNewDatabase(*proprietaire, login, "2.4");
        faculty = testing_support::loadFacultyFixture(*proprietaire, login);
        orvanel::preparerDroitsServeur(*proprietaire);
        // The role has to exist before it can be given a password, and both must be done before
        // the second connection below.
        orvanel::creerLoginServeur(*proprietaire, login);
        QByteArray motDePasse("mot de passe");
        orvanel::definirMotDePasseServeur(*proprietaire, login, motDePasse);
        masque = proprietaire->insertRow("VrelMasqueEntete", {{"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo}, {"msemOrdre", 1},
                                                              {"mentValidite", "O"}})
                     .toLongLong();
        inscrit = proprietaire->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 100}, {"fannKey", 2025}, {"adrNom", "NOM"},
                                                                      {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}})
                      .toLongLong();
        // The same database is opened a second time under the login, so that the runner's calls
        // are made with the login's own rights. The first connection stays to arrange the data and
        // read the tables.
        reglages.user = login;
        reglages.password = QStringLiteral("mot de passe");
        utilisateur = std::make_unique<database::Database>(reglages, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
        runner = std::make_unique<database::ProcedureRunner>(*utilisateur, orvanel::standardProcedures());
    }
    void TearDown() override
    {
        // The runner refers to *utilisateur, so it is released before that connection, and the
        // connection that prepared the database goes last.
        runner.reset();
        utilisateur.reset();
        proprietaire.reset();
    }
    // Everything but the agent is fixed and valid, so a refusal can only come from who asks or
    // from the rights in force.
    database::CallOutcome feuilles(qlonglong agent)
    {
        return runner->call("pLmdInsMfeuille", {{"mentkey", masque}, {"dlogkey", agent}, {"fannkey", 2025}, {"fspnkey", faculty.speLicenceInfo},
                                                {"idiplannee", 1}, {"msemordre", 1}, {"idiplchaine", QString::number(inscrit) + "$$"}});
    }

    QString login;
    std::unique_ptr<database::Database> proprietaire, utilisateur;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
    qlonglong masque = 0, inscrit = 0;
};

TEST_F(FeuillesServeur, ALoginPrintsForItselfOnlyAndWithItsRight)
{
    // The second call, after <<, is evaluated only when the assertion fails; a passing test prints
    // once.
    ASSERT_TRUE(feuilles(faculty.agent).ok) << feuilles(faculty.agent).error.toStdString();
    const auto r = runner->call("fLmdRecupMetudiant", {{"fannkey", 2025}, {"pas", 2}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.outputs.value("returnValue").toLongLong(), 999999);
    // The connection is still the login's; only the agent sent as a parameter is someone else's,
    // and that is enough for a refusal.
    EXPECT_TRUE(feuilles(faculty.autreAgent).error.startsWith("ORA-20651"));
    EXPECT_EQ(proprietaire->rows("SELECT DLOG_KEY FROM vrelarite.VREL_MASQUE_FEUILLE_OPTIQUE"), (QList<QVariantList>{{faculty.agent}}));

    // The right is withdrawn while the login's connection stays open, and the next call must
    // already be refused: the right is read at each call.
    proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_IPEDAGOGIQUES = 'N' WHERE DLOG_KEY = ?", {faculty.agent});
    EXPECT_TRUE(feuilles(faculty.agent).error.startsWith("ORA-20100"));
    EXPECT_TRUE(runner->call("fLmdRecupMetudiant", {{"fannkey", 2025}, {"pas", 1}}).error.startsWith("ORA-20100"));
    // The two numbers reserved earlier were 999999 and 999998. The refused call has not moved the
    // counter.
    EXPECT_EQ(proprietaire->rows("SELECT MANO_DERNIER FROM vrelarite.VREL_MASQUE_ANONYME"), (QList<QVariantList>{{999998}}));
}

// The right is asked on the sheets' own level; the anonymous numbers belong to the year, which
// any diploma year of it opens (none is given for a year without diplomas).
TEST_F(FeuillesServeur, TheRightIsThatOfTheLevelAndForNumbersOfAnyDiplomaYear)
{
    // Only level 1 of the computing licence is closed. The login keeps its right on other diploma
    // years of 2025, so the sheets are refused while a number for 2025 is still given.
    proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_IPEDAGOGIQUES = 'N' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo1});
    EXPECT_TRUE(feuilles(faculty.agent).error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << feuilles(faculty.agent).error.toStdString();
    const auto r = runner->call("fLmdRecupMetudiant", {{"fannkey", 2025}, {"pas", 1}});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(runner->call("fLmdRecupMetudiant", {{"fannkey", 2030}, {"pas", 1}}).error.startsWith("ORA-20100"));
    EXPECT_TRUE(proprietaire->rows("SELECT 1 FROM vrelarite.VREL_MASQUE_FEUILLE_OPTIQUE").isEmpty());
}

} // namespace
