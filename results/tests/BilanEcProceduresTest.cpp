// The views an element detail reads and the procedures that save it, on each database.
#include "DetailEc.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

// The tests save through pLmdInsBiec (the whole element) or pLmdInsBiecDetail (one student, with
// marks and jury points) and read the result back through the views or tables. Both bases have a
// method named charger, hence the qualified calls in SetUp. DetailEc's receives this object as the
// curriculum, so MaquetteBilan's has to run before it.
class BilanEcProceduresTest : public ::testing::TestWithParam<QString>, public MaquetteBilan, public DetailEc {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        MaquetteBilan::charger(*db, faculty);
        DetailEc::charger(*db, faculty, *this);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    }
    // Adds the arguments shared by the calls, replacing any the test passed under those names, and
    // the versions that the save demands. Gives an empty string on success, otherwise the first
    // nine characters of the error, just the length of a code such as ORA-20911.
    QString appeler(const QString& nom, QVariantMap arguments)
    {
        arguments.insert("mreckey", mrec);
        arguments.insert("imrecsemestre", 1);
        arguments.insert("fannkey", faculty.anneeCourante);
        const auto r = runner->call(nom, testing_support::avecVersions(*db, nom, arguments));
        return r.ok ? QString() : r.error.left(9);
    }
    // Null values as the invalid value, whatever type the driver gives them.
    QList<QVariantList> lignes(const QString& sql, const QVariantList& binds = {})
    {
        // Rows are normalised so that an expected row can write QVariant() for a null on either
        // database.
        QList<QVariantList> out = db->rows(sql, binds);
        for (auto& ligne : out)
            for (auto& v : ligne)
                if (foundation::isNullValue(v) || v.isNull())
                    v = QVariant();
        return out;
    }
    // Ends each field with $ and the chain with one more: {5, 0, "12"} gives 5$0$12$$, and an
    // empty last field, as in {5, ""}, gives 5$$$. The tests write the empty chain as a lone $.
    QString chaine(std::initializer_list<QVariant> champs)
    {
        QString out;
        for (const QVariant& v : champs)
            out += v.toString() + "$";
        return out + "$";
    }

    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    // Declared after db so that it is destroyed before the database it was built on.
    std::unique_ptr<database::ProcedureRunner> runner;
};

TEST_P(BilanEcProceduresTest, TheViewsOfTheElementDetail)
{
    EXPECT_EQ(lignes("SELECT L_EXAMEN, LE_TYPE, L_ABSENCE, LA_JUSTIFICATION, LE_SEMESTRE, LA_SESSION FROM V_VREL_EC_EXAMEN WHERE MREC_KEY = ? ORDER BY LE_TRI",
                     {mrec}),
              (QList<QVariantList>{{ex1a, "EX1", "ABS", "ABJ", 1, 1}, {ex1b, "EX1", "ABS", "ABJ", 1, 1}, {ex2, "EX2", "0", "ABJ", 1, 1}}));
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO FROM V_VREL_INSCRITS_EC_EXAMEN_BIS WHERE MREC_KEY = ? AND IMRSEM_KEY > 0 ORDER BY IDIPL_NUMERO", {mrec}).size(), 3);
    // L_UNITE holds the examination's key in this view, so the rows come in the order ex1a, ex1b,
    // ex2. This student has a mark only in the second and is absent from the others.
    EXPECT_EQ(lignes("SELECT LA_NOTE, L_ABSENCE FROM V_VREL_BILAN_MATRICE_EXAMEN WHERE LA_CLEF = ? ORDER BY L_UNITE", {idipl[1]}),
              (QList<QVariantList>{{QVariant(), 1}, {14.0, 0}, {QVariant(), 1}}));
}

TEST_P(BilanEcProceduresTest, AnElementSaveWritesSessionResultsElementResultsAndOwnFormulas)
{
    // The fields are student, absence, mark in imrecchaine, with the element type in front in
    // ierelchaine, and student, formula in imfochaine. Marks use a decimal comma: "14,000000" is
    // read back as 14.
    EXPECT_EQ(appeler("pLmdInsBiec", {{"mrecsession", 1},
                                      {"imrecchaine", chaine({idipl[0], 0, "14,000000", idipl[1], 1, ""})},
                                      {"ierelchaine", chaine({"EX1", idipl[0], 0, "14,000000", "EX1", idipl[1], 1, "", "EX2", idipl[0], 0, "12"})},
                                      {"imfochaine", chaine({idipl[0], "EX1*2", idipl[1], ""})}}),
              "");
    // The second student's empty mark is stored as null beside his absence code 1. The third is in
    // none of the chains and keeps neither mark nor absence.
    EXPECT_EQ(lignes("SELECT LA_NOTE1, L_ABSENCE1, LA_NOTE2 FROM V_VREL_BILAN_MATRICE_EC_PLUS WHERE MREC_KEY = ? ORDER BY LA_CLEF", {mrec}),
              (QList<QVariantList>{{14.0, 0, QVariant()}, {QVariant(), 1, QVariant()}, {QVariant(), 0, QVariant()}}));
    EXPECT_EQ(lignes("SELECT L_UNITE2, LA_NOTE, L_ABSENCE FROM V_VREL_BILAN_MATRICE_ELT WHERE LA_CLEF = ? ORDER BY L_UNITE2", {idipl[0]}),
              (QList<QVariantList>{{"EX1", 14.0, 0}, {"EX2", 12.0, 0}}));
    // The second student's empty formula creates no row.
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO, IMFO_SEMESTRE, IMFO_FORMULE1 FROM VREL_INSCRIPTION_EC_FORMULE"),
              (QList<QVariantList>{{idipl[0], 1, "EX1*2"}}));

    // A session-2 formula keeps the session-1 one; an empty one of session 1 then removes only it.
    EXPECT_EQ(appeler("pLmdInsBiec", {{"mrecsession", 2}, {"imrecchaine", "$"}, {"ierelchaine", "$"}, {"imfochaine", chaine({idipl[0], "EX2"})}}), "");
    EXPECT_EQ(appeler("pLmdInsBiec", {{"mrecsession", 1}, {"imrecchaine", "$"}, {"ierelchaine", "$"}, {"imfochaine", chaine({idipl[0], ""})}}), "");
    EXPECT_EQ(lignes("SELECT IMFO_FORMULE1, IMFO_FORMULE2 FROM VREL_INSCRIPTION_EC_FORMULE"), (QList<QVariantList>{{QVariant(), "EX2"}}));
    // With the session 2 formula emptied as well, nothing is left to keep and the row itself goes.
    EXPECT_EQ(appeler("pLmdInsBiec", {{"mrecsession", 2}, {"imrecchaine", "$"}, {"ierelchaine", "$"}, {"imfochaine", chaine({idipl[0], ""})}}), "");
    EXPECT_TRUE(lignes("SELECT * FROM VREL_INSCRIPTION_EC_FORMULE").isEmpty());
}

// A student written without a version the window loaded (a row of examination elements alone)
// has his semester moved on all the same: a grid that loaded it before saves it no more.
// A student written without the version his window loaded is refused, naming him; with it, his
// semester moves on.
TEST_P(BilanEcProceduresTest, AStudentWrittenWithoutHisVersionIsRefused)
{
    // A row that has no version yet counts as version 0. The semester placement's key is read too,
    // because the version chain needs it.
    const auto version = [&] {
        return lignes("SELECT COALESCE(IMRSEM_VERSION, 0), MRSEM_KEY FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl[0]}).value(0);
    };
    const qlonglong avant = version().value(0).toLongLong();
    // Built by hand and sent straight to the runner, since appeler would fill in the versions
    // whose absence is tested here.
    QVariantMap a{{"mreckey", mrec}, {"imrecsemestre", 1}, {"fannkey", faculty.anneeCourante}, {"mrecsession", 1},
                  {"imrecchaine", "$"}, {"ierelchaine", chaine({"EX1", idipl[0], 0, "13"})}, {"imfochaine", "$"}, {"versionchaine", "$"}};
    const auto r = runner->call("pLmdInsBiec", a);
    EXPECT_TRUE(r.error.startsWith("ORA-20944: Enregistrement sans la version chargee de la ligne de ")) << r.error.toStdString();
    // The refused save must leave the semester's version where it was.
    EXPECT_EQ(version().value(0).toLongLong(), avant);
    // The triple is student, semester placement, loaded version: student 12 on placement 3 at
    // version 0 gives 12$3$0$$.
    a.insert("versionchaine", QStringLiteral("%1$%2$%3$$").arg(idipl[0]).arg(version().value(1).toLongLong()).arg(avant));
    const auto ok = runner->call("pLmdInsBiec", a);
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    // An accepted save adds exactly one to the version.
    EXPECT_EQ(version().value(0).toLongLong(), avant + 1);
}

TEST_P(BilanEcProceduresTest, AStudentSaveAlsoWritesTheMarksAndTheJuryPoints)
{
    // Each mark has a version of its own, found by student and examination, apart from the
    // semester's version.
    const auto versionDe = [&](const QVariant& examen) {
        return db->rows("SELECT LA_VERSION FROM V_VREL_BILAN_MATRICE_EXAMEN WHERE LA_CLEF = ? AND L_UNITE = ?", {idipl[2], examen}).value(0).value(0);
    };
    // Both are read before the save. v1 is used again further down as the outdated version.
    const QVariant v1 = versionDe(ex1b), v2 = versionDe(ex2);
    // ieentchaine takes five fields for each mark: examination, student, absence, mark, loaded
    // version. The mark of ex2 goes in with the absence code 3, and both are kept.
    EXPECT_EQ(appeler("pLmdInsBiecDetail", {{"mrecsession", 1},
                                            {"imrecchaine", chaine({idipl[2], 0, "9,5"})},
                                            {"ierelchaine", "$"},
                                            {"ieentchaine", chaine({ex1b, idipl[2], 0, "11", v1, ex2, idipl[2], 3, "7,5", v2})},
                                            {"imfochaine", chaine({idipl[2], ""})},
                                            {"imrecjury", "0,5"}}),
              "");
    EXPECT_EQ(lignes("SELECT LA_NOTE1, LE_POINT_JURY FROM V_VREL_BILAN_MATRICE_EC_PLUS WHERE LA_CLEF = ?", {idipl[2]}),
              (QList<QVariantList>{{9.5, 0.5}}));
    // The 8 belongs to ex1a, which is not in the chain and keeps the mark it was loaded with.
    EXPECT_EQ(lignes("SELECT LA_NOTE, L_ABSENCE FROM V_VREL_BILAN_MATRICE_EXAMEN WHERE LA_CLEF = ? ORDER BY L_UNITE", {idipl[2]}),
              (QList<QVariantList>{{8.0, 0}, {11.0, 0}, {7.5, 3}}));

    // A seat saved from the version loaded before that save: refused naming the student, nothing
    // of the call written.
    const QString refus = runner
                              ->call("pLmdInsBiecDetail", testing_support::avecVersions(*db, "pLmdInsBiecDetail",
                                                                                        {{"mreckey", mrec},
                                                                                         {"imrecsemestre", 1},
                                                                                         {"fannkey", faculty.anneeCourante},
                                                                                         {"mrecsession", 1},
                                                                                         {"imrecchaine", chaine({idipl[2], 0, "4"})},
                                                                                         {"ierelchaine", "$"},
                                                                                         {"ieentchaine", chaine({ex1b, idipl[2], 0, "16", v1})},
                                                                                         {"imfochaine", "$"},
                                                                                         {"imrecjury", ""}}))
                              .error;
    // The code is 20943, about the mark, and not 20944, about a semester saved without its
    // version: avecVersions takes care of the semester, so the outdated v1 alone causes the
    // refusal.
    EXPECT_TRUE(refus.startsWith("ORA-20943: La note de CARON") && refus.contains("modifiée par un autre utilisateur")) << refus.toStdString();
    // The same call also carried a 4 for the element's result. The earlier 9.5 shows that it was
    // not written either.
    EXPECT_EQ(lignes("SELECT LA_NOTE1 FROM V_VREL_BILAN_MATRICE_EC_PLUS WHERE LA_CLEF = ?", {idipl[2]}), (QList<QVariantList>{{9.5}}));
    // Still the 11 of the first save, not the 16 of the refused one.
    EXPECT_EQ(lignes("SELECT LA_NOTE FROM V_VREL_BILAN_MATRICE_EXAMEN WHERE LA_CLEF = ? AND L_UNITE = ?", {idipl[2], ex1b}), (QList<QVariantList>{{11.0}}));
}

TEST_P(BilanEcProceduresTest, ChainsAreCheckedBeforeAnythingIsWritten)
{
    // %1 becomes the first student's key. In order: a student key that is not a number, a mark
    // that is not a number, an absence code of 7, a student with four fields instead of three, and
    // a key that no student has.
    const struct {
        const char* imrec;
        const char* ierel;
        const char* attendu;
    } cas[] = {
        {"$", "EX1$x$0$12$$", "ORA-20911"},
        {"%1$0$14,5$$", "EX1$%1$0$12;DROP$$", "ORA-20912"},
        {"%1$7$$$", "$", "ORA-20913"},
        {"%1$0$14$extra$$", "$", "ORA-20910"},
        {"99999$0$14$$", "$", "ORA-20916"},
    };
    for (const auto& c : cas) {
        // Names the expected code in a failure message, to tell which case of the loop failed.
        SCOPED_TRACE(c.attendu);
        EXPECT_EQ(appeler("pLmdInsBiec", {{"mrecsession", 1},
                                          {"imrecchaine", QString(c.imrec).replace("%1", QString::number(idipl[0]))},
                                          {"ierelchaine", QString(c.ierel).replace("%1", QString::number(idipl[0]))},
                                          {"imfochaine", "$"}}),
                  c.attendu);
    }
    // Counts filled marks, not rows, so rows without a result do not matter. The second case sends
    // a valid 14,5 in imrecchaine beside a bad ierelchaine, and it would be counted here if the
    // chains were written one after the other as they were checked.
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_EC WHERE IMREC_SESSION1 IS NOT NULL").first()[0].toInt(), 0);
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_ELT WHERE IEREL_MOYENNE IS NOT NULL").first()[0].toInt(), 0);
}

// The backend's name becomes the test's suffix, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, BilanEcProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
