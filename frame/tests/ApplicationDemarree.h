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
    ApplicationDemarree();
    ~ApplicationDemarree() override;
    void SetUp() override;
    void TearDown() override { app.reset(); }

    void parametre(const QString& key, const QString& value);

    Superviseur& demarrer();

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir ressources, temporaire;
    std::unique_ptr<database::Database> db;
    std::unique_ptr<Superviseur> app;
};
