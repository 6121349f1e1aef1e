// The procedures of the staff of an element and of their charges, run on a database of the
// model: the database keeps the hours of a charge within what nobody else has taken, whatever
// the window checked, and keeps the charges of a member visible.
#include "ElementsFixture.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

namespace {

class ProceduresCharges : public ::testing::Test {
public:
    void SetUp() override
    {
        db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        db->insertRow("VrelFormationAnnee", {{"fannKey", 2025}, {"fannDebut", 2025}, {"fannFin", 2026}, {"fannCourante", "O"}});
        e = testing_support::chargerElements(*db);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        db->insertRow("VrelMaquetteResponsableEc", {{"mecKey", e.inf101}, {"persId", 7}, {"fannKey", 2025}, {"mbecType", "E"}});
        // The practical: 4 hours in two groups, 8 offered; person 8 already has 3.
        db->insertRow("VrelMaquetteChargesAp", {{"mapKey", e.apTp}, {"persId", 8}, {"fannKey", 2025}, {"mcapValeur", 3.0}});
    }
    database::CallOutcome charge(const char* procedure, qlonglong pers, const QVariant& heures)
    {
        QVariantMap args{{"mapkey", e.apTp}, {"persid", pers}, {"mcapvaleur", heures}};
        if (QLatin1String(procedure) == QLatin1String("pLmdInsMchargesAp"))
            args.insert("fannkey", 2025);
        return runner->call(procedure, testing_support::avecVersions(*db, procedure, args));
    }

    std::unique_ptr<database::Database> db;
    std::unique_ptr<database::ProcedureRunner> runner;
    testing_support::Elements e;
};

TEST_F(ProceduresCharges, HoursStayWithinWhatNobodyElseHasTaken)
{
    struct Cas {
        const char* procedure;
        qlonglong pers;
        QVariant heures;
        QString erreur; // empty: accepted
    };
    const QList<Cas> cas = {
        {"pLmdInsMchargesAp", 7, 5.01, "ORA-20324"},
        {"pLmdInsMchargesAp", 7, -1, "ORA-20322"},
        {"pLmdInsMchargesAp", 7, QVariant(), "ORA-20321"},
        {"pLmdInsMchargesAp", 7, 5, ""},
        {"pLmdInsMchargesAp", 7, 1, "ORA-00001"},
        // A change gives back the member's own hours, not the others'.
        {"pLmdUpdMchargesAp", 8, 3.01, "ORA-20324"},
        {"pLmdUpdMchargesAp", 7, 5, ""},
        {"pLmdUpdMchargesAp", 9, 0, "ORA-01403"},
    };
    for (const Cas& c : cas) {
        const auto r = charge(c.procedure, c.pers, c.heures);
        EXPECT_EQ(r.ok, c.erreur.isEmpty()) << c.procedure << " " << c.pers << " " << c.heures.toString().toStdString();
        EXPECT_TRUE(c.erreur.isEmpty() ? r.error.isEmpty() : r.error.startsWith(c.erreur)) << c.procedure << " " << c.pers << ": " << r.error.toStdString();
    }
    EXPECT_EQ(db->rows("SELECT PERS_ID, MCAP_VALEUR FROM VREL_MAQUETTE_CHARGES_AP ORDER BY PERS_ID"),
              (QList<QVariantList>{{7, 5.0}, {8, 3.0}}));
    const auto reste = db->rows("SELECT MAP_RESTE FROM V_VREL_EC_CHARGES_AP WHERE MAP_KEY = ?", {e.apTp});
    ASSERT_EQ(reste.size(), 1);
    EXPECT_DOUBLE_EQ(reste.first().value(0).toDouble(), 0.0);
}

// Two users on one charge: the panel's save carries the version it loaded.
TEST_F(ProceduresCharges, AChargeSavedSinceItsPanelLoadedIsRefusedNamingItsTeacher)
{
    db->insertRow("PalstPersonne", {{"persId", 8}, {"persLibelle", "DURAND"}, {"persLc", "Anne"}});
    const QVariantMap charge{{"mapkey", e.apTp}, {"persid", 8}, {"mcapvaleur", 2}, {"mcapversion", 0}};
    ASSERT_TRUE(runner->call("pLmdUpdMchargesAp", charge).ok);
    // The other user's panel, loaded at the same version, saves 4 hours.
    QVariantMap autre = charge;
    autre["mcapvaleur"] = 4;
    const auto r = runner->call("pLmdUpdMchargesAp", autre);
    EXPECT_TRUE(r.error.startsWith(QString::fromUtf8("ORA-20973: La charge de DURAND Anne a été modifiée par un autre utilisateur"))) << r.error.toStdString();
    EXPECT_EQ(db->rows("SELECT MCAP_VALEUR FROM VREL_MAQUETTE_CHARGES_AP WHERE PERS_ID = 8"), (QList<QVariantList>{{2.0}}));
    QVariantMap sansVersion = charge;
    sansVersion.remove("mcapversion");
    EXPECT_TRUE(runner->call("pLmdUpdMchargesAp", sansVersion).error.startsWith("ORA-20944"));
}

TEST_F(ProceduresCharges, AMemberWithChargesIsNeitherReplacedNorRemoved)
{
    ASSERT_TRUE(charge("pLmdInsMchargesAp", 7, 2).ok);
    const QVariantMap cle{{"meckey", e.inf101}, {"persid", 7}};
    EXPECT_TRUE(runner->call("pLmdDelMresponsableEc", cle).error.startsWith("ORA-20320"));
    EXPECT_TRUE(runner->call("pLmdUpdMresponsableEc", {{"meckey", e.inf101}, {"persid", 9}, {"persold", 7}, {"mbectype", "E"}, {"fannkey", 2025}, {"mbecversion", 0}})
                    .error.startsWith("ORA-20320"));
    // Its type may change.
    EXPECT_TRUE(runner->call("pLmdUpdMresponsableEc", {{"meckey", e.inf101}, {"persid", 7}, {"persold", 7}, {"mbectype", "R"}, {"fannkey", 2025}, {"mbecversion", 0}}).ok);

    ASSERT_TRUE(runner->call("pLmdDelMchargesAp", {{"mapkey", e.apTp}, {"persid", 7}}).ok);
    EXPECT_TRUE(runner->call("pLmdDelMresponsableEc", cle).ok);
    EXPECT_TRUE(db->rows("SELECT 1 FROM VREL_MAQUETTE_RESPONSABLE_EC").isEmpty());
}

} // namespace
