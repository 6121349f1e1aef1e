/*
 * Prepares a fresh seeded database and a configuration for each test, then starts the program on
 * them. SetUp makes the data only, and start() is a separate call so that a test can change rows
 * in between. With base "sqlite" the open database is handed to the program; otherwise the program
 * connects by itself through its login panel.
 */
#include "FacultyApp.h"
#include "LoginServeur.h"
#include "ui_PanneauIdentification.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUuid>

FacultyApp::FacultyApp() = default;
FacultyApp::~FacultyApp() = default;

void FacultyApp::SetUp()
{
    registerModules();
    // The server's roles are shared by its databases: a login of this test alone.
    if (base != QLatin1String("sqlite"))
        login = QStringLiteral("jd") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // The login must be settled by now, because the seeding and the fixture both store data for
    // it.
    db = testing_support::freshDatabase(base, orvanel::standardModel());
    orvanel::seedNewDatabase(*db, login, "2.4");
    faculty = testing_support::loadFacultyFixture(*db, login);
    ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
}

void FacultyApp::TearDown()
{
    // Observers go first, so that what the program posts while it is destroyed no longer reaches
    // them.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    app.reset();
}

Superviseur& FacultyApp::start()
{
    if (base == QLatin1String("sqlite")) {
        app = std::make_unique<Superviseur>(testing_support::testEnvironment(dir.path(), db.get()));
        EXPECT_TRUE(app->openAdaptor());
        return *app;
    }
    // Made once per test: a second start() uses the same login and address again.
    if (!url) {
        creerLoginDeTest(*db, login);
        const auto& r = db->settings();
        url = std::make_unique<Variable>("ORVANEL_DB_URL", QStringLiteral("postgresql://%1:%2/%3").arg(r.host).arg(r.port).arg(r.databaseName).toUtf8());
    }
    auto env = testing_support::testEnvironment(dir.path(), nullptr);
    env.operatingSystemUser = login;
    app = std::make_unique<Superviseur>(env);
    // The login panel runs modally: the password typed once it shows.
    QTimer::singleShot(0, [this] {
        app->identificationUi()->bigLogin->setText(login);
        app->identificationUi()->bigPasswd->setText("mdp-" + login);
        app->identificationUi()->boutonValider->click();
    });
    // Blocks while the panel is open. The timer is set beforehand because only the panel's own
    // event loop can fire it.
    EXPECT_TRUE(app->openAdaptor());
    return *app;
}

QList<QVariantMap>& FacultyApp::observe(const QString& name)
{
    QList<QVariantMap>& seen = notes[name];
    // The null sender means notifications of this name from any object.
    foundation::NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [&seen](const auto& n) { seen << n.userInfo; });
    return seen;
}
