// The program's start on a shared PostgreSQL database: it changes no schema, so it neither waits
// behind another user's open write nor holds up anyone's; it refuses a schema made for another
// version; a write held up by another user ends with words the user can read.
#include "KVAApplicationOC.h"
#include "KVADataBusOC.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "VariableEnvironnement.h"
#include "database/core/InitDatabase.h"
#include "database/core/Schema.h"
#include "ui/ScriptedAlerts.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

class DemarragePartage : public ::testing::Test {
public:
    QTemporaryDir dir;
    QString adresse;
    std::unique_ptr<Variable> url;
    Variable motDePasse{"ORVANEL_DB_PASSWORD", qgetenv("PGPASSWORD")};
    ui::ScriptedAlerts alerts{[](const QString& t) { ADD_FAILURE() << t.toStdString(); }};

    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
        adresse = testing_support::emptyPostgresAddress(orvanel::standardModel());
        url = std::make_unique<Variable>("ORVANEL_DB_URL", adresse.toUtf8());
        QString sortie;
        QTextStream messages(&sortie);
        ASSERT_EQ(orvanel::runInitDatabase({"orvanel", "--init-database", "--url", adresse, "--login", "admin"}, messages, "2.4"), 0)
            << sortie.toStdString();
    }
    void TearDown() override { alerts.verify(); }

    // Another user's connection, as a start opens it (or, not checking the schema, as a command does).
    std::unique_ptr<database::Database> connexion(database::SchemaMode mode = database::SchemaMode::Expect)
    {
        return std::make_unique<database::Database>(*database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD")),
                                                    orvanel::standardModel(), database::SchemaUpgrade{}, mode);
    }
    // The program's start on the address, as main() makes it, with the reads of its first window.
    std::unique_ptr<KVAApplicationOC> demarrer(bool attendu = true)
    {
        auto app = std::make_unique<KVAApplicationOC>(testing_support::testEnvironment(dir.path(), nullptr));
        EXPECT_EQ(app->initAccesBase(), attendu);
        if (!attendu)
            return app;
        app->getStringValue("VREL_ANNEE_EXPLOITATION");
        app->superDataBus()->fetchEntityName("VrelFormationAnnee", nullptr, {});
        app->superDataBus()->fetchEntityName("Parametres", nullptr, {});
        return app;
    }
    QString commande(const QStringList& args, int& code)
    {
        QString sortie;
        QTextStream messages(&sortie);
        code = orvanel::runUpgradeDatabase(args, messages);
        messages.flush();
        return sortie;
    }
};

TEST_F(DemarragePartage, UneEcritureOuverteNeRetientNiLeDemarrageNiLesAutresEcritures)
{
    // A user in the middle of a write: an inserted row, not yet committed, in a table the start reads.
    std::promise<void> tenu, relache, demarre;
    auto relacheFutur = relache.get_future().share();
    auto demarreFutur = demarre.get_future().share();
    std::thread detenteur([&] {
        auto db = connexion();
        db->beginTransaction();
        db->exec("INSERT INTO vrelarite.PARAMETRES (PARAM_KEY, PARAM_VALUE) VALUES ('VREL_EN_COURS', 'x')");
        tenu.set_value();
        // Holds it for a while: an old start would wait all that time, and others behind it.
        relacheFutur.wait_for(std::chrono::seconds(4));
        db->rollbackTransaction();
    });
    tenu.get_future().wait();
    // A third user writes into the same table, again and again, for as long as the program starts.
    std::atomic<bool> fini{false};
    std::atomic<qint64> ecriture{-1};
    std::atomic<int> ecritures{0};
    std::thread tiers([&] {
        demarreFutur.wait();
        auto db = connexion();
        do {
            QElapsedTimer montre;
            montre.start();
            db->exec("INSERT INTO vrelarite.PARAMETRES (PARAM_KEY, PARAM_VALUE) VALUES ('VREL_TIERS', 'y')");
            ecriture = std::max(ecriture.load(), montre.elapsed());
            ++ecritures;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (!fini);
    });
    QElapsedTimer montre;
    montre.start();
    demarre.set_value();
    auto app = demarrer();
    const qint64 demarrage = montre.elapsed();
    fini = true;
    tiers.join();
    relache.set_value();
    detenteur.join();
    EXPECT_LT(demarrage, 1000) << "the start waited for the open write";
    EXPECT_GE(ecritures.load(), 1);
    EXPECT_LT(ecriture.load(), 1000) << "another user's write waited for the start";
    EXPECT_EQ(app->superAdaptor()->rows("SELECT COUNT(*) FROM PARAMETRES WHERE PARAM_KEY IN ('VREL_TIERS', 'VREL_EN_COURS')").value(0).value(0).toInt(),
              ecritures.load());
}

TEST_F(DemarragePartage, UnSchemaDUneAutreVersionEstRefuseJusquALaMiseAJour)
{
    connexion()->exec("UPDATE vrelarite.VREL_VERSION_SCHEMA SET VSCH_EMPREINTE = 'autre'");
    alerts.expect("ERREUR...");
    demarrer(false);
    ASSERT_EQ(alerts.seen().size(), 1);
    const QString message = alerts.seen().first().message;
    EXPECT_TRUE(message.startsWith("le schéma de la base n'est pas celui de cette version du programme")) << message.toStdString();
    EXPECT_TRUE(message.contains("un administrateur la met à jour avec : orvanel --upgrade-database --url postgresql://")) << message.toStdString();
    // The refused start changed nothing.
    database::Database proprietaire(*database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD")), orvanel::standardModel(),
                                    database::SchemaUpgrade{}, database::SchemaMode::Upgrade);
    EXPECT_EQ(proprietaire.recordedFingerprint(), "autre");

    int code = -1;
    QString sortie = commande({"orvanel", "--upgrade-database", "--url", adresse}, code);
    EXPECT_EQ(code, 0) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("Fait : empreinte du schéma enregistrée : " + database::schemaFingerprint(*orvanel::standardModel())))
        << sortie.toStdString();
    EXPECT_TRUE(sortie.endsWith("Schéma de la base mis à jour.\n")) << sortie.toStdString();
    sortie = commande({"orvanel", "--upgrade-database"}, code); // the address from ORVANEL_DB_URL
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sortie, "Le schéma de la base est déjà celui de cette version : rien n'est changé.\n");
    auto app = demarrer();
    EXPECT_TRUE(app->superAdaptor());

    for (const QString mauvaise : {"postgresql://u:secret@localhost/db", "ftp://localhost/db"}) {
        Variable sansUrl("ORVANEL_DB_URL", QByteArray());
        sortie = commande({"orvanel", "--upgrade-database", "--url", mauvaise}, code);
        EXPECT_EQ(code, 2) << mauvaise.toStdString();
        EXPECT_TRUE(sortie.startsWith("Usage : orvanel --upgrade-database")) << sortie.toStdString();
        EXPECT_FALSE(sortie.contains("secret"));
    }
}

// An upgrade waits for no user's write: a table another user is writing makes it stop plainly, and
// it finishes once run again.
TEST_F(DemarragePartage, UneMiseAJourNAttendPasDerriereUneEcritureOuverte)
{
    {
        auto db = connexion();
        db->exec("DROP INDEX vrelarite.IX_PARAMETRES_1");
        db->exec("UPDATE vrelarite.VREL_VERSION_SCHEMA SET VSCH_EMPREINTE = 'ancienne'");
    }
    auto detenteur = connexion(database::SchemaMode::Upgrade);
    detenteur->beginTransaction();
    detenteur->exec("INSERT INTO vrelarite.PARAMETRES (PARAM_KEY, PARAM_VALUE) VALUES ('VREL_EN_COURS', 'x')");
    int code = -1;
    QElapsedTimer montre;
    montre.start();
    QString sortie = commande({"orvanel", "--upgrade-database", "--url", adresse}, code);
    EXPECT_EQ(code, 1) << sortie.toStdString();
    EXPECT_LT(montre.elapsed(), 15000);
    EXPECT_TRUE(sortie.contains("La base n'a pas pu être mise à jour : ORA-00054: la base est occupée")) << sortie.toStdString();
    detenteur->commitTransaction();
    sortie = commande({"orvanel", "--upgrade-database", "--url", adresse}, code);
    EXPECT_EQ(code, 0) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("Fait : index IX_PARAMETRES_1 créé")) << sortie.toStdString();
    EXPECT_NO_THROW(connexion());
}

// The limits come from the settings; a write held up past its limit says the base is busy, in words.
TEST_F(DemarragePartage, UneEcritureRetenueTropLongtempsDitQueLaBaseEstOccupee)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    {
        QSettings reglages;
        reglages.setValue("database/lockTimeout", 300);
        reglages.setValue("database/statementTimeout", 20000);
    }
    struct Remis {
        ~Remis()
        {
            QSettings reglages;
            reglages.remove("database");
            reglages.sync();
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        }
    } remis;
    auto app = demarrer();
    EXPECT_EQ(app->superAdaptor()->rows("SHOW lock_timeout").value(0).value(0).toString(), "300ms");
    EXPECT_EQ(app->superAdaptor()->rows("SHOW statement_timeout").value(0).value(0).toString(), "20s");

    // The other user's session holds its lock through the alert: a connection of its own, not the program's.
    const auto reglages = *database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD"));
    QSqlDatabase autre = testing_support::sideConnection("autre-utilisateur", reglages);
    ASSERT_TRUE(autre.isOpen());
    struct Fermee {
        QSqlDatabase& db;
        ~Fermee()
        {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("autre-utilisateur");
        }
    } fermee{autre};
    ASSERT_TRUE(QSqlQuery(autre).exec("INSERT INTO vrelarite.VREL_FORMATION_FILIERE (FFIL_CODE, FFIL_LIBELLE) VALUES ('SCI', 'Sciences')"));
    ASSERT_TRUE(autre.transaction());
    ASSERT_TRUE(QSqlQuery(autre).exec("UPDATE vrelarite.VREL_FORMATION_FILIERE SET FFIL_LIBELLE = 'Sciences et techniques' WHERE FFIL_CODE = 'SCI'"));
    alerts.expect("ERREUR...");
    QElapsedTimer montre;
    montre.start();
    EXPECT_FALSE(app->superDataBus()->executerProcedure("pLmdUpdFfiliere", {{"ffilcode", "SCI"}, {"ffilversion", 0}, {"ffillibelle", "Sciences exactes"}}));
    EXPECT_LT(montre.elapsed(), 2000);
    autre.rollback();
    ASSERT_EQ(alerts.seen().size(), 1);
    const QString message = alerts.seen().first().message;
    EXPECT_TRUE(message.contains("la base est occupée : un autre utilisateur modifie ces données en ce moment, réessayez dans un instant"))
        << message.toStdString();
    EXPECT_FALSE(message.contains("ORA-")) << message.toStdString();
    // Once the other user is done, the same call goes through.
    EXPECT_TRUE(app->superDataBus()->executerProcedure("pLmdUpdFfiliere", {{"ffilcode", "SCI"}, {"ffilversion", 0}, {"ffillibelle", "Sciences exactes"}}));
}

} // namespace
