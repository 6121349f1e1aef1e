#pragma once
// What every test of the application object gives it: a folder for its configuration and data,
// a database opened by the test, the user "jdupont" on host "poste1".
#include "KVAApplicationOC.h"

#include <QFile>
#include <QString>
#include <QVariantMap>

namespace testing_support {

ApplicationEnvironment testEnvironment(const QString& folder, database::Database* db, std::function<void()> exitProcess = [] {});

// Writes the configuration file "Application.config" of the folder; false when it cannot.
bool writeTestConfig(const QString& folder, const QVariantMap& entries);

const QVariantMap& standardTestConfig();

} // namespace testing_support
