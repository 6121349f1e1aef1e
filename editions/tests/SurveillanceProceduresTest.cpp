// The invigilators' procedures on each kind of database: an invigilator added once and removed,
// what is refused before anything is written, and on the shared server the examinations right
// re-checked as the call runs.
#include "KVADataBusOC.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Each case runs once per kind of database. The curriculum comes from the MaquetteBilan base,
// whose ec1, mrs1 and inscrireAuSemestre1() are used here without a prefix.
class SurveillanceProceduresTest : public ::testing::TestWithParam<QString>, public MaquetteBilan {
public:
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    testing_support::Faculty faculty;
    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    QVariant eent, pers;

    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        // The order matters: the curriculum is built on the faculty's rows, and the examination
        // below needs the ec1 that this call sets.
        charger(*db, faculty);
        bus.initDataBusWithModel(db.get(), &orvanel::standardProcedures());
        eent = db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", faculty.anneeCourante}, {"eeltCode", "EX1"}, {"eentSemestre", 1},
                                                  {"eentSession", 1}, {"eentEpreuve", 1}, {"eentLibelle", "Partiel"}});
        pers = db->insertRow("PalstPersonne", {{"persLibelle", "GARDE"}, {"persLc", "Paul"}, {"persType", "IND"}, {"temValide", "O"}});
    }
    // Goes through the data bus as a window would, so a refusal gives false and also raises an
    // alert, which the test must have announced beforehand.
    bool appeler(const char* procedure, const QVariant& p, const QVariant& e)
    {
        return bus.executerProcedure(QLatin1String(procedure), {{"persid", p}, {"eentkey", e}});
    }
    // Counts the whole table, not one examination's rows, so a row written under a wrong key would
    // show too.
    int surveillants() { return db->rows("SELECT COUNT(*) FROM VREL_EXAMEN_SURVEILLANT").value(0).value(0).toInt(); }
};

TEST_P(SurveillanceProceduresTest, AjoutUniqueEtRetrait)
{
    ASSERT_TRUE(appeler("pLmdInsEsurveillant", pers, eent));
    EXPECT_EQ(surveillants(), 1);
    // The view of the list counts him and names him.
    const auto ligne = db->rows("SELECT EENT_NB_SURVEILLANTS, EENT_NB_RESERVATIONS, FSPN_KEY, FHAB_NIVEAU FROM V_VREL_EXAMEN_SURVEILLANCE WHERE EENT_KEY = ?",
                                {eent});
    // ASSERT stops the test here if the row is missing, as the lines below read ligne[0] without a
    // check.
    ASSERT_EQ(ligne.size(), 1) << "one diploma year holds the element in semester 1";
    EXPECT_EQ(ligne[0].value(0).toInt(), 1);
    EXPECT_EQ(ligne[0].value(1).toInt(), 0);
    EXPECT_EQ(ligne[0].value(2).toLongLong(), faculty.speLicenceInfo);
    EXPECT_EQ(ligne[0].value(3).toInt(), 1);
    EXPECT_EQ(db->rows("SELECT PERS_IDENTITE FROM V_VREL_EXAMEN_SURVEILLANTS").value(0).value(0).toString(), "GARDE Paul");
    // A room booked: one convocation, naming the invigilator and the room.
    const QVariant salle = db->insertRow("PalstSalles", {{"batAbrev", "BAT-A"}, {"salPorte", "A101"}});
    db->insertRow("VrelExamenReservation", {{"eentKey", eent}, {"salNumero", salle}});
    // One invigilator and one booked room give a single row. The view builds the place from the
    // building and the door: "BAT-A" and "A101" become "BAT-A A101".
    const auto convocation = db->rows("SELECT PERS_IDENTITE, LOCALISATION, MEC_CODE FROM V_VREL_EXAMEN_CONVOCATION WHERE EENT_KEY = ?", {eent});
    ASSERT_EQ(convocation.size(), 1);
    EXPECT_EQ(convocation[0].value(0).toString(), "GARDE Paul");
    EXPECT_EQ(convocation[0].value(1).toString(), "BAT-A A101");
    EXPECT_EQ(convocation[0].value(2).toString(), "EC1");
    EXPECT_EQ(db->rows("SELECT EENT_NB_RESERVATIONS FROM V_VREL_EXAMEN_SURVEILLANCE WHERE EENT_KEY = ?", {eent}).value(0).value(0).toInt(), 1);

    // Each case has one thing wrong. A null person is answered like an unknown one. In the last
    // case the person does not invigilate examination 999999 either, yet the message is about the
    // examination, so that check comes before the one on the invigilator.
    const struct {
        const char* procedure;
        QVariant personne, examen;
        const char* message;
    } refus[] = {
        {"pLmdInsEsurveillant", pers, eent, "Deja SURVEILLANT de cet EXAMEN"},
        {"pLmdInsEsurveillant", 999999, eent, "Surveillant inconnu"},
        {"pLmdInsEsurveillant", QVariant(), eent, "Surveillant inconnu"},
        {"pLmdInsEsurveillant", pers, 999999, "Examen inconnu"},
        {"pLmdDelEsurveillant", pers, 999999, "Examen inconnu"},
    };
    for (const auto& r : refus) {
        SCOPED_TRACE(r.message);
        // The alert is announced before the call and verified inside the loop, so a missing
        // message is reported under the case that should have raised it.
        alerts.expect("ERREUR...", QLatin1String(r.message));
        EXPECT_FALSE(appeler(r.procedure, r.personne, r.examen));
        alerts.verify();
        // Still the one row from the first call: a refused insertion adds nothing, and a refused
        // removal takes nothing away.
        EXPECT_EQ(surveillants(), 1);
    }

    ASSERT_TRUE(appeler("pLmdDelEsurveillant", pers, eent));
    EXPECT_EQ(surveillants(), 0);
    // Removal is not silent when there is nothing to remove: a second identical call is refused
    // with its own message.
    alerts.expect("ERREUR...", "Pas SURVEILLANT de cet EXAMEN");
    EXPECT_FALSE(appeler("pLmdDelEsurveillant", pers, eent));
    alerts.verify();
}

// The registration lists' views read the same rows on both databases.
TEST_P(SurveillanceProceduresTest, LesVuesDesListes)
{
    // The view is filtered by speciality, not by track, so an element shared by two tracks could
    // come out twice; the test wants it once.
    const auto ec = db->rows("SELECT MEC_CODE FROM V_VREL_MAQUETTE_EC_FAST WHERE FSPN_KEY = ? AND MSEM_ORDRE = 1 AND FANN_KEY = ?",
                             {faculty.speLicenceInfo, faculty.anneeCourante});
    ASSERT_EQ(ec.size(), 1) << "once, though two tracks hold it";
    EXPECT_EQ(ec[0].value(0).toString(), "EC1");
    const qlonglong i = inscrireAuSemestre1(*db, faculty, 71001, "MARTIN");
    // The year's result code is set by hand. The view then gives it back unchanged as
    // IDIPL_RESULTAT, here "D", ahead of any result of the semester.
    db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET RES_CODE = 'D' WHERE IDIPL_NUMERO = ?", {i});
    const auto inscrit = db->rows("SELECT ETUD_NUMERO, ETUD_LIBELLE, RES_CODE, IDIPL_RESULTAT FROM V_VREL_INSCRITS_SEMESTRE WHERE MRSEM_KEY = ?", {mrs1});
    ASSERT_EQ(inscrit.size(), 1);
    EXPECT_EQ(inscrit[0].value(0).toInt(), 71001);
    EXPECT_EQ(inscrit[0].value(1).toString(), "MARTIN Jean");
    EXPECT_EQ(inscrit[0].value(2).toString(), "D");
    EXPECT_EQ(inscrit[0].value(3).toString(), "D");

    // Without a result code of the year, the semester's result once the jury validated it.
    db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET RES_CODE = NULL WHERE IDIPL_NUMERO = ?", {i});
    // Writes the semester's result, then reads what the view makes of it. The value stays in the
    // row, so each call starts from the state left by the last one and the order of the checks
    // below counts.
    const auto resultat = [&](const QVariant& obtention) {
        db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_OBTENTION = ? WHERE IDIPL_NUMERO = ?", {obtention, i});
        return db->rows("SELECT IDIPL_RESULTAT FROM V_VREL_INSCRITS_SEMESTRE WHERE MRSEM_KEY = ?", {mrs1}).value(0).value(0);
    };
    // No VREL_BILAN_CALCUL row exists yet for this semester, so "AB" is stored but the view does
    // not show it.
    EXPECT_TRUE(foundation::isEmptyValue(resultat("AB"))) << "saved, not validated";
    // From here on the semester counts as validated: this row matches the student's speciality,
    // semester link and year, with state 1. The checks below depend on it.
    db->insertRow("VrelBilanCalcul", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", faculty.anneeCourante}, {"bcalEtat", 1}});
    EXPECT_EQ(resultat("AB").toString(), "Admis") << "a mention without a label";
    // The same stored "AB" now reads differently, so the view takes the label from the mentions
    // table at each reading: "Admis" without one, "Admis - Assez Bien" with it.
    db->exec("UPDATE VREL_CONSTANTE_MENTION SET CMEN_LIBELLE = 'Assez Bien' WHERE CMEN_CODE = 'AB'");
    EXPECT_EQ(resultat("AB").toString(), "Admis - Assez Bien");
    EXPECT_EQ(resultat("Aj").toString(), QString::fromUtf8("Ajourné"));
    EXPECT_EQ(resultat("RC").toString(), "Admis par compensation");
    // Even for a validated semester, a student with no stored result gets an empty one, not a
    // failure.
    EXPECT_TRUE(foundation::isEmptyValue(resultat(QVariant()))) << "no result of his own";
}

// The kind of database becomes the end of the test's name, so the names must be unique and use
// only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Backends, SurveillanceProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

// On the shared server, a login without the examinations right on the diploma year is refused.
TEST(SurveillanceDroitsServeurTest, LeDroitDesExamensEstVerifieAuServeur)
{
    // SQLite has no logins of its own, so the check makes sense only on PostgreSQL; without a
    // server the test is skipped, not failed.
    if (!testing_support::postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server configured";
    // PostgreSQL roles belong to the whole server, not to one database, so a fixed name could
    // collide with a role left by another run. Eight hexadecimal digits make it differ.
    const QString login = QStringLiteral("surv") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const auto reglages = *database::settingsFromAddress(testing_support::emptyPostgresAddress(orvanel::standardModel()), qEnvironmentVariable("PGPASSWORD"));
    database::Database proprietaire(reglages, orvanel::standardModel());
    // The faculty is loaded for the login under test, while this connection remains the owner's.
    const auto faculty = testing_support::loadFacultyFixture(proprietaire, login);
    MaquetteBilan maquette;
    maquette.charger(proprietaire, faculty);
    const QVariant eent = proprietaire.insertRow("VrelExamenEntete", {{"mecKey", maquette.ec1}, {"fannKey", faculty.anneeCourante}, {"eeltCode", "EX1"},
                                                                       {"eentSemestre", 1}, {"eentSession", 1}});
    const QVariant pers = proprietaire.insertRow("PalstPersonne", {{"persLibelle", "GARDE"}, {"persType", "IND"}, {"temValide", "O"}});
    orvanel::preparerDroitsServeur(proprietaire);
    // The login has to exist before a password can be set for it. The password must match the one
    // that appeler builds again from the login.
    orvanel::creerLoginServeur(proprietaire, login);
    QByteArray motDePasse = ("mdp-" + login).toUtf8();
    orvanel::definirMotDePasseServeur(proprietaire, login, motDePasse);
    // Opens a new connection under the restricted login for each call, so the procedure runs with
    // that login's rights and not the owner's. The runner is used directly, without the bus: the
    // error comes back in the result and no alert is raised.
    auto appeler = [&](const char* procedure) {
        database::ConnectionSettings s = reglages;
        s.user = login;
        s.password = "mdp-" + login;
        database::Database base(s, orvanel::standardModel(), {}, database::SchemaMode::Expect);
        database::ProcedureRunner runner(base, orvanel::standardProcedures());
        return runner.call(QLatin1String(procedure), {{"persid", pers}, {"eentkey", eent}});
    };
    // Counted through the owner's connection, so the figure does not depend on what the restricted
    // login may read.
    auto compter = [&] { return proprietaire.rows("SELECT COUNT(*) FROM vrelarite.VREL_EXAMEN_SURVEILLANT").value(0).value(0).toInt(); };

    // The right is changed between calls while the login stays the same, so the different answers
    // can come only from the value read when the procedure runs.
    proprietaire.exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo1});
    const auto refus = appeler("pLmdInsEsurveillant");
    EXPECT_FALSE(refus.ok);
    // Only the start of the message is compared, as the server may add text after it.
    EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << refus.error.toStdString();
    EXPECT_EQ(compter(), 0);

    // With "A" the same call, by the same login and with the same keys, goes through and writes
    // the row.
    proprietaire.exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'A' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo1});
    const auto ajout = appeler("pLmdInsEsurveillant");
    EXPECT_TRUE(ajout.ok) << ajout.error.toStdString();
    EXPECT_EQ(compter(), 1);

    proprietaire.exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo1});
    // Removal needs the right as much as insertion does: once it is withdrawn, the row added above
    // must still be there.
    EXPECT_FALSE(appeler("pLmdDelEsurveillant").ok);
    EXPECT_EQ(compter(), 1);
}

} // namespace
