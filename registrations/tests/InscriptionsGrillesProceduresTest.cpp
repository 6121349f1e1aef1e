// The procedures behind the registration grids, on each database: a student to a track's
// semester and back, a list of students all or none, the duplication to the next semester, an
// element outside the track.
#include "VersionsEnregistrees.h"
#include "FacultyFixture.h"
#include "GrillesFixture.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

namespace {

// Drives the registration procedures behind the grids through a ProcedureRunner and checks their
// effect by counting and reading table rows with SQL. Each test starts from a fresh database in
// which SetUp has loaded the faculty, then the curriculum built on one of its tracks, then three
// students of 2025, each step using keys from the one before. Calls go through avecVersions, which
// completes the arguments with row versions read from the database at that moment, so a test is
// not refused for stale data. Refusals are recognised by their ORA code, and the rows are then
// counted again to show that nothing was half written.
class InscriptionsGrillesProceduresTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        m = testing_support::chargerMaquetteGrilles(*db, faculty.speLicenceInfo);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        // Creates the student numbers 200, 201 and 202 with the names NOM0, NOM1 and NOM2. The
        // list keeps the key insertRow returns, which the tests pass as idiplnumero; the refusal
        // texts show the number and the name instead, as in "NOM1 Prenom (201)".
        for (int i = 0; i < 3; ++i)
            etudiants << db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 200 + i},
                                                                   {"fannKey", 2025},
                                                                   {"fspnKey", faculty.speLicenceInfo},
                                                                   {"adrNom", QStringLiteral("NOM%1").arg(i)},
                                                                   {"adrPrenom", "Prenom"}})
                             .toLongLong();
    }
    // Reads the first cell of the first row without a check, so the query must return a row. A
    // COUNT(*) does so even when nothing matches.
    int compter(const QString& sql, const QVariantList& binds = {}) { return db->rows(sql, binds)[0][0].toInt(); }
    // Counts the registrations of all students to this placement, not those of one student.
    int semestres(qlonglong mrsem) { return compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE MRSEM_KEY = ?", {mrsem}); }
    // The caller names whom to register in plus, either one key as idiplnumero or a chain as
    // idiplchaine. A key of plus that is also in the base map replaces the base value. An etat of
    // 1 registers and 0 takes the registration back.
    database::CallOutcome semestre(const QVariantMap& plus, qlonglong mrsem, int ordre, int etat)
    {
        QVariantMap a{{"mrsemkey", mrsem}, {"msemordre", ordre}, {"fannkey", 2025}, {"etat", etat}};
        a.insert(plus);
        return runner->call("pLmdInsIsemestre", testing_support::avecVersions(*db, "pLmdInsIsemestre", a));
    }

    // The runner is built on *db and is declared after it, so it is destroyed first. Keep this
    // order.
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    testing_support::MaquetteGrilles m;
    std::unique_ptr<database::ProcedureRunner> runner;
    QList<qlonglong> etudiants;
};

// Follows one student through registering, registering again and unregistering, and counts the
// rows of the semester, its units and its elements after each step.
TEST_P(InscriptionsGrillesProceduresTest, ATrackSemesterBringsItsUnitsAndTheElementsNotChosenAndTakesThemBack)
{
    const qlonglong e = etudiants[0];
    ASSERT_TRUE(semestre({{"idiplnumero", e}}, m.mrsemA1, 1, 1).ok);
    EXPECT_EQ(semestres(m.mrsemA1), 1);
    // IMRUE_SEMESTRE holds the parity of the semester, 1 for an odd one, so both units must land
    // in the odd half.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ? AND IMRUE_SEMESTRE = 1", {e}), 2);
    // E1 only: E2, E3 and E4 are chosen by the students.
    const auto ec = db->rows("SELECT MREC_KEY, IMREC_SEMESTRE, MRUE_KEY FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {e});
    ASSERT_EQ(ec.size(), 1);
    EXPECT_EQ(ec[0][0].toLongLong(), m.mrecE1);
    EXPECT_EQ(ec[0][1].toInt(), 1);
    EXPECT_EQ(ec[0][2].toLongLong(), m.mrueU1);

    // Again: nothing doubles.
    ASSERT_TRUE(semestre({{"idiplnumero", e}}, m.mrsemA1, 1, 1).ok);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?", {e}), 2);

    // One call with etat 0 must remove all that the registration brought, not just the semester
    // row.
    ASSERT_TRUE(semestre({{"idiplnumero", e}}, m.mrsemA1, 1, 0).ok);
    EXPECT_EQ(semestres(m.mrsemA1), 0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?", {e}), 0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {e}), 0);
    // The semester has just been taken back, so a second removal finds no row. The line after it
    // gets the same code for a placement key that does not exist.
    EXPECT_TRUE(semestre({{"idiplnumero", e}}, m.mrsemA1, 1, 0).error.startsWith("ORA-01403"));
    EXPECT_TRUE(semestre({{"idiplnumero", e}}, m.mrsemA1 + 1000, 1, 1).error.startsWith("ORA-01403"));
}

// A click of the track grid takes apart nothing the jury validated: the semester is refused in
// words, and so is an element of it, the rows staying as they are. The registration sheet, after
// its questions, still removes the validated element.
TEST_P(InscriptionsGrillesProceduresTest, WhatTheJuryValidatedIsNotUnregisteredByTheGrid)
{
    const qlonglong e = etudiants[0];
    ASSERT_TRUE(semestre({{"idiplnumero", e}}, m.mrsemA1, 1, 1).ok);
    // Packs three counts into one number, the semesters as hundreds, the units as tens and the
    // elements as ones. One semester, two units and one element give 100 + 20 + 1 = 121. This
    // reads correctly only while the units and the elements each stay below 10.
    const auto lignes = [&] {
        return compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {e}) * 100
               + compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?", {e}) * 10
               + compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {e});
    };
    ASSERT_EQ(lignes(), 121);

    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION1 = 12, IMRSEM_ETAT = 1 WHERE IDIPL_NUMERO = ?", {e});
    auto refus = semestre({{"idiplnumero", e}}, m.mrsemA1, 1, 0);
    EXPECT_EQ(refus.error, "ORA-20736: Le semestre de NOM0 Prenom (200) a été validé par le jury : il ne peut pas être désinscrit.");
    EXPECT_EQ(lignes(), 121);

    // The semester given back, its element still validated.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_ETAT = 0 WHERE IDIPL_NUMERO = ?", {e});
    // Only the element is validated now, so the refusal has to come from a row below the semester.
    // The semester and its units must still be there afterwards, which means the check comes
    // before the removal or the removal is undone.
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_SESSION1 = 15, IMREC_ETAT = 1 WHERE IDIPL_NUMERO = ?", {e});
    refus = semestre({{"idiplnumero", e}}, m.mrsemA1, 1, 0);
    EXPECT_EQ(refus.error, "ORA-20160: Le résultat de NOM0 Prenom (200) pour l'E.C. E1 a été validé par le jury : seul le jury le modifie ou le supprime.");
    EXPECT_EQ(lignes(), 121);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND IMREC_SESSION1 = 15 AND IMREC_ETAT = 1", {e}), 1);

    // Removes the same validated element through pLmdInsIec, the procedure of the sheet, which
    // accepts what the grid's procedure has just refused.
    const QVariantMap feuille{{"idiplnumero", e}, {"mruekey", m.mrueU1}, {"mreckey", m.mrecE1}, {"msemordre", 1},
                              {"imrecdispense", 0}, {"fannkey", 2025}, {"etat", 0}};
    const auto retire = runner->call("pLmdInsIec", testing_support::avecVersions(*db, "pLmdInsIec", feuille));
    EXPECT_TRUE(retire.ok) << retire.error.toStdString();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {e}), 0);
}

TEST_P(InscriptionsGrillesProceduresTest, AListOfStudentsIsRegisteredAllOrNone)
{
    // The chain puts a $ between the keys and closes with $$, so the keys 1, 2 and 3 would read
    // "1$2$3$$".
    const QString tous = QStringLiteral("%1$%2$%3$$").arg(etudiants[0]).arg(etudiants[1]).arg(etudiants[2]);
    ASSERT_TRUE(semestre({{"idiplchaine", tous}}, m.mrsemA1, 1, 1).ok);
    EXPECT_EQ(semestres(m.mrsemA1), 3);

    // The unknown student comes last: those before him are not left registered.
    const QString refus = QStringLiteral("%1$%2$999999$$").arg(etudiants[0]).arg(etudiants[1]);
    const auto r = semestre({{"idiplchaine", refus}}, m.mrsemB1, 1, 1);
    EXPECT_EQ(r.error, "ORA-20723: Etudiant inconnu : 999999");
    EXPECT_EQ(semestres(m.mrsemB1), 0);

    // Three chains that do not read: one without the closing $$, one with a field that is not a
    // number and one closed by a single $.
    for (const QString& mal : {QStringLiteral("12$13"), QStringLiteral("12$x$$"), QStringLiteral("12$13$")})
        EXPECT_TRUE(semestre({{"idiplchaine", mal}}, m.mrsemB1, 1, 1).error.startsWith("ORA-20721")) << mal.toStdString();
    // A chain can register but not unregister: etat 0 with idiplchaine is refused with a code of
    // its own.
    EXPECT_TRUE(semestre({{"idiplchaine", tous}}, m.mrsemB1, 1, 0).error.startsWith("ORA-20724"));
    EXPECT_EQ(semestres(m.mrsemB1), 0);
}

TEST_P(InscriptionsGrillesProceduresTest, AnOddSemesterIsDuplicatedToTheNextOneOfItsTrack)
{
    // Two of the three students are registered, so a count of 2 in the next semester shows that
    // the duplication takes the registered ones and not the whole year.
    ASSERT_TRUE(semestre({{"idiplnumero", etudiants[0]}}, m.mrsemA1, 1, 1).ok);
    ASSERT_TRUE(semestre({{"idiplnumero", etudiants[2]}}, m.mrsemA1, 1, 1).ok);
    ASSERT_TRUE(runner->call("pLmdInsIsemestreDupliquer", {{"mrsemkey", m.mrsemA1}, {"fannkey", 2025}}).ok);
    EXPECT_EQ(semestres(m.mrsemA2), 2);
    // Their units and elements of semester 2, in the even parity.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE MREC_KEY = ? AND IMREC_SEMESTRE = 0", {m.mrecE6}), 2);

    // An even semester cannot be the source of a duplication. The track B semester in the next
    // call is refused for another reason, under its own code.
    EXPECT_EQ(runner->call("pLmdInsIsemestreDupliquer", {{"mrsemkey", m.mrsemA2}, {"fannkey", 2025}}).error,
              "ORA-20725: Il faut selectionner un Semestre IMPAIR !");
    EXPECT_TRUE(runner->call("pLmdInsIsemestreDupliquer", {{"mrsemkey", m.mrsemB1}, {"fannkey", 2025}}).error.startsWith("ORA-20726"));
}

TEST_P(InscriptionsGrillesProceduresTest, AnElementOutsideTheTrackComesWithItsUnitAndTheGivenExemption)
{
    const qlonglong e = etudiants[1];
    // The order 3 is sent on purpose where the row is expected to hold parity 1, since 3 is odd.
    // The exemption code 9 must reach the element row as it is.
    QVariantMap a{{"idiplnumero", e}, {"mrsemkey", m.mrsemA1}, {"mruekey", m.mrueU2}, {"mreckey", m.mrecE4},
                  {"msemordre", 3},   {"imrecdispense", 9},    {"fannkey", 2025},     {"etat", 1}};
    // Registered to no semester (another user took it away since the grid loaded): nothing is
    // written for him.
    const auto sansSemestre = runner->call("pLmdInsIecSpecial", testing_support::avecVersions(*db, "pLmdInsIecSpecial", a));
    EXPECT_TRUE(sansSemestre.error.startsWith("ORA-20948: NOM1 Prenom (201) n'est inscrit(e) a aucun semestre")) << sansSemestre.error.toStdString();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?", {e}), 0);
    // In the other track.
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", e}, {"mrsemKey", m.mrsemB1}, {"fannKey", 2025}});
    // The student is registered to the track B semester while the call names that of track A. Any
    // semester registration is enough; it need not be the one in the arguments.
    ASSERT_TRUE(runner->call("pLmdInsIecSpecial", testing_support::avecVersions(*db, "pLmdInsIecSpecial", a)).ok);
    const auto ec = db->rows("SELECT IMREC_SEMESTRE, IMREC_DISPENSE FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {e, m.mrecE4});
    ASSERT_EQ(ec.size(), 1);
    EXPECT_EQ(ec[0][0].toInt(), 1);
    EXPECT_EQ(ec[0][1].toInt(), 9);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {e, m.mrueU2}), 1);
    // Repeating the call succeeds and the count of element rows stays at 1.
    ASSERT_TRUE(runner->call("pLmdInsIecSpecial", testing_support::avecVersions(*db, "pLmdInsIecSpecial", a)).ok);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {e}), 1);

    // An element of another track's semester is refused.
    QVariantMap ailleurs = a;
    // Both keys change together so that unit and element still match, which leaves the semester as
    // the reason for the refusal.
    ailleurs["mruekey"] = m.mrueU3;
    ailleurs["mreckey"] = m.mrecE5;
    EXPECT_TRUE(runner->call("pLmdInsIecSpecial", testing_support::avecVersions(*db, "pLmdInsIecSpecial", ailleurs)).error.startsWith("ORA-20728"));

    // The exemption is taken out of the arguments because a removal does not need one. The last
    // call repeats the removal and must fail, as the element is gone.
    a["etat"] = 0;
    a.remove("imrecdispense");
    ASSERT_TRUE(runner->call("pLmdInsIecSpecial", testing_support::avecVersions(*db, "pLmdInsIecSpecial", a)).ok);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?", {e}), 0);
    EXPECT_FALSE(runner->call("pLmdInsIecSpecial", testing_support::avecVersions(*db, "pLmdInsIecSpecial", a)).ok);
}

// The parameter becomes the suffix of the test name, so the backend names must be distinct and
// made of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Backends, InscriptionsGrillesProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
