// Test entry: a widget application on the offscreen platform, so controllers run for real.
#include <gtest/gtest.h>

#include "TestBackends.h"

#include "ui/ScriptedAlerts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // An alert waits for the user: shown with a transaction open, it keeps every other user
    // waiting on its locks.
    ui::ScriptedAlerts::setProbe(testing_support::transactionOpen, QStringLiteral("while a transaction is open"));
    const int rc = RUN_ALL_TESTS();
    testing_support::cleanup();
    return rc;
}
