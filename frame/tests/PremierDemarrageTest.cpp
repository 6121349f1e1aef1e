// The first start of an embedded database, as a new user meets it: no settings, an empty data
// folder, perhaps no USER in the environment.
#include "KVAApplicationOC.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "database/core/FirstStart.h"
#include "database/core/InitDatabase.h"
#include "database/core/ReferenceData.h"
#include "database/core/Schema.h"
#include "foundation/SystemUser.h"
#include "database/core/PLIVClient.h"
#include "database/core/SetPassword.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>

#include <QLockFile>

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Restores an environment variable however the test ends.
struct SansVariable {
    QByteArray name, saved;
    bool was;
    explicit SansVariable(const char* n) : name(n), saved(qgetenv(n)), was(qEnvironmentVariableIsSet(n)) { qunsetenv(n); }
    ~SansVariable()
    {
        if (was)
            qputenv(name, saved);
    }
};

QString compteCourant() { return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name); }

TEST(PremierDemarrage, UtilisateurSansVariableUserVientDeLaBaseDesComptes)
{
    SansVariable user("USER"), username("USERNAME");
    EXPECT_EQ(foundation::operatingSystemUser(), compteCourant());
    EXPECT_FALSE(ApplicationEnvironment::fromSystem().operatingSystemUser.isEmpty());
}

// A second program on the same data folder, whose lock is tried on a path of the test's choice.
struct SecondProgramme : KVAApplicationOC {
    using KVAApplicationOC::KVAApplicationOC;
    using KVAApplicationOC::verrouillerBase;
};

class BaseEmbarquee : public ::testing::Test {
public:
    QTemporaryDir dir;
    SansVariable url{"ORVANEL_DB_URL"};
    ui::ScriptedAlerts alerts{[](const QString& t) { ADD_FAILURE() << t.toStdString(); }};

    // Starts the application object on the data folder as the program does, without a database
    // given by the test, and answers a query's rows.
    std::unique_ptr<KVAApplicationOC> demarrer()
    {
        auto env = testing_support::testEnvironment(dir.path(), nullptr);
        env.operatingSystemUser = compteCourant();
        auto app = std::make_unique<KVAApplicationOC>(env);
        EXPECT_TRUE(app->initAccesBase());
        return app;
    }
    std::unique_ptr<SecondProgramme> secondProgramme()
    {
        auto env = testing_support::testEnvironment(dir.path(), nullptr);
        env.operatingSystemUser = compteCourant();
        return std::make_unique<SecondProgramme>(env);
    }
    static QList<QVariantList> lignes(KVAApplicationOC& app, const QString& sql) { return app.superAdaptor()->rows(sql); }
};

TEST_F(BaseEmbarquee, PremierDemarrageDonneLesAnneesLesPaysEtLesLangues)
{
    ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
    const int annee = orvanel::academicYearOf(QDate::currentDate());
    {
        auto app = demarrer();
        const auto annees = lignes(*app, "SELECT FANN_KEY, FANN_COURANTE FROM VREL_FORMATION_ANNEE ORDER BY FANN_KEY");
        ASSERT_EQ(annees.size(), 7);
        EXPECT_EQ(annees.first().value(0).toInt(), annee - 1);
        EXPECT_EQ(annees.last().value(0).toInt(), annee + 5);
        for (const auto& a : annees)
            EXPECT_EQ(a.value(1).toString(), a.value(0).toInt() == annee ? "O" : "N");

        const struct {
            const char* sql;
            QVariant attendu;
        } cas[] = {
            {"SELECT LL_PAYS FROM palst.PALST_PAYS WHERE C_PAYS = 'FR'", "France"},
            {"SELECT LL_PAYS FROM palst.PALST_PAYS WHERE C_PAYS = 'DE'", "Allemagne"},
            {"SELECT LL_LANGUE FROM palst.PALST_LANGUE WHERE C_LANGUE = 'FR'", QString::fromUtf8("Français")},
            {"SELECT C_PAYS FROM palst.PALST_LANGUE WHERE C_LANGUE = 'FR'", "FR"},
            {"SELECT COUNT(*) FROM palst.PALST_REPART_PAYS_LANGUE WHERE C_PAYS = 'FR' AND C_LANGUE IN ('FR', 'BR', 'OC')", 3},
            {"SELECT COUNT(*) FROM palst.PALST_REPART_PAYS_LANGUE WHERE C_PAYS = 'BE' AND C_LANGUE IN ('FR', 'NL', 'DE')", 3},
            {"SELECT COUNT(*) FROM palst.PALST_PAYS WHERE D_FIN_VAL IS NULL", 249},
            // The hour codes and the mode an element's default activities are made with.
            {"SELECT COUNT(*) FROM VREL_MAQUETTE_HORAIRE_CODE WHERE MHCO_CODE IN ('CM', 'TD', 'TP') AND MHCO_VALIDITE = 'O'", 3},
            {"SELECT COUNT(*) FROM VREL_MAQUETTE_HORAIRE_MODE WHERE MHMO_VALIDITE = 'O'", 1},
            // A compulsory and an optional element type; the compulsory one comes first where a
            // placement offers them.
            {"SELECT MTEC_CODE || MTEC_CHOIX FROM VREL_MAQUETTE_TYPE_EC WHERE MTEC_VALIDITE = 'O' ORDER BY MTEC_ABREVIATION LIMIT 1", "OBLN"},
            {"SELECT COUNT(*) FROM VREL_MAQUETTE_TYPE_EC WHERE MTEC_CHOIX = 'O' AND MTEC_VALIDITE = 'O'", 1},
            // The titles of the jury minutes' steps.
            {"SELECT COUNT(*) FROM PARAMETRES WHERE PARAM_KEY LIKE 'VREL_BOUTON_PV_BILAN_%' AND PARAM_VALUE <> ''", 7},
            {"SELECT PARAM_VALUE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_BOUTON_PV_BILAN_7'", "Compensations"},
            // The versions the main window's title shows: the program's own, whoever started it.
            {"SELECT VBAS_NUMERO FROM VREL_VERSION_BASE", orvanel::versionDuProgramme()},
            {"SELECT VSOU_NUMERO FROM VREL_VERSION_SOURCE", orvanel::versionDuProgramme()},
        };
        EXPECT_FALSE(orvanel::versionDuProgramme().isEmpty());
        for (const auto& c : cas) {
            const auto r = lignes(*app, c.sql);
            ASSERT_EQ(r.size(), 1) << c.sql;
            EXPECT_EQ(r.first().value(0).toString(), c.attendu.toString()) << c.sql;
        }
        // Every code fits the shared tables and is upper case, like the installation's own.
        EXPECT_TRUE(lignes(*app, "SELECT C_LANGUE FROM palst.PALST_LANGUE WHERE C_LANGUE <> UPPER(C_LANGUE) OR LENGTH(C_LANGUE) > 3").isEmpty());
        // The owner of the file is the login with the rights.
        EXPECT_EQ(lignes(*app, "SELECT DLOG_LOGIN FROM VREL_DROIT_LOGIN").value(0).value(0).toString(), compteCourant().toLower());
        app->superAdaptor()->exec("DELETE FROM VREL_FORMATION_ANNEE WHERE FANN_KEY = ?", {annee});
    }
    // A later start adds the current year back, and nothing twice.
    auto app = demarrer();
    EXPECT_EQ(lignes(*app, "SELECT COUNT(*) FROM VREL_FORMATION_ANNEE WHERE FANN_KEY = " + QString::number(annee)).value(0).value(0).toInt(), 1);
    EXPECT_EQ(lignes(*app, "SELECT COUNT(*) FROM VREL_FORMATION_ANNEE").value(0).value(0).toInt(), 7);
    EXPECT_EQ(lignes(*app, "SELECT COUNT(*) FROM palst.PALST_PAYS WHERE C_PAYS = 'FR'").value(0).value(0).toInt(), 1);
}

// A diploma opened for two years, through the procedure the diploma window calls.
void creerDiplome(KVAApplicationOC& app, const QString& code, int annee)
{
    ASSERT_TRUE(app.superDataBus()->executerProcedure("pLmdInsFdiplomeHabilite", {{"fdipcode", code},
                                                                                  {"fgracode", "L"},
                                                                                  {"fdiplibelle", "Licence " + code},
                                                                                  {"fspnlibelle", "Generale"},
                                                                                  {"fdipdepart", 0},
                                                                                  {"fdiparrivee", 1},
                                                                                  {"fanndebut", annee},
                                                                                  {"fannfin", annee + 1}}));
}

TEST_F(BaseEmbarquee, LeProprietaireADesDroitsSurToutesLesAnneesDeDiplome)
{
    ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
    const int annee = orvanel::academicYearOf(QDate::currentDate());
    const QString droits = "SELECT COUNT(*) FROM VREL_DROIT_DIPLOME d JOIN VREL_DROIT_LOGIN l ON l.DLOG_KEY = d.DLOG_KEY "
                           "WHERE l.DLOG_LOGIN = ? AND d.DDIP_MAQUETTES = 'A' AND d.DDIP_BILAN = 'A' AND d.DDIP_IPEDAGOGIQUES = 'A'";
    {
        auto app = demarrer();
        creerDiplome(*app, "INFO", annee);
        // Both years at once, without a restart.
        EXPECT_EQ(app->superAdaptor()->rows(droits, {compteCourant().toLower()}).value(0).value(0).toInt(), 2);
        // A habilitation that reached the file another way waits for the next start.
        app->superAdaptor()->exec("INSERT INTO VREL_FORMATION_HABILITATION (FSPN_KEY, FANN_KEY, FHAB_NIVEAU) "
                                  "SELECT FSPN_KEY, ?, 1 FROM VREL_FORMATION_SPECIALISATION",
                                  {annee + 2});
    }
    auto app = demarrer();
    EXPECT_EQ(app->superAdaptor()->rows(droits, {compteCourant().toLower()}).value(0).value(0).toInt(), 3);
}

// The lock follows the file itself: a second program given a symbolic link to the file another
// program holds is refused as on the file's own name.
TEST_F(BaseEmbarquee, UnLienSymboliqueVersLeFichierNEchappePasAuVerrou)
{
    ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
    auto premier = demarrer();
    QTemporaryDir ailleurs;
    const QString lien = ailleurs.filePath("lien.db");
    ASSERT_TRUE(QFile::link(dir.filePath("orvanel.db"), lien));
    auto second = secondProgramme();
    alerts.expect("ERREUR...");
    EXPECT_FALSE(second->verrouillerBase(lien));
    alerts.verify();
    EXPECT_TRUE(alerts.seen().last().message.contains(QString::fromUtf8("est déjà ouverte par un autre exemplaire du programme")));
}

// The lock follows the file's inode too: a second program given another name of the file (a hard
// link) beside it meets the first's lock file; given one in another folder, where no lock file
// of the first lies, it meets the hold on the file itself. Once the first is closed, it opens.
TEST_F(BaseEmbarquee, UnLienPhysiqueVersLeFichierNEchappePasAuVerrou)
{
    ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
    auto premier = demarrer();
    QTemporaryDir ailleurs;
    const QString voisin = dir.filePath("copie.db"), loin = ailleurs.filePath("loin.db");
    for (const QString& lien : {voisin, loin})
        ASSERT_EQ(::link(QFile::encodeName(dir.filePath("orvanel.db")).constData(), QFile::encodeName(lien).constData()), 0);
    auto second = secondProgramme();
    alerts.expect("ERREUR...");
    EXPECT_FALSE(second->verrouillerBase(voisin));
    alerts.verify();
    const QString dejaOuverte = QString::fromUtf8("La base de données %1 est déjà ouverte par un autre exemplaire du programme");
    EXPECT_TRUE(alerts.seen().last().message.startsWith(dejaOuverte.arg(voisin) + QStringLiteral(" (processus %1").arg(getpid())))
        << alerts.seen().last().message.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("copie.db.lock")));

    alerts.expect("ERREUR...");
    EXPECT_FALSE(second->verrouillerBase(loin));
    alerts.verify();
    EXPECT_EQ(alerts.seen().last().message, dejaOuverte.arg(loin) + QString::fromUtf8(".\nFermez-le avant de démarrer celui-ci."));

    premier.reset();
    EXPECT_TRUE(second->verrouillerBase(voisin));
    EXPECT_TRUE(QFile::exists(dir.filePath("orvanel.db.lock")));
}

// One program per embedded file: a second start on the same data folder is told which program
// holds the file and opens nothing; once the first is closed, or has died, a start opens it again.
TEST_F(BaseEmbarquee, UnSecondProgrammeSurLeMemeFichierEstRefuse)
{
    ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
    const QString fichier = dir.filePath("orvanel.db");
    auto refuse = [&](qint64 pid) {
        alerts.expect("ERREUR...");
        auto env = testing_support::testEnvironment(dir.path(), nullptr);
        env.operatingSystemUser = compteCourant();
        KVAApplicationOC second(env);
        EXPECT_FALSE(second.initAccesBase());
        EXPECT_EQ(second.superAdaptor(), nullptr);
        ASSERT_EQ(alerts.pending(), 0);
        const QString message = alerts.seen().last().message;
        const QString attendu = QString::fromUtf8("La base de données %1 est déjà ouverte par un autre exemplaire du programme "
                                                  "(processus %2 sur la machine ")
                                    .arg(fichier)
                                    .arg(pid);
        EXPECT_TRUE(message.startsWith(attendu)) << message.toStdString();
    };
    {
        auto premier = demarrer();
        refuse(getpid());
        EXPECT_EQ(lignes(*premier, "SELECT COUNT(*) FROM VREL_FORMATION_ANNEE").value(0).value(0).toInt(), 7);
    }
    EXPECT_NE(demarrer()->superAdaptor(), nullptr);

    // Another process holds the file, then dies without a word: its lock is taken over.
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        QLockFile verrou(fichier + ".lock");
        const char pris = verrou.tryLock(0) ? 'o' : 'n';
        if (write(tube[1], &pris, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    struct Fin {
        pid_t pid;
        ~Fin()
        {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } fin{pid};
    char pris = 0;
    ASSERT_EQ(read(tube[0], &pris, 1), 1);
    ASSERT_EQ(pris, 'o');
    refuse(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    fin.pid = 0;
    auto apres = demarrer();
    EXPECT_NE(apres->superAdaptor(), nullptr);
}

// A new shared database's creator holds every right on each diploma year made, as an embedded
// database's owner does; a shared database made before names no creator and keeps the rights its
// administrators give.
TEST(BasePartagee, LeCreateurAToutesLesAnneesUneBaseAncienneGardeLesDroitsDesAdministrateurs)
{
    for (const bool ancienne : {false, true}) {
        QTemporaryDir dir;
        ASSERT_TRUE(testing_support::writeTestConfig(dir.path(), testing_support::standardTestConfig()));
        auto db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        orvanel::prepareDatabase(*db, "admin", "2.4", false);
        if (ancienne)
            db->exec("DELETE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_PROPRIETAIRE'");
        KVAApplicationOC app(testing_support::testEnvironment(dir.path(), db.get()));
        ASSERT_TRUE(app.initAccesBase());
        creerDiplome(app, "INFO", orvanel::academicYearOf(QDate::currentDate()));
        EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_FORMATION_HABILITATION").value(0).value(0).toInt(), 2);
        EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_DROIT_DIPLOME d JOIN VREL_DROIT_LOGIN l ON l.DLOG_KEY = d.DLOG_KEY "
                           "WHERE l.DLOG_LOGIN = 'admin' AND d.DDIP_MAQUETTES = 'A' AND d.DDIP_BILAN = 'A'")
                      .value(0)
                      .value(0)
                      .toInt(),
                  ancienne ? 0 : 2)
            << (ancienne ? "older database" : "new database");
    }
}

// The two commands that give a new shared database what a new embedded one gets, then a start on
// it with the creator's password checked by the service.
class InitialisationBase : public ::testing::TestWithParam<QString> {};

TEST_P(InitialisationBase, UneBaseNeuveRecoitCeQueRecoitLaBaseEmbarquee)
{
    QTemporaryDir dir;
    const QString adresse = GetParam() == "sqlite" ? "sqlite:" + dir.filePath("partagee.db")
                                                   : testing_support::emptyPostgresAddress(orvanel::standardModel());
    SansVariable motDePasse("ORVANEL_DB_PASSWORD");
    if (GetParam() != "sqlite")
        qputenv("ORVANEL_DB_PASSWORD", qgetenv("PGPASSWORD"));
    QString sortie;
    QTextStream messages(&sortie);
    ASSERT_EQ(orvanel::runInitDatabase({"orvanel", "--init-database", "--url", adresse, "--login", "Secretariat"}, messages, "2.4"), 0)
        << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("--set-password secretariat")) << sortie.toStdString();
    sortie.clear();
    // Again: nothing twice.
    ASSERT_EQ(orvanel::runInitDatabase({"orvanel", "--init-database", "--url", adresse}, messages, "2.4"), 0);
    EXPECT_TRUE(sortie.contains("déjà")) << sortie.toStdString();

    auto db = std::make_unique<database::Database>(*database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD")),
                                                   orvanel::standardModel());
    const auto compte = [&](const QString& sql) { return db->rows(sql).value(0).value(0).toInt(); };
    const QString v = db->qualifierFor("vrelarite"), p = db->qualifierFor("palst");
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.VREL_FORMATION_ANNEE").arg(v)), 7);
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.VREL_DROIT_LOGIN WHERE DLOG_LOGIN = 'secretariat'").arg(v)), 1);
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.PARAMETRES WHERE PARAM_KEY = 'VREL_DISPONIBILITE'").arg(v)), 1);
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.PALST_PAYS WHERE C_PAYS = 'FR'").arg(p)), 1);
    EXPECT_GT(compte(QString("SELECT COUNT(*) FROM %1.PALST_REPART_PAYS_LANGUE").arg(p)), 300);
    // The exemption codes registrations need, which no window writes.
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.VREL_CONSTANTE_DISPENSE WHERE CDIS_KEY IN (0, 1, 3, 4, 10, 11, 20, 99)").arg(v)), 8);
    // The usual mentions with their default floors, keys clear of the codes of "RC" (5) and "Aj" (6).
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.VREL_CONSTANTE_MENTION WHERE CMEN_KEY < 5 AND CMEN_PLANCHER_DEFAUT >= 10").arg(v)), 4);
    // The labels of the examination states the examinations tab shows.
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.VREL_CONSTANTE_EXAMEN WHERE CEXA_KEY IN (0, 2, 3, 4)").arg(v)), 4);
    // The element types a placement is made with, and the titles of the jury's steps.
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.VREL_MAQUETTE_TYPE_EC WHERE MTEC_CODE IN ('OBL', 'OPT') AND MTEC_VALIDITE = 'O'").arg(v)), 2);
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.PARAMETRES WHERE PARAM_KEY LIKE 'VREL_BOUTON_PV_BILAN_%' AND PARAM_VALUE <> ''").arg(v)), 7);
    // The versions of the database and of the source, which the main window's title shows.
    EXPECT_EQ(db->rows(QString("SELECT VBAS_NUMERO FROM %1.VREL_VERSION_BASE").arg(v)).value(0).value(0).toString(), "2.4");
    EXPECT_EQ(db->rows(QString("SELECT VSOU_NUMERO FROM %1.VREL_VERSION_SOURCE").arg(v)).value(0).value(0).toString(), "2.4");
    // The creator's account takes its password, which the service then accepts.
    QBuffer entree;
    entree.setData("premier-mot-de-passe\n");
    entree.open(QIODevice::ReadOnly);
    ASSERT_EQ(services::runSetPassword({"orvanel", "--set-password", "secretariat"}, entree, messages, *db), 0) << sortie.toStdString();
    if (GetParam() == "sqlite") {
        services::PLIVClient service(db.get());
        const QVariantMap verdict = services::PLIVClient::toDictionary(service.requestDecryptedUserInfo("secretariat", "premier-mot-de-passe", {})).toMap();
        EXPECT_EQ(verdict.value("errno").toInt(), services::PLIVAccepted);
        return;
    }
    // A shared database: the creator is a role of the server, in the logins' group, which now
    // connects with that password and no other; no hash is kept.
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member JOIN pg_roles g ON g.oid = m.roleid "
                             "WHERE r.rolname = 'secretariat' AND g.rolname = current_database() || '_utilisateurs'")),
              1);
    EXPECT_EQ(compte(QString("SELECT COUNT(*) FROM %1.PALST_COMPTE WHERE CPT_HASH IS NOT NULL").arg(p)), 0);
    auto reglages = *database::settingsFromAddress(adresse, QString());
    reglages.user = "secretariat";
    reglages.password = "premier-mot-de-passe";
    database::Database creatrice(reglages, orvanel::standardModel(), {}, database::SchemaMode::Expect);
    EXPECT_EQ(creatrice.rows("SELECT current_user").value(0).value(0).toString(), "secretariat");
    reglages.password = "autre";
    EXPECT_THROW(database::Database(reglages, orvanel::standardModel(), {}, database::SchemaMode::Expect), database::DatabaseError);
}

// A command started without the program's name and version still records the program's version.
TEST(InitialisationBase, SansVersionDonneeLaBaseGardeCelleDuProgramme)
{
    QTemporaryDir dir;
    QString sortie;
    QTextStream messages(&sortie);
    const QString adresse = "sqlite:" + dir.filePath("partagee.db");
    ASSERT_EQ(orvanel::runInitDatabase({"orvanel", "--init-database", "--url", adresse, "--login", "secretariat"}, messages, QString()), 0)
        << sortie.toStdString();
    database::Database db(*database::settingsFromAddress(adresse, QString()), orvanel::standardModel());
    for (const char* sql : {"SELECT VBAS_NUMERO FROM VREL_VERSION_BASE", "SELECT VSOU_NUMERO FROM VREL_VERSION_SOURCE",
                            "SELECT PARAM_VALUE FROM PARAMETRES WHERE PARAM_KEY = 'VREL_VERSION'"})
        EXPECT_EQ(db.rows(sql).value(0).value(0).toString(), orvanel::versionDuProgramme()) << sql;
}

INSTANTIATE_TEST_SUITE_P(Bases, InitialisationBase, ::testing::ValuesIn(testing_support::backends()));

TEST(InitialisationBase, AdresseSansSchemaConnuOuAvecMotDePasseRefusee)
{
    for (const QString adresse : {"", "file:///tmp/x.db", "postgresql://u:secret@localhost/db", "sqlite::memory:"}) {
        QString sortie;
        QTextStream messages(&sortie);
        SansVariable url("ORVANEL_DB_URL");
        EXPECT_EQ(orvanel::runInitDatabase({"orvanel", "--init-database", "--url", adresse}, messages, "2.4"), 2) << adresse.toStdString();
        EXPECT_FALSE(sortie.contains("secret"));
    }
}

TEST(DonneesDeReference, CatalogueIlliseOuAbsentNeDonneRien)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("faux.mo"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(64, '\xff'));
    f.close();
    EXPECT_TRUE(orvanel::readGettextCatalogue(dir.filePath("faux.mo")).isEmpty());
    EXPECT_TRUE(orvanel::readGettextCatalogue(dir.filePath("absent.mo")).isEmpty());
    EXPECT_EQ(orvanel::readGettextCatalogue("/usr/share/locale/fr/LC_MESSAGES/iso_3166-1.mo").value("Germany"), "Allemagne");
}

} // namespace
