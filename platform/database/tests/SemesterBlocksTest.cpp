// The semester-block procedures and the trees that read the blocks, on each kind of database.
#include "FacultyFixture.h"
#include "TestBackends.h"
#include "database/core/Schema.h"

#include "VersionsEnregistrees.h"

#include <gtest/gtest.h>

namespace {

// Runs the stored procedures that place units and attach tracks to semester blocks, then checks
// each result by its error code and by reading tables and tree views back with SQL. SetUp gives
// every test a fresh database with the faculty rows, two tracks and two units; a derived fixture
// extends it with a block shared by two tracks. Test data goes in by direct row inserts where no
// procedure is under test, and procedure calls go through the runner, which works on the same
// database. Helpers answer 0 for a missing block or placement, so the tests compare keys taken
// before and after a call.
class SemesterBlocksTest : public ::testing::TestWithParam<QString> {
public:
    // Declared before the runner, which is built on *db: members are destroyed in reverse order,
    // so the runner goes first and never outlives its database.
    std::unique_ptr<database::Database> db;
    std::unique_ptr<database::ProcedureRunner> runner;
    testing_support::Faculty faculty;
    // Keys of rows made in SetUp: info and maths are tracks, ue1 and ue2 are units. A unit key is
    // not a placement key; the procedures that change or remove a placement take the latter.
    qlonglong info = 0, maths = 0, ue1 = 0, ue2 = 0;

    // The order matters: the runner needs the database, and the two tracks take their fspnKey from
    // the faculty rows, so those are loaded before the first insertRow.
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

    // Places a unit in semester 1 of 2025 for a track, with 0 as the placement key because the row
    // does not exist yet. The block is not an argument: callers find it afterwards with blocDe.
    // The outcome is returned unchecked, so the caller must assert it.
    database::CallOutcome placer(qlonglong parcours, qlonglong ue)
    {
        // Each placed by a user with the right on its diploma.
        const qlonglong dlog = parcours == maths ? faculty.autreAgent : faculty.agent;
        return runner->call("pLmdInsMrepartitionUe",
                            {{"mruekey", 0}, {"mparkey", parcours}, {"msemordre", 1}, {"muekey", ue}, {"fannkey", 2025}, {"dlogkey", dlog}});
    }
    // Gives the block a track is attached to, or 0 when it has no attachment. The query filters on
    // neither semester nor year and takes the first row, which is enough while a track here has at
    // most one attachment.
    qlonglong blocDe(qlonglong parcours)
    {
        const auto r = db->rows(QStringLiteral("SELECT MSEM_KEY FROM %1.VREL_MAQUETTE_REPARTITION_SEM WHERE MPAR_KEY = ?").arg(db->qualifierFor("vrelarite")), {parcours});
        return r.isEmpty() ? 0 : r.first().first().toLongLong();
    }
    // Lists the second-level labels a tree view shows under semester 1 of one speciality, sorted
    // so that a comparison with a fixed list does not depend on row order.
    QStringList arbre(const char* vue, qlonglong specialite)
    {
        QStringList out;
        // In the bound pattern only %1 is replaced; the last % has no digit after it, so it stays
        // as the LIKE wildcard. For speciality 12 the pattern is "12-1-%". The dash after the
        // number keeps 12 from also matching 120.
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
    // The unit was inserted with a code and no title, so nothing follows the dash in its label.
    EXPECT_EQ(arbre("V_VREL_UE_ARBRE", faculty.speLicenceInfo), QStringList{"UE1 - "});

    // The element placed in the computing unit is the computing licence's alone.
    const QVariant ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "EC1"}});
    // The element hangs on the unit and the examination element hangs on the element; neither row
    // names a track or a block. The examination tree can therefore reach a diploma only through
    // the placement of ue1, and the mathematics tree stays empty.
    db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue1}, {"mecKey", ec}, {"fannKey", 2025}});
    db->insertRow("VrelExamenElement", {{"eeltCode", "E1"}});
    db->insertRow("VrelExamenRepartitionElt", {{"mecKey", ec}, {"fannKey", 2025}, {"eeltCode", "E1"}});
    EXPECT_EQ(arbre("V_VREL_EXA_ARBRE", faculty.speLicenceInfo), QStringList{"E1 - "});
    EXPECT_TRUE(arbre("V_VREL_EXA_ARBRE", faculty.speLicenceMath).isEmpty());

    // The mathematics track has units of its own: it cannot be moved onto the computing block.
    const auto refus = runner->call("pLmdInsMrepartitionSem", {{"mrsemkey", 0}, {"mparkey", maths}, {"mparsourcekey", info}, {"msemkey", blocDe(info)}, {"fannkey", 2025}});
    // The refusal comes while ue2 is still placed in the mathematics block. The same call is
    // repeated below once that placement is gone, and then succeeds, so the unit is what held it
    // back.
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20415")) << refus.error.toStdString();
    // The placement key is looked up by unit alone, which is unambiguous because ue2 has been
    // placed once. The user passed is the one placer uses for the mathematics track.
    const auto sans = runner->call("pLmdDelMrepartitionUe", {{"mruekey", db->rows(QStringLiteral("SELECT MRUE_KEY FROM %1.VREL_MAQUETTE_REPARTITION_UE WHERE MUE_KEY = ?")
                                                                                       .arg(db->qualifierFor("vrelarite")),
                                                                                   {ue2})
                                                                                .first()
                                                                                .first()},
                                                               {"dlogkey", faculty.autreAgent}});
    ASSERT_TRUE(sans.ok) << sans.error.toStdString();
    // Read before the copy: afterwards blocDe(maths) answers with the computing block, and the old
    // key would be lost for the check that its row is gone.
    const qlonglong ancien = blocDe(maths);
    const auto copie = runner->call("pLmdInsMrepartitionSem", {{"mrsemkey", 0}, {"mparkey", maths}, {"mparsourcekey", info}, {"msemkey", blocDe(info)}, {"fannkey", 2025}});
    ASSERT_TRUE(copie.ok) << copie.error.toStdString();
    EXPECT_EQ(blocDe(maths), blocDe(info));
    EXPECT_TRUE(db->rows(QStringLiteral("SELECT 1 FROM %1.VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?").arg(db->qualifierFor("vrelarite")), {ancien}).isEmpty());
    EXPECT_EQ(arbre("V_VREL_UE_ARBRE", faculty.speLicenceMath), QStringList{"UE1 - "});
    // No examination row was added for mathematics. The element shows up there because both tracks
    // now follow the same block, hence the same placement of ue1.
    EXPECT_EQ(arbre("V_VREL_EXA_ARBRE", faculty.speLicenceMath), QStringList{"E1 - "});

    // Detaching one track leaves the block to the other; the last one takes it with its units.
    const qlonglong bloc = blocDe(info);
    // Takes the first row without testing for an empty result, so it may be called only for a
    // track that is still attached.
    const auto attachement = [&](qlonglong parcours) {
        return db->rows(QStringLiteral("SELECT MRSEM_KEY FROM %1.VREL_MAQUETTE_REPARTITION_SEM WHERE MPAR_KEY = ?").arg(db->qualifierFor("vrelarite")), {parcours})
            .first()
            .first();
    };
    ASSERT_TRUE(runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", attachement(maths)}}).ok);
    EXPECT_EQ(arbre("V_VREL_UE_ARBRE", faculty.speLicenceInfo), QStringList{"UE1 - "});
    ASSERT_TRUE(runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", attachement(info)}}).ok);
    // Uses the key saved before the detachments, since blocDe(info) is 0 by now.
    EXPECT_TRUE(db->rows(QStringLiteral("SELECT 1 FROM %1.VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?").arg(db->qualifierFor("vrelarite")), {bloc}).isEmpty());
    // The whole table can be checked without a filter: the placement of ue2 was deleted earlier,
    // so the one in the shared block was the last left.
    EXPECT_TRUE(db->rows(QStringLiteral("SELECT 1 FROM %1.VREL_MAQUETTE_REPARTITION_UE").arg(db->qualifierFor("vrelarite"))).isEmpty());
    EXPECT_TRUE(runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", 999999}}).error.startsWith("ORA-01403"));
}

// Three tracks of two diplomas: T and U of the computing licence share the block B holding UE1; M
// of the mathematics licence has the block S holding UE2. The user holds the curriculum right on
// the computing licence only; "mmartin" on the mathematics licence only.
class SharedBlocksTest : public SemesterBlocksTest {
public:
    // The variables ue1B and ue2S hold placement keys (MRUE_KEY), not unit keys: they name ue1 in
    // B and ue2 in S. Tests compare them with placementDe to prove that the very same row is still
    // there, not one made again.
    qlonglong t = 0, u = 0, m = 0, blocB = 0, blocS = 0, ue1B = 0, ue2S = 0;

    // The base SetUp must run first, as it makes the database, the tracks and the units used here.
    // A failed ASSERT in SetUp keeps the test body from running, so tests can rely on these keys.
    void SetUp() override
    {
        SemesterBlocksTest::SetUp();
        t = info;
        u = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "PU"}}).toLongLong();
        m = maths;
        ASSERT_TRUE(placer(t, ue1).ok);
        blocB = blocDe(t);
        // U is attached by a plain row with T's block key, not through the copy procedure, so the
        // shared starting state does not depend on a procedure these tests examine. B must exist
        // by then, hence the placement for T above.
        db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", u}, {"msemKey", blocB}, {"fannKey", 2025}});
        ASSERT_TRUE(placer(m, ue2).ok);
        blocS = blocDe(m);
        ue1B = placementDe(blocB, ue1);
        ue2S = placementDe(blocS, ue2);
    }
    // QString::arg replaces each occurrence of %1, so a statement that joins several tables needs
    // the qualifier given just once.
    QString q(const char* sql) const { return QString::fromLatin1(sql).arg(db->qualifierFor("vrelarite")); }
    // Gives the key of a unit's placement in one block, or 0 when the unit is not there; tests use
    // 0 to show that nothing was added or that a row is gone.
    qlonglong placementDe(qlonglong bloc, qlonglong ue)
    {
        const auto r = db->rows(q("SELECT MRUE_KEY FROM %1.VREL_MAQUETTE_REPARTITION_UE WHERE MSEM_KEY = ? AND MUE_KEY = ?"), {bloc, ue});
        return r.isEmpty() ? 0 : r.first().first().toLongLong();
    }
    // The track must have an attachment: the first row is read without a test for an empty result.
    qlonglong attachement(qlonglong parcours)
    {
        return db->rows(q("SELECT MRSEM_KEY FROM %1.VREL_MAQUETTE_REPARTITION_SEM WHERE MPAR_KEY = ?"), {parcours}).first().first().toLongLong();
    }
    // Makes the target track follow the block the source has at the time of the call. If the
    // source has moved since SetUp, its present block is sent, not the one it began with.
    database::CallOutcome copier(qlonglong cible, qlonglong source)
    {
        return runner->call("pLmdInsMrepartitionSem",
                            {{"mrsemkey", 0}, {"mparkey", cible}, {"mparsourcekey", source}, {"msemkey", blocDe(source)}, {"fannkey", 2025}});
    }
    // A student of the track, registered to its semester and to the placement.
    qlonglong inscrire(qlonglong parcours, qlonglong mrue, int numero)
    {
        // The student's own record comes first because the semester and unit rows both carry its
        // key. It names the computing speciality whatever the track, so what ties the student to a
        // track is the MRSEM_KEY of the semester row.
        const qlonglong idipl =
            db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo}}).toLongLong();
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", attachement(parcours)}, {"fannKey", 2025}});
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrue}, {"fannKey", 2025}, {"imrueSemestre", 1}});
        return idipl;
    }
    // Checks the start of the error text, where the code stands. These are EXPECT checks, so a
    // wrong code is reported and the test goes on to its checks that nothing changed.
    static void refuse(const database::CallOutcome& o, const char* code)
    {
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.error.startsWith(QLatin1String(code))) << o.error.toStdString();
    }
};

TEST_P(SharedBlocksTest, ACopyLeavesNoRegistrationOnUnitsTheTrackLoses)
{
    inscrire(t, ue1B, 1001);
    // A second student has only an element of UE1; a student of U is not T's concern.
    const qlonglong second = inscrire(t, ue1B, 1002);
    // The semester row stays and only the unit row goes, which leaves student 1002 tied to UE1 by
    // the element row inserted next.
    db->exec(q("DELETE FROM %1.VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?"), {second});
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", second}, {"mrecKey", 1}, {"mrueKey", ue1B}, {"fannKey", 2025}, {"imrecSemestre", 1}});
    inscrire(u, ue1B, 1003);
    const auto refus = copier(t, m);
    refuse(refus, "ORA-20416");
    // Student 1001 counts through a unit row and 1002 through an element row, which makes 2.
    // Student 1003 is on the same placement but attached through U, so a count of 3 would mean
    // that the track was ignored.
    EXPECT_TRUE(refus.error.contains("2 etudiant(s)")) << refus.error.toStdString();
    EXPECT_EQ(blocDe(t), blocB) << "nothing moved";

    // Once T's students have left UE1, T follows M's units; U keeps B and its student.
    db->exec(q("DELETE FROM %1.VREL_INSCRIPTION_EC"));
    // Picks the students by their semester row on T's attachment, so 1003's unit registration
    // survives. The semester rows stay too, which shows that they alone do not stop the copy.
    db->exec(q("DELETE FROM %1.VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO IN (SELECT IDIPL_NUMERO FROM %1.VREL_INSCRIPTION_SEMESTRE WHERE MRSEM_KEY = ?)"),
             {attachement(t)});
    ASSERT_TRUE(copier(t, m).ok);
    EXPECT_EQ(blocDe(t), blocS);
    EXPECT_EQ(blocDe(u), blocB);
    // The same key as before the copy: B kept its original row for U and the student registered to
    // it.
    EXPECT_EQ(placementDe(blocB, ue1), ue1B);
    // Every remaining unit registration is on a placement of the block its student's track follows.
    EXPECT_TRUE(db->rows(q("SELECT 1 FROM %1.VREL_INSCRIPTION_UE iu JOIN %1.VREL_MAQUETTE_REPARTITION_UE ru ON ru.MRUE_KEY = iu.MRUE_KEY "
                           "JOIN %1.VREL_INSCRIPTION_SEMESTRE i ON i.IDIPL_NUMERO = iu.IDIPL_NUMERO "
                           "JOIN %1.VREL_MAQUETTE_REPARTITION_SEM rs ON rs.MRSEM_KEY = i.MRSEM_KEY WHERE rs.MSEM_KEY <> ru.MSEM_KEY"))
                    .isEmpty());
}

TEST_P(SharedBlocksTest, AChangeSentWithAnotherTrackIsRefused)
{
    QVariantMap change{{"mruekey", ue1B}, {"mparkey", m},          {"msemordre", 1}, {"muekey", ue1},
                       {"mrueordre", "2"}, {"mruecoefficient", 3}, {"fannkey", 2025}, {"dlogkey", faculty.agent}};
    // The user has no right on the mathematics licence either, yet the code expected is the one
    // for a wrong track, not ORA-20407 for a missing right.
    refuse(runner->call("pLmdUpdMrepartitionUe", testing_support::avecVersions(*db, "pLmdUpdMrepartitionUe", change)), "ORA-20405");
    // C belongs to the computing licence, where the user does hold the right, and has no block.
    // This second refusal can therefore only concern the track, and it must not create a block on
    // the way.
    const qlonglong c = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "PC"}}).toLongLong();
    change["mparkey"] = c;
    refuse(runner->call("pLmdUpdMrepartitionUe", testing_support::avecVersions(*db, "pLmdUpdMrepartitionUe", change)), "ORA-20405");
    EXPECT_EQ(blocDe(c), 0) << "no block made for the wrong track";
    EXPECT_EQ(placementDe(blocB, ue1), ue1B) << "T and U keep UE1";

    // Through either track that shares the block, the change is made for both.
    change["mparkey"] = u;
    ASSERT_TRUE(runner->call("pLmdUpdMrepartitionUe", testing_support::avecVersions(*db, "pLmdUpdMrepartitionUe", change)).ok);
    // One row serves both tracks, so reading it once covers T and U. The order was sent as the
    // text "2" and is compared as the number 2, and the block key shows that the placement did not
    // move.
    EXPECT_EQ(db->rows(q("SELECT MSEM_KEY, MRUE_ORDRE FROM %1.VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = ?"), {ue1B}),
              (QList<QVariantList>{{blocB, 2}}));
}

// Once T of the computing licence follows M's block S, S is shared by the two diplomas: a change or
// an addition there needs the right on both, as a deletion does; nothing moves under a student.
TEST_P(SharedBlocksTest, AChangeOrAnAdditionNeedsTheRightOnEveryDiplomaSharingTheBlock)
{
    ASSERT_TRUE(copier(t, m).ok);
    const qlonglong ue3 = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "UE3"}}).toLongLong();
    // Swaps ue2 for ue3 in the placement ue2S and sets the coefficient to 7. It names no user, so
    // each case below can add its own or leave it out.
    const QVariantMap change{{"mruekey", ue2S}, {"mparkey", t}, {"msemordre", 1}, {"muekey", ue3}, {"mrueordre", "1"}, {"mruecoefficient", 7}, {"fannkey", 2025}};
    // Takes the map by value, so the shared base arguments stay as they are for the other cases.
    const auto avec = [](QVariantMap a, const char* cle, const QVariant& v) {
        a.insert(QLatin1String(cle), v);
        return a;
    };
    const QVariantMap ajout{{"mruekey", 0}, {"mparkey", t}, {"msemordre", 1}, {"muekey", ue3}, {"mrueordre", "2"}, {"mruecoefficient", 1}, {"fannkey", 2025}};
    // Refusals for a change and an addition in S. An invalid dlog means the argument is left out
    // of the call; an empty texte sets no condition on the message, since a string contains the
    // empty string. Otherwise texte names the diploma whose right is missing, which is the other
    // one than the user's own.
    const struct {
        const char* cas;
        const char* procedure;
        QVariantMap arguments;
        QVariant dlog;
        const char* code;
        const char* texte;
    } refus[] = {
        {"change without a user", "pLmdUpdMrepartitionUe", change, QVariant(), "ORA-20406", ""},
        {"change through LINF", "pLmdUpdMrepartitionUe", change, faculty.agent, "ORA-20407", "LMAT niveau 1"},
        {"change through LMAT's user", "pLmdUpdMrepartitionUe", avec(change, "mparkey", m), faculty.autreAgent,
         "ORA-20407", "LINF niveau 1"},
        {"addition without a user", "pLmdInsMrepartitionUe", ajout, QVariant(), "ORA-20406", ""},
        {"addition through LINF", "pLmdInsMrepartitionUe", ajout, faculty.agent, "ORA-20407", "LMAT niveau 1"},
    };
    for (const auto& r : refus) {
        QVariantMap a = r.arguments;
        if (r.dlog.isValid())
            a.insert("dlogkey", r.dlog);
        const auto o = runner->call(r.procedure, testing_support::avecVersions(*db, r.procedure, a));
        refuse(o, r.code);
        EXPECT_TRUE(o.error.contains(QLatin1String(r.texte))) << r.cas << ": " << o.error.toStdString();
    }
    EXPECT_EQ(placementDe(blocS, ue2), ue2S) << "LMAT keeps UE2";
    EXPECT_EQ(placementDe(blocS, ue3), 0) << "nothing added";

    // With the right on both, the coefficient changes; the unit does not while a student follows it.
    db->insertRow("VrelDroitDiplome", {{"dlogKey", faculty.agent}, {"fannKey", 2025}, {"fhabKey", faculty.habLicenceMath1}, {"ddipMaquettes", "A"}});
    // The student is added after the right is granted, so the refusal that follows comes from the
    // registration and no longer from the rights.
    inscrire(m, ue2S, 2001);
    QVariantMap autorise = change;
    autorise.insert("dlogkey", faculty.agent);
    const auto inscrits = runner->call("pLmdUpdMrepartitionUe", testing_support::avecVersions(*db, "pLmdUpdMrepartitionUe", autorise));
    refuse(inscrits, "ORA-20417");
    EXPECT_TRUE(inscrits.error.contains("1 etudiant(s)")) << inscrits.error.toStdString();
    const auto suppression = runner->call("pLmdDelMrepartitionUe", {{"mruekey", ue2S}, {"dlogkey", faculty.agent}});
    refuse(suppression, "ORA-20418");
    // ORA-02292 is Oracle's error for a child record still present. Its absence shows that the
    // procedure answered by itself and did not pass on the constraint's failure.
    EXPECT_FALSE(suppression.error.contains("02292")) << suppression.error.toStdString();
    // With ue2 put back, the call keeps the unit the placement already has and alters only its
    // other values, so the registered student no longer stands in the way.
    autorise.insert("muekey", ue2);
    ASSERT_TRUE(runner->call("pLmdUpdMrepartitionUe", testing_support::avecVersions(*db, "pLmdUpdMrepartitionUe", autorise)).ok);
    EXPECT_EQ(db->rows(q("SELECT MUE_KEY, MRUE_COEFFICIENT FROM %1.VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = ?"), {ue2S}).value(0).value(1).toDouble(), 7);
    autorise = ajout;
    autorise.insert("dlogkey", faculty.agent);
    // Adding a unit to a block where a student is registered is allowed: no existing placement
    // changes under him.
    ASSERT_TRUE(runner->call("pLmdInsMrepartitionUe", autorise).ok);
    EXPECT_NE(placementDe(blocS, ue3), 0);
}

// A placement a student's registrations name, whichever table names it (a kept unit, an element,
// the semester itself), is neither moved nor removed under him: refused in words, naming how many
// and the first, with nothing changed.
TEST_P(SharedBlocksTest, APlacementAnyRegistrationNamesIsNeitherMovedNorRemoved)
{
    // Gives the user the right on the mathematics licence from the start, so that the refusals
    // below come from registrations and not from ORA-20407.
    db->insertRow("VrelDroitDiplome", {{"dlogKey", faculty.agent}, {"fannKey", 2025}, {"fhabKey", faculty.habLicenceMath1}, {"ddipMaquettes", "A"}});
    // A kept unit only: no ordinary unit registration.
    const qlonglong idipl =
        db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 3001}, {"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo}, {"adrNom", "GARDE"}})
            .toLongLong();
    // The row is of 2024 while the placement is of 2025, and the student has no semester row yet:
    // the kept unit alone is enough to hold the placement.
    db->insertRow("VrelInscriptionUeConserve", {{"idiplNumero", idipl}, {"mrueKey", ue2S}, {"fannKey", 2024}, {"imrueSemestre", 1}, {"imrueSession1", 14}});
    const qlonglong ue3 = db->insertRow("VrelMaquetteUe", {{"fannKey", 2025}, {"mueCode", "UE3"}}).toLongLong();
    const QVariantMap change{{"mruekey", ue2S}, {"muekey", ue3},          {"mparkey", m},       {"msemordre", 1},
                             {"mrueordre", "1"}, {"mruecoefficient", 7}, {"fannkey", 2025}, {"dlogkey", faculty.agent}};
    const auto deplace = runner->call("pLmdUpdMrepartitionUe", testing_support::avecVersions(*db, "pLmdUpdMrepartitionUe", change));
    refuse(deplace, "ORA-20417");
    EXPECT_TRUE(deplace.error.contains("1 etudiant(s) inscrit(s) a cette U.E. dans ce semestre, dont GARDE")) << deplace.error.toStdString();
    refuse(runner->call("pLmdDelMrepartitionUe", {{"mruekey", ue2S}, {"dlogkey", faculty.agent}}), "ORA-20418");
    EXPECT_EQ(placementDe(blocS, ue2), ue2S);

    // An element placement a student is registered to.
    const qlonglong ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "ECX"}}).toLongLong();
    // This placement ties an element to the unit ue2, not to a block. The registration below names
    // both it and the unit's placement ue2S.
    const qlonglong mrec = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue2}, {"mecKey", ec}, {"fannKey", 2025}}).toLongLong();
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"mrueKey", ue2S}, {"fannKey", 2025}, {"imrecSemestre", 1}});
    const auto element = runner->call("pLmdDelMrepartitionEc", {{"mreckey", mrec}, {"meckey", ec}});
    refuse(element, "ORA-20420");
    EXPECT_TRUE(element.error.contains("1 etudiant(s) inscrit(s) a cet E.C. dans cette U.E., dont GARDE")) << element.error.toStdString();
    EXPECT_EQ(db->rows(q("SELECT COUNT(*) FROM %1.VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?"), {mrec}).value(0).value(0).toInt(), 1);

    // The semester of a track its students are registered to.
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", attachement(m)}, {"fannKey", 2025}});
    const auto semestre = runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", attachement(m)}});
    refuse(semestre, "ORA-20419");
    EXPECT_FALSE(semestre.error.contains("02292")) << semestre.error.toStdString();

    // Free of registrations, the element placement goes.
    db->exec(q("DELETE FROM %1.VREL_INSCRIPTION_EC WHERE MREC_KEY = ?"), {mrec});
    EXPECT_TRUE(runner->call("pLmdDelMrepartitionEc", {{"mreckey", mrec}, {"meckey", ec}}).ok);
}

TEST_P(SharedBlocksTest, ADeletionNeedsTheRightOnEveryDiplomaSharingTheBlock)
{
    // T now follows M's block: S is shared by the two diplomas.
    ASSERT_TRUE(copier(t, m).ok);
    refuse(runner->call("pLmdDelMrepartitionUe", {{"mruekey", ue2S}}), "ORA-20406");
    const auto refus = runner->call("pLmdDelMrepartitionUe", {{"mruekey", ue2S}, {"dlogkey", faculty.agent}});
    refuse(refus, "ORA-20407");
    EXPECT_TRUE(refus.error.contains("LMAT niveau 1")) << refus.error.toStdString();
    const auto autre = runner->call("pLmdDelMrepartitionUe", {{"mruekey", ue2S}, {"dlogkey", faculty.autreAgent}});
    refuse(autre, "ORA-20407");
    EXPECT_TRUE(autre.error.contains("LINF niveau 1")) << autre.error.toStdString();
    EXPECT_EQ(placementDe(blocS, ue2), ue2S);

    // B is the computing licence's alone: the user's right is enough.
    ASSERT_TRUE(runner->call("pLmdDelMrepartitionUe", {{"mruekey", ue1B}, {"dlogkey", faculty.agent}}).ok);
    db->insertRow("VrelDroitDiplome", {{"dlogKey", faculty.agent}, {"fannKey", 2025}, {"fhabKey", faculty.habLicenceMath1}, {"ddipMaquettes", "A"}});
    // The call refused above with the same user and placement now passes; the one thing added in
    // between is the right on the mathematics licence.
    ASSERT_TRUE(runner->call("pLmdDelMrepartitionUe", {{"mruekey", ue2S}, {"dlogkey", faculty.agent}}).ok);
    EXPECT_EQ(placementDe(blocS, ue2), 0);
}

TEST_P(SharedBlocksTest, ACopyKeepsTheSettingsOfTheBlockItWouldDrop)
{
    // C has an empty block of its own, with settings.
    const qlonglong c = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "PC"}}).toLongLong();
    // The block is inserted directly and holds no unit, so units and registrations cannot be the
    // reason for a refusal: only the settings added below can.
    const qlonglong bloc = db->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 1}}).toLongLong();
    db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", c}, {"msemKey", bloc}, {"fannKey", 2025}});
    struct Cas {
        const char* sql;
        const char* reglage;
    };
    // Each statement puts one kind of setting on the block, with the block key as its single bound
    // value; reglage is what the refusal must name. The last case sets two values at once, and the
    // message must list both, in that order.
    const QList<Cas> cas{
        {"INSERT INTO %1.VREL_MAQUETTE_COMPENSATION (MSEM_KEY, MCOM_NIVEAU, FANN_KEY, MCOM_CODE, MCOM_FORMULE) VALUES (?, 'S', 2025, 'C1', 'UE1')",
         "regles de compensation"},
        {"INSERT INTO %1.VREL_MAQUETTE_DIVERS (MSEM_KEY, FANN_KEY, MDIV_NIVEAU, MDIV_CODE, MDIV_LIBELLE, MDIV_TYPE) VALUES (?, 2025, 1, 'D1', 'Stage', 'T')",
         "lignes de releve"},
        {"UPDATE %1.VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_BASE = 20, MSEM_POINTS = 30 WHERE MSEM_KEY = ?", "notes de reference, points"},
    };
    for (const Cas& k : cas) {
        // Clears all three kinds of setting before each case, so a refusal can come only from the
        // one just added.
        db->exec(q("UPDATE %1.VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_BASE = NULL, MSEM_POINTS = NULL WHERE MSEM_KEY = ?"), {bloc});
        db->exec(q("DELETE FROM %1.VREL_MAQUETTE_COMPENSATION"));
        db->exec(q("DELETE FROM %1.VREL_MAQUETTE_DIVERS"));
        db->exec(q(k.sql), {bloc});
        const auto refus = copier(c, m);
        refuse(refus, "ORA-20417");
        // ORA-20417 is also the code for a unit students are registered to, so the code alone
        // would not show the cause; the wording does.
        EXPECT_TRUE(refus.error.contains(QLatin1String(k.reglage))) << refus.error.toStdString();
        EXPECT_EQ(blocDe(c), bloc);
    }
    // Only the last case's values need clearing: the final pass had already emptied the other two
    // tables.
    db->exec(q("UPDATE %1.VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_BASE = NULL, MSEM_POINTS = NULL WHERE MSEM_KEY = ?"), {bloc});
    ASSERT_TRUE(copier(c, m).ok);
    EXPECT_EQ(blocDe(c), blocS);
    // C was the block's only track, so the block itself goes once it carries no settings.
    EXPECT_TRUE(db->rows(q("SELECT 1 FROM %1.VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?"), {bloc}).isEmpty());
}

// The element of a placement students keep (registered to it, à la carte, replaced, kept from
// before) does not change under them, nor does its unit: refused in words naming how many and the
// first, nothing changed. Its other values still change; free of them, the element changes.
TEST_P(SharedBlocksTest, TheElementOfAPlacementStudentsKeepDoesNotChange)
{
    const qlonglong ec1 = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "EC1"}}).toLongLong();
    const qlonglong ec2 = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "EC2"}}).toLongLong();
    // The placement under test: EC1 in ue2 with coefficient 1. The tests below change its element,
    // its unit or its coefficient, one at a time.
    const qlonglong mrec = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue2}, {"mecKey", ec1}, {"fannKey", 2025}, {"mrecCoefficient", 1}}).toLongLong();
    // A second placement, used as the new element in the replacement row further down.
    const qlonglong ailleurs = db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue1}, {"mecKey", ec2}, {"fannKey", 2025}}).toLongLong();
    const auto etudiant = [&](int numero, const char* nom, const char* prenom) {
        return db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", 2025}, {"fspnKey", faculty.speLicenceMath}, {"adrNom", nom},
                                                          {"adrPrenom", prenom}})
            .toLongLong();
    };
    const qlonglong tenu = etudiant(4001, "TENU", "Luc");
    // Sends the full set of values for the one placement each time; a caller that wants to keep
    // the element or the unit passes its present key again.
    const auto changer = [&](qlonglong ec, qlonglong ue, double coefficient) {
        return runner->call("pLmdUpdMrepartitionEc",
                            testing_support::avecVersions(*db, "pLmdUpdMrepartitionEc",
                                                          {{"mreckey", mrec}, {"muekey", ue}, {"meckey", ec}, {"mrecordre", 1},
                                                           {"mreccoefficient", coefficient}}));
    };
    // Reading with value(0) gives an empty list when the row is missing, so the comparison fails
    // cleanly without reading past the end.
    const auto placement = [&] { return db->rows(q("SELECT MEC_KEY, MUE_KEY FROM %1.VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?"), {mrec}).value(0); };
    const QString refusEc = "1 etudiant(s) inscrit(s) a cet E.C. dans cette U.E., dont TENU Luc (4001) : desinscrivez-les avant de changer l'E.C.";
    // Four tables that can tie a student to the placement. Each case carries the entity name for
    // insertRow and the table name for the DELETE, because one does not follow from the other:
    // VrelInscriptionEcConserve is stored in VREL_INSCRIPTION_EC_C.
    const struct {
        const char* entite;
        const char* table;
        QVariantMap valeurs;
    } tenues[] = {
        {"VrelInscriptionEc", "VREL_INSCRIPTION_EC", {{"mrecKey", mrec}, {"mrueKey", ue2S}, {"fannKey", 2025}, {"imrecSemestre", 1}}},
        {"VrelInscriptionEcCarte", "VREL_INSCRIPTION_EC_CARTE", {{"mrecKey", mrec}, {"mrueKey", ue2S}, {"fannKey", 2025}, {"imrecSemestre", 1}}},
        {"VrelInscriptionEcRemplace", "VREL_INSCRIPTION_EC_REMPLACE", {{"mrecKey", mrec}, {"mrecKeyNew", ailleurs}, {"mrueKey", ue2S}, {"fannKey", 2025}}},
        {"VrelInscriptionEcConserve", "VREL_INSCRIPTION_EC_C", {{"mrecKey", mrec}, {"fannKey", 2024}, {"imrecSemestre", 1}, {"imrecSession1", 13}}},
    };
    // Inside this loop t is the case and hides the fixture's track of the same name.
    for (const auto& t : tenues) {
        SCOPED_TRACE(t.entite);
        QVariantMap v = t.valeurs;
        v.insert("idiplNumero", tenu);
        db->insertRow(t.entite, v);
        const auto refus = changer(ec2, ue2, 1);
        refuse(refus, "ORA-20423");
        EXPECT_TRUE(refus.error.endsWith(refusEc)) << refus.error.toStdString();
        EXPECT_EQ(placement(), (QVariantList{ec1, ue2}));
        // Emptied before the next case; otherwise the earlier row would still cause the refusal
        // and hide a table the procedure did not look at.
        db->exec(QStringLiteral("DELETE FROM %1.%2").arg(db->qualifierFor("vrelarite"), QLatin1String(t.table)));
    }

    // Two students: counted once each, the first by name.
    db->insertRow("VrelInscriptionEc", {{"idiplNumero", tenu}, {"mrecKey", mrec}, {"mrueKey", ue2S}, {"fannKey", 2025}, {"imrecSemestre", 1}});
    db->insertRow("VrelInscriptionEcConserve", {{"idiplNumero", etudiant(4002, "BRUN", "Eva")}, {"mrecKey", mrec}, {"fannKey", 2024}, {"imrecSemestre", 1}});
    const auto deux = changer(ec2, ue2, 1);
    refuse(deux, "ORA-20423");
    // The two students sit in different tables and are counted together. BRUN was entered after
    // TENU but comes first, so the order is by name and not by insertion.
    EXPECT_TRUE(deux.error.contains("2 etudiant(s) inscrit(s) a cet E.C. dans cette U.E., dont BRUN Eva (4002)")) << deux.error.toStdString();
    // Keeps the element and moves it to another unit: the same code, but the message ends with the
    // unit as the thing to be changed.
    const auto unite = changer(ec1, ue1, 1);
    refuse(unite, "ORA-20423");
    EXPECT_TRUE(unite.error.endsWith("avant de changer l'U.E. de l'E.C.")) << unite.error.toStdString();
    EXPECT_EQ(placement(), (QVariantList{ec1, ue2}));

    // The same element keeps its students: its coefficient changes.
    ASSERT_TRUE(changer(ec1, ue2, 3).ok);
    EXPECT_EQ(db->rows(q("SELECT MREC_COEFFICIENT FROM %1.VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?"), {mrec}).value(0).value(0).toDouble(), 3);
    db->exec(q("DELETE FROM %1.VREL_INSCRIPTION_EC"));
    db->exec(q("DELETE FROM %1.VREL_INSCRIPTION_EC_C"));
    const auto libre = changer(ec2, ue2, 3);
    ASSERT_TRUE(libre.ok) << libre.error.toStdString();
    EXPECT_EQ(placement(), (QVariantList{ec2, ue2}));
    // No placement has this key, so the version is written by hand. The missing row is answered
    // with ORA-01403, Oracle's "no data found".
    const auto inconnu = runner->call("pLmdUpdMrepartitionEc", {{"mreckey", 999999}, {"mrecversion", 0}, {"muekey", ue2}, {"meckey", ec2}});
    EXPECT_TRUE(inconnu.error.startsWith("ORA-01403")) << inconnu.error.toStdString();
}

// The last track of a block takes the block's units with it: not while a student keeps one of them,
// if only as a unit kept from an earlier year. Refused in words before the database's child-record
// refusal, naming how many and the first; nothing removed.
TEST_P(SharedBlocksTest, TheLastTrackOfABlockIsNotRemovedFromUnderAKeptUnit)
{
    const qlonglong ancien = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 5001}, {"fannKey", 2025}, {"fspnKey", faculty.speLicenceInfo},
                                                                       {"adrNom", "ANCIEN"}, {"adrPrenom", "Marc"}})
                                 .toLongLong();
    // The student has no semester row, so the refusal below rests on the kept unit alone.
    db->insertRow("VrelInscriptionUeConserve", {{"idiplNumero", ancien}, {"mrueKey", ue2S}, {"fannKey", 2024}, {"imrueSemestre", 1}, {"imrueSession1", 12}});
    const auto refus = runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", attachement(m)}});
    refuse(refus, "ORA-20419");
    EXPECT_TRUE(refus.error.endsWith("1 etudiant(s) inscrit(s) a des U.E. de ce semestre, dont ANCIEN Marc (5001) : desinscrivez-les avant de retirer le semestre"))
        << refus.error.toStdString();
    EXPECT_EQ(blocDe(m), blocS);
    EXPECT_EQ(placementDe(blocS, ue2), ue2S);

    // Shared with T, the block stays with its units: M leaves it; T, the last, does not.
    ASSERT_TRUE(copier(t, m).ok);
    // The kept unit is still there, yet M may leave: T holds the block, so the placement ue2S
    // stays. The same request for T is refused next, since T's departure would take the units
    // away.
    const auto partage = runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", attachement(m)}});
    ASSERT_TRUE(partage.ok) << partage.error.toStdString();
    EXPECT_EQ(placementDe(blocS, ue2), ue2S);
    refuse(runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", attachement(t)}}), "ORA-20419");

    // Once the kept unit is gone, so are the last track's attachment, the block and its units.
    db->exec(q("DELETE FROM %1.VREL_INSCRIPTION_UE_C"));
    // The key is read before the call because the attachment no longer exists afterwards.
    const qlonglong dernier = attachement(t);
    const auto libre = runner->call("pLmdDelMrepartitionSem", {{"mrsemkey", dernier}});
    ASSERT_TRUE(libre.ok) << libre.error.toStdString();
    EXPECT_EQ(placementDe(blocS, ue2), 0);
    EXPECT_TRUE(db->rows(q("SELECT 1 FROM %1.VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?"), {blocS}).isEmpty());
}

// Runs each test of the derived fixture once per backend and uses the backend's name as the
// suffix. GoogleTest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, SharedBlocksTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

// The base fixture needs its own instantiation, as the one above covers only the derived suite.
// The shared prefix does not clash because the suite name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Backends, SemesterBlocksTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
