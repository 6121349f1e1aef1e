// The program on a shared database, started by a login that owns nothing: the login panel
// connects as that login, the server refuses a wrong password, and the start reads and writes
// only what the login may.
#include "KVADataBusOC.h"
#include "Modules.h"
#include "Superviseur.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "VariableEnvironnement.h"
#include "database/core/FirstStart.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"
#include "FacultyFixture.h"
#include "ui/ScriptedAlerts.h"
#include "ui_PanneauIdentification.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The fixture keeps two connections apart: proprietaire builds the database and later checks what
// it holds, while app opens its own as login. Assertions made through proprietaire therefore see
// what the program really wrote, whatever login may read.
class BasePartagee : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves the fixture half built: gtest runs no test body but still calls
        // TearDown, which then resets two null pointers.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        registerModules();
        // PostgreSQL roles belong to the whole server rather than to one database, so "sec" plus
        // eight random hexadecimal digits keeps one run from meeting the role another left behind.
        login = QStringLiteral("sec") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        const QString adresse = testing_support::emptyPostgresAddress(orvanel::standardModel());
        const auto reglages = *database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD"));
        proprietaire = std::make_unique<database::Database>(reglages, orvanel::standardModel());
        orvanel::seedNewDatabase(*proprietaire, login, "2.4");
        faculty = testing_support::loadFacultyFixture(*proprietaire, login);
        orvanel::preparerDroitsServeur(*proprietaire);
        orvanel::creerLoginServeur(*proprietaire, login);
        // Must stay equal to the text typed by the second attempt of the first test.
        QByteArray motDePasse("bon mot de passe");
        orvanel::definirMotDePasseServeur(*proprietaire, login, motDePasse);
        // The address names no user: the panel gives it.
        url = std::make_unique<Variable>("ORVANEL_DB_URL", QStringLiteral("postgresql://%1:%2/%3").arg(reglages.host).arg(reglages.port).arg(reglages.databaseName).toUtf8());
        ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
    }
    void TearDown() override
    {
        // The program goes before the owner's connection, while url, alerts and sorties are still
        // alive as members.
        app.reset();
        proprietaire.reset();
    }

    // Types in the login panel while it runs modally, one attempt per turn of its loop.
    void dansLePanneau(QList<std::pair<QString, QString>> essais)
    {
        if (essais.isEmpty())
            return;
        // The call returns at once and the shot fires when an event loop next runs, so attempts
        // can be queued before demarrer() has created app. The lambda takes one attempt off its
        // own copy of the list, clicks, then queues the rest, until the empty list above ends the
        // chain.
        QTimer::singleShot(0, [this, essais]() mutable {
            auto* f = app->identificationUi();
            const auto [l, p] = essais.takeFirst();
            f->bigLogin->setText(l);
            f->bigPasswd->setText(p);
            f->boutonValider->click();
            dansLePanneau(essais);
        });
    }

    Superviseur& demarrer()
    {
        // The exit callback only counts, so a test can go on after the program asks to end and
        // compare sorties with 0 or 1.
        auto env = testing_support::testEnvironment(dir.path(), nullptr, [this] { ++sorties; });
        env.operatingSystemUser = login;
        app = std::make_unique<Superviseur>(env);
        return *app;
    }

    QTemporaryDir dir;
    QString login;
    std::unique_ptr<Variable> url;
    Variable motDePasseProprietaire{"ORVANEL_DB_PASSWORD", QByteArray()};
    std::unique_ptr<database::Database> proprietaire;
    testing_support::Faculty faculty;
    std::unique_ptr<Superviseur> app;
    int sorties = 0;
    ui::ScriptedAlerts alerts{[](const QString& t) { ADD_FAILURE() << t.toStdString(); }};
};

TEST_F(BasePartagee, UnLoginQuiNePossedeRienDemarreEtTravaille)
{
    const QString refus = "Login ou mot de passe refusé par la base.";
    alerts.expect("", refus);
    dansLePanneau({{login, "mauvais"}, {login, "bon mot de passe"}});
    ASSERT_TRUE(demarrer().openAdaptor());
    EXPECT_EQ(sorties, 0);
    EXPECT_EQ(app->userName(), login);
    EXPECT_TRUE(app->identificationUi()->bigPasswd->text().isEmpty()) << "the password does not stay in the panel";
    database::Database& db = *app->superAdaptor();
    EXPECT_EQ(db.rows("SELECT current_user").value(0).value(0).toString(), login) << "the program holds no other password";
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM pg_tables WHERE tableowner = current_user").value(0).value(0).toInt(), 0);
    // The start recorded the running program under the login.
    EXPECT_EQ(proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_DROIT_LOCK WHERE DLOG_KEY = ?", {faculty.agent}).value(0).value(0).toInt(), 1);
    // A write it has the right of goes through, audited under its name by the server.
    KVADataBusOC& bus = *app->superDataBus();
    // The call passes the key of autreAgent, yet the row read back must hold faculty.agent and
    // login: the identity in the audit follows the connection, not the argument.
    bus.executerProcedure(QStringLiteral("pLmdInsDmouchard"), {{"dlogkey", faculty.autreAgent}, {"dmouapplication", "ORVANEL"},
                                                              {"dmouoperation", "ESSAI"}, {"dmoutable", "VREL_TEST"}});
    EXPECT_EQ(proprietaire->rows("SELECT DMOU_UTILISATEUR, DLOG_KEY FROM vrelarite.VREL_DROIT_MOUCHARD WHERE DMOU_TABLE = 'VREL_TEST'"),
              (QList<QVariantList>{{login, faculty.agent}}));
}

// An unknown login gets the same words as a wrong password. After the third refusal openAdaptor()
// gives up, with one call of the exit callback and no adaptor kept.
TEST_F(BasePartagee, TroisRefusFermentLeProgramme)
{
    const QString refus = "Login ou mot de passe refusé par la base.";
    alerts.expect("", refus).expect("", refus).expect("", refus);
    dansLePanneau({{login, "a"}, {"inconnu", "b"}, {login, "c"}});
    EXPECT_FALSE(demarrer().openAdaptor());
    EXPECT_EQ(sorties, 1);
    EXPECT_EQ(app->superAdaptor(), nullptr);
}

} // namespace
