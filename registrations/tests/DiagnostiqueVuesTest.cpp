// The credit diagnostic views on each database: totals per student and parity without the items
// exempted with 10 or 99, groups per level and total, and the same credit text in both, which is
// what ties a group to its students.
#include "FacultyFixture.h"
#include "InscriptionsFixture.h"
#include "TestBackends.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

namespace {

class DiagnostiqueVuesTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        i = testing_support::chargerInscriptions(*db, faculty);
    }
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    testing_support::Inscriptions i;
};

TEST_P(DiagnostiqueVuesTest, StudentsTotalsAndGroupsAgreeOnTheCreditText)
{
    struct Cas {
        const char* etudiants;
        const char* groupes;
        int parite;
        QList<QVariantList> totaux; // {idiplNumero, ectsSomme}
        QList<int> effectifs;       // students per group, highest total first
    };
    const Cas cas[] = {
        // Elements: Alice 3 + 3 + 3 + 6 à la carte (EC-D1 exempted with 10), Bruno 3.
        {"V_VREL_DIAGNOSTIQUE_NIVEAU2", "V_VREL_DIAGNOSTIQUE_NIVEAU1", 1, {{i.alice, 15}, {i.bruno, 3}}, {1, 1}},
        {"V_VREL_DIAGNOSTIQUE_NIVEAU2", "V_VREL_DIAGNOSTIQUE_NIVEAU1", 0, {{i.alice, 4}}, {1}},
        // Units: Alice 6 + 3 (UED exempted with 10), Bruno 6, Chloe 6 + 3.
        {"V_VREL_DIAGNOSTIQUE_NIVEAU4", "V_VREL_DIAGNOSTIQUE_NIVEAU3", 1, {{i.alice, 9}, {i.bruno, 6}, {i.chloe, 9}}, {2, 1}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.etudiants) + " " + std::to_string(c.parite));
        const auto etudiants = db->rows(QStringLiteral("SELECT IDIPL_NUMERO, ECTS_SOMME, ECTS_STRING FROM %1 WHERE FANN_KEY = 2025 AND MSEM_PARITE = ? "
                                                       "ORDER BY IDIPL_NUMERO")
                                            .arg(QLatin1String(c.etudiants)),
                                        {c.parite});
        ASSERT_EQ(etudiants.size(), c.totaux.size());
        for (int k = 0; k < etudiants.size(); ++k) {
            EXPECT_EQ(etudiants[k][0].toLongLong(), c.totaux[k][0].toLongLong());
            EXPECT_DOUBLE_EQ(etudiants[k][1].toDouble(), c.totaux[k][1].toDouble());
        }
        const auto groupes = db->rows(QStringLiteral("SELECT NB_ETUDIANTS, ECTS_STRING FROM %1 WHERE FANN_KEY = 2025 AND MSEM_PARITE = ? "
                                                     "AND FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = 1 ORDER BY ECTS_SOMME DESC")
                                          .arg(QLatin1String(c.groupes)),
                                      {c.parite, i.fspnKey});
        QList<int> effectifs;
        for (const auto& g : groupes) {
            effectifs << g[0].toInt();
            int membres = 0;
            for (const auto& e : etudiants)
                membres += e[2].toString() == g[1].toString();
            EXPECT_EQ(membres, g[0].toInt()) << g[1].toString().toStdString();
        }
        EXPECT_EQ(effectifs, c.effectifs);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DiagnostiqueVuesTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
