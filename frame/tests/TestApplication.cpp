/*
 * Prepares what an application object is started with in a test: an environment that takes both
 * resources and data from one folder, and the configuration file in that folder.
 */
#include "TestApplication.h"

#include <QFile>

namespace testing_support {

ApplicationEnvironment testEnvironment(const QString& folder, database::Database* db, std::function<void()> exitProcess)
{
    ApplicationEnvironment env;
    env.resourceFolders = {folder};
    env.dataFolder = folder;
    env.operatingSystemUser = QStringLiteral("jdupont");
    env.hostName = QStringLiteral("poste1");
    env.database = db;
    env.exitProcess = std::move(exitProcess);
    return env;
}

bool writeTestConfig(const QString& folder, const QVariantMap& entries)
{
    QFile f(folder + QStringLiteral("/Application.config"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The map is walked in key order, so the same entries give the same file. APP_ID with the
    // value ORVANEL becomes the line "APP_ID" = "ORVANEL"; with its semicolon.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        f.write(QStringLiteral("\"%1\" = \"%2\";\n").arg(it.key(), it.value().toString()).toUtf8());
    return true;
}

const QVariantMap& standardTestConfig()
{
    static const QVariantMap config{{"DEFAULT_TITLE", "ORVANEL"}, {"DEFAULT_PREFIXE", "VREL"}, {"APP_ID", "ORVANEL"}, {"APP_ALIAS", "ORVANEL"}};
    return config;
}

} // namespace testing_support
