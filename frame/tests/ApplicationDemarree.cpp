#include "ApplicationDemarree.h"

ApplicationDemarree::ApplicationDemarree() = default;
ApplicationDemarree::~ApplicationDemarree() = default;

void ApplicationDemarree::SetUp()
{
    registerModules();
    ASSERT_TRUE(ressources.isValid() && temporaire.isValid());
    db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
    orvanel::seedNewDatabase(*db, "jdupont", "2.4");
    ASSERT_TRUE(testing_support::writeTestConfig(ressources.path(), testing_support::standardTestConfig()));
}

void ApplicationDemarree::parametre(const QString& key, const QString& value)
{
    db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {key});
    db->insertRow("Parametres", {{"paramKey", key}, {"paramValue", value}});
}

Superviseur& ApplicationDemarree::demarrer()
{
    ApplicationEnvironment env = testing_support::testEnvironment(ressources.path(), db.get(), [] { ADD_FAILURE() << "the program ended"; });
    env.temporaryFolder = temporaire.path();
    app = std::make_unique<Superviseur>(env);
    EXPECT_TRUE(app->openAdaptor());
    return *app;
}
