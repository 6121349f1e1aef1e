// Test entry: a widget application on the offscreen platform, so controllers run for real.
#include <gtest/gtest.h>

#include "TestBackends.h"

#include "ui/ScriptedAlerts.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

int main(int argc, char** argv)
{
    QByteArray plateforme = qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM");
    // The offscreen screen is the smallest the program is made for: a 1366x768 laptop.
    if (plateforme == "offscreen") {
        const QString ecran = QDir::temp().filePath(QStringLiteral("orvanel-ecran-%1.json").arg(::getpid()));
        QFile f(ecran);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            f.close();
            plateforme += ":configfile=" + ecran.toLocal8Bit();
        }
    }
    qputenv("QT_QPA_PLATFORM", plateforme);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // An alert waits for the user: shown with a transaction open, it keeps every other user
    // waiting on its locks.
    ui::ScriptedAlerts::setProbe(testing_support::transactionOpen, QStringLiteral("while a transaction is open"));
    const int rc = RUN_ALL_TESTS();
    testing_support::cleanup();
    QFile::remove(QDir::temp().filePath(QStringLiteral("orvanel-ecran-%1.json").arg(::getpid())));
    return rc;
}
