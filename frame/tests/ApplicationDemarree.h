#pragma once
// The application object started on an in-memory database with a resources folder and a
// temporary folder of the test's own; alerts answered by script.
#include "Modules.h"
#include "Superviseur.h"
#include "TestBackends.h"
#include "database/FirstStart.h"
#include "database/Schema.h"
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
        QFile f(ressources.filePath("Application.config"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"DEFAULT_TITLE\" = \"ORVANEL\";\n\"DEFAULT_PREFIXE\" = \"VREL\";\n\"APP_ALIAS\" = \"ORVANEL\";\n");
    }
    void TearDown() override { app.reset(); }

    void parametre(const QString& key, const QString& value)
    {
        db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = ?", {key});
        db->insertRow("Parametres", {{"paramKey", key}, {"paramValue", value}});
    }

    Superviseur& demarrer()
    {
        ApplicationEnvironment env;
        env.resourceFolders = {ressources.path()};
        env.dataFolder = ressources.path();
        env.temporaryFolder = temporaire.path();
        env.operatingSystemUser = "jdupont";
        env.hostName = "poste1";
        env.database = db.get();
        env.exitProcess = [] { ADD_FAILURE() << "the program ended"; };
        app = std::make_unique<Superviseur>(env);
        EXPECT_TRUE(app->openAdaptor());
        return *app;
    }

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir ressources, temporaire;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<Superviseur> app;
};
