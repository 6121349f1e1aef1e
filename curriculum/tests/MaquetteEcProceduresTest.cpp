// The procedures of elements and activities, run on a database of the model, and the arithmetic
// of groups and equivalent hours that the windows and the database share.
#include "ElementsFixture.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/curriculum/MaquetteCalculs.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The large sizes catch inexact rounding: adding 0.99 to 3001/1000 and truncating would give 3,
// where the one student left over needs a fourth group. Exact multiples such as 3000/1000 gain no
// group, and a size or a headcount of 0 gives 0 groups.
TEST(MaquetteCalculs, GroupsAreTheQuotientRoundedUpExactly)
{
    struct Cas {
        qlonglong effectif, seuil;
        int groupes;
    };
    // One student over the size makes one more group, however large the size.
    for (const Cas& c : {Cas{31, 30, 2}, Cas{60, 30, 2}, Cas{3001, 1000, 4}, Cas{3006, 1000, 4}, Cas{3000, 1000, 3}, Cas{200001, 100000, 3},
                         Cas{29, 30, 1}, Cas{1, 30, 1}, Cas{10, 0, 0}, Cas{0, 30, 0}})
        EXPECT_EQ(orvanel::nombreDeGroupes(c.effectif, c.seuil), c.groupes) << c.effectif << "/" << c.seuil;
}

// The arguments are hours, groups, numerator and denominator: 10 x 2 x 3 / 2 = 30, and a third
// group makes it 45. The result is dereferenced only where the ratio is usable.
TEST(MaquetteCalculs, EquivalentHoursMultiplyFirst)
{
    EXPECT_FLOAT_EQ(*orvanel::heuresEquivalentTd(10, 2, 3, 2), 30.0f);
    EXPECT_FLOAT_EQ(*orvanel::heuresEquivalentTd(10, 3, 3, 2), 45.0f);
    // 1 x 1 x 2 / 3 and not 1 x 1 x (2 / 3) rounded first.
    EXPECT_FLOAT_EQ(*orvanel::heuresEquivalentTd(1.5f, 1, 2, 3), 1.0f);
    // A ratio that cannot be used gives nothing rather than an infinite number of hours.
    EXPECT_FALSE(orvanel::heuresEquivalentTd(10, 2, 3, 0));
    // A numerator that is null counts as unusable, just like a denominator of 0.
    EXPECT_FALSE(orvanel::heuresEquivalentTd(10, 2, QVariant(), 2));
}

// Each test gets its own database with the year, the fixture's elements and a procedure runner, so
// the changes of one test do not reach another.
class ProceduresEc : public ::testing::Test {
public:
    void SetUp() override
    {
        db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        // The year goes in first because chargerElements writes rows that carry its key but does
        // not create it.
        db->insertRow("VrelFormationAnnee", {{"fannKey", 2025}, {"fannDebut", 2025}, {"fannFin", 2026}, {"fannCourante", "O"}});
        e = testing_support::chargerElements(*db);
        // The examination element the formulas of a new element name.
        db->insertRow("VrelExamenElement", {{"eeltCode", "EX1"}, {"eeltLibelle", "Ecrit"}, {"eeltValidite", "O"}});
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    }
    // The arguments pass through avecVersions, along with the database and the procedure name,
    // before they reach the runner.
    database::CallOutcome appel(const QString& nom, const QVariantMap& args) { return runner->call(nom, testing_support::avecVersions(*db, nom, args)); }
    QVariant scalaire(const QString& sql, const QVariantList& binds = {})
    {
        // No row gives a null QVariant, which toInt() turns into 0. The checks for 0 therefore
        // rest on COUNT(*), which returns a row even when nothing matches.
        const auto r = db->rows(sql, binds);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }
    QVariantMap element(const QVariant& code)
    {
        // Arguments for a new element, with key 0. An update uses the same map with meckey
        // replaced. The hours are given as "24,5" to check that a decimal comma is read as 24.5.
        return {{"meckey", 0}, {"cbudkey", e.budLettres}, {"fdsckey", e.discMath}, {"meccode", code}, {"meclibelle", "Nouveau"},
                {"meclibellecourt", "NV"}, {"mechoraireetu", "24,5"}, {"mecpoints", "3"}, {"mecbase", "20"}, {"mecsession1", "EX1"},
                {"mecsession2", QVariant()}, {"mecelements", "EX1$$"}, {"fannkey", 2025}};
    }
    // Members are destroyed in reverse order, so the runner goes before the database it was built
    // on. Keep db declared first.
    std::unique_ptr<database::Database> db;
    testing_support::Elements e;
    std::unique_ptr<database::ProcedureRunner> runner;
};

TEST_F(ProceduresEc, AnElementIsNamedByItsKeyWithoutCodeAndTakesItsDisciplinesCode)
{
    auto r = appel("pLmdInsMec", element(QVariant()));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QVariant cle = r.outputs.value("meckey");
    // The code is "EC" followed by the new key, and FDSC_CODE comes from the discipline row: the
    // arguments hold only its key. MEC_LIBRE is "N" although no argument gives it.
    EXPECT_EQ(db->rows("SELECT MEC_CODE, FDSC_CODE, MEC_HORAIRE_ETU, MEC_LIBRE, CBUD_KEY FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {cle}),
              (QList<QVariantList>{{QStringLiteral("EC%1").arg(cle.toLongLong()), "26", 24.5, "N", e.budLettres}}));

    // A change that leaves the code empty keeps it; a new discipline brings its code.
    QVariantMap m = element(QVariant());
    // The same map now aims at the stored row, with its code still null.
    m["meckey"] = cle;
    m["fdsckey"] = e.discInfo;
    ASSERT_TRUE(appel("pLmdUpdMec", m).ok);
    EXPECT_EQ(db->rows("SELECT MEC_CODE, FDSC_CODE FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {cle}),
              (QList<QVariantList>{{QStringLiteral("EC%1").arg(cle.toLongLong()), "27"}}));

    // An unknown discipline is refused with its own error, ORA-20301.
    m["fdsckey"] = 424242;
    r = appel("pLmdUpdMec", m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("ORA-20301")) << r.error.toStdString();
    m["meckey"] = 999999;
    // The valid discipline is put back so that the unknown element key alone causes the ORA-01403.
    m["fdsckey"] = e.discInfo;
    EXPECT_TRUE(appel("pLmdUpdMec", m).error.startsWith("ORA-01403"));
}

TEST_F(ProceduresEc, DefaultActivitiesOnlyForTheHoursGivenAndOnlyOnce)
{
    // MAT101 is taught in odd semesters only: its links are odd.
    db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", e.mat101}, {"moecSemestre", 1}});
    db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", e.mat101}, {"moecSemestre", 3}});
    // The three values stand for CM, TD and TP in that order. The null second one must create no
    // tutorial, and "6,5" must be stored as 6.5.
    const QVariantMap args{{"meckey", e.mat101}, {"mapvaleur1", 10.0}, {"mapvaleur2", QVariant()}, {"mapvaleur3", "6,5"}, {"fannkey", 2025}};
    ASSERT_TRUE(appel("pLmdInsMaps", args).ok);
    // The group size is copied from the hour code, 0 for CM and 15 for TP, while mode P and one
    // planned group are defaults. The parity 1 follows from semesters 1 and 3, both odd.
    EXPECT_EQ(db->rows("SELECT a.MHCO_CODE, a.MHMO_CODE, a.MAP_VALEUR, a.MAP_SEUIL, a.MAP_GROUPE_PREVU, r.MRAP_SEMESTRE "
                       "FROM VREL_MAQUETTE_AP a JOIN VREL_MAQUETTE_REPARTITION_AP r ON r.MAP_KEY = a.MAP_KEY WHERE r.MEC_KEY = ? ORDER BY a.MHCO_CODE",
                       {e.mat101}),
              (QList<QVariantList>{{"CM", "P", 10.0, 0, 1, 1}, {"TP", "P", 6.5, 15, 1, 1}}));
    // The same call again is refused, so default activities are not doubled.
    const auto again = appel("pLmdInsMaps", args);
    EXPECT_TRUE(again.error.startsWith("ORA-20303")) << again.error.toStdString();
}

TEST_F(ProceduresEc, LinksCarryTheActivityAndItsLastLinkTakesItAway)
{
    // INF101 runs in semesters 1 and 2: a new link has no parity.
    auto r = appel("pLmdInsMapMrepartition", {{"mrapkey", 0}, {"meckey", e.inf101}, {"mhcocode", "TD"}, {"mhmocode", "D"},
                                              {"mapvaleur", "7,5"}, {"mapseuil", 25}, {"mapgroupe", 2}, {"fannkey", 2025}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QVariant lien = r.outputs.value("mrapkey");
    EXPECT_TRUE(foundation::isEmptyValue(scalaire("SELECT MRAP_SEMESTRE FROM VREL_MAQUETTE_REPARTITION_AP WHERE MRAP_KEY = ?", {lien})));
    // The update is addressed by the link's key, but the code, hours and groups it changes are
    // stored on the activity behind it.
    ASSERT_TRUE(appel("pLmdUpdMrepartitionAp", {{"mrapkey", lien}, {"mhcocode", "TP"}, {"mhmocode", "P"}, {"mapvaleur", 8.0}, {"mapseuil", 15},
                                                {"mapgroupe", 3}})
                    .ok);
    EXPECT_EQ(db->rows("SELECT a.MHCO_CODE, a.MAP_VALEUR, a.MAP_GROUPE_PREVU FROM VREL_MAQUETTE_AP a JOIN VREL_MAQUETTE_REPARTITION_AP r "
                       "ON r.MAP_KEY = a.MAP_KEY WHERE r.MRAP_KEY = ?",
                       {lien}),
              (QList<QVariantList>{{"TP", 8.0, 3}}));
    // An unknown hour code is the database's refusal.
    EXPECT_FALSE(appel("pLmdInsMapMrepartition", {{"meckey", e.inf101}, {"mhcocode", "XX"}, {"mhmocode", "P"}, {"fannkey", 2025}}).ok);

    // The tutorial shared with MAT101: taking INF101's link away keeps the activity and its groups.
    db->insertRow("VrelMaquetteRepartitionAp", {{"mecKey", e.mat101}, {"mapKey", e.apTd}, {"fannKey", 2025}, {"mrapSemestre", 0}});
    // Two links lead to the tutorial at this point, so removing one leaves the activity in use and
    // both group rows in place.
    ASSERT_TRUE(appel("pLmdDelMrepartitionAp", {{"mrapkey", e.lienTd}}).ok);
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_REPARTITION_GRP WHERE MAP_KEY = ?", {e.apTd}).toInt(), 2);
    // The last link of an activity takes it away with its groups.
    const QVariant dernier = scalaire("SELECT MRAP_KEY FROM VREL_MAQUETTE_REPARTITION_AP WHERE MAP_KEY = ?", {e.apTd});
    ASSERT_TRUE(appel("pLmdDelMrepartitionAp", {{"mrapkey", dernier}}).ok);
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_AP WHERE MAP_KEY = ?", {e.apTd}).toInt(), 0);
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_REPARTITION_GRP WHERE MAP_KEY = ?", {e.apTd}).toInt(), 0);
    // The link is already gone, so deleting it a second time reports that no row was found.
    EXPECT_TRUE(appel("pLmdDelMrepartitionAp", {{"mrapkey", dernier}}).error.startsWith("ORA-01403"));
}

TEST_F(ProceduresEc, DeletingAnElementKeepsWhatOthersShareAndRefusesAPlacedOne)
{
    // INF102 gets a link to INF101's lecture, so deleting INF102 must take away its own link but
    // not the activity.
    db->insertRow("VrelMaquetteRepartitionAp", {{"mecKey", e.inf102}, {"mapKey", e.apCours}, {"fannKey", 2025}});
    db->insertRow("VrelMaquetteOrganisationEc", {{"mecKey", e.inf102}, {"moecSemestre", 3}});
    ASSERT_TRUE(appel("pLmdDelMec", {{"meckey", e.inf102}}).ok);
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {e.inf102}).toInt(), 0);
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_AP WHERE MAP_KEY = ?", {e.apCours}).toInt(), 1);

    // INF101 sits in a unit: nothing of it goes.
    const auto r = appel("pLmdDelMec", {{"meckey", e.inf101}});
    EXPECT_FALSE(r.ok);
    // All three links, for lecture, tutorial and practical, are still there: the refusal must not
    // leave a half-deleted element.
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_REPARTITION_AP WHERE MEC_KEY = ?", {e.inf101}).toInt(), 3);

    // Enrolments go before placements because they carry the placement's key. Without a placement,
    // INF101 can be deleted.
    db->exec("DELETE FROM VREL_INSCRIPTION_EC");
    db->exec("DELETE FROM VREL_MAQUETTE_REPARTITION_EC");
    ASSERT_TRUE(appel("pLmdDelMec", {{"meckey", e.inf101}}).ok);
    // The counts cover whole tables. INF102's link to the lecture went with INF102, so INF101 held
    // the last link of every activity and nothing may remain.
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_AP").toInt(), 0);
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_REPARTITION_GRP").toInt(), 0);
    EXPECT_EQ(scalaire("SELECT COUNT(*) FROM VREL_MAQUETTE_ORGANISATION_EC").toInt(), 0);
}

TEST_F(ProceduresEc, WorkloadRowsOfTheLatestRequestPerUser)
{
    // MARTIN has the lower key, yet "DURAND, MARTIN" is expected below: the names are sorted by
    // label and not by key.
    db->insertRow("PalstPersonne", {{"persId", 1}, {"persLibelle", "MARTIN"}});
    db->insertRow("PalstPersonne", {{"persId", 2}, {"persLibelle", "DURAND"}});
    for (int p : {1, 2})
        db->insertRow("VrelMaquetteResponsableEc", {{"mecKey", e.inf101}, {"fannKey", 2025}, {"persId", p}, {"mbecType", "E"}});
    // Rows left by two requests: the call for request 7 must replace its old row, and request 8
    // must keep its own.
    db->insertRow("VrelExportationEcEffectifs", {{"dlogKey", 7}, {"mecCode", "OTHER"}});
    db->insertRow("VrelExportationEcEffectifs", {{"dlogKey", 8}, {"mecCode", "KEPT"}});

    // Each key is followed by "$" and one more "$" closes the list. MAT101 has no activity here
    // and 999999 is no element: both add no row and do not make the call fail.
    const QString chaine = QStringLiteral("%1$%2$%3$$").arg(e.inf101).arg(e.mat101).arg(999999);
    ASSERT_TRUE(appel("pLmdInsXecEffectifs", {{"dlogkey", 7}, {"fannkey", 2025}, {"mecchaine", chaine}}).ok);
    // COALESCE shows the practical's null parity as -1, distinct from the even 0. Groups are
    // counted on all 31 registered and not on the 30 who are not exempted: 31/30 gives 2 and 31/15
    // gives 3, where 30 students would give 1 and 2. The lecture's size of 0 gives 0.
    EXPECT_EQ(db->rows("SELECT MEC_CODE, FDSC_CODE, COALESCE(MRAP_SEMESTRE, -1), MAP_LIBELLE, MAP_EFFECTIF, MAP_EFFECTIF_REEL, MAP_GROUPES, XMEC_INTERVENANTS "
                       "FROM VREL_EXPORTATION_EC_EFFECTIFS WHERE DLOG_KEY = 7 ORDER BY MRAP_KEY"),
              (QList<QVariantList>{{"INF101", "27", 1, "Cours Presentiel", 31, 30, 0, "DURAND, MARTIN"},
                                   {"INF101", "27", 0, "Travaux diriges Presentiel", 31, 30, 2, "DURAND, MARTIN"},
                                   {"INF101", "27", -1, "Travaux pratiques Presentiel", 31, 30, 3, "DURAND, MARTIN"}}));
    EXPECT_EQ(scalaire("SELECT MEC_CODE FROM VREL_EXPORTATION_EC_EFFECTIFS WHERE DLOG_KEY = 8").toString(), "KEPT");
}

} // namespace
