/*
 * Checks how the program settles who its user is at start-up, through the dock, the login panel or
 * the creators' panel, and how it reads its connection dictionary and parameters. A test first
 * adjusts the configuration and the parameter rows, then queues what will be typed, then calls
 * make to write the configuration and build the application, and last openAdaptor. The panels run
 * modally inside openAdaptor, so the typing comes from timers fired by their event loops. Ending
 * the process is replaced by a counter, which lets the tests go on after a refusal and compare the
 * number of exits.
 */
#include "Fiche.h"
#include "Modules.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "database/core/PLIVClient.h"
#include "ui/ScriptedAlerts.h"
#include "ui_PanneauIdentification.h"
#include "ui_PanneauLogin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Gives the same answer for any ticket and counts the questions, so a test can prove that the dock
// was not consulted at all.
class FakeDock : public KORClientOC {
public:
    QString answer;
    int asked = 0;
    QString getNetID(const QString&, const QString&, const QString&) override
    {
        ++asked;
        return answer;
    }
};

// Returns the connection prepared by the test and records the identifiers it was asked for. An
// empty record shows that the settings were complete without the service.
class FakeService : public PLIVClientOC {
public:
    QVariantMap connection;
    QVariantMap requestDecryptedUserInfo(const QString&, const QString&, const QString&) override { return {}; }
    QVariantMap requestDecryptedConnectionInfo(const QString& id, const QString&) override
    {
        asked << id;
        return connection;
    }
    QStringList asked;
};

// The start-up on a shared database, played on the test's SQLite file.
class SuperviseurPartage : public Superviseur {
public:
    using Superviseur::Superviseur;

protected:
    bool sharedDatabase() const override { return true; }
};

class IdentificationTest : public ::testing::Test {
public:
    void SetUp() override
    {
        registerModules();
        db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        // The accounts the authentication service checks, in a database of their own.
        accountsPath = dir.filePath("comptes.db");
        database::ConnectionSettings s;
        s.path = accountsPath;
        // This connection is local to SetUp and closes with it. Later the accounts are reached by
        // the file's path, through PLIV_URL.
        database::Database accounts(s, services::accountsModel());
        accounts.insertRow("PalstCompte", {{"cptLogin", "jdupont"}, {"persId", 500}, {"cptHash", services::hashPassword("s3cret")}});
        accounts.insertRow("PalstCompte", {{"cptLogin", "mmartin"}, {"persId", 501}, {"cptHash", services::hashPassword("m4rtin")}});
        // No PLIV_URL here: a test that wants an authentication service adds it before calling
        // make.
        config = {{"DEFAULT_TITLE", "ORVANEL"}, {"DEFAULT_PREFIXE", "VREL"}, {"APP_ID", "ORVANEL"}, {"APP_ALIAS", "ORVANEL"}};
    }
    // The application works on the fixture's database through a bare pointer and its exit callback
    // writes to the fixture, so it goes first.
    void TearDown() override { app.reset(); }

    // A failed ASSERT leaves this function only. The failure is recorded, but make carries on with
    // the application.
    void writeConfig() { ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), config)); }

    // Two settings are needed: the address of the accounts in the configuration and the parameter
    // that turns the password check on. Call it before make, which writes the configuration to
    // disk.
    void askPasswords()
    {
        config["PLIV_URL"] = "sqlite:" + accountsPath;
        db->exec("UPDATE PALST_PARAMETRES SET PARAM_VALUE = 'OUI' WHERE PARAM_KEY = 'PLIV_USER'");
    }

    // The new application is built before the assignment destroys the old one, so tests that need
    // a fresh start reset app first. The returned reference lasts until the next make or reset.
    Superviseur& make(const QString& dockPort = {}, const QString& dockTicket = {}, bool partagee = false)
    {
        writeConfig();
        ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get(), [this] { ++exits; });
        // Written with capitals, unlike the seeded login, so the start-up has to cope with the
        // difference in case.
        env.operatingSystemUser = "JDupont";
        env.dockPort = dockPort;
        env.dockTicket = dockTicket;
        app = partagee ? std::make_unique<SuperviseurPartage>(env) : std::make_unique<Superviseur>(env);
        app->setDockClient(dock);
        return *app;
    }

    // Types in the login panel while it runs modally, one step per turn of its loop.
    void inPanel(QList<std::pair<QString, QString>> attempts)
    {
        if (attempts.isEmpty())
            return;
        // The timer keeps its own copy of the attempts, and mutable lets takeFirst shorten it. The
        // application is looked up when the timer fires and not here, which is why the typing can
        // be queued before make has built it.
        QTimer::singleShot(0, [this, attempts]() mutable {
            auto* f = app->identificationUi();
            const auto [login, password] = attempts.takeFirst();
            f->bigLogin->setText(login);
            f->bigPasswd->setText(password);
            f->boutonValider->click();
            // The click has been handled by now, so the next attempt is queued for a later turn of
            // the loop, once the refusal has been shown.
            inPanel(attempts);
        });
    }

    // Types in the creators' panel once it shows, one attempt per turn of its loop.
    void inCreatorsPanel(QList<std::pair<QString, QString>> attempts, int turns = 0)
    {
        if (attempts.isEmpty() || turns > 10000)
            return;
        QTimer::singleShot(0, [this, attempts, turns]() mutable {
            // The login panel comes first, so this one may be hidden for many turns. Each turn
            // without it queues another look, and the limit on turns keeps a panel that does not
            // open from being polled without end.
            if (!app || !app->panneauLogin()->isVisible()) {
                inCreatorsPanel(attempts, turns + 1);
                return;
            }
            const auto [login, password] = attempts.takeFirst();
            app->loginUi()->champLogin->setText(login);
            app->loginUi()->champPasswd->setText(password);
            app->loginUi()->boutonValider->click();
            // The count of turns starts again from 0 for the next attempt.
            inCreatorsPanel(attempts);
        });
    }

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir dir;
    QString accountsPath;
    QVariantMap config;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<Superviseur> app;
    std::shared_ptr<FakeDock> dock = std::make_shared<FakeDock>();
    int exits = 0;
};

const QString refus = QStringLiteral("ERREUR 1 : Identifiant ou mot de passe incorrect...");

TEST_F(IdentificationTest, TheDockGivesTheLoginWhenBothEntriesArePresent)
{
    dock->answer = "JDupont";
    ASSERT_TRUE(make("4321", "ticket").openAdaptor());
    EXPECT_EQ(app->userName(), "JDupont") << "the dock's answer, unchanged";
    EXPECT_EQ(dock->asked, 1);
    app.reset();
    // The result of this second start is not tested; only the dock's counter matters, and it must
    // stay at 1.
    make("4321", "").openAdaptor();
    EXPECT_EQ(dock->asked, 1) << "one entry alone: the dock is not asked";
}

TEST_F(IdentificationTest, OnASharedDatabaseTheDockIsNotBelieved)
{
    // Only the address of the accounts is set; the parameter that asks for passwords is not. The
    // shared database is enough to bring up the login panel.
    config["PLIV_URL"] = "sqlite:" + accountsPath;
    // The dock names another login than the one typed, so the final user name shows which of the
    // two was followed.
    dock->answer = "mmartin";
    inPanel({{"jdupont", "s3cret"}});
    ASSERT_TRUE(make("4321", "ticket", true).openAdaptor());
    EXPECT_EQ(dock->asked, 0) << "whoever answers on the dock's socket could name any login";
    EXPECT_EQ(app->userName(), "jdupont");
    EXPECT_EQ(exits, 0);
}

TEST_F(IdentificationTest, OnASharedDatabaseACreatorTakesAnotherLoginWithItsPassword)
{
    askPasswords();
    // With this value the program announces that it is unavailable, and the creators' panel opens
    // after the login panel.
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = 'TRAVAUX' WHERE PARAM_KEY = 'VREL_DISPONIBILITE'");
    db->insertRow("VrelDroitLogin", {{"dlogLogin", "mmartin"}, {"dlogValide", "O"}});
    alerts.expect("ATTENTION ...", "TRAVAUX : Application indisponible pour le moment...").expect("", refus);
    inPanel({{"jdupont", "s3cret"}});
    // The first attempt gives the password of the user already logged in, and is refused: the
    // check is against the login typed here. The second gives the right one, and the name is kept
    // in lower case.
    inCreatorsPanel({{"MMartin", "s3cret"}, {"MMartin", "m4rtin"}});
    ASSERT_TRUE(make({}, {}, true).openAdaptor());
    EXPECT_EQ(app->userName(), "mmartin");
    EXPECT_TRUE(app->loginUi()->champPasswd->text().isEmpty()) << "the password does not stay in the panel";
    EXPECT_EQ(exits, 0);
    app.reset();

    // Three refusals end the program, as in the login panel.
    alerts.expect("ATTENTION ...", "TRAVAUX : Application indisponible pour le moment...").expect("", refus).expect("", refus).expect("", refus);
    // The login panel has to be passed again: this is a new application, and the first
    // identification ended with the previous one.
    inPanel({{"jdupont", "s3cret"}});
    inCreatorsPanel({{"mmartin", "a"}, {"mmartin", "b"}, {"mmartin", "c"}});
    EXPECT_FALSE(make({}, {}, true).openAdaptor());
    EXPECT_EQ(exits, 1);

    // On the embedded database the panel asks no password: the creator is already the user.
    app.reset();
    // The counter belongs to the fixture and keeps the exit of the previous part unless it is set
    // back.
    exits = 0;
    alerts.expect("ATTENTION ...", "TRAVAUX : Application indisponible pour le moment...");
    inPanel({{"jdupont", "s3cret"}});
    // An empty password is accepted here, although the login panel ends the program for one.
    inCreatorsPanel({{"mmartin", ""}});
    ASSERT_TRUE(make().openAdaptor());
    EXPECT_EQ(app->userName(), "mmartin");
    EXPECT_TRUE(app->loginUi()->champPasswd->isHidden());
}

TEST_F(IdentificationTest, ThePanelChecksThePasswordWithTheService)
{
    askPasswords();
    alerts.expect("", refus).expect("", refus);
    // Two refusals then a success, the longest sequence that still gets in, since a third refusal
    // ends the program. The login is typed in three mixes of case and the last is recognised.
    inPanel({{"JDUPONT", "faux"}, {"jdupont", "aussi faux"}, {"JDupont", "s3cret"}});
    ASSERT_TRUE(make().openAdaptor());
    EXPECT_EQ(app->userName(), "jdupont") << "typed in capitals, kept in lower case";
    EXPECT_EQ(app->refusedPasswords(), 2);
    EXPECT_FALSE(app->panneauIdentification()->isVisible());
    EXPECT_TRUE(app->identificationUi()->bigPasswd->text().isEmpty()) << "the password does not stay in the panel";
    EXPECT_EQ(exits, 0);
}

TEST_F(IdentificationTest, ThreeRefusalsOrAnEmptyPasswordEndTheProgram)
{
    askPasswords();
    alerts.expect("", refus).expect("", refus).expect("", refus);
    inPanel({{"jdupont", "a"}, {"jdupont", "b"}, {"jdupont", "c"}});
    EXPECT_FALSE(make().openAdaptor());
    EXPECT_EQ(exits, 1);
    // The refused user has left no lock row behind.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_DROIT_LOCK").first().first().toInt(), 0);
    app.reset();

    // One alert and one attempt: an empty password ends the program at its first refusal, without
    // the two further tries a wrong one gets. The counter was not reset, so the total is 2.
    alerts.expect("", refus);
    inPanel({{"jdupont", ""}});
    EXPECT_FALSE(make().openAdaptor());
    EXPECT_EQ(exits, 2);
}

TEST_F(IdentificationTest, WithoutAServiceNoPasswordCanBeAccepted)
{
    // The check is turned on but no PLIV_URL is given. Even the right password is refused then,
    // with a message of its own, and the limit of three refusals still applies.
    db->exec("UPDATE PALST_PARAMETRES SET PARAM_VALUE = 'OUI' WHERE PARAM_KEY = 'PLIV_USER'");
    const QString message = "ERREUR 1 : le service d'authentification ne peut pas verifier le mot de passe...";
    alerts.expect("", message).expect("", message).expect("", message);
    inPanel({{"jdupont", "s3cret"}, {"jdupont", "s3cret"}, {"jdupont", "s3cret"}});
    EXPECT_FALSE(make().openAdaptor());
    EXPECT_EQ(exits, 1);
}

TEST_F(IdentificationTest, ConnectionDictionaries)
{
    auto service = std::make_shared<FakeService>();
    service->connection = {{"serverId", "srv-scol"}, {"password", "ignored-here"}};
    config["PLIV_URL"] = "sqlite:" + accountsPath;
    auto& s = make();
    // The service is installed before openAdaptor, which builds the connection dictionary and asks
    // for the missing parts.
    s.setAuthenticationClient(service);
    ASSERT_TRUE(s.openAdaptor());
    EXPECT_EQ(service->asked, QStringList{"ORVANEL"}) << "asked for APP_ID";
    EXPECT_TRUE(s.superTitle().startsWith("ORVANEL - (srv-scol) - (Base : ")) << s.superTitle().toStdString();
    app.reset();

    // A dictionary that names its database user is left as it is.
    qputenv("ORVANEL_DB_URL", "postgresql://db.example/scol");
    qputenv("ORVANEL_DB_USER", "scol");
    // Emptied after the first part, so that an empty list below speaks for this application alone.
    service->asked.clear();
    auto& t = make();
    t.setAuthenticationClient(service);
    t.resetAllModels();
    // The environment belongs to the whole process. The variables are removed as soon as the
    // dictionary has been built, before any check, so that later applications do not read them.
    qunsetenv("ORVANEL_DB_URL");
    qunsetenv("ORVANEL_DB_USER");
    EXPECT_TRUE(service->asked.isEmpty());
    EXPECT_EQ(t.connectionDictionary().value("serverId").toString(), "db.example");
    EXPECT_FALSE(t.connectionDictionary().contains("password"));
    app.reset();

    // The user named in the address is the database user, as --init-database used it.
    qputenv("ORVANEL_DB_URL", "postgresql://scolarite@db.example/scol");
    service->asked.clear();
    auto& u = make();
    u.setAuthenticationClient(service);
    u.resetAllModels();
    qunsetenv("ORVANEL_DB_URL");
    EXPECT_TRUE(service->asked.isEmpty());
    // The user is the part of the address before the @. Naming it there is enough for the service
    // not to be asked, just as with the separate variable.
    EXPECT_EQ(u.connectionDictionary().value("userName").toString(), "scolarite");
}

TEST_F(IdentificationTest, ParameterReads)
{
    auto& s = make();
    ASSERT_TRUE(s.openAdaptor());
    // These two rows are the fallbacks, one for texts and one for numbers, returned when the key
    // asked for is found nowhere.
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = 'valeur par defaut' WHERE PARAM_KEY = 'VREL_DEFAULT_STRING'");
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = '7' WHERE PARAM_KEY = 'VREL_DEFAULT_NUMBER'");
    db->insertRow("Parametres", {{"paramKey", "PLIV_USER"}, {"paramValue", "local"}});
    db->insertRow("Parametres", {{"paramKey", "VREL_SEUL"}, {"paramValue", "ici"}});
    struct Case {
        const char* key;
        const char* table;
        const char* expected;
    };
    // The cases fix the order of the search: the table named by the caller, then PARAMETRES, then
    // the fallback row. PLIV_USER exists in both tables and the named one wins with NON; VREL_SEUL
    // is found in PARAMETRES although another table was named. The key containing quotes is
    // compared as plain text, matches no row and gets the fallback.
    const Case cases[] = {
        {"VREL_DISPONIBILITE", nullptr, "OUI"},
        {"VREL_ABSENT", nullptr, "valeur par defaut"},
        {"x' OR '1'='1", nullptr, "valeur par defaut"},
        {"PLIV_USER", "PALST.PALST_PARAMETRES", "NON"},
        {"VREL_SEUL", "PALST.PALST_PARAMETRES", "ici"},
        {"VREL_ABSENT", "PALST.PALST_PARAMETRES", "valeur par defaut"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.table ? s.getStringValue(c.key, c.table) : s.getStringValue(c.key), c.expected) << c.key;
    EXPECT_EQ(s.getNumberValue("VREL_ABSENT").toString(), "7");
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY LIKE 'VREL_DEFAULT_%'");
    EXPECT_EQ(s.getStringValue("VREL_ABSENT"), "") << "neither the key nor its fallback: empty, no failure";
    EXPECT_EQ(s.getNumberValue("VREL_ABSENT").toInt(), 0);
}

TEST_F(IdentificationTest, TheYearOfExploitation)
{
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = '2026' WHERE PARAM_KEY = 'VREL_ANNEE_EXPLOITATION'");
    ASSERT_TRUE(make().openAdaptor());
    EXPECT_EQ(app->localReference(), 2026);
    app.reset();
    // The row stays but its value is null, which reads as year 0 and does not prevent the start. A
    // new application is made because the first has already read the year 2026.
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = NULL WHERE PARAM_KEY = 'VREL_ANNEE_EXPLOITATION'");
    ASSERT_TRUE(make().openAdaptor());
    EXPECT_EQ(app->localReference(), 0);
}

// A shared database never takes the operating-system name on trust.
TEST(SharedDatabaseIdentification, AlwaysAsksForAPassword)
{
    if (!testing_support::postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server configured";
    registerModules();
    auto db = testing_support::freshDatabase("postgresql", orvanel::standardModel());
    orvanel::seedNewDatabase(*db, "jdupont", "2.4");
    QTemporaryDir dir;
    // Written by hand with two entries and no PLIV_URL, so there is no service to check a password
    // with.
    QFile f(dir.filePath("Application.config"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\"APP_ALIAS\" = \"ORVANEL\"; \"DEFAULT_PREFIXE\" = \"VREL\";");
    f.close();
    ApplicationEnvironment env;
    env.resourceFolders = {dir.path()};
    // Exactly the seeded login, and it still does not spare the user the password.
    env.operatingSystemUser = "jdupont";
    env.database = db.get();
    int exits = 0;
    env.exitProcess = [&] { ++exits; };
    Superviseur s(env);
    ui::ScriptedAlerts alerts{[](const QString& m) { ADD_FAILURE() << m.toStdString(); }};
    const QString message = "ERREUR 1 : le service d'authentification ne peut pas verifier le mot de passe...";
    alerts.expect("", message);
    // The references captured here stay valid because openAdaptor runs the panel's loop before
    // this scope ends. The empty password ends the program at the first refusal, so one alert and
    // one exit are expected.
    QTimer::singleShot(0, [&] {
        s.identificationUi()->bigPasswd->setText("");
        s.identificationUi()->boutonValider->click();
    });
    EXPECT_FALSE(s.openAdaptor());
    EXPECT_EQ(exits, 1);
}

} // namespace
