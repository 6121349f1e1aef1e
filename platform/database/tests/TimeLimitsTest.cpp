// On a shared database a statement neither waits for another user's lock nor runs without end:
// it stops with a refusal the user can read.
#include "TestBackends.h"
#include "access/Qualifier.h"
#include "access/SqlBuilder.h"
#include "database/core/Schema.h"
#include "foundation/PlatformLog.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Two users share one fresh PostgreSQL database: premier is the first, and autre() opens a second
// connection with limits of its own. The sink set by ecouterLeJournal() holds a pointer to the
// fixture, so it has to be removed before the fixture goes.
class TimeLimits : public ::testing::Test {
public:
    std::unique_ptr<database::Database> premier;
    QStringList journal; // the platform log's lines

    // Runs even when a test stops early on an ASSERT, so no later log line can reach a journal
    // that is already destroyed.
    void TearDown() override { foundation::setPlatformLogSink({}); }
    void ecouterLeJournal()
    {
        foundation::setPlatformLogSink([this](const QString& ligne) { journal << ligne; });
    }

    void SetUp() override
    {
        // A skip in SetUp() keeps the test body from running, so the tests may use premier without
        // a null check.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        premier = testing_support::freshDatabase("postgresql", orvanel::standardModel());
        premier->insertRow("Parametres", {{"paramKey", "VREL_ESSAI"}, {"paramValue", "1"}});
    }
    // Copies the first user's settings, so both connections reach the same database and differ
    // only in the two limits, given in milliseconds.
    std::unique_ptr<database::Database> autre(int lockMs, int statementMs)
    {
        auto s = premier->settings();
        s.lockTimeoutMs = lockMs;
        s.statementTimeoutMs = statementMs;
        return std::make_unique<database::Database>(s, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
    }
    // SHOW takes no bound parameter, so the name is pasted into the statement: pass literals only.
    // The server answers in its own units, 250 milliseconds coming back as "250ms".
    static QString show(database::Database& db, const char* setting)
    {
        return db.rows(QStringLiteral("SHOW %1").arg(QLatin1String(setting))).value(0).value(0).toString();
    }
};

// The first pair checks the limits a connection gets when nobody changes them, the second that
// changed settings reach the session. For PostgreSQL a limit of 0 means no limit.
TEST_F(TimeLimits, EveryConnectionSetsThem)
{
    EXPECT_EQ(show(*premier, "lock_timeout"), "5s");
    EXPECT_EQ(show(*premier, "statement_timeout"), "2min");
    auto db = autre(250, 0);
    EXPECT_EQ(show(*db, "lock_timeout"), "250ms");
    EXPECT_EQ(show(*db, "statement_timeout"), "0");
}

TEST_F(TimeLimits, AWaitForAnotherUsersWritePastTheLimitSaysTheBaseIsBusy)
{
    // The transaction stays open after the update and keeps the row locked until the rollback
    // further down.
    premier->beginTransaction();
    premier->exec("UPDATE PARAMETRES SET PARAM_VALUE = '2' WHERE PARAM_KEY = 'VREL_ESSAI'");
    // The statement limit is far above the lock limit, so only the lock limit of 300 ms can end
    // this wait.
    auto db = autre(300, 60000);
    // Listening starts once the second connection is open, so whatever opening it logs does not
    // disturb the count of one line.
    ecouterLeJournal();
    QElapsedTimer montre;
    montre.start();
    QString texte;
    try {
        db->exec("UPDATE PARAMETRES SET PARAM_VALUE = '3' WHERE PARAM_KEY = 'VREL_ESSAI'");
    } catch (const database::DatabaseError& e) {
        texte = e.text();
    }
    const qint64 attente = montre.elapsed();
    // The user reads the sentence alone; the driver's words go to the log.
    EXPECT_EQ(texte, QString::fromUtf8("ORA-00054: la base est occupée : un autre utilisateur modifie ces données en ce moment, "
                                       "réessayez dans un instant"));
    // An ASSERT, because the next checks read journal[0].
    ASSERT_EQ(journal.size(), 1) << journal.join('\n').toStdString();
    EXPECT_TRUE(journal[0].startsWith(">>>>> ORA-00054: ")) << journal[0].toStdString();
    EXPECT_TRUE(journal[0].contains("lock timeout")) << journal[0].toStdString();
    // The lower bound sits a little under the 300 ms limit to allow for timer differences; the
    // upper one shows that the default of 5 seconds was not the one applied.
    EXPECT_GE(attente, 250);
    EXPECT_LT(attente, 2000);
    // Reading is never held up by a write.
    EXPECT_EQ(db->rows("SELECT PARAM_VALUE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_ESSAI'").value(0).value(0).toString(), "1");
    // Releases the row lock and drops the uncommitted '2'.
    premier->rollbackTransaction();
    // Once the other user is done the same write goes through.
    EXPECT_NO_THROW(db->exec("UPDATE PARAMETRES SET PARAM_VALUE = '3' WHERE PARAM_KEY = 'VREL_ESSAI'"));
}

TEST_F(TimeLimits, AStatementPastItsTimeIsCancelled)
{
    // The limits are the other way round here: pg_sleep waits for no lock, so the 200 ms statement
    // limit is the one that strikes.
    auto db = autre(5000, 200);
    ecouterLeJournal();
    QElapsedTimer montre;
    montre.start();
    QString texte;
    try {
        db->rows("SELECT pg_sleep(5)");
    } catch (const database::DatabaseError& e) {
        texte = e.text();
    }
    EXPECT_EQ(texte, QString::fromUtf8("ORA-01013: l'opération a duré trop longtemps et a été annulée"));
    EXPECT_TRUE(!journal.isEmpty() && journal[0].contains("statement timeout")) << journal.join('\n').toStdString();
    // The sleep alone would last 5 seconds, so a shorter time proves the statement was cut off and
    // not left to finish.
    EXPECT_LT(montre.elapsed(), 2000);
    // A window's fetch hears the same words.
    orm::SqlStatement lente{"SELECT pg_sleep(5)", {}};
    try {
        // select() reports the refusal as orm::AccessError where rows() throws DatabaseError,
        // hence the second catch type.
        db->select(lente, [](QVariant*, int) {});
        ADD_FAILURE() << "no refusal";
    } catch (const orm::AccessError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("ORA-01013: l'opération a duré trop longtemps")) << e.what();
    }
    // The connection is still usable afterwards.
    EXPECT_EQ(db->rows("SELECT 1").value(0).value(0).toInt(), 1);
}

} // namespace

// A refusal raised inside the server's functions shows its sentence alone; where it rose goes to
// the log.
TEST(ServerErrorText, TheContextLinesOfARefusalGoToTheLogNotToTheAlert)
{
    QStringList journal;
    foundation::setPlatformLogSink([&](const QString& ligne) { journal << ligne; });
    // The text is handed over directly, so this test needs no server. 42501 is PostgreSQL's state
    // for insufficient privilege.
    const QString texte = database::oraTextFor(QStringLiteral("ORA-20100: Vous n'avez pas les droits ! (VREL_INSCRIPTION_SEMESTRE)\n"
                                                              "CONTEXT: PL/pgSQL function vrelarite.orvanel_garde_vrel_inscription_semestre() line 12 at RAISE"),
                                               QStringLiteral("42501"), database::StatementKind::Update);
    // The sink refers to the local journal and must be gone before the test returns.
    foundation::setPlatformLogSink({});
    EXPECT_EQ(texte, "ORA-20100: Vous n'avez pas les droits ! (VREL_INSCRIPTION_SEMESTRE)");
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal[0].contains("CONTEXT: PL/pgSQL function")) << journal[0].toStdString();
}
