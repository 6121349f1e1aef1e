// On the shared database, the supplement's rubric texts are saved only by the logins listed for
// the supplement, checked by the procedure as it runs.
#include "LoginServeur.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

namespace {

class SupplementDroitsServeurTest : public ::testing::Test, public MaquetteBilan, protected LoginServeur {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("suppl");
        charger(*proprietaire, faculty);
        proprietaire->exec(QStringLiteral("DELETE FROM %1 WHERE PARAM_KEY = 'VREL_SUPPLEMENT'").arg(proprietaire->tableFor("Parametres")));
    }

    database::CallOutcome enregistrer()
    {
        QVariantMap a{{"fspnkey", faculty.speLicenceInfo}, {"fhabniveau", 1}, {"mparkey", general}, {"fannkey", faculty.anneeCourante},
                      {"cpays", "FR"}, {"clangue", "FR"}, {"fsup21", "Licence"}};
        return appeler("pLmdUpdFsupplement", a);
    }
    int lignes() { return proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_FORMATION_SUPPLEMENT").value(0).value(0).toInt(); }
};

TEST_F(SupplementDroitsServeurTest, OnlyTheLoginsListedForTheSupplementSaveItsTexts)
{
    const auto refus = enregistrer();
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << refus.error.toStdString();
    EXPECT_EQ(lignes(), 0);

    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_SUPPLEMENT"}, {"paramValue", login.toUpper()}});
    const auto accepte = enregistrer();
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_EQ(lignes(), 1);
}

} // namespace
