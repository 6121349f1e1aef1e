// The procedures and views of the extra transcript lines and of the deliberation export, on each
// database.
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/Schema.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from two students of the computing licence's first level, ARNAUD (idipl[0]) and
// BERNARD (idipl[1]), with no extra line yet. The tests create lines with ligne, assign them with
// attribuer and read the result back through affectations, so the procedures are judged by what
// the export's view shows.
class BilanDiversProceduresTest : public ::testing::TestWithParam<QString>, public MaquetteBilan {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        charger(*db, faculty);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        // The size is read before the new key is appended, so the student numbers are 31000 and
        // 31001.
        for (const char* nom : {"ARNAUD", "BERNARD"})
            idipl << db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 31000 + idipl.size()}, {"fannKey", 2025}, {"adrNom", nom},
                                                               {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}})
                         .toLongLong();
    }
    // Returns the outcome unchecked, because several tests expect a refusal and read its error.
    database::CallOutcome appeler(const QString& nom, const QVariantMap& arguments) { return runner->call(nom, arguments); }
    // The key goes in as 0 and the procedure hands back the one it gave the new line.
    qlonglong ligne(qlonglong msem, int niveau, const QString& code)
    {
        const auto r = appeler("pLmdInsMdivers", {{"mdivkey", 0}, {"msemkey", msem}, {"mdivniveau", QString::number(niveau)}, {"mdivcode", code},
                                                  {"mdivlibelle", "Ligne " + code}, {"mdivtype", "1"}, {"fannkey", 2025}});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.outputs.value("mdivkey").toLongLong();
    }
    // One chain per level, n1 to n3. A chain is a run of student$line$ pairs closed by one more $,
    // and a lone $ is an empty chain.
    database::CallOutcome attribuer(const QString& n1, const QString& n2, const QString& n3, int ordre = 1)
    {
        return appeler("pLmdInsIdiversGlobal", {{"imdivchaine1", n1}, {"imdivchaine2", n2}, {"imdivchaine3", n3}, {"msemordre", ordre}, {"fannkey", 2025}});
    }
    // Limited to the semester s1, so an assignment made in another semester would not show here.
    QList<QVariantList> affectations()
    {
        return db->rows("SELECT IDIPL_NUMERO, MSEM_ORDRE, MDIV_NIVEAU, MDIV_CODE FROM V_VREL_BILAN_MATRICE_DIVERS WHERE FANN_KEY = 2025 AND MSEM_KEY = ? "
                        "ORDER BY IDIPL_NUMERO, MDIV_NIVEAU",
                        {s1});
    }

    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    // Declared after db so that it is destroyed before the database it was built on.
    std::unique_ptr<database::ProcedureRunner> runner;
    QList<qlonglong> idipl;
};

TEST_P(BilanDiversProceduresTest, EachStudentsLineOfALevelIsReplacedByTheChains)
{
    // `autre` belongs to the second semester and serves only for a refusal below.
    const qlonglong stg = ligne(s1, 1, "STG"), era = ligne(s1, 1, "ERA"), men = ligne(s1, 2, "MEN"), autre = ligne(s2, 1, "AUTRE");
    const QString a = QString::number(idipl[0]), b = QString::number(idipl[1]);
    ASSERT_TRUE(attribuer(a + "$" + QString::number(stg) + "$" + b + "$0$$", a + "$" + QString::number(men) + "$" + b + "$0$$", a + "$0$" + b + "$0$$").ok);
    EXPECT_EQ(affectations(), (QList<QVariantList>{{idipl[0], 1, 1, "STG"}, {idipl[0], 1, 2, "MEN"}}));
    // Another line of the level replaces the first; 0 takes the level away.
    ASSERT_TRUE(attribuer(a + "$" + QString::number(era) + "$$", a + "$0$$", "$").ok);
    // STG gave way to ERA, and the 0 of the second chain removed MEN.
    EXPECT_EQ(affectations(), (QList<QVariantList>{{idipl[0], 1, 1, "ERA"}}));

    // A line of another level or semester, or a broken chain, is refused and leaves everything as it was.
    const struct {
        // In order: STG, a line of level 1, given in the chain of level 2; a line of the second
        // semester given for the first; a line key that is not a number.
        QString n1, n2;
        const char* erreur;
    } refus[] = {{b + "$" + QString::number(era) + "$$", a + "$" + QString::number(stg) + "$$", "ORA-20956"},
                 {b + "$" + QString::number(autre) + "$$", "$", "ORA-20956"},
                 {b + "$" + QString::number(era) + "$$", a + "$x$$", "ORA-20953"}};
    for (const auto& r : refus) {
        const auto sortie = attribuer(r.n1, r.n2, "$");
        EXPECT_FALSE(sortie.ok);
        EXPECT_TRUE(sortie.error.startsWith(QLatin1String(r.erreur))) << sortie.error.toStdString();
        // In the first and third cases the level 1 chain is valid by itself, so BERNARD would
        // appear here if the call had written it before refusing the other.
        EXPECT_EQ(affectations(), (QList<QVariantList>{{idipl[0], 1, 1, "ERA"}}));
    }

    // An assigned line keeps its level; deleting it takes its assignments away.
    EXPECT_TRUE(appeler("pLmdUpdMdivers", {{"mdivkey", era}, {"msemkey", s1}, {"mdivniveau", "2"}, {"mdivcode", "ERA"}, {"mdivlibelle", "Erasmus"},
                                           {"mdivtype", "2"}, {"fannkey", 2025}})
                    .error.startsWith("ORA-20954"));
    // The same update with the level left at 1 passes, although the line is still assigned: its
    // label and type may change.
    EXPECT_TRUE(appeler("pLmdUpdMdivers", {{"mdivkey", era}, {"msemkey", s1}, {"mdivniveau", "1"}, {"mdivcode", "ERA"}, {"mdivlibelle", "Erasmus"},
                                           {"mdivtype", "2"}, {"fannkey", 2025}})
                    .ok);
    // Level 0 is outside the accepted range.
    EXPECT_TRUE(appeler("pLmdInsMdivers", {{"mdivkey", 0}, {"msemkey", s1}, {"mdivniveau", "0"}, {"mdivcode", "Z"}, {"mdivlibelle", "Z"},
                                           {"mdivtype", "1"}, {"fannkey", 2025}})
                    .error.startsWith("ORA-20950"));
    // ERA is still assigned to ARNAUD at this point, so the empty result below comes from the
    // deletion.
    ASSERT_TRUE(appeler("pLmdDelMdivers", {{"mdivkey", era}}).ok);
    EXPECT_TRUE(affectations().isEmpty());
}

TEST_P(BilanDiversProceduresTest, TheExportsViewsOfElementTypesAndOfUnitsTakenElsewhere)
{
    // EX2 is inserted twice to check that the view gives each type once for a session.
    for (const char* type : {"EX1", "EX2", "EX2"})
        db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", 2025}, {"eeltCode", type}, {"eentSemestre", 1}, {"eentSession", 1}});
    // A session 2 examination, which the condition LA_SESSION <= 1 below has to leave out.
    db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", 2025}, {"eeltCode", "EX3"}, {"eentSemestre", 1}, {"eentSession", 2}});
    const QVariant mrec = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).first().value(0);
    EXPECT_EQ(db->rows("SELECT LE_TYPE FROM V_VREL_EC_ELEMENT WHERE MREC_KEY = ? AND LE_SEMESTRE = 1 AND LA_SESSION <= 1 ORDER BY LE_TYPE", {mrec}),
              (QList<QVariantList>{{"EX1"}, {"EX2"}}));
    // The view leads from the key of a student's registration to the key of the unit taken
    // elsewhere.
    const qlonglong mux = db->insertRow("VrelMaquetteUeX", {{"fannKey", 2025}, {"mueCode", "ERASMUS"}, {"mueLibelle", "Semestre a Uppsala"}}).toLongLong();
    const qlonglong mrux = db->insertRow("VrelInscriptionUeX", {{"idiplNumero", idipl[0]}, {"muxKey", mux}, {"fannKey", 2025}, {"imrueSemestre", 1}})
                               .toLongLong();
    EXPECT_EQ(db->rows("SELECT MUX_KEY FROM V_VREL_MAQUETTE_REPARTITION_UE_X WHERE MRUX_KEY = ?", {mrux}), (QList<QVariantList>{{mux}}));
}

// The backend's name becomes the test's suffix, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, BilanDiversProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
