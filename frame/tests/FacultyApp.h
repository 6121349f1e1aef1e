#pragma once
// The application started on an in-memory database with the small faculty, as the user "jdupont";
// or, with base "postgresql" set before SetUp, on a fresh shared database filled by its owner, the
// program started as a login of the server through the login panel.
#include "FacultyFixture.h"
#include "Modules.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "VariableEnvironnement.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>

class FacultyApp : public ::testing::Test {
public:
    FacultyApp();
    ~FacultyApp() override;
    void SetUp() override;
    void TearDown() override;

    Superviseur& start();

    // Keeps the user-info of every notification of that name.
    QList<QVariantMap>& observe(const QString& name);

    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QTemporaryDir dir;
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<Superviseur> app;
    std::map<QString, QList<QVariantMap>> notes; // node-based: the observers keep references
    QString base = QStringLiteral("sqlite");
    QString login = QStringLiteral("jdupont");
    std::unique_ptr<Variable> url;
};
