// On the shared database the curriculum documents' fills check, as they run, that the login holds
// a right on the diploma year, and a login fills only rows of his own.
#include "LoginServeur.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

namespace {

class EditionsDroitsServeurTest : public ::testing::Test, public MaquetteBilan, protected LoginServeur {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("edit");
        charger(*proprietaire, faculty);
    }

    database::CallOutcome remplir(const QVariant& dlog)
    {
        return appeler("pLmdInsXmaquette", {{"dlogkey", dlog}, {"xsession", "S1"}, {"fannkey", faculty.anneeCourante},
                                            {"fspnkey", faculty.speLicenceInfo}, {"fhabniveau", 1}});
    }
    int lignes() { return proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_EXPORTATION_MAQUETTE").value(0).value(0).toInt(); }
};

TEST_F(EditionsDroitsServeurTest, LaMaquetteDemandeUnDroitSurLAnneeDuDiplome)
{
    proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_MAQUETTES = 'N', DDIP_COMPLEMENTS = 'N', DDIP_CHARGES = 'N', "
                       "DDIP_IPEDAGOGIQUES = 'N', DDIP_EXAMENS = 'N', DDIP_BILAN = 'N', DDIP_STATISTIQUES = 'N' WHERE FHAB_KEY = ?",
                       {faculty.habLicenceInfo1});
    const auto refus = remplir(faculty.agent);
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << refus.error.toStdString();
    EXPECT_EQ(lignes(), 0);

    // Any right on the diploma year opens its curriculum.
    proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_STATISTIQUES = 'A' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo1});
    const auto accepte = remplir(faculty.agent);
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_GT(lignes(), 0);

    // Rows of another login are not his to write.
    const int avant = lignes();
    EXPECT_FALSE(remplir(faculty.autreAgent).ok);
    EXPECT_EQ(lignes(), avant);
}

// The access diploma's table is the continuing-education service's: a login listed in
// VREL_MORVA_AUTORISATION fills rows of his own only.
TEST_F(EditionsDroitsServeurTest, LeDaeuEstAuServiceDeLaFormationContinue)
{
    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_MORVA_DAEU_A"}, {"paramValue", QString::number(faculty.speLicenceInfo)}});
    auto remplirDaeu = [&](const QVariant& dlog) {
        return appeler("pLmdInsXdaeu", {{"dlogkey", dlog}, {"xsession", "S1"}, {"fannkey", faculty.anneeCourante}, {"fspnkey", faculty.speLicenceInfo}});
    };
    proprietaire->exec("DELETE FROM vrelarite.PARAMETRES WHERE PARAM_KEY = 'VREL_MORVA_AUTORISATION'");
    const auto refus = remplirDaeu(faculty.agent);
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << refus.error.toStdString();

    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_MORVA_AUTORISATION"}, {"paramValue", login}});
    const auto accepte = remplirDaeu(faculty.agent);
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    const auto autre = remplirDaeu(faculty.autreAgent);
    EXPECT_TRUE(autre.error.startsWith("ORA-20804: Les editions d'un autre utilisateur ne sont pas les votres !")) << autre.error.toStdString();
}

} // namespace
