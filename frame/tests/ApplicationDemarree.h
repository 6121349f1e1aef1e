#pragma once
// The application object started on an in-memory database with a resources folder and a
// temporary folder of the test's own; alerts answered by script.
#include "Modules.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "ui/ScriptedAlerts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ApplicationDemarree : public ::testing::Test {
public:
    void SetUp() override
    {
        registerModules();
        ASSERT_TRUE(ressources.isValid() && temporaire.isValid());
        db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        ASSERT_TRUE(testing_support::writeTestConfig(ressources.path(), testing_support::standardTestConfig()));
    }
    void TearDown() override { app.reset(); }

    void parametre(const QString& key, const QString& value)
    {
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {key});
        db->insertRow("Parametres", {{"paramKey", key}, {"paramValue", value}});
    }

    Superviseur& demarrer()
    {
        ApplicationEnvironment env = testing_support::testEnvironment(ressources.path(), db.get(),
                                                                      [] { ADD_FAILURE() << "the program ended"; });
        env.temporaryFolder = temporaire.path();
        app = std::make_unique<Superviseur>(env);
        EXPECT_TRUE(app->openAdaptor());
        return *app;
    }

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir ressources, temporaire;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<Superviseur> app;
};
