// The transcript work table as its procedure fills it, on each database: one row per student,
// unit and element of the track-semester with the stored results, for the user who prints only.
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

namespace {

// Runs the transcript procedures against a fresh database for each backend and compares the rows
// they leave in VREL_EXPORTATION_RELEVES_SEM with literal lists. SetUp loads the faculty and the
// catalogue, then registers three students whose stored results the procedures read back. A test
// takes the arguments from imprimer, changes some, calls the runner and reads the table through
// lignes, whose fixed sort order lets it address rows by position. The tests within one body build
// on the rows left by their earlier calls, so the order of those calls matters.
class BilanRelevesProceduresTest : public ::testing::TestWithParam<QString>, public MaquetteBilan {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        // Comes before the inserts: ec1, mrs1, mrueUe1 and s1, used below and not declared in this
        // class, belong to the loaded catalogue.
        charger(*db, faculty);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        const int an = faculty.anneeCourante;
        // The distribution row of ec1 must exist, since first() needs a non-empty list. Its key
        // links the students' element rows to the catalogue and is the MREC_KEY expected in the
        // work table.
        mrec = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).first().value(0).toLongLong();
        // Registers one student with a semester, a unit and an element. The registration key i
        // ties the three result rows together and is returned so that a test can add more rows to
        // the same student.
        auto inscrire = [&](int numero, const char* nom, const QVariant& dispense) {
            const QVariant i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", an}, {"adrNom", nom}, {"adrPrenom", "Jean"}});
            db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs1}, {"fannKey", an}, {"imrsemSession1", 12.5},
                                                      {"imrsemNoteBase", 20}, {"imrsemObtention", "AB"}, {"imrsemPoints", 30}, {"imrsemEtat", 1},
                                                      {"imrsemDispense", dispense}});
            // No credits or mention code are stored here, just the mark 9 and "Aj"; the code 6 and
            // the label "Ajourné" expected later have to come from the procedure.
            db->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1},
                                                {"imrueSession1", 9.0}, {"imrueObtention", "Aj"}, {"imrueEtat", 1}});
            // The two sessions hold different marks, 9 and 11, and the absence is set for session
            // 2 alone, so a mix-up of the session columns shows in the expected row.
            db->insertRow("VrelInscriptionEc", {{"idiplNumero", i}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1},
                                                {"imrecSession1", 9.0}, {"imrecSession2", 11.0}, {"imrecEtat", 0}, {"imrecAbsence2", 1}});
            return i;
        };
        // A null exemption and a 0 both leave the student in the transcripts: ARNAUD and BERNARD
        // cover one case each.
        arnaud = inscrire(33001, "ARNAUD", QVariant());
        inscrire(33002, "BERNARD", 0);
        inscrire(33003, "CARON", 9); // kept out of the juries, out of the transcripts too
        // This unit has no element under it, so its work row carries MREC_KEY 0 and a null
        // MEC_CODE. Only ARNAUD has it, which gives him two rows where BERNARD has one.
        const QVariant mux = db->insertRow("VrelMaquetteUeX", {{"fannKey", an}, {"mueCode", "ERASMUS"}, {"muePoints", 5}});
        db->insertRow("VrelInscriptionUeX", {{"idiplNumero", arnaud}, {"muxKey", mux}, {"msemKey", s1}, {"fannKey", an}, {"imrueSemestre", 1},
                                             {"imrueSession1", 14.0}, {"imrueEtat", 1}});
    }
    // Arguments for pLmdInsXreleve0 on the first semester, session 1. A null student, the default,
    // prints the whole track; a number prints that student alone.
    QVariantMap imprimer(int dlogKey, const QVariant& etudiant = QVariant())
    {
        return {{"dlogkey", dlogKey},  {"fannkey", faculty.anneeCourante}, {"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1},
                {"mrsemkey", mrs1},    {"msemkey", s1},                    {"msemordre", 1},                    {"bcaletat", 1},
                {"etudnumero", etudiant}, {"cpays", "FR"},                 {"clangue", "FR"},                   {"mectype", 0}};
    }
    // The column list is pasted into the SQL text, so it must be a literal written in a test,
    // never data. Within a student, sorting on MREC_KEY puts the ERASMUS row, with key 0, before
    // the UE1 row.
    QList<QVariantList> lignes(const char* colonnes)
    {
        return db->rows(QStringLiteral("SELECT %1 FROM VREL_EXPORTATION_RELEVES_SEM ORDER BY DLOG_KEY, ETUD_NUMERO, MREC_KEY").arg(QLatin1String(colonnes)));
    }

    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    // Declared after db, so it is destroyed before the database it was built on.
    std::unique_ptr<database::ProcedureRunner> runner;
    qlonglong mrec = 0;
    QVariant arnaud;
};

TEST_P(BilanRelevesProceduresTest, OneRowPerElementWithTheStoredResults)
{
    ASSERT_TRUE(runner->call("pLmdInsXreleve0", imprimer(1)).ok);
    EXPECT_EQ(lignes("ETUD_NUMERO, MREC_KEY, MUE_CODE, COALESCE(MEC_CODE, '-'), MSEM_ORDRE"),
              (QList<QVariantList>{{33001, 0, "ERASMUS", "-", 1}, {33001, mrec, "UE1", "EC1", 1}, {33002, mrec, "UE1", "EC1", 1}}));
    // Semester: the floor's mention code; unit: the jury's failure is 6; element: base and absences.
    EXPECT_EQ(lignes("IMRSEM_ETAT, IMRSEM_MOYENNE1, IMRSEM_MENTION1, IMRSEM_MENTION2, IMRSEM_BASE_LIBELLE21, IMRUE_MENTION1, IMRUE_MENTION_LIBELLE1, "
                     "IMREC_MOYENNE1, IMREC_MOYENNE2, IMREC_BASE, IMREC_ABSENCE1, IMREC_ABSENCE2, IMREC_POINTS1, IMREC_DISPENSE")
                  .at(1),
              (QVariantList{1, 12.5, 2, 2, "/ 20", 6, "Ajourné", 9.0, 11.0, 20.0, 0, 1, 3.0, 0}));
    // The first row is the ERASMUS unit, whose 5 credits were set on VrelMaquetteUeX and not on
    // the student's registration.
    EXPECT_EQ(lignes("IMRUE_POINTS1").first(), (QVariantList{5.0})) << "a unit taken elsewhere brings its catalogue credits";
}

TEST_P(BilanRelevesProceduresTest, TheSemesterMarkIsOutOfTheRegistrationsBaseElseTheSemesters)
{
    // A student's own base first, then the semester's, then 20 when neither is set.
    const struct {
        // An empty QVariant stands for a base that is not set. The values 30 and 12.5 also check
        // the label's format: no decimals on a whole number, and a fraction kept.
        QVariant inscription, semestre;
        const char* libelle;
    } cas[] = {{20, 30, "/ 20"}, {QVariant(), 30, "/ 30"}, {QVariant(), 12.5, "/ 12.5"}, {QVariant(), QVariant(), "/ 20"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.libelle);
        // No WHERE clause: all the registrations get the base of the case, so nothing is left over
        // from the case before.
        db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_NOTE_BASE = ?", {c.inscription});
        db->exec("UPDATE VREL_MAQUETTE_SEMESTRE SET MSEM_NOTE_BASE = ? WHERE MSEM_KEY = ?", {c.semestre, s1});
        // BERNARD has a single unit and element, hence one row. Each pass prints for the same user
        // and replaces the row of the pass before, so the size stays 1.
        ASSERT_TRUE(runner->call("pLmdInsXreleve0", imprimer(1, 33002)).ok);
        const auto l = lignes("IMRSEM_BASE_LIBELLE21, IMRSEM_BASE_LIBELLE22");
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l.first().at(0).toString(), c.libelle);
        EXPECT_EQ(l.first().at(1).toString(), c.libelle);
    }
}

TEST_P(BilanRelevesProceduresTest, EachUserHasHisOwnRows)
{
    ASSERT_TRUE(runner->call("pLmdInsXreleve0", imprimer(2)).ok);
    ASSERT_TRUE(runner->call("pLmdInsXreleve0", imprimer(1)).ok);
    // Printing again for one student replaces the user's rows of the track, not the other user's.
    ASSERT_TRUE(runner->call("pLmdInsXreleve0", imprimer(1, 33002)).ok);
    // User 1 had three rows and keeps the one of the last call; user 2 still has his three,
    // ARNAUD's two and BERNARD's one.
    EXPECT_EQ(lignes("DLOG_KEY, ETUD_NUMERO"), (QList<QVariantList>{{1, 33002}, {2, 33001}, {2, 33001}, {2, 33002}}));
    ASSERT_TRUE(runner->call("pLmdDelXreleve0", {{"dlogkey", 2}, {"fannkey", faculty.anneeCourante}}).ok);
    EXPECT_EQ(lignes("DLOG_KEY, ETUD_NUMERO"), (QList<QVariantList>{{1, 33002}}));

    // Each pass blanks one required key and leaves the others valid, so the refusal can only come
    // from that key.
    for (const char* manque : {"dlogkey", "fannkey", "mrsemkey"}) {
        // No student is given, so a call that went through for user 1 would leave three rows. The
        // single row counted after the loop shows that nothing was replaced.
        QVariantMap a = imprimer(1);
        a.insert(QLatin1String(manque), QVariant());
        const auto r = runner->call("pLmdInsXreleve0", a);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith("ORA-20970")) << r.error.toStdString();
    }
    EXPECT_EQ(lignes("DLOG_KEY").size(), 1) << "a refused call changes nothing";
}

TEST_P(BilanRelevesProceduresTest, TheExtraLinesTheCompensationsAndTheRankOfEachStudent)
{
    const int an = faculty.anneeCourante;
    // Looks up the registration key from the student number, because the fixture keeps only
    // ARNAUD's. The local arnaud below hides the member and holds the same key.
    auto idipl = [&](int numero) { return db->rows("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = ?", {numero}).first().value(0); };
    const QVariant arnaud = idipl(33001), bernard = idipl(33002), caron = idipl(33003);
    // BERNARD is ahead in session 1 and, his semester still open, behind in session 2; CARON,
    // kept out of the transcripts, has the best mark and no place in the ranking.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION1 = 14, IMRSEM_SESSION2 = 10, IMRSEM_ETAT = 0 WHERE IDIPL_NUMERO = ?", {bernard});
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION1 = 18 WHERE IDIPL_NUMERO = ?", {caron});
    // Adds a catalogue line and returns its key. The level picks the column of the transcript:
    // level 1 is read from IMDIV_LIBELLE1 and level 3 from IMDIV_LIBELLE3, while level 2, never
    // filled, stays empty.
    auto ligneDivers = [&](qlonglong semestre, int niveau, const char* code) {
        return db->insertRow("VrelMaquetteDivers", {{"fannKey", an}, {"msemKey", semestre}, {"mdivNiveau", niveau}, {"mdivCode", code},
                                                    {"mdivLibelle", QStringLiteral("Ligne %1").arg(code)}, {"mdivType", "1"}});
    };
    db->insertRow("VrelInscriptionDivers", {{"idiplNumero", arnaud}, {"mdivKey", ligneDivers(s1, 1, "STG")}});
    db->insertRow("VrelInscriptionDivers", {{"idiplNumero", arnaud}, {"mdivKey", ligneDivers(s1, 3, "ENG")}});
    db->insertRow("VrelInscriptionDivers", {{"idiplNumero", bernard}, {"mdivKey", ligneDivers(s2, 1, "AUTRE")}}); // another semester block
    // ARNAUD gets a result at both levels below, so the missing CACHEE label can only be due to
    // mcomImprimable 0.
    for (const auto& [niveau, code, imprimable] : {std::tuple{"C1", "COMP", 1}, std::tuple{"C2", "CACHEE", 0}})
        db->insertRow("VrelMaquetteCompensation", {{"msemKey", s1}, {"mcomNiveau", niveau}, {"fannKey", an}, {"mcomCode", code},
                                                   {"mcomFormule", "UE1"}, {"mcomImprimable", imprimable}});
    for (const char* niveau : {"C1", "C2"})
        db->insertRow("VrelInscriptionCompensation", {{"idiplNumero", arnaud}, {"mrsemKey", mrs1}, {"mcomNiveau", niveau}, {"fannKey", an},
                                                      {"icomResultat1", "Admis"}, {"icomEtat", 1}});
    // This result is in the session 2 column only, so BERNARD's label is empty for session 1 and
    // "COMP : Admis" for session 2. ARNAUD's session 1 result shows in both.
    db->insertRow("VrelInscriptionCompensation", {{"idiplNumero", bernard}, {"mrsemKey", mrs1}, {"mcomNiveau", "C1"}, {"fannKey", an},
                                                  {"icomResultat2", "Admis"}, {"icomEtat", 0}});

    // Session 1 ranks BERNARD's 14 before ARNAUD's 12.5. In session 2 ARNAUD has no new mark and
    // still counts with 12.5, ahead of BERNARD's 10. CARON's 18 changes neither the order nor the
    // total of 2.
    const struct {
        int session;
        QVariant etudiant;
        QList<QVariantList> attendus; // student, lines 1 to 3, compensation, rank
    } cas[] = {
        {1, QVariant(), {{33001, "Ligne STG", "", "Ligne ENG", "COMP : Admis", "Rang : 2 / 2"}, {33002, "", "", "", "", "Rang : 1 / 2"}}},
        {2, QVariant(), {{33001, "Ligne STG", "", "Ligne ENG", "COMP : Admis", "Rang : 1 / 2"}, {33002, "", "", "", "COMP : Admis", "Rang : 2 / 2"}}},
        // One student printed is still ranked among all.
        {1, 33002, {{33002, "", "", "", "", "Rang : 1 / 2"}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.session);
        QVariantMap a = imprimer(1, c.etudiant);
        // Replaces the session 1 that imprimer puts in the map.
        a.insert("bcaletat", c.session);
        ASSERT_TRUE(runner->call("pLmdInsXreleve0", a).ok);
        // Keeps the first row of each student, which works because lignes sorts by student. The
        // COALESCE calls turn null labels into empty strings, so they compare with the table of
        // cases.
        QList<QVariantList> parEtudiant;
        for (const auto& l : lignes("ETUD_NUMERO, COALESCE(IMDIV_LIBELLE1, ''), COALESCE(IMDIV_LIBELLE2, ''), COALESCE(IMDIV_LIBELLE3, ''), "
                                    "COALESCE(IMCOM_LIBELLE, ''), COALESCE(RANG_LIBELLE, '')"))
            if (parEtudiant.isEmpty() || parEtudiant.last().first() != l.first())
                parEtudiant << l;
        EXPECT_EQ(parEtudiant, c.attendus);
    }
    // Equal marks share their rank.
    db->exec("UPDATE VREL_INSCRIPTION_SEMESTRE SET IMRSEM_SESSION1 = 12.5 WHERE IDIPL_NUMERO = ?", {bernard});
    ASSERT_TRUE(runner->call("pLmdInsXreleve0", imprimer(1)).ok);
    // DISTINCT over the whole table gives one label, so both students, now at 12.5, are first and
    // each of their rows carries the same rank.
    EXPECT_EQ(db->rows("SELECT DISTINCT RANG_LIBELLE FROM VREL_EXPORTATION_RELEVES_SEM"), (QList<QVariantList>{{"Rang : 1 / 2"}}));
}

// The registration sheet's prints: one student's rows for the user, the year given back; the
// exchange transcript settles the student's credits first.
TEST_P(BilanRelevesProceduresTest, RegistrationSheetPrintsFillOneStudentsRows)
{
    const int an = faculty.anneeCourante;
    // Holds no semester key: pLmdInsXreleve3 takes it as it is, while pLmdInsXreleve1 gets a copy
    // with the three semester arguments added.
    QVariantMap fiche{{"dlogkey", 1}, {"fannkey", an}, {"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1}, {"bcaletat", 0},
                      {"etudnumero", 33001}, {"cpays", "FR"}, {"clangue", "FR"}, {"mectype", 1}};
    // Leaves a row of another student for the same user. Unlike pLmdInsXreleve0, the next
    // procedure must replace only the rows of the student it prints, so this one has to survive.
    ASSERT_TRUE(runner->call("pLmdInsXreleve0", imprimer(1, 33002)).ok);
    QVariantMap a = fiche;
    a.insert("mrsemkey", mrs1);
    a.insert("msemkey", s1);
    a.insert("msemordre", 1);
    auto r = runner->call("pLmdInsXreleve1", a);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.outputs.value("fannkey").toInt(), an);
    EXPECT_EQ(lignes("DLOG_KEY, ETUD_NUMERO, MREC_KEY"), (QList<QVariantList>{{1, 33001, 0}, {1, 33001, mrec}, {1, 33002, mrec}}));
    a.insert("msemordre", 2);
    // A semester key of 0 means there is nothing to insert, yet the student's old rows are still
    // removed: BERNARD's row is the one left.
    a.insert("mrsemkey", 0);
    ASSERT_TRUE(runner->call("pLmdInsXreleve1", a).ok);
    EXPECT_EQ(lignes("ETUD_NUMERO").size(), 1) << "no second semester: the student's earlier rows are gone";
    // Given the registration key and the semester's order, without any track or semester key, it
    // brings back ARNAUD's two rows beside BERNARD's one, hence 3.
    r = runner->call("pLmdInsOrvaReleve", {{"dlogkey", 1}, {"fannkey", an}, {"etudnumero", 33001}, {"idiplnumero", arnaud}, {"msemordre", 1}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.outputs.value("fannkey").toInt(), an);
    EXPECT_EQ(lignes("ETUD_NUMERO").size(), 3);

    // The exchange transcript: an à-la-carte element passed earns its credits, one without mark
    // none and a processing error; the semester's credits are its passed elements'.
    db->insertRow("VrelInscriptionEcCarte", {{"idiplNumero", arnaud}, {"mrecKey", mrec}, {"fannKey", an}, {"imrecSemestre", 1},
                                             {"imrecEtat", 0}});
    ASSERT_TRUE(runner->call("pLmdInsXreleve3", fiche).ok);
    EXPECT_EQ(db->rows("SELECT IMREC_POINTS FROM VREL_INSCRIPTION_EC_CARTE").first().first().toDouble(), 0);
    EXPECT_EQ(db->rows("SELECT TERR_OBJET, TERR_MESSAGE FROM VREL_TRAITEMENT_ERREUR"), (QList<QVariantList>{{33001, "Pas de Note pour l'E.C. EC1"}}));
    // The stored 30 credits are overwritten by 0. ARNAUD's ordinary element adds nothing, although
    // its session 2 mark is 11, as its imrecEtat is 0.
    EXPECT_EQ(db->rows("SELECT I.IMRSEM_POINTS FROM VREL_INSCRIPTION_SEMESTRE I WHERE I.IDIPL_NUMERO = ?", {arnaud}).first().first().toDouble(), 0);
    db->exec("UPDATE VREL_INSCRIPTION_EC_CARTE SET IMREC_ETAT = 2, IMREC_SESSION2 = 12");
    ASSERT_TRUE(runner->call("pLmdInsXreleve3", fiche).ok);
    EXPECT_EQ(db->rows("SELECT IMREC_POINTS FROM VREL_INSCRIPTION_EC_CARTE").first().first().toDouble(), 3);
    // The total is computed afresh on each call: 30, then 0, then the 3 credits of the element now
    // passed.
    EXPECT_EQ(db->rows("SELECT I.IMRSEM_POINTS FROM VREL_INSCRIPTION_SEMESTRE I WHERE I.IDIPL_NUMERO = ?", {arnaud}).first().first().toDouble(), 3);
    // Still the error of the first call: once the element has a mark, the second call adds none.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_TRAITEMENT_ERREUR").first().first().toInt(), 1);
    // BERNARD and CARON keep their 30, so the credits are settled for the printed student alone.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_INSCRIPTION_SEMESTRE WHERE IMRSEM_POINTS = 30").first().first().toInt(), 2) << "the others' stay";

    for (const char* manque : {"dlogkey", "fannkey", "etudnumero"}) {
        // Both procedures refuse a missing key with ORA-20800, where pLmdInsXreleve0 answers
        // ORA-20970.
        for (const char* procedure : {"pLmdInsXreleve2", "pLmdInsXreleve3"}) {
            QVariantMap sans = fiche;
            sans.insert(QLatin1String(manque), QVariant());
            r = runner->call(procedure, sans);
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.error.startsWith("ORA-20800")) << r.error.toStdString();
        }
    }
}

// The backend name is both the parameter given to freshDatabase and the suffix of the test name,
// so it must be unique and hold only characters GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(Backends, BilanRelevesProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
