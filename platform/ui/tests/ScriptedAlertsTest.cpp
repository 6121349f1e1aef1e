/*
 * Checks two things that work together in tests: scripted alerts that consult a probe when they
 * are shown, and a probe that tells whether a transaction is open. The first test installs a probe
 * of its own and collects the failures in a list instead of failing. The second runs
 * testing_support::transactionOpen against the backends listed by the test support, then against a
 * connection the program does not own. The probe is static state shared by the whole process, so a
 * test that replaces it must put it back.
 */
#include "ui/ScriptedAlerts.h"

#include "TestBackends.h"
#include "TestModel.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Puts the program's probe back, whatever the test did with it.
struct ProbeGardee {
    // Both values are read when the object is built, so it must be declared before the call to
    // setProbe; declared later, it would save and restore the test's own probe, whose lambda
    // refers to a dead local.
    ui::ScriptedAlerts::Probe avant = ui::ScriptedAlerts::probe();
    QString moment = ui::ScriptedAlerts::probeMoment();
    ~ProbeGardee() { ui::ScriptedAlerts::setProbe(avant, moment); }
};

TEST(ScriptedAlerts, AnAlertShownWhileTheProbeAnswersTrueFailsTheTest)
{
    ProbeGardee gardee;
    bool interdit = false;
    ui::ScriptedAlerts::setProbe([&] { return interdit; }, QStringLiteral("while forbidden"));
    QStringList echecs;
    QStringList pendant;
    {
        // The callback receives the failure text, so a failure that is expected here does not fail
        // the test. The block ends before echecs is compared, which also counts whatever is
        // reported up to the destruction of alerts.
        ui::ScriptedAlerts alerts([&](const QString& f) { echecs << f; });
        alerts.expect("Un", "premier").whileShown([&] { pendant << "un"; });
        alerts.expect("Deux", "second", ui::AlertAnswer::Alternate);
        EXPECT_EQ(ui::Alert::run("Un", "premier"), ui::AlertAnswer::Default);
        EXPECT_TRUE(echecs.isEmpty());
        interdit = true;
        // The scripted answer is still returned although the probe answers true: the failure is
        // recorded beside the answer and does not replace it. Its text joins the title, the
        // message and the moment given to setProbe.
        EXPECT_EQ(ui::Alert::run("Deux", "second", "OK", "Annuler"), ui::AlertAnswer::Alternate);
    }
    EXPECT_EQ(echecs, QStringList{"alert \"Deux\": \"second\" shown while forbidden"}) << "an expected alert is no excuse";
    EXPECT_EQ(pendant, QStringList{"un"});
}

TEST(ScriptedAlerts, TheTestsProbeSeesATransactionOfTheProgramsConnectionsOnly)
{
    for (const QString& backend : testing_support::backends()) {
        SCOPED_TRACE(backend.toStdString());
        auto db = testing_support::freshDatabase(backend, testing_support::testModel());
        EXPECT_FALSE(testing_support::transactionOpen());
        db->beginTransaction();
        EXPECT_TRUE(testing_support::transactionOpen());
        db->rollbackTransaction();
        EXPECT_FALSE(testing_support::transactionOpen());
        // Opened by a statement of its own, not through the program's call: the engine still knows.
        db->exec(QStringLiteral("BEGIN"));
        EXPECT_TRUE(testing_support::transactionOpen());
        db->exec(QStringLiteral("ROLLBACK"));
        EXPECT_FALSE(testing_support::transactionOpen());
    }
    // A test's own connection (another user holding a lock, ...) is not the program's.
    {
        // A named connection leaves Qt's default one alone. The inner block matters: the
        // QSqlDatabase handle must be gone before removeDatabase is called, or Qt warns that the
        // connection is still in use.
        QSqlDatabase autre = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("autre-connexion"));
        autre.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(autre.open());
        QSqlQuery(autre).exec(QStringLiteral("BEGIN"));
        EXPECT_FALSE(testing_support::transactionOpen());
        QSqlQuery(autre).exec(QStringLiteral("ROLLBACK"));
        autre.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("autre-connexion"));
}

} // namespace
