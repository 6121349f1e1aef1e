// On the shared database the procedures know their caller by his login: the diploma-level
// exemption asks the right of the validation (a login listed in VREL_MORVA_VAE), and an exemption
// passes under the caller's own jury minutes but not under another login's.
#include "LoginServeur.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// The owner's connection, proprietaire, prepares the data and reads it back, while the procedures
// are called through appeler() under the login being tested. SetUp enrols one student in semester
// 1, and both tests work on that enrolment through idipl.
class VaeDroitsServeurTest : public ::testing::Test, public MaquetteBilan, protected LoginServeur {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so nothing below runs without a server, and the
        // test body is skipped too.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("vae");
        charger(*proprietaire, faculty);
        // Code 13 is added only when the loaded data lacks it, so the table never gets a second
        // row for that key.
        if (proprietaire->rows("SELECT 1 FROM vrelarite.VREL_CONSTANTE_DISPENSE WHERE CDIS_KEY = 13").isEmpty())
            proprietaire->insertRow("VrelConstanteDispense", {{"cdisKey", 13}, {"cdisLibelle", "V.A.E."}});
        idipl = inscrireAuSemestre1(*proprietaire, faculty, 53001, "CANDIDE");
    }

    database::CallOutcome diplome()
    {
        // The key sent is another's: the server trusts its own login, not the argument.
        return appeler("pLmdUpdIdiplomeDispense", testing_support::avecVersions(*proprietaire, "pLmdUpdIdiplomeDispense", {{"idiplnumero", idipl}, {"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1},
                                                   {"ietuddispense", 13}, {"ietudmention1", 2}, {"ietudmoyenne1", 12.5},
                                                   {"fannkey", faculty.anneeCourante}, {"dlogkey", faculty.autreAgent}}));
    }
    // Sends the other agent's key, as diplome() does. If the argument counted, the lock tests
    // would come out reversed: autreAgent's minutes would let the call pass and the login's own
    // would stop it.
    database::CallOutcome semestre()
    {
        return appeler("pLmdUpdIsemestreDispense", testing_support::avecVersions(*proprietaire, "pLmdUpdIsemestreDispense", {{"idiplnumero", idipl}, {"mrsemkey", mrs1}, {"msemordre", 1}, {"imrsemdispense", 13},
                                                    {"imrsemsession1", 14}, {"imrsemobtention", "VAE"}, {"fannkey", faculty.anneeCourante},
                                                    {"dlogkey", faculty.autreAgent}}));
    }
    // Old locks are deleted first, so a second call replaces the holder instead of adding one. The
    // fixed start time is what the refusal prints as 20/06/2025 09:30.
    void verrou(qlonglong agent, const char* client)
    {
        proprietaire->exec("DELETE FROM vrelarite.VREL_BILAN_LOCK");
        proprietaire->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs1}, {"fannKey", faculty.anneeCourante},
                                                  {"dlogKey", agent}, {"blokClient", client},
                                                  {"blokDebut", QDateTime(QDate(2025, 6, 20), QTime(9, 30))}});
    }

    qlonglong idipl = 0;
};

TEST_F(VaeDroitsServeurTest, LaDispenseDuDiplomeDemandeLeDroitVae)
{
    const auto refus = diplome();
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits pour V.A.E. !")) << refus.error.toStdString();
    // toInt() would turn a NULL into 0, which is also a stored code, so COALESCE maps it to -1 to
    // show that nothing was written.
    EXPECT_EQ(proprietaire->rows("SELECT COALESCE(IETUD_DISPENSE, -1) FROM vrelarite.VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {idipl}).first().value(0).toInt(), -1);

    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_MORVA_VAE"}, {"paramValue", login}});
    const auto accepte = diplome();
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT IETUD_DISPENSE FROM vrelarite.VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {idipl}).first().value(0).toInt(), 13);
}

TEST_F(VaeDroitsServeurTest, SonProprePVNeLArretePasCeluiDUnAutreOui)
{
    // The right is granted first, so a refusal below can only come from the lock.
    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_MORVA_VAE"}, {"paramValue", login}});
    verrou(faculty.autreAgent, "mmartin");
    for (const auto& r : {semestre(), diplome()})
        EXPECT_TRUE(r.error.startsWith("ORA-20740: Deliberation en cours : P.V. tenu par mmartin depuis le 20/06/2025 09:30 !")) << r.error.toStdString();

    verrou(faculty.agent, login.toLatin1().constData());
    for (const auto& r : {semestre(), diplome()})
        EXPECT_TRUE(r.ok) << r.error.toStdString();
}

} // namespace
