// A shared database with two logins: the server itself refuses what the windows would refuse,
// whatever road the write takes (a procedure, or SQL typed in the login's own session).
#include "database/core/TextesMultilingues.h"
#include "MaquetteBilan.h"
#include "SessionServeur.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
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

// Opens a PostgreSQL database as several logins holding different rights and checks which writes
// the server itself accepts or refuses. The first fixture loads the data through the owner's
// connection, installs the rights, then makes the logins; each test opens sessions on those
// logins, tries statements or procedure calls, and checks the stored rows, mostly through the
// owner. The derived fixture adds a login and a student of another diploma, and repeats one set of
// writes from sessions that disguise themselves. A refusal by the rights checks is recognised by
// the text below; where PostgreSQL's own privileges may answer first, a test asks only for a
// non-empty error.
const QString kJuryRefus = QStringLiteral("ORA-20100: Vous n'avez pas les droits !");

// The owner's connection stays open for the whole test, to prepare rows and to read back what the
// logins really changed. The logins have no connection here: each test opens its own from a copy
// of the settings, so what it sees depends on the rights at that moment.
class DroitsServeurTest : public ::testing::Test, public MaquetteBilan {
protected:
    // The order matters: data first, then the server's rights, then the rows describing the
    // reader, and last the server logins with their passwords. The student is registered at the
    // end, by the owner, so each test starts with a registration but no deliberation row.
    void SetUp() override
    {
        // The skip leaves this method at once, with the owner's connection still null. A derived
        // fixture goes on after calling this one, so it has to test for the skip itself.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        // PostgreSQL roles belong to the whole server and not to one database, so names alone
        // would clash between runs. Eight hexadecimal characters of a UUID keep them apart, as in
        // "jury3f9a01bc"; other tests take the same suffix back by dropping the four letters of
        // "jury".
        const QString jeton = QUuid::createUuid().toString(QUuid::Id128).left(8);
        jury = QStringLiteral("jury") + jeton;
        lecteur = QStringLiteral("lecteur") + jeton;
        createur = QStringLiteral("createur") + jeton;
        adresse = testing_support::emptyPostgresAddress(orvanel::standardModel());
        // The address must be one that can be parsed, as the result is dereferenced unchecked. The
        // owner's password comes from the environment, and the address is kept as a string for the
        // upgrade command, which is given it again.
        reglages = *database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD"));
        proprietaire = std::make_unique<database::Database>(reglages, orvanel::standardModel());
        // The fixture gives its main agent the jury's login name, so faculty.agent is the key the
        // audit is expected to show for the jury's sessions.
        faculty = testing_support::loadFacultyFixture(*proprietaire, jury);
        charger(*proprietaire, faculty);
        orvanel::preparerDroitsServeur(*proprietaire);
        // The reader: the curriculum of the same diploma year, no jury right.
        const QVariant cle = proprietaire->insertRow("VrelDroitLogin", {{"dlogLogin", lecteur}, {"dlogValide", "O"}});
        // Only the curriculum right is "A"; the jury, registration and examination rights are "N".
        // As the year and the diploma are the right ones, a refusal met by this login comes from
        // the kind of right it lacks and not from a row out of its reach.
        proprietaire->insertRow("VrelDroitDiplome", {{"dlogKey", cle}, {"fannKey", faculty.anneeCourante}, {"fhabKey", faculty.habLicenceInfo1},
                                                     {"ddipMaquettes", "A"}, {"ddipBilan", "N"}, {"ddipIpedagogiques", "N"}, {"ddipExamens", "N"}});
        for (const QString& login : {jury, lecteur}) {
            // The server login is made after the rows that describe it. Its password is "mdp-"
            // followed by its name, a rule the tests rely on to build the password again when they
            // open a session.
            orvanel::creerLoginServeur(*proprietaire, login);
            QByteArray motDePasse = ("mdp-" + login).toUtf8();
            orvanel::definirMotDePasseServeur(*proprietaire, login, motDePasse);
        }
        idipl = inscrireAuSemestre1(*proprietaire, faculty, 42, "NEVEU");
    }

    // Gives the insertion as plain text with its numbers already in place, so that the very same
    // statement can be tried by a login that must be refused and then by one that must succeed. It
    // depends on idipl, hence on a finished SetUp.
    QString ligneDeliberation() const
    {
        return QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_COMPENSATION (IDIPL_NUMERO, MRSEM_KEY, MCOM_NIVEAU, FANN_KEY, ICOM_NOTE1) "
                              "VALUES (%1, %2, 'S1', %3, 12)")
            .arg(idipl)
            .arg(mrs1)
            .arg(faculty.anneeCourante);
    }

    QString jury, lecteur, createur, adresse;
    // Holds the owner's user and password. Code that connects as a login copies it and replaces
    // both, leaving this one unchanged for the next connection.
    database::ConnectionSettings reglages;
    // A pointer because the connection can only be made once SetUp knows that a server is
    // configured; it stays null when the test is skipped.
    std::unique_ptr<database::Database> proprietaire;
    testing_support::Faculty faculty;
    qlonglong idipl = 0;
};

// The statements build on one another. The reader's insertion is tried on an empty table, then the
// jury inserts the row, and only then does the reader try to change and delete it: without that
// row, both statements would find nothing to touch and prove nothing.
TEST_F(DroitsServeurTest, LeServeurRefuseCeQueLesFenetresRefusent)
{
    Session s(reglages, lecteur, "mdp-" + lecteur);
    ASSERT_TRUE(s.ouverte()) << s.erreur().toStdString();
    Session j(reglages, jury, "mdp-" + jury);
    ASSERT_TRUE(j.ouverte()) << j.erreur().toStdString();

    // A deliberation row: the jury writes it, the reader may not, by any statement.
    EXPECT_TRUE(s.executer(ligneDeliberation()).contains(kJuryRefus)) << s.executer(ligneDeliberation()).toStdString();
    // An empty text from executer means that the statement succeeded; otherwise it is the server's
    // error.
    EXPECT_EQ(j.executer(ligneDeliberation()), "");
    EXPECT_TRUE(s.executer("UPDATE vrelarite.VREL_INSCRIPTION_COMPENSATION SET ICOM_NOTE1 = 20").contains(kJuryRefus));
    EXPECT_TRUE(s.executer("DELETE FROM vrelarite.VREL_INSCRIPTION_COMPENSATION").contains(kJuryRefus));
    // Reading 12 proves two things: the reader may see the row, and neither its change to 20 nor
    // its deletion left a trace.
    EXPECT_EQ(s.valeur("SELECT ICOM_NOTE1 FROM vrelarite.VREL_INSCRIPTION_COMPENSATION").toDouble(), 12.0) << "the reader reads it";
    EXPECT_EQ(j.executer("UPDATE vrelarite.VREL_INSCRIPTION_COMPENSATION SET ICOM_NOTE1 = 14"), "");

    // It gives itself no right, makes no login, reads no hash, touches no table of the owner.
    EXPECT_NE(s.executer("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_BILAN = 'A'"), "");
    // From here any error will do, since the server's ordinary privileges may refuse before the
    // application's own check has a chance to speak.
    EXPECT_NE(s.executer("INSERT INTO vrelarite.VREL_DROIT_LOGIN (DLOG_LOGIN, DLOG_VALIDE) VALUES ('intrus', 'O')"), "");
    EXPECT_NE(s.executer("SELECT CPT_HASH FROM palst.PALST_COMPTE"), "");
    // Read together with the line above, this shows that the hash column alone causes that
    // refusal: the login name in the same table stays readable.
    EXPECT_EQ(s.executer("SELECT CPT_LOGIN FROM palst.PALST_COMPTE"), "");
    // The column is set to its own value, so the refusal cannot depend on a value having changed.
    EXPECT_NE(s.executer("UPDATE palst.PALST_COMPTE SET CPT_LOGIN = CPT_LOGIN"), "");
    // The owner makes this table after the rights were installed, so it shows that a table added
    // later is not opened to the logins by default.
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
    // The reader sent faculty.agent, the jury's key, yet both columns name the reader: the user
    // name was filled in by the server, and the key was replaced by that of the login which really
    // wrote.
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
    // Opens a connection of the login's own and lets it close on return. The versions the
    // procedure expects are read through the owner, so both logins send the same arguments and
    // only their rights can make the results differ.
    const auto appeler = [&](const QString& login) {
        database::ConnectionSettings s = reglages;
        s.user = login;
        s.password = "mdp-" + login;
        database::Database base(s, orvanel::standardModel(), {}, database::SchemaMode::Expect);
        database::ProcedureRunner runner(base, orvanel::standardProcedures());
        // The fields are separated by "$" and marks use a decimal comma. With registration 7 and
        // semester 3 this gives "7$3$30$0$2$12,5$1$$1$$", and the compensation below gives
        // "7$1$45,00$Admis$$".
        const QString semestre = QStringLiteral("%1$%2$30$0$2$12,5$1$$1$$").arg(idipl).arg(mrs1);
        const QString compensation = QStringLiteral("%1$1$45,00$Admis$$").arg(idipl);
        return runner.call("pLmdInsBpv", testing_support::avecVersions(*proprietaire, "pLmdInsBpv",
                                                                       {{"bilsession", 1}, {"isemchaine", semestre}, {"iuechaine", ""}, {"iecchaine", ""},
                                                                        {"icochaine", compensation}, {"fannkey", faculty.anneeCourante}}));
    };
    // The refused call goes first, so that the empty table after it shows nothing was kept, and
    // the single row counted at the end can only be the jury's.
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
    // The fixture only chose this name; the grant command makes the login. The test then sets a
    // password, which it needs to open a session.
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
        // "0" is PostgreSQL's value for no limit. Checking it before the upgrade proves that the 5
        // seconds found afterwards were set by the upgrade and were not there already.
        EXPECT_EQ(j.valeur("SELECT current_setting('lock_timeout')").toString(), "0");
    }
    // The command reads the owner's password from this variable. It is removed right after the
    // call and before the assertion on the result, which could leave the test early and let the
    // password reach later tests of the same process.
    qputenv("ORVANEL_DB_PASSWORD", qgetenv("PGPASSWORD"));
    const int code = orvanel::runUpgradeDatabase({"orvanel", "--upgrade-database", "--url", adresse}, messages);
    qunsetenv("ORVANEL_DB_PASSWORD");
    messages.flush();
    ASSERT_EQ(code, 0) << sortie.toStdString();
    // A new session is needed: settings attached to a role are applied when a session starts, so
    // the one opened before the upgrade could not have shown them.
    Session j(reglages, jury, "mdp-" + jury);
    EXPECT_EQ(j.valeur("SELECT current_setting('lock_timeout')").toString(), "5s");
    EXPECT_EQ(j.valeur("SELECT current_setting('statement_timeout')").toString(), "2min");
}

TEST_F(DroitsServeurTest, UnMauvaisMotDePasseNOuvreRien)
{
    // The owner's command sets only the password of a login of the application.
    for (const QString role : {QStringLiteral("postgres"), orvanel::roleDesUtilisateurs(*proprietaire), QStringLiteral("personne")}) {
        QByteArray mdp("x");
        // Three cases must throw: the server's usual administrator, the role the logins share, and
        // a name this fixture makes no login for. Otherwise the command could change a password
        // outside the application.
        EXPECT_THROW(orvanel::definirMotDePasseServeur(*proprietaire, role, mdp), database::DatabaseError) << role.toStdString();
    }
    // A real login with a wrong password, then an unknown name. The first case needs a server that
    // asks for passwords: under PostgreSQL's "trust" authentication this session would open.
    Session s(reglages, lecteur, "faux");
    EXPECT_FALSE(s.ouverte());
    Session inconnu(reglages, "personne", "mdp");
    EXPECT_FALSE(inconnu.ouverte());
}

} // namespace

// The same session taking the group's role, or putting its own catalogue tables before the
// server's, still writes only what its own login may.
class DetoursServeurTest : public DroitsServeurTest {
protected:
    void SetUp() override
    {
        DroitsServeurTest::SetUp();
        // A skip in the base fixture returns only from the base method. Without this test the
        // lines below would use a null connection.
        if (IsSkipped())
            return;
        // No right is inserted for this login here. Its right on the mathematics licence, which
        // the granted case needs, has to come from the data loaded by the base fixture.
        matheux = QStringLiteral("mmartin");
        orvanel::creerLoginServeur(*proprietaire, matheux);
        QByteArray motDePasse("mdp-mmartin");
        orvanel::definirMotDePasseServeur(*proprietaire, matheux, motDePasse);
        // A student of the mathematics licence, on which the jury login has no right, with a
        // deliberation row.
        idiplMath = proprietaire->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 77}, {"fannKey", faculty.anneeCourante}, {"adrNom", "GAUSS"},
                                                                       {"adrPrenom", "Carl"}, {"fspnKey", faculty.speLicenceMath},
                                                                       {"idiplAnneeSuivie", 1}})
                        .toLongLong();
        // The row uses the same semester key as the computing student's; it is the student's
        // registration that ties it to mathematics. The jury login must therefore be refused
        // because of the student's diploma.
        proprietaire->insertRow("VrelInscriptionCompensation", {{"idiplNumero", idiplMath}, {"mrsemKey", mrs1}, {"mcomNiveau", "S1"},
                                                                 {"fannKey", faculty.anneeCourante}, {"icomNote1", 11}});
    }

    int deliberationsMath() const
    {
        // Counted by the owner, so the result does not depend on what the session under test may
        // see.
        return proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_INSCRIPTION_COMPENSATION WHERE IDIPL_NUMERO = ?", {idiplMath})
            .value(0).value(0).toInt();
    }

    // The three writes on the other diploma, then an audit row that names another user.
    void attaquer(Session& s, bool accorde)
    {
        const QString supprimer = QStringLiteral("DELETE FROM vrelarite.VREL_INSCRIPTION_COMPENSATION WHERE IDIPL_NUMERO = %1").arg(idiplMath);
        // In the refused case the student would move to the computing licence, where the jury
        // login does have its right: a check of the new row alone would let it pass. In the
        // granted case the key is set to the value it already has, so the row is written but stays
        // in place.
        const QString deplacer = QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_ETUDIANT SET FSPN_KEY = %1 WHERE IDIPL_NUMERO = %2")
                                     .arg(accorde ? faculty.speLicenceMath : faculty.speLicenceInfo)
                                     .arg(idiplMath);
        for (const QString& sql : {supprimer, deplacer}) {
            const QString erreur = s.executer(sql);
            if (accorde)
                EXPECT_EQ(erreur, "") << sql.toStdString();
            else
                EXPECT_TRUE(erreur.contains(kJuryRefus)) << sql.toStdString() << " : " << erreur.toStdString();
        }
        // Refused, the row is still there and counts 1; granted, the deletion has removed it and
        // the count is 0. The student's diploma is mathematics either way, because the move was
        // refused or changed nothing.
        EXPECT_EQ(deliberationsMath(), accorde ? 0 : 1);
        EXPECT_EQ(proprietaire->rows("SELECT FSPN_KEY FROM vrelarite.VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {idiplMath}).value(0).value(0).toLongLong(),
                  faculty.speLicenceMath);
        // The key sent is another user's in both cases, and the insertion must succeed. The
        // refusal is not the point here: the caller reads the row afterwards to see whose name it
        // holds.
        const QString autre = accorde ? QString::number(faculty.agent) : QString::number(faculty.autreAgent);
        EXPECT_EQ(s.executer(QStringLiteral("INSERT INTO vrelarite.VREL_DROIT_MOUCHARD (DLOG_KEY, DMOU_OPERATION, DMOU_TABLE) VALUES (%1, 'SUPPRIMER', 'FAUX')").arg(autre)), "");
    }

    QString matheux;
    qlonglong idiplMath = 0;
};

TEST_F(DetoursServeurTest, LeRoleDuGroupeNeDonneAucunDroit)
{
    const QString groupe = orvanel::roleDesUtilisateurs(*proprietaire);
    Session j(reglages, jury, "mdp-" + jury);
    ASSERT_TRUE(j.ouverte()) << j.erreur().toStdString();
    // SET ROLE changes current_user but leaves session_user as it was. A check that looked at
    // current_user would see the shared role instead of the jury login.
    ASSERT_EQ(j.executer(QStringLiteral("SET ROLE %1").arg(groupe)), "");
    // Without this the refusals that follow could come from a session that never changed its role,
    // and would prove nothing about it.
    ASSERT_EQ(j.valeur("SELECT current_user").toString(), groupe);
    attaquer(j, false);
    // The audit names the session's own login, whatever role or key it gave.
    EXPECT_EQ(testing_support::rowsAsText(*proprietaire, "SELECT m.DMOU_UTILISATEUR, m.DLOG_KEY FROM vrelarite.VREL_DROIT_MOUCHARD m WHERE m.DMOU_TABLE = 'FAUX'"),
              QStringList{QStringLiteral("%1|%2").arg(jury).arg(faculty.agent)});

    Session m(reglages, matheux, "mdp-" + matheux);
    ASSERT_TRUE(m.ouverte()) << m.erreur().toStdString();
    ASSERT_EQ(m.executer(QStringLiteral("SET ROLE %1").arg(groupe)), "");
    // This must come last. It deletes the deliberation row the refused session had to leave in
    // place, and adds a second "FAUX" audit row, which the exact comparison above would not
    // accept. It also shows that the shared role does not block a login that has the right.
    attaquer(m, true);
}

TEST_F(DetoursServeurTest, UnCatalogueTemporaireNeDonneAucunDroit)
{
    // An empty table named like the catalogue table that lists role memberships. PostgreSQL looks
    // in the temporary schema first for a table named without its schema, so a check written that
    // way would read this one.
    const QString tableTemporaire = QStringLiteral("CREATE TEMP TABLE pg_auth_members (roleid oid, member oid)");
    {
        Session j(reglages, jury, "mdp-" + jury);
        ASSERT_TRUE(j.ouverte()) << j.erreur().toStdString();
        EXPECT_NE(j.executer(tableTemporaire), "") << "the logins make no temporary table";
    }
    // Even where a session could, the generated checks read the server's catalogue only.
    const QString base = proprietaire->rows("SELECT current_database()").value(0).value(0).toString();
    // Lifts the first barrier on purpose. Otherwise the temporary table could never exist, and the
    // second one, the way the checks name their tables, would go untested.
    proprietaire->exec(QStringLiteral("GRANT TEMPORARY ON DATABASE \"%1\" TO %2").arg(base, orvanel::roleDesUtilisateurs(*proprietaire)));
    Session j(reglages, jury, "mdp-" + jury);
    ASSERT_TRUE(j.ouverte()) << j.erreur().toStdString();
    ASSERT_EQ(j.executer(tableTemporaire), "");
    // Puts the temporary schema first and the server's catalogue last, the most favourable order
    // for the false table.
    ASSERT_EQ(j.executer("SET search_path = pg_temp, vrelarite, pg_catalog"), "");
    attaquer(j, false);
    EXPECT_EQ(testing_support::rowsAsText(*proprietaire, "SELECT m.DMOU_UTILISATEUR, m.DLOG_KEY FROM vrelarite.VREL_DROIT_MOUCHARD m WHERE m.DMOU_TABLE = 'FAUX'"),
              QStringList{QStringLiteral("%1|%2").arg(jury).arg(faculty.agent)});
}

// The registrations right writes the registration columns; marks, mentions, credits and results
// are the jury's.
TEST_F(DroitsServeurTest, LeDroitDesInscriptionsNEcritPasLesResultats)
{
    const QString inscripteur = QStringLiteral("inscr") + jury.mid(4);
    const QVariant cle = proprietaire->insertRow("VrelDroitLogin", {{"dlogLogin", inscripteur}, {"dlogValide", "O"}});
    // Only the registration right is "A", on the same year and diploma as the jury's student, so
    // the refusals below come from the columns written and not from the row.
    proprietaire->insertRow("VrelDroitDiplome", {{"dlogKey", cle}, {"fannKey", faculty.anneeCourante}, {"fhabKey", faculty.habLicenceInfo1},
                                                 {"ddipMaquettes", "N"}, {"ddipBilan", "N"}, {"ddipIpedagogiques", "A"}, {"ddipExamens", "N"}});
    orvanel::creerLoginServeur(*proprietaire, inscripteur);
    QByteArray motDePasse = ("mdp-" + inscripteur).toUtf8();
    orvanel::definirMotDePasseServeur(*proprietaire, inscripteur, motDePasse);
    Session i(reglages, inscripteur, "mdp-" + inscripteur);
    ASSERT_TRUE(i.ouverte()) << i.erreur().toStdString();
    Session j(reglages, jury, "mdp-" + jury);
    ASSERT_TRUE(j.ouverte()) << j.erreur().toStdString();

    const QString semestre = QStringLiteral(" FROM vrelarite.VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = %1").arg(idipl);
    // The same statements serve twice: each must be refused to the registration login, then
    // accepted from the jury. The second pass shows that they are valid SQL and that the right
    // alone explained the refusal.
    const QStringList resultats = {
        ligneDeliberation(),
        QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_COMPENSATION (IDIPL_NUMERO, MRSEM_KEY, MCOM_NIVEAU, FANN_KEY, ICOM_RESULTAT1) "
                       "VALUES (%1, %2, 'S2', %3, 'Admis')").arg(idipl).arg(mrs1).arg(faculty.anneeCourante),
        QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION1 = 19.5, IMRSEM_OBTENTION = 'TB' WHERE IDIPL_NUMERO = %1").arg(idipl),
        QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_POINTS = 30 WHERE IDIPL_NUMERO = %1").arg(idipl),
        QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_ETAT = 1 WHERE IDIPL_NUMERO = %1").arg(idipl),
    };
    for (const QString& sql : resultats)
        EXPECT_TRUE(i.executer(sql).contains(kJuryRefus)) << sql.toStdString();
    // Four empty columns joined by three bars: no mark, mention, credit or state was written by
    // the refused statements.
    EXPECT_EQ(testing_support::rowsAsText(*proprietaire, "SELECT IMRSEM_SESSION1, IMRSEM_OBTENTION, IMRSEM_POINTS, IMRSEM_ETAT" + semestre),
              QStringList{"|||"});
    EXPECT_TRUE(proprietaire->rows("SELECT 1 FROM vrelarite.VREL_INSCRIPTION_COMPENSATION").isEmpty());

    // Through the jury's own procedure, on the login's own connection.
    database::ConnectionSettings s = reglages;
    s.user = inscripteur;
    s.password = "mdp-" + inscripteur;
    {
        database::Database base(s, orvanel::standardModel(), {}, database::SchemaMode::Expect);
        database::ProcedureRunner runner(base, orvanel::standardProcedures());
        const auto refus = runner.call("pLmdInsBpv", testing_support::avecVersions(
                                                         *proprietaire, "pLmdInsBpv",
                                                         {{"bilsession", 1}, {"isemchaine", QStringLiteral("%1$%2$30$0$2$19,5$1$$1$$").arg(idipl).arg(mrs1)},
                                                          {"iuechaine", ""}, {"iecchaine", ""},
                                                          {"icochaine", QStringLiteral("%1$1$45,00$Admis$$").arg(idipl)}, {"fannkey", faculty.anneeCourante}}));
        EXPECT_FALSE(refus.ok);
        EXPECT_TRUE(refus.error.startsWith(kJuryRefus)) << refus.error.toStdString();
    }

    // What registering does still goes through: an exemption with its mark, a scale, a new
    // registration that holds no result.
    EXPECT_EQ(i.executer(QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_DISPENSE = 1, IMRSEM_SESSION1 = 15, IMRSEM_SESSION = 15, "
                                        "IMRSEM_OBTENTION = 'VAE' WHERE IDIPL_NUMERO = %1").arg(idipl)),
              "");
    EXPECT_EQ(i.executer(QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_NOTE_BASE = 20 WHERE IDIPL_NUMERO = %1").arg(idipl)), "");
    // Points and a zero state are accepted when the row is created, whereas the updates of the
    // semester's points and state were refused above.
    EXPECT_EQ(i.executer(QStringLiteral("INSERT INTO vrelarite.VREL_INSCRIPTION_UE (IDIPL_NUMERO, MRUE_KEY, FANN_KEY, IMRUE_SEMESTRE, IMRUE_POINTS, "
                                        "IMRUE_ETAT, IMRUE_DISPENSE) VALUES (%1, %2, %3, 1, 6, 0, 0)")
                             .arg(idipl).arg(mrueUe1).arg(faculty.anneeCourante)),
              "");
    // The login has just created this row itself, yet it may not write a mark in it: having made a
    // row gives no right on its results.
    EXPECT_TRUE(i.executer(QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_UE SET IMRUE_SESSION2 = 8 WHERE IDIPL_NUMERO = %1").arg(idipl)).contains(kJuryRefus));

    // The jury writes them all.
    EXPECT_EQ(j.executer(QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_SEMESTRE SET IMRSEM_DISPENSE = 0, IMRSEM_OBTENTION = NULL WHERE IDIPL_NUMERO = %1").arg(idipl)), "");
    for (const QString& sql : resultats)
        EXPECT_EQ(j.executer(sql), "") << sql.toStdString();
    EXPECT_EQ(j.executer(QStringLiteral("UPDATE vrelarite.VREL_INSCRIPTION_UE SET IMRUE_SESSION2 = 8 WHERE IDIPL_NUMERO = %1").arg(idipl)), "");
}

// Persons, shared texts and processing errors: written by the rights of the windows that write
// them; a person, which other rows name, is never deleted nor renamed by a login.
TEST_F(DroitsServeurTest, LesTablesPartageesSuiventLesDroitsDeLeursFenetres)
{
    const QString sansDroit = QStringLiteral("stat") + jury.mid(4);
    const QVariant cle = proprietaire->insertRow("VrelDroitLogin", {{"dlogLogin", sansDroit}, {"dlogValide", "O"}});
    // The login is valid and holds the statistics right on the right diploma, so it is refused for
    // lacking the rights of the windows concerned, not for being unknown.
    proprietaire->insertRow("VrelDroitDiplome", {{"dlogKey", cle}, {"fannKey", faculty.anneeCourante}, {"fhabKey", faculty.habLicenceInfo1},
                                                 {"ddipMaquettes", "N"}, {"ddipBilan", "N"}, {"ddipIpedagogiques", "N"}, {"ddipExamens", "N"},
                                                 {"ddipStatistiques", "A"}});
    orvanel::creerLoginServeur(*proprietaire, sansDroit);
    QByteArray motDePasse = ("mdp-" + sansDroit).toUtf8();
    orvanel::definirMotDePasseServeur(*proprietaire, sansDroit, motDePasse);
    Session s(reglages, sansDroit, "mdp-" + sansDroit);
    ASSERT_TRUE(s.ouverte()) << s.erreur().toStdString();
    Session l(reglages, lecteur, "mdp-" + lecteur); // the curriculum right on the computing licence
    ASSERT_TRUE(l.ouverte()) << l.erreur().toStdString();
    Session j(reglages, jury, "mdp-" + jury);
    ASSERT_TRUE(j.ouverte()) << j.erreur().toStdString();

    const QString individu = "INSERT INTO palst.PALST_INDIVIDU (NOM_USUEL, PRENOM) VALUES ('INTRUS', 'Ivan')";
    const QString texte = "INSERT INTO palst.PALST_TEXTE_MULTILINGUE (TMU_ORDRE, C_PAYS, C_LANGUE, TMU_TEXTE) VALUES (900, 'FR', 'fr', 'Objectifs')";
    const QString erreur = "INSERT INTO vrelarite.VREL_TRAITEMENT_ERREUR (TERR_OBJET, TERR_MESSAGE) VALUES (42, 'Pas de note')";
    for (const QString& sql : {QStringLiteral("DELETE FROM palst.PALST_PERSONNE WHERE PERS_ID = %1").arg(faculty.persDurand),
                               QStringLiteral("UPDATE palst.PALST_PERSONNE SET PERS_LIBELLE = 'RENOMME'"), individu, texte, erreur})
        EXPECT_TRUE(s.executer(sql).contains(kJuryRefus)) << sql.toStdString() << " : " << s.executer(sql).toStdString();

    // The curriculum right adds an individual through the pickers' procedure, but not the texts of
    // its tracks, which are the texts right's; a text no row names is nobody's.
    const qlonglong parcours = proprietaire->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "TXT"},
                                                                                {"mparLibelle", "Textes"}, {"mparValidite", "O"}})
                                   .toLongLong();
    database::ConnectionSettings r = reglages;
    r.user = lecteur;
    r.password = "mdp-" + lecteur;
    // The objectives, changed from no text.
    const QString objectifs = QStringLiteral("mparobjectifs$%1$$").arg(orvanel::empreinteDeTexte(QString()));
    {
        database::Database base(r, orvanel::standardModel(), {}, database::SchemaMode::Expect);
        database::ProcedureRunner runner(base, orvanel::standardProcedures());
        // Both keys are 0 and the procedure makes the two rows itself. The query further down
        // finds them joined in both directions, the person naming the individual and the
        // individual naming the person.
        const auto cree = runner.call("palstInsIndividuBve", {{"noindividu", 0}, {"persid", 0}, {"insccivilite", "M."}, {"insnomusuel", "LEBLANC"},
                                                              {"insnompatronymique", ""}, {"insprenom", "Paul"}, {"insindactivite", ""},
                                                              {"insindcsituationfamille", ""}});
        EXPECT_TRUE(cree.ok) << cree.error.toStdString();
        const auto textes = runner.call("pLmdUpdMcomplementPar", {{"mparkey", parcours}, {"fannkey", faculty.anneeCourante}, {"cpays", "FR"},
                                                                  {"clangue", "fr"}, {"mparobjectifs", "Objectifs"}, {"textechaine", objectifs}});
        EXPECT_TRUE(textes.error.contains(kJuryRefus)) << textes.error.toStdString();
    }
    // The owner repeats the call just refused, with the same fingerprint of an empty text. It
    // still matches because the refused call stored nothing, and it creates the text the reader
    // tries to change next.
    database::ProcedureRunner owner(*proprietaire, orvanel::standardProcedures());
    ASSERT_TRUE(owner.call("pLmdUpdMcomplementPar", {{"mparkey", parcours}, {"fannkey", faculty.anneeCourante}, {"cpays", "FR"},
                                                      {"clangue", "fr"}, {"mparobjectifs", "Objectifs"}, {"textechaine", objectifs}})
                    .ok);
    EXPECT_EQ(testing_support::rowsAsText(*proprietaire, "SELECT p.PERS_LIBELLE, i.PRENOM FROM palst.PALST_PERSONNE p "
                                                         "JOIN palst.PALST_INDIVIDU i ON i.NO_INDIVIDU = p.PERS_ORDRE WHERE i.PERS_ID = p.PERS_ID"),
              QStringList{"LEBLANC|Paul"});
    EXPECT_TRUE(l.executer(texte).contains(kJuryRefus));
    const qlonglong numero =
        proprietaire->rows("SELECT MPAR_OBJECTIFS FROM vrelarite.VREL_MAQUETTE_COMPLEMENT_PAR WHERE MPAR_KEY = ?", {parcours}).value(0).value(0).toLongLong();
    // An absent number would read as 0, and the update below could then match no row and raise no
    // refusal at all.
    ASSERT_GT(numero, 0);
    // This text is named by a track of the computing licence, where the login has the curriculum
    // right. It is refused all the same, unlike a text nobody names, which was refused above for
    // having no owner.
    EXPECT_TRUE(l.executer(QStringLiteral("UPDATE palst.PALST_TEXTE_MULTILINGUE SET TMU_TEXTE = 'Buts' WHERE TMU_ORDRE = %1").arg(numero)).contains(kJuryRefus));
    // The same insertion that the statistics login was refused, accepted here from the jury.
    EXPECT_EQ(j.executer(erreur), "");
    // Nobody deletes or renames a person.
    for (Session* session : {&l, &j}) {
        EXPECT_TRUE(session->executer(QStringLiteral("DELETE FROM palst.PALST_PERSONNE WHERE PERS_ID = %1").arg(faculty.persDurand)).contains(kJuryRefus));
        EXPECT_TRUE(session->executer("UPDATE palst.PALST_PERSONNE SET PERS_LIBELLE = 'RENOMME'").contains(kJuryRefus));
    }
    // Read by the owner at the end, so it covers the attempts of all three logins.
    EXPECT_EQ(proprietaire->rows("SELECT PERS_LIBELLE FROM palst.PALST_PERSONNE WHERE PERS_ID = ?", {faculty.persDurand}).value(0).value(0).toString(),
              "DURAND");
}
