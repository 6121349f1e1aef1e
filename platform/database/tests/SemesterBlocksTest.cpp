// The semester-block procedures and the trees that read the blocks, on each kind of database.
#include "FacultyFixture.h"
#include "TestBackends.h"
#include "database/Schema.h"

#include <gtest/gtest.h>

namespace {

class SemesterBlocksTest : public ::testing::TestWithParam<QString> {
public:
    std::unique_ptr<database::Database> db;
    std::unique_ptr<database::ProcedureRunner> runner;
    testing_support::Faculty faculty;
    qlonglong info = 0, maths = 0, ue1 = 0, ue2 = 0;

    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        faculty = testing_support::loadFacultyFixture(*db);
        info = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "PI"}}).toLongLong();
        maths = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceMath}, {"mparCode", "PM"}}).toLongLong();
        ue1 = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "UE1"}}).toLongLong();
        ue2 = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "UE2"}}).toLongLong();
    }

    database::CallOutcome placer(qlonglong parcours, qlonglong ue)
    {
        return runner->call("pLmdInsMrepartitionUe", {{"mruekey", 0}, {"mparkey", parcours}, {"msemordre", 1}, {"muekey", ue}, {"fannkey", 2025}});
    }
    qlonglong blocDe(qlonglong parcours)
    {
        const auto r = db->rows(QStringLiteral("SELECT MSEM_KEY FROM %1.VREL_MAQUETTE_REPARTITION_SEM WHERE MPAR_KEY = ?").arg(db->qualifierFor("vrelarite")), {parcours});
        return r.isEmpty() ? 0 : r.first().first().toLongLong();
    }
    QStringList arbre(const char* vue, qlonglong specialite)
    {
        QStringList out;
        for (const auto& r : db->rows(QStringLiteral("SELECT LIBELLE FROM %1 WHERE NIVEAU = 2 AND BEAU_PERE LIKE ? ORDER BY LIBELLE").arg(QLatin1String(vue)),
                                      {QStringLiteral("%1-1-%").arg(specialite)}))
            out << r.first().toString();
        return out;
    }
};

TEST_P(SemesterBlocksTest, TracksShareABlockAndTheLastOneTakesItAway)
{
    // Each diploma's track gets a block of its own for semester 1.
    ASSERT_TRUE(placer(info, ue1).ok);
    ASSERT_TRUE(placer(maths, ue2).ok);
    EXPECT_NE(blocDe(info), blocDe(maths));
    EXPECT_EQ(arbre("V_VREL_UE_ARBRE", faculty.speLicenceInfo), QStringList{"UE1 - "});

    // The element placed in the computing unit is the computing licence's alone.
    const QVariant ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "EC1"}});
    db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue1}, {"mecKey", ec}, {"fannKey", 2025}});
    db->insertRow("VrelExamenElement", {{"eeltCode", "E1"}});
    db->insertRow("VrelExamenRepartitionElt", {{"mecKey", ec}, {"fannKey", 2025}, {"eeltCode", "E1"}});
    EXPECT_EQ(arbre("V_VREL_EXA_ARBRE", faculty.speLicenceInfo), QStringList{"E1 - "});
    EXPECT_TRUE(arbre("V_VREL_EXA_ARBRE", faculty.speLicenceMath).isEmpty());

    // The mathematics track has units of its own: it cannot be moved onto the computing block.
    const auto refus = runner->call("pLmdInsMrepartitionSem", {{"mrsemkey", 0}, {"mparkey", maths}, {"mparsourcekey", info}, {"msemkey", blocDe(info)}, {"fannkey", 2025}});
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20415")) << refus.error.toStdString();
    const auto sans = runner->call("pLmdDelMrepartitionUe", {{"mruekey", db->rows(QStringLiteral("SELECT MRUE_KEY FROM %1.VREL_MAQUETTE_REPARTITION_UE WHERE MUE_KEY = ?")
                                                                                       .arg(db->qualifierFor("vrelarite")),
                                                                                   {ue2})
                                                                                .first()
                                                                                .first()}});
    ASSERT_TRUE(sans.ok) << sans.error.toStdString();
    const qlonglong ancien = blocDe(maths);
    const auto copie = runner->call("pLmdInsMrepartitionSem", {{"mrsemkey", 0}, {"mparkey", maths}, {"mparsourcekey", info}, {"msemkey", blocDe(info)}, {"fannkey", 2025}});
    ASSERT_TRUE(copie.ok) << copie.error.toStdString();
    EXPECT_EQ(blocDe(maths), blocDe(info));
    EXPECT_TRUE(db->rows(QStringLiteral("SELECT 1 FROM %1.VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?").arg(db->qualifierFor("vrelarite")), {ancien}).isEmpty());
    EXPECT_EQ(arbre("V_VREL_UE_ARBRE", faculty.speLicenceMath), QStringList{"UE1 - "});
    EXPECT_EQ(arbre("V_VREL_EXA_ARBRE", faculty.speLicenceMath), QStringList{"E1 - "});

    // Detaching one track leaves the block to the other; the last one takes it with its units.
    const qlonglong bloc = blocDe(info);
    const auto attachement = [&](qlonglong parcours) {
        return db->rows(QStringLiteral("SELECT MRSEM_KEY FROM %1.VREL_MAQUETTE_REPARTITION_SEM WHERE MPAR_KEY = ?").arg(db->qualifierFor("vrelarite")), {parcours})
            .first()
            .first();
    };
    ASSERT_TRUE(runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", attachement(maths)}}).ok);
    EXPECT_EQ(arbre("V_VREL_UE_ARBRE", faculty.speLicenceInfo), QStringList{"UE1 - "});
    ASSERT_TRUE(runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", attachement(info)}}).ok);
    EXPECT_TRUE(db->rows(QStringLiteral("SELECT 1 FROM %1.VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?").arg(db->qualifierFor("vrelarite")), {bloc}).isEmpty());
    EXPECT_TRUE(db->rows(QStringLiteral("SELECT 1 FROM %1.VREL_MAQUETTE_REPARTITION_UE").arg(db->qualifierFor("vrelarite"))).isEmpty());
    EXPECT_TRUE(runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", 999999}}).error.startsWith("ORA-01403"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SemesterBlocksTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
