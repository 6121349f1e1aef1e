// The procedures of the carry-over from the previous year, on each database: associating and
// dissociating placements with their refusals, the analysis by codes, and the recovery of the
// acquired results for one student or everyone with its journal.
#include "FacultyFixture.h"
#include "InscriptionsFixture.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

namespace {

// A value-parameterised fixture whose parameter names a database backend, so every test below runs
// once per backend on its own fresh database. The helpers keep the test bodies to a call followed
// by a comparison: appeler() and recuperer() run a procedure, while lignes(), compter(),
// journal(), ue() and ec() read the tables back directly with SQL.
class ReportProceduresTest : public ::testing::TestWithParam<QString> {
protected:
    // The order matters: the schema must exist before the faculty is loaded, the registrations are
    // built on the keys of that faculty, and the runner is bound to the database that now holds
    // both.
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        i = testing_support::chargerInscriptions(*db, faculty);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    }
    QList<QVariantList> lignes(const QString& sql, const QVariantList& binds = {}) { return db->rows(sql, binds); }
    // Reads the first column of the first row without a check, so it is meant for queries such as
    // SELECT COUNT(*) that return a row even when nothing matches.
    int compter(const QString& sql, const QVariantList& binds = {}) { return lignes(sql, binds)[0][0].toInt(); }
    database::CallOutcome appeler(const char* procedure, const QVariantMap& a) { return runner->call(QLatin1String(procedure), a); }
    // Builds the arguments shared by the recovery procedures for year 2025; student 0 asks for
    // everyone. The entries of plus go in last and replace those of the same name, which is how a
    // test adds msemordre or turns etudnumero into a null.
    database::CallOutcome recuperer(const char* procedure, qlonglong etudiant, const QVariantMap& plus = {})
    {
        QVariantMap a{{"fspnkey", i.fspnKey}, {"mrjoanneesuivie", 1}, {"etudnumero", etudiant}, {"fannkey", 2025}};
        a.insert(plus);
        return appeler(procedure, a);
    }
    // {type, code, message} of the journal, in the order written.
    QList<QVariantList> journal()
    {
        return lignes("SELECT ETUD_NUMERO, MRJO_TYPE, MRJO_CODE, MRJO_MESSAGE FROM VREL_MAQUETTE_REPORT_JOURNAL ORDER BY MRJO_KEY");
    }
    // Answers exemption, state and points of one unit, in that order. A missing registration gives
    // an empty list through value(0), so a comparison fails cleanly instead of indexing a row that
    // is not there.
    QVariantList ue(qlonglong idipl, qlonglong mrue)
    {
        return lignes("SELECT IMRUE_DISPENSE, IMRUE_ETAT, IMRUE_POINTS FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {idipl, mrue})
            .value(0);
    }
    // Same shape as ue(), except that the third value is the first-session mark and not the
    // points.
    QVariantList ec(qlonglong idipl, qlonglong mrec)
    {
        return lignes("SELECT IMREC_DISPENSE, IMREC_ETAT, IMREC_SESSION1 FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {idipl, mrec})
            .value(0);
    }

    // Declared before the runner, which is built on it: members are destroyed in reverse order, so
    // the runner goes while the database is still there.
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    testing_support::Inscriptions i;
    std::unique_ptr<database::ProcedureRunner> runner;
};

TEST_P(ReportProceduresTest, AssociatesOncePerPairAndRefusesWhatIsNotLastYears)
{
    const QVariantMap paire{{"keynew", i.mrueA}, {"keyold", i.mrue2024}};
    // The same pair is sent twice on purpose: the second call must succeed too, and the count that
    // follows must still be 1, so associating can be repeated without a duplicate.
    ASSERT_TRUE(appeler("pLmdUpdMreportUe", paire).ok);
    ASSERT_TRUE(appeler("pLmdUpdMreportUe", paire).ok);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_UE WHERE KEY_NEW = ? AND KEY_OLD = ?", {i.mrueA, i.mrue2024}), 1);
    ASSERT_TRUE(appeler("pLmdUpdMreportEc", {{"keynew", i.mrecA1}, {"keyold", i.mrec2024}}).ok);

    struct Refus {
        const char* procedure;
        QVariantMap arguments;
        const char* erreur;
    };
    // One row per refused call, with the error code expected at the start of its message. The rows
    // rely on the associations made above: the pair mrueA and mrue2024 exists, while mrueB has
    // none, which is what makes its dissociation fail with ORA-20754.
    const Refus refus[] = {
        {"pLmdUpdMreportUe", {{"keynew", 999999}, {"keyold", i.mrue2024}}, "ORA-20750"},
        {"pLmdUpdMreportUe", {{"keynew", i.mrueB}, {"keyold", QVariant()}}, "ORA-20751"},
        {"pLmdUpdMreportUe", {{"keynew", i.mrueB}, {"keyold", i.mrueA}}, "ORA-20752"}, // same year
        {"pLmdUpdMreportEc", {{"keynew", i.mrecA2}, {"keyold", i.mrecA1}}, "ORA-20757"},
        // Dissociating needs both keys: 0 never stands for "whatever is associated".
        {"pLmdDelMreportUe", {{"keynew", i.mrueA}, {"keyold", 0}}, "ORA-20753"},
        {"pLmdDelMreportUe", {{"keynew", i.mrueA}}, "ORA-20753"},
        {"pLmdDelMreportUe", {{"keynew", i.mrueB}, {"keyold", i.mrue2024}}, "ORA-20754"},
        {"pLmdDelMreportEc", {{"keynew", i.mrecA1}, {"keyold", 0}}, "ORA-20758"},
    };
    for (const Refus& r : refus) {
        const auto resultat = appeler(r.procedure, r.arguments);
        // Only the prefix is compared, so the wording after the code may differ from one backend
        // to another. The procedure name is printed because the failure would otherwise not tell
        // which row of the table broke.
        EXPECT_TRUE(resultat.error.startsWith(QLatin1String(r.erreur))) << r.procedure << " " << resultat.error.toStdString();
    }
    // Still the single association made at the start: none of the refused calls added a unit pair,
    // and the refused dissociations, with key 0 or no key, did not remove the existing one.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_UE"), 1);

    ASSERT_TRUE(appeler("pLmdDelMreportUe", paire).ok);
    ASSERT_TRUE(appeler("pLmdDelMreportEc", {{"keynew", i.mrecA1}, {"keyold", i.mrec2024}}).ok);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_UE") + compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_EC"), 0);
}

TEST_P(ReportProceduresTest, AnalysisPairsByCodeAndKeepsWhatIsAlreadyAssociated)
{
    const QVariantMap a{{"fspnkey", i.fspnKey}, {"mrananneesuivie", 1}, {"fannkey", 2025}};
    ASSERT_TRUE(appeler("pLmdUpdMreportAnalyse", a).ok);
    const QString sql = "SELECT MRAN_SEMESTRE, MRAN_TYPE, MRAN_CODE_NEW, MRAN_CODE_OLD, MRAN_RESULTAT FROM VREL_MAQUETTE_REPORT_ANALYSE "
                        "ORDER BY MRAN_SEMESTRE, MRAN_TYPE DESC, MRAN_CODE_NEW";
    // Eleven rows in the order of the query: semester first, then type descending so that UE comes
    // before EC, then code. Two find their counterpart by code, UEA and EC-A1; the nine others
    // have a null old code and no counterpart.
    const QList<QVariantList> attendu = {
        {1, "UE", "UEA", "UEA", "ASSOCIE"},         {1, "UE", "UEB", QVariant(), "SANS CORRESPONDANCE"},
        {1, "UE", "UED", QVariant(), "SANS CORRESPONDANCE"}, {1, "UE", "UEK", QVariant(), "SANS CORRESPONDANCE"},
        {1, "EC", "EC-A1", "EC-A1", "ASSOCIE"},     {1, "EC", "EC-A2", QVariant(), "SANS CORRESPONDANCE"},
        {1, "EC", "EC-B1", QVariant(), "SANS CORRESPONDANCE"}, {1, "EC", "EC-D1", QVariant(), "SANS CORRESPONDANCE"},
        {1, "EC", "EC-K1", QVariant(), "SANS CORRESPONDANCE"}, {2, "UE", "UEC", QVariant(), "SANS CORRESPONDANCE"},
        {2, "EC", "EC-C1", QVariant(), "SANS CORRESPONDANCE"},
    };
    auto resultat = lignes(sql);
    // An assertion and not an expectation, because the loops below index both lists with the size
    // of the expected one.
    ASSERT_EQ(resultat.size(), attendu.size());
    // Cells are compared as text, since backends may return the same number under different
    // variant types; a null old code reads as an empty string on both sides.
    for (int k = 0; k < attendu.size(); ++k)
        for (int c = 0; c < attendu[k].size(); ++c)
            EXPECT_EQ(resultat[k][c].toString(), attendu[k][c].toString()) << k << " " << c;
    // The analysis does more than report: for the codes it matched it also wrote the associations,
    // one for the units and one for the elements, without any call to the associating procedures.
    EXPECT_EQ(lignes("SELECT KEY_NEW, KEY_OLD FROM VREL_MAQUETTE_REPORT_UE"), (QList<QVariantList>{{i.mrueA, i.mrue2024}}));
    EXPECT_EQ(lignes("SELECT KEY_NEW, KEY_OLD FROM VREL_MAQUETTE_REPORT_EC"), (QList<QVariantList>{{i.mrecA1, i.mrec2024}}));

    // Run again: the analysis is rewritten, the associations stay single.
    ASSERT_TRUE(appeler("pLmdUpdMreportAnalyse", a).ok);
    // The two rows that were ASSOCIE on the first run, UEA and EC-A1, now read DEJA ASSOCIE. The
    // total stays at eleven, so the second run replaced the first one's rows and did not append to
    // them.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_ANALYSE WHERE MRAN_RESULTAT = 'DEJA ASSOCIE'"), 2);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_ANALYSE"), int(attendu.size()));
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_UE"), 1);
}

TEST_P(ReportProceduresTest, RecoveryCarriesAcquiredResultsOfOneStudentOrEveryoneWithItsJournal)
{
    ASSERT_TRUE(appeler("pLmdUpdMreportUe", {{"keynew", i.mrueA}, {"keyold", i.mrue2024}}).ok);
    ASSERT_TRUE(appeler("pLmdUpdMreportEc", {{"keynew", i.mrecA1}, {"keyold", i.mrec2024}}).ok);

    // The students' semester versions: a jury window loaded before a carry-over saves over it no more.
    const auto versions = [&] {
        QList<QList<QVariantList>> v;
        for (qlonglong idipl : {i.alice, i.bruno})
            v << lignes("SELECT COALESCE(IMRSEM_VERSION, 0) FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ? ORDER BY MRSEM_KEY", {idipl});
        return v;
    };
    const auto avant = versions();
    // Alice's unit A and element A1 are not validated this year yet: last year's results are carried.
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_ETAT = 0 WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {i.alice, i.mrueA});
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_ETAT = 0, IMREC_SESSION1 = NULL WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {i.alice, i.mrecA1});

    // The units only, semester 1, Alice alone.
    ASSERT_TRUE(recuperer("pLmdUpdMreportJournal0S", i.etudAlice, {{"msemordre", 1}}).ok);
    // Exemption 12, state 1 and 6 points: the state was put to 0 just above, so the 1 can only
    // come from the carry-over.
    EXPECT_EQ(ue(i.alice, i.mrueA), (QVariantList{12, 1, 6}));
    const auto apres = versions();
    ASSERT_EQ(apres[0].size(), 2);
    // Both of Alice's semesters move by exactly one, although the call named semester 1 alone.
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(apres[0][s][0].toLongLong(), avant[0][s][0].toLongLong() + 1) << "Alice's carried results move her versions";
    EXPECT_EQ(apres[1], avant[1]) << "nothing carried for Bruno";
    EXPECT_EQ(ec(i.alice, i.mrecA1).value(0).toInt(), 0); // elements not asked for
    // Units without an association are journalled as well as the carried one, and the semester
    // closes with a SEM row whose code is its number and whose message counts what was carried:
    // here UEA only, hence 1.
    EXPECT_EQ(journal(), (QList<QVariantList>{{i.etudAlice, "UE", "UEA", "Repris"},
                                              {i.etudAlice, "UE", "UEB", "Pas d'association"},
                                              {i.etudAlice, "UE", "UED", "Pas d'association"},
                                              {i.etudAlice, "SEM", "1", "1 U.E. repris"}}));

    // All elements, both semesters, everyone: Alice's journal is rewritten, the others have no
    // registration the year before; Bruno's reoriented unit stays as it was.
    ASSERT_TRUE(recuperer("pLmdUpdMreportJournal1", 0).ok);
    // The element now has exemption 12, state 1 and mark 14, where the units-only call had left
    // its state at 0 and its mark null.
    EXPECT_EQ(ec(i.alice, i.mrecA1), (QVariantList{12, 1, 14}));
    EXPECT_EQ(ue(i.bruno, i.mrueA), (QVariantList{1, 0, 6}));
    // One summary per semester. Had the rows of the earlier units-only call been kept, semester 1
    // would have two and the count would be 3.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_JOURNAL WHERE ETUD_NUMERO = ? AND MRJO_TYPE = 'SEM'", {i.etudAlice}), 2);
    // UEA counts as carried again in semester 1 even though the previous call had already carried
    // it; semester 2 has no association, so both of its counts are 0.
    EXPECT_EQ(lignes("SELECT MRJO_MESSAGE FROM VREL_MAQUETTE_REPORT_JOURNAL WHERE ETUD_NUMERO = ? AND MRJO_TYPE = 'SEM' ORDER BY MRJO_SEMESTRE",
                     {i.etudAlice}),
              (QList<QVariantList>{{"1 U.E. repris, 1 E.C. repris"}, {"0 U.E. repris, 0 E.C. repris"}}));
    for (qlonglong autre : {i.etudBruno, i.etudChloe})
        EXPECT_EQ(lignes("SELECT MRJO_SEMESTRE, MRJO_MESSAGE FROM VREL_MAQUETTE_REPORT_JOURNAL WHERE ETUD_NUMERO = ? ORDER BY MRJO_SEMESTRE", {autre}),
                  (QList<QVariantList>{{1, "Pas d'inscription en 2024"}, {2, "Pas d'inscription en 2024"}}));

    // A result not acquired the year before is not carried.
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_ETAT = 0 WHERE IDIPL_NUMERO = ?", {i.alice2024});
    // Alice's own element is cleared too: left with the values carried earlier, its state would be
    // 1 and the check below could not tell whether this call had carried anything.
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_DISPENSE = 0, IMREC_ETAT = 0 WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?", {i.alice, i.mrecA1});
    ASSERT_TRUE(recuperer("pLmdUpdMreportJournal1S", i.etudAlice, {{"msemordre", 1}}).ok);
    EXPECT_EQ(ec(i.alice, i.mrecA1).value(0).toInt(), 0);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM VREL_MAQUETTE_REPORT_JOURNAL WHERE MRJO_CODE = 'EC-A1' AND MRJO_MESSAGE = 'Non acquis en 2024'"), 1);

    // Refusals: a negative or missing number, a student outside the diploma year, a semester of another level.
    EXPECT_TRUE(recuperer("pLmdUpdMreportJournal0", -5).error.startsWith("ORA-20761"));
    // The null reaches the procedure because it replaces the 0 that recuperer() put under the same
    // name. A missing student is thus refused and not read as 0, which would mean everyone.
    EXPECT_TRUE(recuperer("pLmdUpdMreportJournal0", 0, {{"etudnumero", QVariant()}}).error.startsWith("ORA-20761"));
    EXPECT_TRUE(recuperer("pLmdUpdMreportJournal0", 99999).error.startsWith("ORA-20763"));
    EXPECT_TRUE(recuperer("pLmdUpdMreportJournal0S", 0, {{"msemordre", 3}}).error.startsWith("ORA-20762"));
}

// What this year's jury validated is not overwritten by last year's result, and the journal says
// so; a result carried before is carried again.
TEST_P(ReportProceduresTest, RecoveryLeavesWhatTheJuryValidatedAndSaysSo)
{
    ASSERT_TRUE(appeler("pLmdUpdMreportUe", {{"keynew", i.mrueA}, {"keyold", i.mrue2024}}).ok);
    ASSERT_TRUE(appeler("pLmdUpdMreportEc", {{"keynew", i.mrecA1}, {"keyold", i.mrec2024}}).ok);
    // State 1 with exemption 0 is a unit the jury validated itself; a carried unit has the same
    // state but exemption 12. The mark and points are set so that an overwrite would show.
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_DISPENSE = 0, IMRUE_SESSION1 = 14, IMRUE_ETAT = 1, IMRUE_POINTS = 6 WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?",
             {i.alice, i.mrueA});
    db->exec("UPDATE VREL_INSCRIPTION_EC SET IMREC_DISPENSE = 0, IMREC_SESSION1 = 7, IMREC_SESSION2 = 15, IMREC_ETAT = 2 WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?",
             {i.alice, i.mrecA1});
    // Reads the session mark as well, which ue() leaves out, to prove that the whole validated
    // result is untouched.
    const auto uniteA = [&] {
        return lignes("SELECT IMRUE_DISPENSE, IMRUE_SESSION1, IMRUE_ETAT, IMRUE_POINTS FROM VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?",
                      {i.alice, i.mrueA})
            .value(0);
    };
    const auto elementA1 = [&] {
        return lignes("SELECT IMREC_DISPENSE, IMREC_SESSION1, IMREC_SESSION2, IMREC_ETAT FROM VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ? AND MREC_KEY = ?",
                      {i.alice, i.mrecA1})
            .value(0);
    };

    ASSERT_TRUE(recuperer("pLmdUpdMreportJournal1", i.etudAlice).ok);
    EXPECT_EQ(uniteA(), (QVariantList{0, 14, 1, 6}));
    EXPECT_EQ(elementA1(), (QVariantList{0, 7, 15, 2}));
    EXPECT_EQ(lignes("SELECT MRJO_TYPE, MRJO_CODE, MRJO_MESSAGE FROM VREL_MAQUETTE_REPORT_JOURNAL WHERE MRJO_CODE IN ('UEA', 'EC-A1') ORDER BY MRJO_KEY"),
              (QList<QVariantList>{{"UE", "UEA", "Valide par le jury : inchange"}, {"EC", "EC-A1", "Valide par le jury : inchange"}}));
    // A result left to the jury does not count as carried, so both totals are 0 although the two
    // associations exist.
    EXPECT_EQ(lignes("SELECT MRJO_MESSAGE FROM VREL_MAQUETTE_REPORT_JOURNAL WHERE ETUD_NUMERO = ? AND MRJO_TYPE = 'SEM' AND MRJO_SEMESTRE = 1",
                     {i.etudAlice}),
              (QList<QVariantList>{{"0 U.E. repris, 0 E.C. repris"}}));

    // Given back by the jury (state 0), the unit is carried again.
    db->exec("UPDATE VREL_INSCRIPTION_UE SET IMRUE_ETAT = 0 WHERE IDIPL_NUMERO = ? AND MRUE_KEY = ?", {i.alice, i.mrueA});
    ASSERT_TRUE(recuperer("pLmdUpdMreportJournal0S", i.etudAlice, {{"msemordre", 1}}).ok);
    EXPECT_EQ(ue(i.alice, i.mrueA), (QVariantList{12, 1, 6}));
    // Carried, it is carried again.
    ASSERT_TRUE(recuperer("pLmdUpdMreportJournal0S", i.etudAlice, {{"msemordre", 1}}).ok);
    // After two further runs the unit has one row, not two, and it reads Repris: with exemption 12
    // and state 1 it is not mistaken for a jury validation.
    EXPECT_EQ(lignes("SELECT MRJO_MESSAGE FROM VREL_MAQUETTE_REPORT_JOURNAL WHERE MRJO_CODE = 'UEA'"), (QList<QVariantList>{{"Repris"}}));
}

// Creates the suite once per backend. The backend's name becomes the test suffix, so it must be
// unique and made of characters that GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Backends, ReportProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
