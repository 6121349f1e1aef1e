#pragma once
// The application started on an in-memory database with the small faculty, as the user "jdupont".
#include "FacultyFixture.h"
#include "Modules.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>

class FacultyApp : public ::testing::Test {
public:
    void SetUp() override
    {
        registerModules();
        db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        orvanel::seedNewDatabase(*db, "jdupont", "2.4");
        faculty = testing_support::loadFacultyFixture(*db, "jdupont");
        ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
    }
    void TearDown() override
    {
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        app.reset();
    }

    Superviseur& start()
    {
        app = std::make_unique<Superviseur>(testing_support::testEnvironment(dir.path(), db.get()));
        EXPECT_TRUE(app->openAdaptor());
        return *app;
    }

    // Keeps the user-info of every notification of that name.
    QList<QVariantMap>& observe(const QString& name)
    {
        QList<QVariantMap>& seen = notes[name];
        foundation::NotificationCenter::defaultCenter().addObserver(this, name, nullptr,
                                                                    [&seen](const auto& n) { seen << n.userInfo; });
        return seen;
    }

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir dir;
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<Superviseur> app;
    std::map<QString, QList<QVariantMap>> notes; // node-based: the observers keep references
};
