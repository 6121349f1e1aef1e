/*
 * Checks which rights a user holds by putting UtilAgent's queries to a small database, once for
 * each backend of the test support. The fixture fills diploma years, logins, rights, placements,
 * examinations and responsibilities, then builds agents bound to one login key and one year. Tests
 * identify the agent by login first and then run the queries, which combine three sources: the
 * rights given on a diploma year, the use of an element or unit by that year, and the person
 * behind the login's account.
 */
#include "KVADataBusOC.h"
#include "TestBackends.h"
#include "UtilAgent.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

namespace {

// The program's model, with the two placement search views made tables so that a test can say
// which diploma years use an element or a unit.
std::shared_ptr<const orm::Model> rightsModel()
{
    // A static initialised by a lambda builds the altered model at the first call; later tests
    // share it through the same pointer.
    static const auto model = [] {
        const auto standard = orvanel::standardModel();
        auto m = std::make_shared<orm::Model>();
        for (const QString& name : standard->entityNames()) {
            // The entity is taken by value, so the changes below do not reach the standard model,
            // which other tests use as it is.
            orm::Entity e = standard->entityOrThrow(name);
            // Only the storage changes: with isView off, the SQL dropped and another table name,
            // rows can be inserted. The entity name stays the same, so queries that go by it find
            // these rows.
            if (name == QLatin1String("VVrelRechercheEc") || name == QLatin1String("VVrelRechercheUe")) {
                e.isView = false;
                e.table += QStringLiteral("_T");
                e.viewSql.clear();
            }
            m->addEntity(e);
        }
        return m;
    }();
    return model;
}

class RightsTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), rightsModel());
        // The bus receives a bare pointer to the database, so the database must be created first
        // and outlive it. No stored procedures are given.
        bus.initDataBusWithModel(db.get(), nullptr);
        db->insertRow("VrelFormationAnnee", {{"fannKey", 2026}, {"fannDebut", 2026}});
        db->insertRow("VrelFormationAnnee", {{"fannKey", 2025}, {"fannDebut", 2025}});
        db->insertRow("VrelFormationDiplome", {{"fdipCode", "LINFO"}});
        db->insertRow("VrelFormationSpecialisation", {{"fspnKey", 1}, {"fdipCode", "LINFO"}});
        db->insertRow("VrelFormationSpecialisation", {{"fspnKey", 2}, {"fdipCode", "LINFO"}});
        // Rights hang on these keys, not on the speciality: 10 is speciality 1 level 1 and 11 is
        // speciality 2 level 2, both for 2026, while 12 is speciality 1 again but for 2025.
        db->insertRow("VrelFormationHabilitation", {{"fhabKey", 10}, {"fspnKey", 1}, {"fannKey", 2026}, {"fhabNiveau", 1}});
        db->insertRow("VrelFormationHabilitation", {{"fhabKey", 11}, {"fspnKey", 2}, {"fannKey", 2026}, {"fhabNiveau", 2}});
        db->insertRow("VrelFormationHabilitation", {{"fhabKey", 12}, {"fspnKey", 1}, {"fannKey", 2025}, {"fhabNiveau", 1}});
        user = db->insertRow("VrelDroitLogin", {{"dlogLogin", "jdupont"}, {"dlogValide", "O"}}).toLongLong();
        other = db->insertRow("VrelDroitLogin", {{"dlogLogin", "autre"}, {"dlogValide", "O"}}).toLongLong();
        // "A" grants a right; "N" or a column left out does not. For 2026 the user thus has
        // curriculum and charges on speciality 1, and registrations, examinations and complements
        // on speciality 2. The 2025 row gives complements on speciality 1, which must not show
        // through in 2026.
        db->insertRow("VrelDroitDiplome", {{"dlogKey", user}, {"fannKey", 2026}, {"fhabKey", 10}, {"ddipMaquettes", "A"}, {"ddipCharges", "A"},
                                           {"ddipComplements", "N"}});
        db->insertRow("VrelDroitDiplome", {{"dlogKey", user}, {"fannKey", 2026}, {"fhabKey", 11}, {"ddipIpedagogiques", "A"},
                                           {"ddipExamens", "A"}, {"ddipComplements", "A"}});
        db->insertRow("VrelDroitDiplome", {{"dlogKey", user}, {"fannKey", 2025}, {"fhabKey", 12}, {"ddipComplements", "A"}});
        // Element 100 is used by speciality 1 level 1, 101 by speciality 2 level 2; unit 7 by speciality 1.
        db->insertRow("VVrelRechercheEc", {{"mecKey", 100}, {"fspnKey", 1}, {"fhabNiveau", 1}, {"fannKey", 2026}});
        db->insertRow("VVrelRechercheEc", {{"mecKey", 101}, {"fspnKey", 2}, {"fhabNiveau", 2}, {"fannKey", 2026}});
        // Speciality 0 stands for no speciality: the row exists, yet element 103 must be treated
        // like one that no diploma uses.
        db->insertRow("VVrelRechercheEc", {{"mecKey", 103}, {"fspnKey", 0}, {"fhabNiveau", 1}, {"fannKey", 2026}});
        db->insertRow("VVrelRechercheUe", {{"mueKey", 7}, {"fspnKey", 1}, {"fhabNiveau", 1}, {"fannKey", 2026}});
        db->insertRow("VVrelRechercheUe", {{"mueKey", 8}, {"fspnKey", 2}, {"fhabNiveau", 2}, {"fannKey", 2026}});
        // Accounts: the user's account belongs to person 500.
        db->insertRow("PalstCompte", {{"cptLogin", "jdupont"}, {"persId", 500}});
        // The user has no examination right on element 100, so examination 1 is open only because
        // it is person 500's own, and examination 2 on the same element is refused. Examination 3
        // belongs to someone else but is on element 101, where the right is given.
        db->insertRow("VrelExamenEntete", {{"eentKey", 1}, {"mecKey", 100}, {"fannKey", 2026}, {"persId", 500}});
        db->insertRow("VrelExamenEntete", {{"eentKey", 2}, {"mecKey", 100}, {"fannKey", 2026}, {"persId", 600}});
        db->insertRow("VrelExamenEntete", {{"eentKey", 3}, {"mecKey", 101}, {"fannKey", 2026}, {"persId", 600}});
        // Only type "R" counts as responsible: the "M" row on element 101 must give no right.
        db->insertRow("VrelMaquetteResponsableEc", {{"mecKey", 100}, {"fannKey", 2026}, {"persId", 500}, {"mbecType", "R"}});
        db->insertRow("VrelMaquetteResponsableEc", {{"mecKey", 101}, {"fannKey", 2026}, {"persId", 500}, {"mbecType", "M"}});
        db->insertRow("VrelMaquetteResponsableUe", {{"mueKey", 7}, {"fannKey", 2026}, {"persId", 500}, {"mbueType", "R"}});
        db->insertRow("VrelMaquetteResponsablePar", {{"mparKey", 3}, {"fannKey", 2025}, {"persId", 500}, {"mbparType", "R"}});
        db->insertRow("VrelFormationResponsabilite", {{"fspnKey", 2}, {"fannKey", 2026}, {"persId", 500}, {"fresType", "R"}});
    }

    // The lambdas copy the year and the key, since the parameters are gone when the agent asks for
    // them. The agent also keeps the address of the fixture's bus and must not outlive the
    // fixture.
    UtilAgent agent(qlonglong key, int year = 2026)
    {
        return UtilAgent(&bus, [year] { return QVariant(year); }, [key] { return key; });
    }

    std::unique_ptr<database::Database> db;
    // Declared after the database, so it is destroyed before the database it points to.
    KVADataBusOC bus;
    qlonglong user = 0, other = 0;
};

TEST_P(RightsTest, EachQueryOnTheFixture)
{
    UtilAgent a = agent(user);
    // The login is stored in small letters, so capitals here show that case does not matter; the
    // answer is the key of the login row.
    ASSERT_EQ(a.verifierAutorisation("JDUPONT"), user);
    struct Case {
        const char* name;
        std::function<bool(UtilAgent&)> query;
        bool expected;
    };
    // An element or unit that no diploma uses is open to the user: 999, 103 and unit 9 answer true
    // without a matching right. Once a diploma uses it, the right on that diploma decides, so
    // charges are allowed for 100 and refused for 101.
    const std::vector<Case> cases = {
        {"curriculum of speciality 1", [](auto& u) { return u.aDroitPourDiplome(1); }, true},
        {"curriculum of speciality 2", [](auto& u) { return u.aDroitPourDiplome(2); }, false},
        {"complements of speciality 1", [](auto& u) { return u.aDroitPourComplements(1); }, false},
        {"complements of speciality 2", [](auto& u) { return u.aDroitPourComplements(2); }, true},
        {"some curriculum", [](auto& u) { return u.aDroitPourMaquette(); }, true},
        {"charges of element 100", [](auto& u) { return u.aDroitPourChargesEc(100); }, true},
        {"charges of element 101", [](auto& u) { return u.aDroitPourChargesEc(101); }, false},
        {"charges of an element no diploma uses", [](auto& u) { return u.aDroitPourChargesEc(999); }, true},
        {"charges of an element used by no speciality", [](auto& u) { return u.aDroitPourChargesEc(103); }, true},
        {"registrations of element 101", [](auto& u) { return u.aDroitPourInscriptionsEc(101); }, true},
        {"registrations of element 100", [](auto& u) { return u.aDroitPourInscriptionsEc(100); }, false},
        {"complements of element 100", [](auto& u) { return u.aDroitPourComplementsEc(100); }, false},
        {"complements of unit 7", [](auto& u) { return u.aDroitPourComplementsUe(7); }, false},
        {"complements of unit 8", [](auto& u) { return u.aDroitPourComplementsUe(8); }, true},
        {"complements of an unused unit", [](auto& u) { return u.aDroitPourComplementsUe(9); }, true},
        {"examination of one's own", [](auto& u) { return u.aDroitPourExamensEc(1); }, true},
        {"examination without the right", [](auto& u) { return u.aDroitPourExamensEc(2); }, false},
        {"examination with the right", [](auto& u) { return u.aDroitPourExamensEc(3); }, true},
        {"examination that does not exist", [](auto& u) { return u.aDroitPourExamensEc(4); }, false},
        {"responsible of element 100", [](auto& u) { return u.aDroitCommeResponsableEc(100); }, true},
        {"member, not responsible, of 101", [](auto& u) { return u.aDroitCommeResponsableEc(101); }, false},
        {"responsible of unit 7", [](auto& u) { return u.aDroitCommeResponsableUe(7); }, true},
        {"responsible of a track another year", [](auto& u) { return u.aDroitCommeResponsableParcours(3); }, false},
        {"responsible of speciality 2", [](auto& u) { return u.aDroitCommeResponsableDiplome(2); }, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.query(a), c.expected) << c.name;

    UtilAgent b = agent(other);
    ASSERT_EQ(b.verifierAutorisation("autre"), other);
    EXPECT_FALSE(b.aDroitPourDiplome(1)) << "rights are the user's own";
    EXPECT_FALSE(b.aDroitPourMaquette());
    EXPECT_FALSE(b.aDroitCommeResponsableEc(100)) << "no account of person 500";
    // Same user, other year: the 2025 row has complements but no curriculum, so both answers are
    // the reverse of those for 2026.
    UtilAgent lastYear = agent(user, 2025);
    lastYear.verifierAutorisation("jdupont");
    EXPECT_FALSE(lastYear.aDroitPourDiplome(1));
    EXPECT_TRUE(lastYear.aDroitPourComplements(1));
}

TEST_P(RightsTest, TheLoginTable)
{
    UtilAgent a = agent(user);
    EXPECT_EQ(a.verifierAutorisation("inconnu"), UtilAgent::PasDeLigne);
    // "autre" is already there from SetUp, and as case is ignored "Autre" now matches two rows,
    // which is told apart from finding none.
    db->insertRow("VrelDroitLogin", {{"dlogLogin", "AUTRE"}, {"dlogValide", "O"}});
    EXPECT_EQ(a.verifierAutorisation("Autre"), UtilAgent::PlusieursLignes);
    // A login marked "N" gets the same answer as an unknown one.
    db->insertRow("VrelDroitLogin", {{"dlogLogin", "ancien"}, {"dlogValide", "N"}});
    EXPECT_EQ(a.verifierAutorisation("ancien"), UtilAgent::PasDeLigne);
    EXPECT_EQ(a.verifierAutorisation("jdupont"), user);
    EXPECT_TRUE(a.verifierIdentite(500));
    EXPECT_FALSE(a.verifierIdentite(600));
}

// GoogleTest builds test names from the returned text, so backend names may hold only letters,
// digits and underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Backends, RightsTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
