// Codes that the windows take as keys are unique in the schema: a second row with a code already
// held is refused by the database, and the data bus answers the refusal as ORA-00001. A code is
// unique where the windows look for it: an element's or a unit's in its year, a track's in its
// speciality.
#include "FacultyFixture.h"
#include "KVADataBusOC.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/core/Schema.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace {

// Runs once for each backend name that backends() returns. SetUp asks for a fresh database each
// time, so the rows stored for one backend do not meet those of another.
class CodesUniquesTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        // The bus gets a bare pointer while db keeps ownership; bus is declared after db and so is
        // destroyed before it.
        bus.initDataBusWithModel(db.get(), &orvanel::standardProcedures());
    }

    // Counts through the database itself, not the bus, so that the figure does not depend on the
    // call under test. The prefix comes from qualifierFor(), which lets one query serve the
    // different backends.
    int compte(const QString& table) { return db->rows(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(db->qualifierFor("vrelarite"), table)).first().first().toInt(); }

    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    KVADataBusOC bus;
};

// Key 0 goes with the insert procedure and 900 with the update, the argument names being the same
// for both. Values that do not matter here are passed as nulls rather than left out.
QVariantMap discipline(const QVariant& cle, const char* code)
{
    return {{"fdsckey", cle}, {"fdscniveau", 1}, {"fdscpere", QVariant()}, {"fdsccode", code}, {"fdsclibelle", "Discipline"},
            {"fdscabreviation", "D"}, {"fanndebut", QVariant()}, {"fannfin", QVariant()}};
}

// The year is a parameter because an element's code is unique together with fannkey: ALGO may
// stand in both 2025 and 2024.
QVariantMap element(const QVariant& cle, const char* code, int annee)
{
    return {{"meckey", cle}, {"cbudkey", QVariant()}, {"fdsckey", QVariant()}, {"meccode", code}, {"meclibelle", "Elément"},
            {"meclibellecourt", "E"}, {"mechoraireetu", QVariant()}, {"mecpoints", "3"}, {"mecbase", "20"}, {"mecsession1", QVariant()},
            {"mecsession2", QVariant()}, {"mecelements", QVariant()}, {"fannkey", annee}};
}

QVariantMap unite(const QVariant& cle, const char* code, int annee)
{
    QVariantMap a{{"muekey", cle}, {"muecode", code}, {"muelibelle", "Unité"}, {"muehoraireetu", QVariant()},
                  {"muepoints", "6"}, {"muesemestres", "1$"}, {"fannkey", annee}};
    // Only the insertion, called with key 0, carries fdomcode; with key 900 the map goes to the
    // update without it.
    if (cle.toInt() == 0)
        a.insert("fdomcode", QVariant());
    return a;
}

QVariantMap parcours(const QVariant& cle, qlonglong specialite, const char* code)
{
    QVariantMap a{{"mparkey", cle}, {"fspnkey", specialite}, {"mparcode", code}, {"mparlibelle", "Parcours"}, {"fvoccode", QVariant()}};
    // The reverse of unite(): the extra argument, mparvalidite, goes with the update of an
    // existing row and is absent on insertion.
    if (cle.toInt() > 0)
        a.insert("mparvalidite", "O");
    return a;
}

TEST_P(CodesUniquesTest, ASecondRowWithACodeAlreadyHeldIsRefusedWithOra00001)
{
    // Rows that a change below tries to give a code held by another.
    db->insertRow("VrelFormationDiscipline", {{"fdscKey", 900}, {"fdscCode", "MATH"}, {"fdscValidite", "O"}});
    db->insertRow("VrelMaquetteEc", {{"mecKey", 900}, {"fannKey", 2025}, {"mecCode", "ANALYSE"}});
    db->insertRow("VrelMaquetteUe", {{"mueKey", 900}, {"fannKey", 2025}, {"mueCode", "UE-MATH"}});
    db->insertRow("VrelMaquetteParcours", {{"mparKey", 900}, {"fspnKey", faculty.speLicenceInfo}, {"mparCode", "MATH"}});

    struct Cas {
        const char* quoi;
        const char* table;
        const char* procedure;
        QVariantMap arguments;
        // False means ORA-00001, an alert and an unchanged row count.
        bool accepte;
    };
    const qlonglong info = faculty.speLicenceInfo, math = faculty.speLicenceMath;
    // Order matters: each refusal collides with a row that an accepted case above it has stored.
    // For elements, ALGO is stored for 2025, refused a second time, refused as the new code of row
    // 900 (which holds ANALYSE), then accepted for 2024.
    const QList<Cas> cas{
        {"grade", "VREL_FORMATION_GRADE", "pLmdInsFgrade", {{"fgracode", "DUT"}, {"fgralibelle", "DUT"}, {"fgraabreviation", "DUT"}, {"fgracodage", "D"}}, true},
        {"grade again", "VREL_FORMATION_GRADE", "pLmdInsFgrade", {{"fgracode", "DUT"}, {"fgralibelle", "Autre"}, {"fgraabreviation", "A"}, {"fgracodage", "A"}}, false},
        {"discipline", "VREL_FORMATION_DISCIPLINE", "pLmdInsFdiscipline", discipline(0, "INFO"), true},
        {"discipline again", "VREL_FORMATION_DISCIPLINE", "pLmdInsFdiscipline", discipline(0, "INFO"), false},
        {"discipline renamed", "VREL_FORMATION_DISCIPLINE", "pLmdUpdFdiscipline", discipline(900, "INFO"), false},
        {"element", "VREL_MAQUETTE_EC", "pLmdInsMec", element(0, "ALGO", 2025), true},
        {"element again", "VREL_MAQUETTE_EC", "pLmdInsMec", element(0, "ALGO", 2025), false},
        {"element renamed", "VREL_MAQUETTE_EC", "pLmdUpdMec", element(900, "ALGO", 2025), false},
        {"element of another year", "VREL_MAQUETTE_EC", "pLmdInsMec", element(0, "ALGO", 2024), true},
        {"unit", "VREL_MAQUETTE_UE", "pLmdInsMue", unite(0, "UE-INFO", 2025), true},
        {"unit again", "VREL_MAQUETTE_UE", "pLmdInsMue", unite(0, "UE-INFO", 2025), false},
        {"unit renamed", "VREL_MAQUETTE_UE", "pLmdUpdMue", unite(900, "UE-INFO", 2025), false},
        {"unit of another year", "VREL_MAQUETTE_UE", "pLmdInsMue", unite(0, "UE-INFO", 2024), true},
        {"track", "VREL_MAQUETTE_PARCOURS", "pLmdInsMparcours", parcours(0, info, "RESEAUX"), true},
        {"track again", "VREL_MAQUETTE_PARCOURS", "pLmdInsMparcours", parcours(0, info, "RESEAUX"), false},
        {"track renamed", "VREL_MAQUETTE_PARCOURS", "pLmdUpdMparcours", parcours(900, info, "RESEAUX"), false},
        {"track of another speciality", "VREL_MAQUETTE_PARCOURS", "pLmdInsMparcours", parcours(0, math, "RESEAUX"), true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        const int avant = compte(c.table);
        if (c.accepte) {
            EXPECT_TRUE(bus.executerProcedure(c.procedure, c.arguments));
            // An insertion adds one row; an accepted update would leave the count as it was.
            if (QString(c.procedure).contains("Ins"))
                EXPECT_EQ(compte(c.table), avant + 1);
            continue;
        }
        // The alert has to be announced before the call that raises it.
        alerts.expect("ERREUR...");
        // A renaming sends the version its window loaded, as the forms do.
        EXPECT_FALSE(bus.executerProcedure(c.procedure, testing_support::avecVersions(*db, c.procedure, c.arguments)));
        // Stops here if no alert came, because last() must not be called on an empty list.
        ASSERT_FALSE(alerts.seen().isEmpty());
        EXPECT_EQ(bus.myExecutedProcResult().value("Erreur").toString(), "ORA-00001");
        EXPECT_TRUE(alerts.seen().last().message.startsWith("cette valeur existe déjà")) << alerts.seen().last().message.toStdString();
        EXPECT_EQ(compte(c.table), avant);
    }
    alerts.verify();
    // The refused renamings left the rows as they were.
    EXPECT_EQ(db->rows("SELECT MEC_CODE FROM " + db->qualifierFor("vrelarite") + ".VREL_MAQUETTE_EC WHERE MEC_KEY = 900").first().first().toString(),
              "ANALYSE");
}

// The backend's name becomes the suffix of the test name, so it may hold only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Backends, CodesUniquesTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
