#include "FacultyApp.h"

FacultyApp::FacultyApp() = default;
FacultyApp::~FacultyApp() = default;

void FacultyApp::SetUp()
{
    registerModules();
    db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
    orvanel::seedNewDatabase(*db, "jdupont", "2.4");
    faculty = testing_support::loadFacultyFixture(*db, "jdupont");
    ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
}

void FacultyApp::TearDown()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    app.reset();
}

Superviseur& FacultyApp::start()
{
    app = std::make_unique<Superviseur>(testing_support::testEnvironment(dir.path(), db.get()));
    EXPECT_TRUE(app->openAdaptor());
    return *app;
}

QList<QVariantMap>& FacultyApp::observe(const QString& name)
{
    QList<QVariantMap>& seen = notes[name];
    foundation::NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [&seen](const auto& n) { seen << n.userInfo; });
    return seen;
}
