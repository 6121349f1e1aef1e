// On the shared database every C2I procedure asks, as it runs, that the login be listed in the
// parameter VREL_C2I; the tables' guards alone would not tell the refusal plainly.
#include "VersionsEnregistrees.h"
#include "CandidatsC2I.h"
#include "LoginServeur.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

namespace {

// The tables are prepared and read through the owner's connection, while the procedures are called
// through appeler() as the login whose right is tested. A test makes its calls, lists the login in
// the parameters, then calls again.
class C2iDroitsServeurTest : public ::testing::Test, protected LoginServeur {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp() at once, so no connection is tried without a server, and the
        // body of the test does not run.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("c2i");
        certificat = proprietaire->insertRow("VrelC2IEntete", {{"c2ieCode", "C2I-1"}}).toLongLong();
    }

    // Five writes run anew at each call of this function. Key 0 asks for a new record; the change
    // sends version 0, which still fits in the second round because the refused first round wrote
    // nothing.
    QList<database::CallOutcome> ecritures()
    {
        return {appeler("pLmdInsC2iEntete", {{"c2iekey", 0}, {"c2iecode", "C2I-2"}}),
                appeler("pLmdUpdC2iEntete", {{"c2iekey", certificat}, {"c2ieversion", 0}, {"c2iecode", "C2I-X"}}),
                appeler("pLmdInsC2iConstantes", {{"c2ickey", 0}, {"c2icversion", 0}, {"c2iekey", certificat}, {"c2icniveau", 1}, {"c2ictype", 0}, {"fannkey", 2025}}),
                appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", certificat}, {"c2ijparitejury", 1}, {"fannkey", 2025}}),
                appeler("pLmdInsC2iCompetence", {{"c2iokey", 0}, {"c2iocode", "D1"}, {"c2iotype", "T"}, {"c2iekey", certificat}, {"fannkey", 2025}})};
    }

    qlonglong certificat = 0;
};

TEST_F(C2iDroitsServeurTest, OnlyTheLoginsListedForTheC2IWrite)
{
    for (const auto& refus : ecritures())
        EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits pour le C2I !")) << refus.error.toStdString();
    // Only the header made by SetUp() is there: the refused insertion of "C2I-2" left none.
    EXPECT_EQ(proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_C2I_ENTETE").first()[0].toInt(), 1);

    // The login is listed while its connection stays open, and the next calls pass: the right is
    // not kept from the connection's start.
    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_C2I"}, {"paramValue", login}});
    for (const auto& fait : ecritures())
        EXPECT_TRUE(fait.ok) << fait.error.toStdString();
    // Two headers, the one of SetUp() renamed "C2I-X" and the new "C2I-2".
    EXPECT_EQ(proprietaire->rows("SELECT C2IE_CODE FROM vrelarite.VREL_C2I_ENTETE ORDER BY C2IE_CODE").size(), 2);
}

// The candidates' writes too, each refused before it reads its arguments.
TEST_F(C2iDroitsServeurTest, TheCandidatesWritesAskTheRightFirst)
{
    // Chains of a single "$" name no candidate, and person 1 is not set up here; that ORA-20100
    // still comes back shows that the right is asked before these are looked at.
    const QList<database::CallOutcome> refus{
        appeler("pLmdInsIc2I", {{"c2iekey", certificat}, {"idiplchaine", "$"}, {"dispchaine", "$"}, {"ic2ichaine", "$"}, {"ic2iniveau", 1},
                                {"ic2iparite", 1}, {"fannkey", 2025}, {"versionchaine", "$"}}),
        appeler("pLmdUpdIc2I", {{"c2iekey", certificat}, {"persid", 1}, {"fannkey", 2025}, {"ic2iversion", 0}}),
        appeler("pLmdInsIc2IExternes", {{"c2iekey", certificat}, {"persid", 1}, {"fannkey", 2025}}),
        appeler("pLmdInsIc2IAutres", {{"c2iekey", certificat}, {"persid", 1}, {"fannkey", 2025}})};
    for (const auto& r : refus)
        EXPECT_TRUE(r.error.startsWith("ORA-20100: Vous n'avez pas les droits pour le C2I !")) << r.error.toStdString();

    // Listed, the login reaches the procedures' own checks.
    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_C2I"}, {"paramValue", login}});
    // The same call as the third of the list above: with the right given, the error changes from
    // ORA-20100 to one about the arguments.
    const auto r = appeler("pLmdInsIc2IExternes", {{"c2iekey", certificat}, {"persid", 1}, {"fannkey", 2025}});
    EXPECT_TRUE(r.error.startsWith("ORA-20720")) << r.error.toStdString();

    // And writes a part's results, reading the students' registrations of the shared tables.
    proprietaire->insertRow("VrelC2IConstantes", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"c2icType", 0}, {"c2icNbNiveau", 1}});
    const auto e = c2i_tests::etudiant(*proprietaire, 100, "MARTIN", "Alice");
    // The student is named by the number of his registration, followed by "$$". The mark is
    // written with a decimal comma, 12,5, and as the certificate has a single part, this one mark
    // is enough for "OBTIENT".
    const auto v = appeler("pLmdInsIc2I", testing_support::avecVersions(*proprietaire, "pLmdInsIc2I",
                                                                        {{"c2iekey", certificat}, {"idiplchaine", QStringLiteral("%1$$").arg(e.idiplNumero)},
                                                                         {"dispchaine", "0$0$$"}, {"ic2ichaine", "12,5$$$"}, {"ic2iniveau", 1},
                                                                         {"ic2iparite", 1}, {"fannkey", 2025}}));
    ASSERT_TRUE(v.ok) << v.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT IC2I_RESULTAT FROM vrelarite.VREL_INSCRIPTION_C2I").first()[0].toString(), "OBTIENT");
}

} // namespace
