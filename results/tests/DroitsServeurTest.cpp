// A shared database with two logins: the server itself refuses what the windows would refuse,
// whatever road the write takes (a procedure, or SQL typed in the login's own session).
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/AccorderDroits.h"
#include "database/core/InitDatabase.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const QString kJuryRefus = QStringLiteral("ORA-20100: Vous n'avez pas les droits !");

// One session of a login, as psql would open it.
class Session {
public:
    Session(const database::ConnectionSettings& s, const QString& login, const QString& motDePasse)
        : nom_(QStringLiteral("session-") + login)
    {
        database::ConnectionSettings du = s;
        du.user = login;
        du.password = motDePasse;
        db_ = testing_support::sideConnection(nom_, du);
        ouverte_ = db_.isOpen();
        erreur_ = db_.lastError().text();
    }
    ~Session()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(nom_);
    }
    bool ouverte() const { return ouverte_; }
    const QString& erreur() const { return erreur_; }
    // The server's error text, empty when the statement passed.
    QString executer(const QString& sql, const QVariantList& valeurs = {})
    {
        QSqlQuery q(db_);
        q.prepare(sql);
        for (const auto& v : valeurs)
            q.addBindValue(v);
        if (q.exec())
            return {};
        return q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
    }
    QVariant valeur(const QString& sql, const QVariantList& valeurs = {})
    {
        QSqlQuery q(db_);
        q.prepare(sql);
        for (const auto& v : valeurs)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }

private:
    QString nom_;
    QSqlDatabase db_;
    bool ouverte_ = false;
    QString erreur_;
};

class DroitsServeurTest : public ::testing::Test, public MaquetteBilan {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        const QString jeton = QUuid::createUuid().toString(QUuid::Id128).left(8);
        jury = QStringLiteral("jury") + jeton;
        lecteur = QStringLiteral("lecteur") + jeton;
        createur = QStringLiteral("createur") + jeton;
        adresse = testing_support::emptyPostgresAddress(orvanel::standardModel());
        reglages = *database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD"));
        proprietaire = std::make_unique<database::Database>(reglages, orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*proprietaire, jury);
        charger(*proprietaire, faculty);
        orvanel::preparerDroitsServeur(*proprietaire);
        // The reader: the curriculum of the same diploma year, no jury right.
        const QVariant cle = proprietaire->insertRow("VrelDroitLogin", {{"dlogLogin", lecteur}, {"dlogValide", "O"}});
        proprietaire->insertRow("VrelDroitDiplome", {{"dlogKey", cle}, {"fannKey", faculty.anneeCourante}, {"fhabKey", faculty.habLicenceInfo1},
                                                     {"ddipMaquettes", "A"}, {"ddipBilan", "N"}, {"ddipIpedagogiques", "N"}, {"ddipExamens", "N"}});
        for (const QString& login : {jury, lecteur}) {
            orvanel::creerLoginServeur(*proprietaire, login);
            QByteArray motDePasse = ("mdp-" + login).toUtf8();
            orvanel::definirMotDePasseServeur(*proprietaire, login, motDePasse);
        }
        idipl = inscrireAuSemestre1(*proprietaire, faculty, 42, "NEVEU");
    }

    QString ligneDeliberation() const
    {
        return QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_COMPENSATION (IDIPL_NUMERO, MRSEM_KEY, MCOM_NIVEAU, FANN_KEY, ICOM_NOTE1) "
                              "VALUES (%1, %2, 'S1', %3, 12)")
            .arg(idipl)
            .arg(mrs1)
            .arg(faculty.anneeCourante);
    }

    QString jury, lecteur, createur, adresse;
    database::ConnectionSettings reglages;
    std::unique_ptr<database::Database> proprietaire;
    testing_support::Faculty faculty;
    qlonglong idipl = 0;
};

TEST_F(DroitsServeurTest, LeServeurRefuseCeQueLesFenetresRefusent)
{
    Session s(reglages, lecteur, "mdp-" + lecteur);
    ASSERT_TRUE(s.ouverte()) << s.erreur().toStdString();
    Session j(reglages, jury, "mdp-" + jury);
    ASSERT_TRUE(j.ouverte()) << j.erreur().toStdString();

    // A deliberation row: the jury writes it, the reader may not, by any statement.
    EXPECT_TRUE(s.executer(ligneDeliberation()).contains(kJuryRefus)) << s.executer(ligneDeliberation()).toStdString();
    EXPECT_EQ(j.executer(ligneDeliberation()), "");
    EXPECT_TRUE(s.executer("UPDATE vrelarite.VREL_INSCRIPTION_COMPENSATION SET ICOM_NOTE1 = 20").contains(kJuryRefus));
    EXPECT_TRUE(s.executer("DELETE FROM vrelarite.VREL_INSCRIPTION_COMPENSATION").contains(kJuryRefus));
    EXPECT_EQ(s.valeur("SELECT ICOM_NOTE1 FROM vrelarite.VREL_INSCRIPTION_COMPENSATION").toDouble(), 12.0) << "the reader reads it";
    EXPECT_EQ(j.executer("UPDATE vrelarite.VREL_INSCRIPTION_COMPENSATION SET ICOM_NOTE1 = 14"), "");

    // It gives itself no right, makes no login, reads no hash, touches no table of the owner.
    EXPECT_NE(s.executer("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_BILAN = 'A'"), "");
    EXPECT_NE(s.executer("INSERT INTO vrelarite.VREL_DROIT_LOGIN (DLOG_LOGIN, DLOG_VALIDE) VALUES ('intrus', 'O')"), "");
    EXPECT_NE(s.executer("SELECT CPT_HASH FROM palst.PALST_COMPTE"), "");
    EXPECT_EQ(s.executer("SELECT CPT_LOGIN FROM palst.PALST_COMPTE"), "");
    EXPECT_NE(s.executer("UPDATE palst.PALST_COMPTE SET CPT_LOGIN = CPT_LOGIN"), "");
    proprietaire->exec("CREATE TABLE vrelarite.NOTES_DU_PROPRIETAIRE (X INTEGER)");
    EXPECT_NE(s.executer("SELECT * FROM vrelarite.NOTES_DU_PROPRIETAIRE"), "");
    EXPECT_NE(s.executer("DROP TABLE vrelarite.VREL_INSCRIPTION_COMPENSATION"), "");
    EXPECT_NE(s.executer("CREATE TABLE vrelarite.AUTRE (X INTEGER)"), "");
    EXPECT_NE(s.executer("ALTER TABLE vrelarite.VREL_INSCRIPTION_COMPENSATION DISABLE ROW LEVEL SECURITY"), "");
    EXPECT_NE(s.executer(QString("GRANT %1 TO %2").arg(orvanel::roleDesUtilisateurs(*proprietaire), lecteur)), "") << "no admin option";

    // The audit: the server names who wrote, whatever the client says; nobody changes it.
    EXPECT_EQ(s.executer("INSERT INTO vrelarite.VREL_DROIT_MOUCHARD (DLOG_KEY, DMOU_OPERATION, DMOU_TABLE) VALUES (?, 'AJOUTER', 'X')",
                         {faculty.agent}),
              "");
    EXPECT_EQ(proprietaire->rows("SELECT m.DMOU_UTILISATEUR, l.DLOG_LOGIN FROM vrelarite.VREL_DROIT_MOUCHARD m "
                                 "LEFT JOIN vrelarite.VREL_DROIT_LOGIN l ON l.DLOG_KEY = m.DLOG_KEY WHERE m.DMOU_TABLE = 'X'"),
              (QList<QVariantList>{{lecteur, lecteur}}));
    EXPECT_NE(s.executer("UPDATE vrelarite.VREL_DROIT_MOUCHARD SET DMOU_TABLE = 'Y'"), "");
    EXPECT_NE(s.executer("DELETE FROM vrelarite.VREL_DROIT_MOUCHARD"), "");
    EXPECT_NE(j.executer("DELETE FROM vrelarite.VREL_DROIT_MOUCHARD"), "");
}

// The jury's own procedure, called on the login's own connection as the program would.
TEST_F(DroitsServeurTest, LaProcedureDuJuryRefuseUnLoginSansLeDroitDuJury)
{
    const auto appeler = [&](const QString& login) {
        database::ConnectionSettings s = reglages;
        s.user = login;
        s.password = "mdp-" + login;
        database::Database base(s, orvanel::standardModel(), {}, database::SchemaMode::Expect);
        database::ProcedureRunner runner(base, orvanel::standardProcedures());
        const QString semestre = QStringLiteral("%1$%2$30$0$2$12,5$1$$1$$").arg(idipl).arg(mrs1);
        const QString compensation = QStringLiteral("%1$1$45,00$Admis$$").arg(idipl);
        return runner.call("pLmdInsBpv", {{"bilsession", 1}, {"isemchaine", semestre}, {"iuechaine", ""}, {"iecchaine", ""},
                                          {"icochaine", compensation}, {"fannkey", faculty.anneeCourante}});
    };
    const auto refus = appeler(lecteur);
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith(kJuryRefus)) << refus.error.toStdString();
    EXPECT_TRUE(proprietaire->rows("SELECT 1 FROM vrelarite.VREL_INSCRIPTION_COMPENSATION").isEmpty());
    const auto accepte = appeler(jury);
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_INSCRIPTION_COMPENSATION").value(0).value(0).toInt(), 1);
}

// Every session of a login, not only the program's, waits for another user's lock and runs within
// the program's limits: the grant command sets them on the server for the login it makes, the
// upgrade for the logins made before.
TEST_F(DroitsServeurTest, UneSessionDUnLoginALesDelaisDuProgramme)
{
    QString sortie;
    QTextStream messages(&sortie);
    ASSERT_EQ(orvanel::runGrant({"orvanel", "--grant", createur, "--diploma", "LINF", "--level", "1", "--rights", "bilan"}, messages, *proprietaire), 0)
        << sortie.toStdString();
    QByteArray motDePasse = ("mdp-" + createur).toUtf8();
    orvanel::definirMotDePasseServeur(*proprietaire, createur, motDePasse);
    {
        Session c(reglages, createur, "mdp-" + createur);
        ASSERT_TRUE(c.ouverte()) << c.erreur().toStdString();
        EXPECT_EQ(c.valeur("SELECT current_setting('lock_timeout')").toString(), "5s");
        EXPECT_EQ(c.valeur("SELECT current_setting('statement_timeout')").toString(), "2min");
    }
    {
        // Made before, without the command.
        Session j(reglages, jury, "mdp-" + jury);
        ASSERT_TRUE(j.ouverte()) << j.erreur().toStdString();
        EXPECT_EQ(j.valeur("SELECT current_setting('lock_timeout')").toString(), "0");
    }
    qputenv("ORVANEL_DB_PASSWORD", qgetenv("PGPASSWORD"));
    const int code = orvanel::runUpgradeDatabase({"orvanel", "--upgrade-database", "--url", adresse}, messages);
    qunsetenv("ORVANEL_DB_PASSWORD");
    messages.flush();
    ASSERT_EQ(code, 0) << sortie.toStdString();
    Session j(reglages, jury, "mdp-" + jury);
    EXPECT_EQ(j.valeur("SELECT current_setting('lock_timeout')").toString(), "5s");
    EXPECT_EQ(j.valeur("SELECT current_setting('statement_timeout')").toString(), "2min");
}

TEST_F(DroitsServeurTest, UnMauvaisMotDePasseNOuvreRien)
{
    // The owner's command sets only the password of a login of the application.
    for (const QString role : {QStringLiteral("postgres"), orvanel::roleDesUtilisateurs(*proprietaire), QStringLiteral("personne")}) {
        QByteArray mdp("x");
        EXPECT_THROW(orvanel::definirMotDePasseServeur(*proprietaire, role, mdp), database::DatabaseError) << role.toStdString();
    }
    Session s(reglages, lecteur, "faux");
    EXPECT_FALSE(s.ouverte());
    Session inconnu(reglages, "personne", "mdp");
    EXPECT_FALSE(inconnu.ouverte());
}

} // namespace
