/*
 * Drives a whole Superviseur against a seeded SQLite database, a temporary configuration folder
 * and scripted alerts, and checks what it leaves behind: session rows, log lines, window state and
 * the number of requests to end the program. A test usually alters the database or queues the
 * alerts it expects before it calls start(), because opening already reads the parameters, checks
 * the login and registers the session. The fixture owns both the database and the program, which
 * is handed only a plain pointer to that database and so must go first.
 */
#include "Fiche.h"
#include "Modules.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "foundation/PlatformLog.h"
#include "database/core/PLIVClient.h"
#include "ui/ScriptedAlerts.h"
#include "ui_PanneauIdentification.h"
#include "ui_PanneauLogin.h"
#include "ui_Superviseur.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using ui::AlertAnswer;

namespace {

// A manager of results whose jury minute can be opened, for the question on quitting.
class JuryOuvert : public OGestionModule {
public:
    using OGestionModule::OGestionModule;
    // Static so that a test can switch the answer without looking up the instance the factory
    // built. The value outlives a test, so SetUp() puts it back to false.
    static bool ouvert;
    QList<int> centaines() const override { return {6}; }
    bool lePvEstOuvert() const override { return ouvert; }
};
bool JuryOuvert::ouvert = false;

class SuperviseurTest : public ::testing::Test {
public:
    // One test calls this again by hand, so it has to replace what is there: the factory list is
    // assigned, not appended to, and the database is a new one.
    void SetUp() override
    {
        registerModules();
        moduleFactories().managers = {[](QObject* p) { return std::make_unique<JuryOuvert>(p); }};
        JuryOuvert::ouvert = false;
        db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        // The login jdupont and the version 2.4 are what the tests below expect in user names and
        // titles.
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        writeConfig({{"DEFAULT_TITLE", "ORVANEL"}, {"DEFAULT_PREFIXE", "VREL"}, {"APP_ID", "ORVANEL"}, {"APP_ALIAS", "ORVANEL"}});
        foundation::setPlatformLogSink([this](const QString& l) { log << l; });
    }
    void TearDown() override
    {
        // The program goes while the sink is still set, so lines it logs on closing reach log. The
        // sink captures this fixture and must be removed before the fixture is destroyed.
        app.reset();
        foundation::setPlatformLogSink(nullptr);
        moduleFactories().managers.clear();
    }

    // Returns void because ASSERT_TRUE needs such a function; a failure leaves this helper, not
    // the test that called it.
    void writeConfig(const QVariantMap& entries) { ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), entries)); }

    void parametre(const QString& key, const QString& value)
    {
        // Deleting first leaves one row for the key, whatever the seed put there. exec() takes the
        // SQL names and insertRow() those of the model: PARAM_KEY here, paramKey below.
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {key});
        db->insertRow("Parametres", {{"paramKey", key}, {"paramValue", value}});
    }

    // Keeps the answer of openAdaptor() in started, so a test can also examine a program that
    // refused to open. app is assigned before the opening, which lets a timer that fires during it
    // reach the program. The reference returned holds until app is reset.
    Superviseur& start()
    {
        ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get(), [this] { ++exits; });
        // The seeded login is jdupont, so this opens only if the case of the name is ignored.
        env.operatingSystemUser = "JDupont";
        app = std::make_unique<Superviseur>(env);
        started = app->openAdaptor();
        return *app;
    }

    // The condition goes into the SQL as it stands; the default counts open and released sessions
    // alike.
    int sessions(const char* condition = "1 = 1")
    {
        return db->rows(QString("SELECT COUNT(*) FROM VREL_DROIT_LOCK WHERE %1").arg(condition)).first().first().toInt();
    }

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir dir;
    std::unique_ptr<database::Database> db;
    // Declared after db and therefore destroyed before it, as the program uses that database.
    std::unique_ptr<Superviseur> app;
    QStringList log;
    int exits = 0;
    bool started = false;
};

TEST_F(SuperviseurTest, StartsRegistersTheSessionAndShowsTheMainWindow)
{
    auto& s = start();
    ASSERT_TRUE(started);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(s.userName(), "jdupont") << "the operating-system user, in lower case";
    EXPECT_GT(s.agent(), 0);
    EXPECT_EQ(s.superTitle(), "ORVANEL - (local) - (Base : 2.4 ; Source : 2.4)");
    EXPECT_EQ(s.superWindow()->windowTitle(), s.superTitle());
    // All conditions are in one count, so 1 means a single open session that matches on user, host
    // and application together.
    EXPECT_EQ(sessions("DLOK_CLIENT = 'jdupont' AND DLOK_HOSTNAME = 'poste1' AND DLOK_APPLICATION = 'ORVANEL' AND DLOK_FIN IS NULL"), 1);
    EXPECT_TRUE(s.isTVEnabled());
    EXPECT_TRUE(s.delegateIsSet());
    EXPECT_EQ(s.ui()->myView1->currentWidget(), s.toDiplomes()->view());
    EXPECT_EQ(s.ui()->myView2->currentWidget(), s.toFiche(0)->view());
    EXPECT_TRUE(s.estCreateur());
    EXPECT_TRUE(s.aDroitPourHabilitation());
    EXPECT_TRUE(s.aDroitPourC2I());
}

// With both version tables empty, the one parameter fills both halves of the title: 3.1 for Base
// and for Source, where the seed gives 2.4.
TEST_F(SuperviseurTest, TitleFallsBackOnTheVersionParameter)
{
    db->exec("DELETE FROM VREL_VERSION_BASE");
    db->exec("DELETE FROM VREL_VERSION_SOURCE");
    parametre("VREL_VERSION", "3.1");
    EXPECT_EQ(start().superTitle(), "ORVANEL - (local) - (Base : 3.1 ; Source : 3.1)");
}

TEST_F(SuperviseurTest, TimeZones)
{
    start();
    EXPECT_EQ(app->defaultTimeZone().id(), "Europe/Lisbon") << "no DEFAULT_TIME_ZONE: WEST";
    // A missing setting falls back without a word. The unknown name below ends in the same zone
    // but logs two lines, first the refused name, then WEST.
    EXPECT_TRUE(log.isEmpty());
    app.reset();
    writeConfig({{"APP_ALIAS", "ORVANEL"}, {"DEFAULT_TIME_ZONE", "Mars/Olympus"}});
    start();
    EXPECT_EQ(log, (QStringList{">>>>> Error while setting the time zone to <Mars/Olympus>", ">>>>> The time zone was set to <WEST>"}));
    EXPECT_EQ(app->defaultTimeZone().id(), "Europe/Lisbon");
    app.reset();
    log.clear();
    writeConfig({{"APP_ALIAS", "ORVANEL"}, {"DEFAULT_TIME_ZONE", "Europe/Paris"}});
    start();
    EXPECT_EQ(app->defaultTimeZone().id(), "Europe/Paris");
}

// Each case spoils a good database and expects one alert, one request to exit and no session row.
// TRAVAUX refuses jdupont in the second case because VREL_CREATEUR names somebody else. In the
// last, JDUPONT counts as a second row for jdupont, so logins are compared without regard to case.
TEST_F(SuperviseurTest, RefusalsThatEndTheProgram)
{
    struct Case {
        const char* name;
        std::function<void(SuperviseurTest&)> prepare;
        const char* title;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"closed to all", [](auto& t) { t.parametre("VREL_DISPONIBILITE", "NON"); }, "ATTENTION ...",
         "TRAVAUX : Application indisponible pour le moment..."},
        {"closed but to creators", [](auto& t) { t.parametre("VREL_DISPONIBILITE", "TRAVAUX"); t.parametre("VREL_CREATEUR", "autre"); },
         "ATTENTION ...", "TRAVAUX : Application indisponible pour le moment..."},
        {"no login row", [](auto& t) { t.db->exec("DELETE FROM VREL_DROIT_LOGIN"); }, "PROBLEME ...",
         "Vous n'etes pas autorise a utiliser l'application.\nContactez le service informatique !"},
        {"invalid login row", [](auto& t) { t.db->exec("UPDATE VREL_DROIT_LOGIN SET DLOG_VALIDE = 'N'"); }, "PROBLEME ...",
         "Vous n'etes pas autorise a utiliser l'application.\nContactez le service informatique !"},
        {"two login rows", [](auto& t) { t.db->insertRow("VrelDroitLogin", {{"dlogLogin", "JDUPONT"}, {"dlogValide", "O"}}); },
         "PROBLEME ...", "Vous etes autorise plus d'une fois.\nContactez le service informatique !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called this once; calling it again gives each case a newly
        // seeded database, free of the changes of the case before.
        SetUp();
        c.prepare(*this);
        alerts.expect(c.title, c.message);
        start();
        EXPECT_FALSE(started);
        EXPECT_EQ(exits, 1);
        EXPECT_FALSE(app->delegateIsSet()) << "no question when the program ends before the rights";
        EXPECT_EQ(sessions(), 0) << "no session is registered";
        // Verified inside the loop, while SCOPED_TRACE still names the case, so that a failure is
        // reported against it.
        alerts.verify();
        // The program must go before the next SetUp() replaces the database it points to. SetUp()
        // leaves exits alone, so it is zeroed here as well.
        app.reset();
        exits = 0;
    }
}

// Same title as the notice of closure, but this alert only informs: the opening goes on after it.
TEST_F(SuperviseurTest, TheParameterMessageIsShownThenTheProgramGoesOn)
{
    parametre("VREL_CONSTANTE_MESSAGE", "Coupure ce soir à 20h");
    alerts.expect("ATTENTION ...", "Coupure ce soir à 20h");
    start();
    EXPECT_TRUE(started);
}

// The seeded jdupont is a creator, so TRAVAUX shows its notice and then asks for a login instead
// of ending the program. The session is registered under the login typed, not under that of the
// operating system.
TEST_F(SuperviseurTest, ACreatorWorksUnderTheLoginTyped)
{
    parametre("VREL_DISPONIBILITE", "TRAVAUX");
    db->insertRow("VrelDroitLogin", {{"dlogLogin", "mmartin"}, {"dlogValide", "O"}});
    alerts.expect("ATTENTION ...", "TRAVAUX : Application indisponible pour le moment...");
    // Queued before start() because the opening waits at the login panel; the timer fires when
    // events are processed there. MMartin is typed and mmartin expected, so this name is put in
    // lower case too.
    QTimer::singleShot(0, [this] {
        app->loginUi()->champLogin->setText("MMartin");
        app->loginUi()->boutonValider->click();
    });
    start();
    ASSERT_TRUE(started);
    EXPECT_EQ(app->userName(), "mmartin");
    EXPECT_EQ(sessions("DLOK_CLIENT = 'mmartin'"), 1);
}

TEST_F(SuperviseurTest, AnswersTheAbsenceCodesAndRunsThePrintTest)
{
    db->exec("UPDATE VREL_CONSTANTE_ABSENCE SET CABS_ABREVIATION = 'abs.' WHERE CABS_KEY = 1");
    db->exec("UPDATE VREL_CONSTANTE_ABSENCE SET CABS_CODE = 'J' WHERE CABS_KEY = 2");
    db->exec("DELETE FROM VREL_CONSTANTE_ABSENCE WHERE CABS_KEY = 3");
    auto& s = start();
    ASSERT_TRUE(started);
    // Each pair sets a changed column beside a seeded one: key 1 gives ABS with the new "abs.",
    // key 2 the new J with ABJ. Key 3 has no row left, so both its answers are empty.
    EXPECT_EQ(QStringList({s.codeAbsence(), s.abreviationAbsence(), s.codeAbsenceJustifiee(), s.abreviationAbsenceJustifiee(),
                           s.codeIncident(), s.abreviationIncident()}),
              QStringList({"ABS", "abs.", "J", "ABJ", "", ""}));

    log.clear();
    s.testerImpression();
    EXPECT_EQ(log, QStringList{">>>>> TRUE"});
    app.reset();

    // Without its resources folder the test fails, says why and logs it.
    QTemporaryDir ailleurs;
    // start() builds its own environment, so this one is made by hand to name a resources folder
    // that was not created.
    ApplicationEnvironment env = testing_support::testEnvironment(dir.path(), db.get(), [this] { ++exits; });
    env.resourceFolders = {ailleurs.filePath("absent")};
    app = std::make_unique<Superviseur>(env);
    ASSERT_TRUE(app->openAdaptor());
    log.clear();
    alerts.expect("ERREUR...");
    app->testerImpression();
    EXPECT_EQ(log, QStringList{">>>>> FALSE"});
}

TEST_F(SuperviseurTest, TheInterfaceSwitch)
{
    auto& s = start();
    // One call on the program has to reach the tab buttons, the fiches, the diplomas and the
    // managers.
    s.setTVEnabled(false);
    EXPECT_FALSE(s.ui()->ongletMatrix->isEnabled());
    EXPECT_FALSE(s.toFiche(1)->view()->isEnabled());
    EXPECT_FALSE(s.toDiplomes()->isTVEnabled());
    EXPECT_FALSE(s.toOutils()->managers().front()->isTVEnabled());
    s.setTVEnabled(true);
    EXPECT_TRUE(s.ui()->ongletMatrix->isEnabled());
    EXPECT_TRUE(s.toFiche(1)->view()->isEnabled());
    // Tabs: the one chosen is shown; choosing it again changes nothing.
    s.ui()->onglet2->click();
    EXPECT_EQ(s.ui()->myView2->currentWidget(), s.toFiche(2)->view());
    s.loadOngletBox(2);
    EXPECT_EQ(s.ui()->myView2->currentWidget(), s.toFiche(2)->view());
}

// An open P.V. refuses the closing outright, before the question on quitting is put. After that
// the answer decides: Other keeps the window and the session, Default closes. Releasing a session
// fills in DLOK_FIN and keeps the row, which is why the last count still finds it.
TEST_F(SuperviseurTest, Quitting)
{
    auto& s = start();
    JuryOuvert::ouvert = true;
    alerts.expect("ATTENTION ...", "Veuillez fermer le P.V. avant de quitter l'application");
    EXPECT_FALSE(s.superWindow()->close());
    JuryOuvert::ouvert = false;
    alerts.expect("ATTENTION", "Etes-vous sur de vouloir quitter l'application ?", AlertAnswer::Other);
    EXPECT_FALSE(s.superWindow()->close());
    EXPECT_EQ(sessions("DLOK_FIN IS NULL"), 1);
    EXPECT_EQ(exits, 0);
    alerts.expect("ATTENTION", "Etes-vous sur de vouloir quitter l'application ?", AlertAnswer::Default);
    EXPECT_TRUE(s.superWindow()->close());
    EXPECT_EQ(sessions("DLOK_FIN IS NOT NULL"), 1) << "the session is released";
    EXPECT_EQ(exits, 1);
}

// Default has opposite effects in the two questions: it leaves on the first, as in Quitting, but
// stays on the second, where Alternate leaves. With the table gone, the release fails at each
// attempt, so the whole series of three alerts comes again on the second close.
TEST_F(SuperviseurTest, AFailedReleaseStillLetsTheUserLeave)
{
    auto& s = start();
    db->exec("DROP TABLE VREL_DROIT_LOCK");
    alerts.expect("ATTENTION", "Etes-vous sur de vouloir quitter l'application ?")
        .expect("ERREUR...")
        .expect("ATTENTION", "La session n'a pas pu etre fermee dans la base.\nQuitter quand meme l'application ?", AlertAnswer::Default);
    EXPECT_FALSE(s.superWindow()->close()) << "NON keeps the program open";
    alerts.expect("ATTENTION", "Etes-vous sur de vouloir quitter l'application ?")
        .expect("ERREUR...")
        .expect("ATTENTION", "La session n'a pas pu etre fermee dans la base.\nQuitter quand meme l'application ?", AlertAnswer::Alternate);
    EXPECT_TRUE(s.superWindow()->close());
    EXPECT_EQ(exits, 1);
}

TEST_F(SuperviseurTest, AFailedSessionRegistrationEndsTheProgramWithoutQuestion)
{
    // Dropped before start(), so it is the writing of the session that fails, not its release.
    // With no delegate set, closing the window puts no question.
    db->exec("DROP TABLE VREL_DROIT_LOCK");
    alerts.expect("ERREUR...");
    start();
    EXPECT_FALSE(started);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(app->delegateIsSet());
}

TEST_F(SuperviseurTest, AuditEntriesAfterAChange)
{
    auto& s = start();
    QVariantMap seen;
    int key = 0;
    // The address of key identifies the observer for its removal, which must happen before seen
    // goes out of scope, as the callback holds a reference to it.
    foundation::NotificationCenter::defaultCenter().addObserver(&key, "avertirMouchard", nullptr, [&](const auto& n) { seen = n.userInfo; });
    s.repercuterMouchard("42", "VREL_CONSTANTE_BUDGET", "MODIFIER");
    foundation::NotificationCenter::defaultCenter().removeObserver(&key);
    EXPECT_EQ(seen, (QVariantMap{{"Qui", s.agent()}, {"Application", "ORVANEL"}, {"Operation", "MODIFIER"},
                                 {"Table", "VREL_CONSTANTE_BUDGET"}, {"Enregistrement", "42"}}));
    // The row must carry the same values as the notification. The time differs at each run, so it
    // is only checked to be present.
    const auto rows = db->rows("SELECT DLOG_KEY, DMOU_APPLICATION, DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT, DMOU_QUAND FROM VREL_DROIT_MOUCHARD");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toLongLong(), s.agent());
    EXPECT_EQ(rows[0][1].toString(), "ORVANEL");
    EXPECT_EQ(rows[0][2].toString(), "MODIFIER");
    EXPECT_EQ(rows[0][3].toString(), "VREL_CONSTANTE_BUDGET");
    EXPECT_EQ(rows[0][4].toString(), "42");
    EXPECT_FALSE(rows[0][5].toString().isEmpty());

    // A refused audit row shows the data bus's alert once; nothing else happens.
    db->exec("DROP TABLE VREL_DROIT_MOUCHARD");
    alerts.expect("ERREUR...");
    s.repercuterMouchard("43", "VREL_CONSTANTE_BUDGET", "SUPPRIMER");
}

TEST_F(SuperviseurTest, SelectionIsPostedAgainToTheThreeTabs)
{
    start();
    QStringList got;
    int key = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    // n is captured by value so that each observer keeps its own name, while the shared &key lets
    // a single removeObserver() drop all three.
    for (const char* n : {"bySuperviseurToFiche1", "bySuperviseurToFiche2", "bySuperviseurToFiche3"})
        center.addObserver(&key, n, nullptr, [&got, n](const auto& note) { got << QString("%1:%2").arg(n).arg(note.userInfo.value("Key").toInt()); });
    center.post("selectionDidChange", app->toDiplomes(), {{"Key", 12}, {"Year", 2026}, {"Level", 1}, {"Grade", "L"}});
    center.removeObserver(&key);
    // Comparing the whole list also checks the order of posting and that each tab is told once.
    EXPECT_EQ(got, (QStringList{"bySuperviseurToFiche1:12", "bySuperviseurToFiche2:12", "bySuperviseurToFiche3:12"}));
    // toFiche() counts from 0, so index 1 is Fiche2. It shows that the values not only pass
    // through the center but are kept by the tab.
    auto* fiche = qobject_cast<Fiche2*>(app->toFiche(1));
    ASSERT_TRUE(fiche);
    EXPECT_EQ(fiche->myKey.toInt(), 12);
    EXPECT_EQ(fiche->myLevel.toInt(), 1);
}

} // namespace
