// On the shared database, the diploma jury's procedures check the jury right on the diploma year
// itself as they run: a login whose jury right covers only the first level may not give the
// second level's title, though the title table's guard opens the whole speciality to him.
#include "LoginServeur.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"

#include <gtest/gtest.h>

namespace {

class TitreDroitsServeurTest : public ::testing::Test, public MaquetteBilan, protected LoginServeur {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("jury");
        charger(*proprietaire, faculty);
        ftit = proprietaire->insertRow("VrelFormationTitre", {{"fdipCode", "LINF"}, {"fhabNiveau", 2}, {"fgraCode", "L"}}).toLongLong();
        idipl = proprietaire->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 43001}, {"fannKey", faculty.anneeCourante}, {"adrNom", "NEVEU"},
                                                                    {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 2}, {"fgraCode", "L"}})
                    .toLongLong();
    }

    database::CallOutcome titre(int etat = 1, const QString& versions = {})
    {
        QVariantMap a{{"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 2}, {"ftitkey", ftit},
                      {"idiplnumero", idipl}, {"iftitetat", etat}, {"fannkey", faculty.anneeCourante}};
        if (!versions.isEmpty())
            a.insert("versionchaine", versions);
        return appeler("pLmdInsBtitreTitre", testing_support::avecVersions(*proprietaire, "pLmdInsBtitreTitre", a));
    }

    qlonglong idipl = 0, ftit = 0;
};

TEST_F(TitreDroitsServeurTest, LeTitreDemandeLeDroitDuJurySurLAnneeDuDiplome)
{
    proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_BILAN = 'N' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo2});
    const auto refus = titre();
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << refus.error.toStdString();
    EXPECT_TRUE(proprietaire->rows("SELECT 1 FROM vrelarite.VREL_INSCRIPTION_TITRE").isEmpty());

    proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_BILAN = 'A' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo2});
    const auto accepte = titre();
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_INSCRIPTION_TITRE").value(0).value(0).toInt(), 1);
}

// The jury's login moves the row it saves on, as loaded; a save from an older loading is refused.
TEST_F(TitreDroitsServeurTest, LeJuryNEnregistreQueLaLigneTelleQuIlLaChargee)
{
    const qlonglong cle = proprietaire->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrs1}, {"fannKey", faculty.anneeCourante}})
                              .toLongLong();
    const QString chargee = QStringLiteral("%1$0$$").arg(cle);
    const auto premier = titre(1, chargee);
    ASSERT_TRUE(premier.ok) << premier.error.toStdString();
    EXPECT_EQ(premier.outputs.value("versionchaine").toString(), QStringLiteral("%1$1$$").arg(cle));
    const auto refus = titre(0, chargee);
    EXPECT_TRUE(refus.error.startsWith("ORA-20942: Les résultats de NEVEU")) << refus.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_INSCRIPTION_TITRE").value(0).value(0).toInt(), 1);
}

} // namespace
