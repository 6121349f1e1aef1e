// The pooling procedures on a database of the model: hours split off the elements' activities
// into one shared activity and given back when the pooling is undone; refusals leave all as it was.
#include "MutualisationFixture.h"
#include "TestBackends.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a fresh database in which no link is pooled yet. The helpers reduce its
// state to short strings and counts, so a test can compare the hours before and after a pooling.
class ProceduresMutualisation : public ::testing::Test {
public:
    void SetUp() override
    {
        db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
        db->insertRow("VrelFormationAnnee", {{"fannKey", 2025}, {"fannDebut", 2025}, {"fannFin", 2026}, {"fannCourante", "O"}});
        e = testing_support::chargerElements(*db);
        // This second fixture attaches activities to the elements of the first, so it needs the
        // keys in e.
        m = testing_support::chargerMineurs(*db, e);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    }
    database::CallOutcome mutualiser(qlonglong majeur, const char* heures, const QString& chaine)
    {
        return runner->call("pLmdInsMmutualisationAp",
                            {{"mrapkey", majeur}, {"mapvaleur", heures}, {"maplibelle", "TD commun"}, {"mrapchaine", chaine}, {"fannkey", 2025}});
    }
    // "hours:major:pooling" of each TD link of the element, by key.
    QStringList td(qlonglong mec)
    {
        // A pooled major link reads "12:O:Majeure". An unpooled one has neither role nor pooling
        // and reads "12::". Sorting by link key puts an element's original link before one that a
        // split created later.
        QStringList out;
        for (const auto& r : db->rows("SELECT ap.MAP_VALEUR, rap.MRAP_MAJEUR, rap.MRAP_MUTUALISATION FROM VREL_MAQUETTE_REPARTITION_AP rap "
                                      "JOIN VREL_MAQUETTE_AP ap ON ap.MAP_KEY = rap.MAP_KEY WHERE rap.MEC_KEY = ? AND ap.MHCO_CODE = 'TD' "
                                      "ORDER BY rap.MRAP_KEY",
                                      {mec}))
            out << QStringLiteral("%1:%2:%3").arg(r[0].toDouble()).arg(r[1].toString(), r[2].toString());
        return out;
    }
    qlonglong activites() { return db->rows("SELECT COUNT(*) FROM VREL_MAQUETTE_AP").first().value(0).toLongLong(); }
    QString chaine(std::initializer_list<qlonglong> cles)
    {
        // Keys 5 and 9 give "5$9$$": one "$" after each key and one to close the list.
        QString s;
        for (qlonglong c : cles)
            s += QString::number(c) + "$";
        return s + "$";
    }

    std::unique_ptr<database::Database> db;
    testing_support::Elements e;
    testing_support::Mineurs m;
    std::unique_ptr<database::ProcedureRunner> runner;
};

TEST_F(ProceduresMutualisation, AllTheHoursMoveTheLinksOntoTheMajorActivity)
{
    // Activities are counted before the call, so the test checks the change and not a total that
    // depends on the fixtures.
    const qlonglong avant = activites();
    // 12 hours are all that either tutorial has, so nothing is left to split off.
    ASSERT_TRUE(mutualiser(e.lienTd, "12", chaine({m.lienInf102Td})).ok);
    EXPECT_EQ(td(e.inf101), QStringList{"12:O:Majeure"});
    EXPECT_EQ(td(e.inf102), QStringList{"12:N:Mineure"});
    // INF102's own tutorial had nothing left and is gone; the shared one is INF101's, renamed.
    EXPECT_EQ(activites(), avant - 1);
    // The minor link keeps its own key and only its MAP_KEY moves to INF101's activity.
    EXPECT_EQ(db->rows("SELECT MAP_KEY FROM VREL_MAQUETTE_REPARTITION_AP WHERE MRAP_KEY = ?", {m.lienInf102Td}).first().value(0).toLongLong(), e.apTd);
    EXPECT_EQ(db->rows("SELECT MAP_LIBELLE FROM VREL_MAQUETTE_AP WHERE MAP_KEY = ?", {e.apTd}).first().value(0).toString(), "TD commun");
}

TEST_F(ProceduresMutualisation, PartOfTheHoursIsSplitOffAndGivenBackWhenUndone)
{
    const qlonglong avant = activites();
    // Pooling 8 hours leaves 12 - 8 = 4 for INF101 and INF102 and 10 - 8 = 2 for MAT101. The three
    // old activities stay with those remainders and one shared activity is added, hence avant + 1.
    ASSERT_TRUE(mutualiser(e.lienTd, "8", chaine({m.lienInf102Td, m.lienMat101Td})).ok);
    EXPECT_EQ(td(e.inf101), (QStringList{"4::", "8:O:Majeure"}));
    EXPECT_EQ(td(e.inf102), (QStringList{"4::", "8:N:Mineure"}));
    EXPECT_EQ(td(e.mat101), (QStringList{"2::", "8:N:Mineure"}));
    EXPECT_EQ(activites(), avant + 1);

    // One minor out: its hours go back to its own tutorial; the others stay pooled.
    const qlonglong mineurMat = db->rows("SELECT MRAP_KEY FROM VREL_MAQUETTE_REPARTITION_AP WHERE MEC_KEY = ? AND MRAP_MAJEUR = 'N'", {e.mat101})
                                    .first().value(0).toLongLong();
    // The pooled link was created by the split, so its key had to be read back: m.lienMat101Td is
    // the link that kept the 2 hours. Undoing it gives 2 + 8 = 10 in a single link again.
    ASSERT_TRUE(runner->call("pLmdDelMmutualisationAp", {{"mrapkey", mineurMat}, {"mrapmajeur", "N"}}).ok);
    EXPECT_EQ(td(e.mat101), QStringList{"10::"});
    EXPECT_EQ(td(e.inf102), (QStringList{"4::", "8:N:Mineure"}));

    // The whole pooling from its major: every element has its 12 hours back in one activity.
    const qlonglong majeur = db->rows("SELECT MRAP_KEY FROM VREL_MAQUETTE_REPARTITION_AP WHERE MEC_KEY = ? AND MRAP_MAJEUR = 'O'", {e.inf101})
                                 .first().value(0).toLongLong();
    // A stale reading of the link's role deletes nothing.
    EXPECT_FALSE(runner->call("pLmdDelMmutualisationAp", {{"mrapkey", majeur}, {"mrapmajeur", "N"}}).ok);
    // mrapmajeur must match the role stored on the link. With "O" the whole pooling is undone:
    // INF101 and INF102 each get 4 + 8 = 12 hours back, and the shared activity disappears, which
    // brings the count back to avant.
    ASSERT_TRUE(runner->call("pLmdDelMmutualisationAp", {{"mrapkey", majeur}, {"mrapmajeur", "O"}}).ok);
    EXPECT_EQ(td(e.inf101), QStringList{"12::"});
    EXPECT_EQ(td(e.inf102), QStringList{"12::"});
    EXPECT_EQ(activites(), avant);
}

TEST_F(ProceduresMutualisation, TheLastMinorOutLeavesTheMajorUnpooled)
{
    ASSERT_TRUE(mutualiser(e.lienTd, "12", chaine({m.lienInf102Td})).ok);
    // The full pooling kept INF102's link key, so the fixture's key still finds the minor link.
    ASSERT_TRUE(runner->call("pLmdDelMmutualisationAp", {{"mrapkey", m.lienInf102Td}, {"mrapmajeur", "N"}}).ok);
    // A major without any minor is no pooling, so INF101's link loses its role as well.
    EXPECT_EQ(td(e.inf101), QStringList{"12::"});
    EXPECT_EQ(td(e.inf102), QStringList{"12::"});
    // INF102's own tutorial was deleted by the pooling, so its link must now lead to an activity
    // other than the one INF101 keeps.
    EXPECT_NE(db->rows("SELECT MAP_KEY FROM VREL_MAQUETTE_REPARTITION_AP WHERE MRAP_KEY = ?", {m.lienInf102Td}).first().value(0).toLongLong(), e.apTd);
}

TEST_F(ProceduresMutualisation, RefusalsChangeNothing)
{
    // This pooling must succeed first: the cases below need a link that is already pooled and one
    // that is a minor.
    ASSERT_TRUE(mutualiser(m.lienInf102Td, "12", chaine({e.lienTd})).ok); // INF102 major, INF101 minor
    struct Cas {
        const char* quoi;
        qlonglong majeur;
        const char* heures;
        QList<qlonglong> mineurs;
        const char* code;
    };
    // The hours are chosen so that the expected rule is the one that fails. 18 fits the lecture's
    // 20 hours but not the minor's 16, and 11 exceeds the 10 of the major MAT101. The last two
    // cases with INF102 as minor also fix the order of the checks: that link is already pooled,
    // yet the hours must be refused first.
    const QList<Cas> cas = {
        {"an odd lecture with an even tutorial", e.lienCours, "10", {m.lienMat101Td}, "ORA-20407"},
        {"a link already pooled", m.lienMat101Td, "10", {e.lienTd}, "ORA-20405"},
        {"a minor link as the major", e.lienTd, "12", {m.lienMat101Td}, "ORA-20402"},
        {"more hours than the minor has", e.lienCours, "18", {m.lienMat101Cm}, "ORA-20404"},
        {"more hours than the major has", m.lienMat101Td, "11", {m.lienInf102Td}, "ORA-20404"},
        {"no hours", m.lienMat101Td, "0", {m.lienInf102Td}, "ORA-20403"},
        {"no minor", m.lienMat101Td, "10", {}, "ORA-20401"},
    };
    // Two snapshots are needed, since a refused call could leave behind a moved link or changed
    // hours.
    const auto etat = [&] { return db->rows("SELECT MRAP_KEY, MAP_KEY, MRAP_MAJEUR FROM VREL_MAQUETTE_REPARTITION_AP ORDER BY MRAP_KEY"); };
    const auto heures = [&] { return db->rows("SELECT MAP_KEY, MAP_VALEUR FROM VREL_MAQUETTE_AP ORDER BY MAP_KEY"); };
    // Taken once, after the first pooling: each refusal must leave this state unchanged, so it
    // serves every case.
    const auto liens = etat();
    const auto valeurs = heures();
    for (const Cas& c : cas) {
        // The string is built here because chaine() takes an initializer list and not a QList.
        // Without minors it is just "$".
        QString s;
        for (qlonglong k : c.mineurs)
            s += QString::number(k) + "$";
        const auto r = mutualiser(c.majeur, c.heures, s + "$");
        EXPECT_FALSE(r.ok) << c.quoi;
        // Only the start of the message is compared, so its wording can change as long as the code
        // stays.
        EXPECT_TRUE(r.error.startsWith(c.code)) << c.quoi << ": " << r.error.toStdString();
        EXPECT_EQ(etat(), liens) << c.quoi;
        EXPECT_EQ(heures(), valeurs) << c.quoi;
    }
}

} // namespace
