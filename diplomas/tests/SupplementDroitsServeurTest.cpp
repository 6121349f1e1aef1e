// On the shared database, the supplement's rubric texts are saved, and its work rows written, only
// by the logins listed for the supplement, checked by the procedure as it runs.
#include "VersionsEnregistrees.h"
#include "LoginServeur.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

namespace {

// Rows are prepared and counted through proprietaire, while the procedures under test are run with
// appeler. Each test makes the same call twice, and what changes in between is the VREL_SUPPLEMENT
// parameter.
class SupplementDroitsServeurTest : public ::testing::Test, public MaquetteBilan, protected LoginServeur {
protected:
    void SetUp() override
    {
        // These tests need a real server with logins, so they are skipped where no PostgreSQL is
        // configured.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        // Comes before charger, which works on the connection proprietaire points to.
        ouvrirServeur("suppl");
        charger(*proprietaire, faculty);
        // Starts with no login listed at all; otherwise the first call of each test could succeed
        // and the refusal would not be tested.
        proprietaire->exec(QStringLiteral("DELETE FROM %1 WHERE PARAM_KEY = 'VREL_SUPPLEMENT'").arg(proprietaire->tableFor("Parametres")));
    }

    // Saves the two texts "Licence" and the keys around them for one track and year. The arguments
    // are rebuilt at each call, textechaine included, so the second attempt does not reuse
    // anything worked out before the refusal.
    database::CallOutcome enregistrer()
    {
        QVariantMap a{{"fspnkey", faculty.speLicenceInfo}, {"fhabniveau", 1}, {"mparkey", general}, {"fannkey", faculty.anneeCourante},
                      {"cpays", "FR"}, {"clangue", "FR"}, {"fsup21", "Licence"}};
        // Added last because textesCharges receives the map itself and needs the other arguments
        // already in it.
        a.insert("textechaine", testing_support::textesCharges(*proprietaire, {"VrelFormationSupplement"},
                                                               {{"fspnKey", faculty.speLicenceInfo}, {"fhabNiveau", 1}, {"mparKey", general},
                                                                {"fannKey", faculty.anneeCourante}},
                                                               "FR", "FR", a));
        return appeler("pLmdUpdFsupplement", a);
    }
    int lignes() { return proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_FORMATION_SUPPLEMENT").value(0).value(0).toInt(); }
};

TEST_F(SupplementDroitsServeurTest, OnlyTheLoginsListedForTheSupplementSaveItsTexts)
{
    // The refusal must leave the table empty as well as return the error. The message is compared
    // by its beginning, so text that follows it does not matter.
    const auto refus = enregistrer();
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << refus.error.toStdString();
    EXPECT_EQ(lignes(), 0);

    // The login is listed in capitals here and as it stands in the other test; both spellings must
    // be accepted.
    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_SUPPLEMENT"}, {"paramValue", login.toUpper()}});
    const auto accepte = enregistrer();
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_EQ(lignes(), 1);
}

TEST_F(SupplementDroitsServeurTest, OnlyTheLoginsListedForTheSupplementWriteItsWorkRows)
{
    // One student with one unit: the accepted call, which asks for units, then has exactly one row
    // to write.
    const qlonglong i = inscrireAuSemestre1(*proprietaire, faculty, 101, "MARTIN");
    proprietaire->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"fannKey", faculty.anneeCourante}, {"imrueSemestre", 1}});
    // The work rows are kept under a login key, so the key of the login making the call is looked
    // up rather than assumed. The column is lowered before it is compared with login.
    const qlonglong dlog = proprietaire->rows(QStringLiteral("SELECT DLOG_KEY FROM %1 WHERE lower(DLOG_LOGIN) = ?").arg(proprietaire->tableFor("VrelDroitLogin")),
                                              {login}).value(0).value(0).toLongLong();
    const QVariantMap a{{"dlogkey", dlog}, {"xsupsession", "S1"}, {"fannkey", faculty.anneeCourante}, {"fspnkey", faculty.speLicenceInfo},
                        {"idiplanneesuivie", 1}, {"mrsemkey", QString::number(mrs2)}, {"mparkey", QString::number(general)},
                        {"xsupue", 1}, {"xsupec", 0}};
    // Counts again at each use, once after the refusal and once after the accepted call.
    auto travail = [&] { return proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_EXPORTATION_SUPPLEMENT").value(0).value(0).toInt(); };
    const auto refus = appeler("pLmdInsXsupplement", a);
    EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << refus.error.toStdString();
    EXPECT_EQ(travail(), 0);

    // No new connection is opened after this insert: the list is read when the procedure runs.
    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_SUPPLEMENT"}, {"paramValue", login}});
    const auto accepte = appeler("pLmdInsXsupplement", a);
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_EQ(travail(), 1);
}

} // namespace
