// The examination elements of the registered students follow the element's formulas, on each
// database: a formula that gains one, from the element's record or from the computation
// constants, gives it to the element's students; the track's update gives those a student lacks.
#include "VersionsEnregistrees.h"
#include "FacultyFixture.h"
#include "GrillesFixture.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh database with the grids' curriculum, the codes EX1 and EX2, and three
// students registered to no semester yet. The tests register them, since the order of registration
// and examination elements is what they vary.
class ElementsExamenProceduresTest : public ::testing::TestWithParam<QString> {
public:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        m = testing_support::chargerMaquetteGrilles(*db, faculty.speLicenceInfo);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        for (const char* code : {"EX1", "EX2"})
            db->insertRow("VrelExamenElement", {{"eeltCode", code}, {"eeltLibelle", "Epreuve"}, {"eeltValidite", "O"}});
        // Numbers 300 to 302, names NOM0 to NOM2. The place in etudiants matters: inscriptionsElt
        // prints it as the student's digit.
        for (int i = 0; i < 3; ++i)
            etudiants << db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 300 + i},
                                                                   {"fannKey", 2025},
                                                                   {"fspnKey", faculty.speLicenceInfo},
                                                                   {"adrNom", QStringLiteral("NOM%1").arg(i)},
                                                                   {"adrPrenom", "Prenom"}})
                             .toLongLong();
        // The fixture gives the keys of the elements' places in their units; the procedures also
        // want the key of the element itself.
        mecE1 = elementDe(m.mrecE1);
        mecE2 = elementDe(m.mrecE2);
    }
    qlonglong elementDe(qlonglong mrec)
    {
        return db->rows("SELECT MEC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?", {mrec})[0][0].toLongLong();
    }
    void appeler(const QString& nom, const QVariantMap& a)
    {
        // A failed ASSERT leaves this helper and not the test, so the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop there too.
        const auto r = runner->call(nom, testing_support::avecVersions(*db, nom, a));
        ASSERT_TRUE(r.ok) << nom.toStdString() << ": " << r.error.toStdString();
    }
    database::CallOutcome semestre(qlonglong etudiant, qlonglong mrsem)
    {
        // The students go as a list closed by $$: key 12 alone is sent as "12$$". The outcome is
        // returned unchecked for the caller to assert. msemordre is fixed at 1, so mrsem has to be
        // a semester 1 attachment.
        return runner->call("pLmdInsIsemestre", testing_support::avecVersions(*db, "pLmdInsIsemestre", {{"idiplchaine", QStringLiteral("%1$$").arg(etudiant)}, {"mrsemkey", mrsem},
                                                 {"msemordre", 1}, {"fannkey", 2025}, {"etat", 1}}));
    }
    // What the two windows that save an element's formulas send: its record, its computation constants.
    QVariantMap fiche(const QString& formule, const QString& elements)
    {
        // Names E1 by its element key and puts the formula in the first session, the second being
        // null.
        return {{"meckey", mecE1},        {"meccode", "E1"},         {"meclibelle", "Element E1"},
                {"mecpoints", "3"},       {"mecbase", "20"},         {"mecsession1", formule},
                {"mecsession2", QVariant()}, {"mecelements", elements}, {"fannkey", 2025}};
    }
    QVariantMap constantes(const QString& formule, const QString& elements)
    {
        // Names E1 by both its place in the unit and its element key, with the formula in both
        // sessions.
        return {{"mreckey", m.mrecE1},   {"meckey", mecE1},         {"mreccoefficient", "1"},   {"mrecbase", "20"},
                {"mrecobtention", "10"}, {"mrecelimination", ""},   {"mreccomptabilisable", 1}, {"mrecbonifiable", 0},
                {"mecpoints", "3"},      {"mecsession1", formule},  {"mecsession2", formule},   {"mecelements", elements},
                {"fannkey", 2025}};
    }
    // Each student's examination registrations: "student/element/code/semester/exemption".
    QStringList inscriptionsElt()
    {
        // The sort makes the list comparable as a whole. For example "1/E1/EX1/1/2" is NOM1 with
        // EX1 of E1 in semester 1 under exemption 2; an element other than E1 and E2 shows as ?,
        // an unknown student as -1.
        QStringList out;
        for (const auto& r : db->rows("SELECT IDIPL_NUMERO, MEC_KEY, EELT_CODE, IEREL_SEMESTRE, IEREL_DISPENSE FROM VREL_INSCRIPTION_ELT "
                                      "ORDER BY IDIPL_NUMERO, MEC_KEY, EELT_CODE"))
            out << QStringLiteral("%1/%2/%3/%4/%5")
                       .arg(etudiants.indexOf(r[0].toLongLong()))
                       .arg(r[1].toLongLong() == mecE1 ? "E1" : r[1].toLongLong() == mecE2 ? "E2" : "?")
                       .arg(r[2].toString())
                       .arg(r[3].toInt())
                       .arg(r[4].toInt());
        return out;
    }

    // Declared before the runner, which works on it, so that it is destroyed after the runner.
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    testing_support::MaquetteGrilles m;
    std::unique_ptr<database::ProcedureRunner> runner;
    QList<qlonglong> etudiants;
    qlonglong mecE1 = 0, mecE2 = 0;
};

// One way of saving a formula: the procedure's name and the member function that builds its
// arguments, so that one scenario runs through both.
struct Ecriture {
    const char* nom;
    QVariantMap (ElementsExamenProceduresTest::*arguments)(const QString& formule, const QString& elements);
};

TEST_P(ElementsExamenProceduresTest, AFormulaThatGainsAnExaminationElementGivesItToTheElementsStudents)
{
    for (const Ecriture& e : {Ecriture{"pLmdUpdMec", &ElementsExamenProceduresTest::fiche},
                              Ecriture{"pLmdUpdMrepartitionEcbilan", &ElementsExamenProceduresTest::constantes}}) {
        SCOPED_TRACE(e.nom);
        // The second round runs on the database the first one left, so examinations and
        // examination elements are cleared. The semester registrations stay and are sent again;
        // with VREL_EXAMEN_REPARTITION_ELT emptied first, sending them gives the students nothing
        // and the check for an empty list holds.
        db->exec("DELETE FROM VREL_INSCRIPTION_EXAMEN");
        db->exec("DELETE FROM VREL_EXAMEN_ENTETE");
        db->exec("DELETE FROM VREL_INSCRIPTION_ELT");
        db->exec("DELETE FROM VREL_EXAMEN_REPARTITION_ELT");
        // NOM0 by his track, NOM1 in the other track and to E1 alone with an exemption that still
        // sits examinations, NOM2 in the other track: E1 is not his.
        ASSERT_TRUE(semestre(etudiants[0], m.mrsemA1).ok);
        ASSERT_TRUE(semestre(etudiants[1], m.mrsemB1).ok);
        // Exemption 2 differs from the 0 NOM0 has through his track, so the rows below show whose
        // exemption was carried over.
        ASSERT_NO_FATAL_FAILURE(appeler("pLmdInsIec", {{"idiplnumero", etudiants[1]}, {"mruekey", m.mrueU1}, {"mreckey", m.mrecE1},
                                                       {"msemordre", 1}, {"imrecdispense", 2}, {"fannkey", 2025}, {"etat", 1}}));
        ASSERT_TRUE(semestre(etudiants[2], m.mrsemB1).ok);
        ASSERT_TRUE(inscriptionsElt().isEmpty());

        ASSERT_NO_FATAL_FAILURE(appeler(e.nom, (this->*e.arguments)("EX1", "EX1$$")));
        EXPECT_EQ(db->rows("SELECT EELT_CODE FROM VREL_EXAMEN_REPARTITION_ELT WHERE MEC_KEY = ? AND FANN_KEY = 2025", {mecE1}),
                  (QList<QVariantList>{{"EX1"}}));
        // NOM2 has no row, and each of the others has the semester and exemption of his own
        // registration to E1.
        EXPECT_EQ(inscriptionsElt(), (QStringList{"0/E1/EX1/1/0", "1/E1/EX1/1/2"}));

        // An examination of it seats both of them.
        const auto examen = runner->call("pLmdInsEentete", {{"eentkey", 0}, {"meckey", mecE1}, {"eeltcode", "EX1"}, {"eentsemestre", 1},
                                                            {"eentlibelle", "Partiel"}, {"eentsession", 1}, {"eentepreuve", 1},
                                                            {"eentqcm", "N"}, {"eentpubliable", "N"}, {"fannkey", 2025}});
        ASSERT_TRUE(examen.ok) << examen.error.toStdString();
        // The key sent was 0; the new examination's key comes back among the outputs.
        const QVariant eent = examen.outputs.value("eentkey");
        ASSERT_NO_FATAL_FAILURE(appeler("pLmdInsIexamen", {{"eentkey", eent}, {"meckey", mecE1}, {"eeltcode", "EX1"}, {"eentsemestre", 1},
                                                           {"eentsession", 1}, {"fannkey", 2025}, {"eentetat", "R"}}));
        EXPECT_EQ(db->rows("SELECT IEENT_NOM FROM VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_VALIDITE = 'O' ORDER BY IEENT_NOM", {eent}),
                  (QList<QVariantList>{{"NOM0"}, {"NOM1"}}));

        // NOM0's EX1 taken away on purpose stays away when the formula gains EX2.
        ASSERT_NO_FATAL_FAILURE(appeler("pLmdDelIelt", {{"idiplnumero", etudiants[0]}, {"meckey", mecE1}, {"eeltcode", "EX1"},
                                                        {"msemordre", 1}, {"fannkey", 2025}}));
        // The list repeats EX1 and EX2, yet each gives one row. EX1 is already the element's, so
        // EX2 alone is gained: NOM0 does not get EX1 back, and NOM1 gets EX2 with his exemption 2.
        ASSERT_NO_FATAL_FAILURE(appeler(e.nom, (this->*e.arguments)("EX1 + EX2", "EX1$EX2$EX1$EX2$$")));
        EXPECT_EQ(inscriptionsElt(), (QStringList{"0/E1/EX2/1/0", "1/E1/EX1/1/2", "1/E1/EX2/1/2"}));

        // A formula that no longer names EX1 keeps it, and the students' registrations, marked or not.
        ASSERT_NO_FATAL_FAILURE(appeler("pLmdUpdIeltDispense", {{"idiplnumero", etudiants[1]}, {"meckey", mecE1}, {"eeltcode", "EX1"},
                                                                {"msemordre", 1}, {"iereldispense", 2}, {"ierelmoyenne", 12}, {"fannkey", 2025}}));
        ASSERT_NO_FATAL_FAILURE(appeler(e.nom, (this->*e.arguments)("EX2", "EX2$EX2$$")));
        EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXAMEN_REPARTITION_ELT WHERE MEC_KEY = ?", {mecE1})[0][0].toInt(), 2);
        EXPECT_EQ(inscriptionsElt(), (QStringList{"0/E1/EX2/1/0", "1/E1/EX1/1/2", "1/E1/EX2/1/2"}));

        // An unknown code is refused and nothing of the save stays.
        const auto refus = runner->call(e.nom, testing_support::avecVersions(*db, e.nom, (this->*e.arguments)("EX9", "EX9$$")));
        EXPECT_EQ(refus.error, "ORA-20306: Element d'examen inconnu : EX9");
        // EX2 is the formula of the last accepted save, which the refused one leaves in place.
        EXPECT_EQ(db->rows("SELECT MEC_SESSION1 FROM VREL_MAQUETTE_EC WHERE MEC_KEY = ?", {mecE1})[0][0].toString(), "EX2");
    }
}

TEST_P(ElementsExamenProceduresTest, ANewElementTakesTheExaminationElementsOfItsFormulas)
{
    // The record's arguments serve again with key 0 and a new code. The list names EX1 alone, the
    // factor 2 being part of the formula only.
    auto a = fiche("EX1 * 2", "EX1$$");
    a["meckey"] = 0;
    a["meccode"] = "NOUVEAU";
    const auto r = runner->call("pLmdInsMec", a);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(db->rows("SELECT EELT_CODE, FANN_KEY FROM VREL_EXAMEN_REPARTITION_ELT WHERE MEC_KEY = ?", {r.outputs.value("meckey")}),
              (QList<QVariantList>{{"EX1", 2025}}));
}

TEST_P(ElementsExamenProceduresTest, TheTracksUpdateGivesTheExaminationElementsAStudentLacks)
{
    // Registered to the track and to the chosen E2 before E1 and E2 had examination elements.
    ASSERT_TRUE(semestre(etudiants[0], m.mrsemA1).ok);
    ASSERT_NO_FATAL_FAILURE(appeler("pLmdInsIec", {{"idiplnumero", etudiants[0]}, {"mruekey", m.mrueU1}, {"mreckey", m.mrecE2},
                                                   {"msemordre", 1}, {"imrecdispense", 11}, {"fannkey", 2025}, {"etat", 1}}));
    ASSERT_TRUE(semestre(etudiants[1], m.mrsemA1).ok);
    // Inserted straight into the table, past the procedures that would hand them to the students;
    // hence the empty list just below.
    db->insertRow("VrelExamenRepartitionElt", {{"mecKey", mecE1}, {"fannKey", 2025}, {"eeltCode", "EX1"}});
    db->insertRow("VrelExamenRepartitionElt", {{"mecKey", mecE2}, {"fannKey", 2025}, {"eeltCode", "EX2"}});
    ASSERT_TRUE(inscriptionsElt().isEmpty());

    // The update of NOM0 alone: his elements get them, with their semester and exemption.
    ASSERT_TRUE(semestre(etudiants[0], m.mrsemA1).ok);
    // NOM1 follows the same track but was not updated, so he has no row. E2 brings its exemption
    // 11.
    EXPECT_EQ(inscriptionsElt(), (QStringList{"0/E1/EX1/1/0", "0/E2/EX2/1/11"}));
    // Again: nothing doubles.
    ASSERT_TRUE(semestre(etudiants[0], m.mrsemA1).ok);
    EXPECT_EQ(inscriptionsElt().size(), 2);
}

// The backend's name becomes the test's suffix, so googletest needs it unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ElementsExamenProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
