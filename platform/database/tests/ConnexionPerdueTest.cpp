// A connection the server ended (an administrator, a restart) answers every further read, write
// and transaction with one refusal the program recognises and the user reads, whatever words
// libpq found (often none); the driver's words go to the log.
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "foundation/PlatformLog.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kPerdue = QString::fromUtf8("ORA-03113: La connexion au serveur est perdue : ce qui a été saisi n'est pas enregistré.");

TEST(ConnexionPerdueTexte, TheServersWordsForAnEndedSessionBecomeOneRefusal)
{
    QStringList journal;
    foundation::setPlatformLogSink([&](const QString& ligne) { journal << ligne; });
    const struct {
        const char* texte;
        const char* code;
    } perdues[] = {
        {"FATAL:  terminating connection due to administrator command", "57P01"},
        {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally", ""},
        {"no connection to the server", ""},
        {"could not receive data from server: Connection reset by peer", ""},
        {"connection failure", "08006"},
    };
    for (const auto& p : perdues) {
        const QString t = database::oraTextFor(QString::fromUtf8(p.texte), QString::fromLatin1(p.code), database::StatementKind::Select);
        EXPECT_EQ(t, kPerdue) << p.texte;
        EXPECT_TRUE(database::estConnexionPerdue(t)) << p.texte;
    }
    foundation::setPlatformLogSink({});
    ASSERT_EQ(journal.size(), 5);
    EXPECT_TRUE(journal[0].contains("administrator command")) << journal[0].toStdString();

    // Other refusals keep their own code.
    const QString unique = database::oraTextFor("duplicate key value violates unique constraint", "23505", database::StatementKind::Insert);
    EXPECT_TRUE(unique.startsWith("ORA-00001: ")) << unique.toStdString();
    EXPECT_FALSE(database::estConnexionPerdue(unique));
    EXPECT_FALSE(database::estConnexionPerdue("ORA-20417: 1 etudiant(s) inscrit(s)"));
}

// The program's connection, ended by the server from a superuser's session.
class ConnexionPerdue : public ::testing::Test {
public:
    std::unique_ptr<database::Database> proprietaire, programme;

    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        proprietaire = testing_support::freshDatabase("postgresql", orvanel::standardModel());
        proprietaire->insertRow("Parametres", {{"paramKey", "VREL_ESSAI"}, {"paramValue", "1"}});
        programme = std::make_unique<database::Database>(proprietaire->settings(), orvanel::standardModel(), database::SchemaUpgrade{},
                                                         database::SchemaMode::Expect);
    }
    void couper()
    {
        const int pid = programme->rows("SELECT pg_backend_pid()").value(0).value(0).toInt();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(proprietaire->rows("SELECT pg_terminate_backend(?)", {pid}).value(0).value(0).toBool());
        // The backend is gone once the server no longer lists it.
        QElapsedTimer montre;
        montre.start();
        while (montre.elapsed() < 5000
               && proprietaire->rows("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {pid}).value(0).value(0).toInt() > 0)
            QThread::msleep(20);
    }
    static QString refus(const std::function<void()>& faire)
    {
        try {
            faire();
        } catch (const database::DatabaseError& e) {
            return e.text();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(no refusal)");
    }
};

TEST_F(ConnexionPerdue, EveryUseAfterwardsAnswersTheLostConnection)
{
    EXPECT_FALSE(programme->connexionPerdue());
    couper();
    // The first statement meets the ended session; the next ones a closed connection.
    EXPECT_EQ(refus([&] { programme->rows("SELECT PARAM_VALUE FROM PARAMETRES"); }), kPerdue);
    EXPECT_TRUE(programme->connexionPerdue());
    EXPECT_EQ(refus([&] { programme->rows("SELECT PARAM_VALUE FROM PARAMETRES WHERE PARAM_KEY = ?", {"VREL_ESSAI"}); }), kPerdue);
    EXPECT_EQ(refus([&] { programme->exec("UPDATE PARAMETRES SET PARAM_VALUE = ? WHERE PARAM_KEY = 'VREL_ESSAI'", {"2"}); }), kPerdue);
    EXPECT_EQ(refus([&] { programme->select(orm::SqlStatement{"SELECT 1", {}}, [](QVariant*, int) {}); }), kPerdue);
    EXPECT_EQ(refus([&] { programme->beginTransaction(); }), kPerdue);
    EXPECT_FALSE(programme->inTransaction());

    // A procedure's call says the same, and the program's own connection stays unchanged.
    database::ProcedureRunner runner(*programme, orvanel::standardProcedures());
    const auto appel = runner.call("pLmdDelMrepartitionSem", {{"mrsemkey", 1}});
    EXPECT_FALSE(appel.ok);
    EXPECT_EQ(appel.error, kPerdue);
    EXPECT_EQ(proprietaire->rows("SELECT PARAM_VALUE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_ESSAI'").value(0).value(0).toString(), "1");
}

} // namespace
