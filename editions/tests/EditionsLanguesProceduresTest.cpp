// The language centre's result views and the access diploma's fill, on each kind of database:
// the students of a semester with the jury's opinion, a student's ten elements side by side, the
// work table of an option filled per run (two runs never see each other's rows), the refusals.
#include "KVADataBusOC.h"
#include "ResultatsLangues.h"
#include "TestBackends.h"
#include "database/core/Schema.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace {

// Fixture run once per backend name. Each test gets a fresh database with one set of results on
// the Licence speciality (du) and one on the Master speciality (fle), so a test can show that a
// view or a fill keeps the two apart.
class EditionsLanguesProceduresTest : public ::testing::TestWithParam<QString> {
public:
    // Declared before the bus, which receives a raw pointer to it in SetUp. Members are destroyed
    // in reverse order, so the database outlives the bus.
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    testing_support::Faculty faculty;
    ResultatsLangues du, fle;
    // The callback turns whatever the script reports into a test failure, so a test has to
    // announce with expect() each alert it means to provoke.
    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};

    // The order matters: the faculty's keys come from the new database, both result sets are
    // written with those keys, and only then is the bus attached.
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        du.charger(*db, faculty, faculty.speLicenceInfo, "DU");
        fle.charger(*db, faculty, faculty.speMasterInfo, "DIV", "F");
        bus.initDataBusWithModel(db.get(), &orvanel::standardProcedures());
        // These two parameters make a speciality an option of the access diploma: A is the
        // Licence, B the Master. The fill reads them to choose its work table, and refuses a
        // speciality that neither names.
        for (const auto& [cle, valeur] : {std::pair{"VREL_MORVA_DAEU_A", faculty.speLicenceInfo}, std::pair{"VREL_MORVA_DAEU_B", faculty.speMasterInfo}})
            db->insertRow("Parametres", {{"paramKey", cle}, {"paramValue", QString::number(valeur)}});
    }

    // Arguments of one pLmdInsXdaeu run. The login is a QVariant rather than a number so that the
    // refusal test can pass a null one.
    QVariantMap demande(const QVariant& dlog, const QString& session, qlonglong specialite) const
    {
        return {{"dlogkey", dlog}, {"xsession", session}, {"fspnkey", specialite}, {"fannkey", faculty.anneeCourante}};
    }
    // Names held by one run, which is identified by login and session together. The table name is
    // spliced into the text because an identifier cannot be bound, while the two values are bound.
    // Sorting lets the result be compared directly with a fixed list.
    QStringList noms(const char* table, const QVariant& dlog, const QString& session)
    {
        QStringList n;
        for (const auto& r : db->rows(QStringLiteral("SELECT ADR_NOM FROM %1 WHERE DLOG_KEY = ? AND X_SESSION = ? ORDER BY ADR_NOM").arg(QLatin1String(table)),
                                      {dlog, session}))
            n << r.value(0).toString();
        return n;
    }
};

TEST_P(EditionsLanguesProceduresTest, LesEtudiantsDuSemestreEtLAvisDuJury)
{
    const auto lignes = db->rows("SELECT ADR_IDENTITE, MPAR_CODE, AVIS, IMRSEM_ETAT FROM V_VREL_TAMIV_DU_FINAL WHERE FSPN_KEY = ? AND FANN_KEY = ? "
                                 "AND MSEM_ORDRE = 1 ORDER BY ADR_IDENTITE",
                                 {faculty.speLicenceInfo, faculty.anneeCourante});
    // A fatal check, because the loop below reads four rows by index.
    ASSERT_EQ(lignes.size(), 4);
    // One string per row, the four selected columns joined in order: identity, track, opinion,
    // state. The sort on ADR_IDENTITE is what makes row i match entry i.
    const QStringList attendus{"BERNARD Luc|GEN|Admis|2", "DUPONT Anne|GEN|Admis|1", QString::fromUtf8("MARTIN Paul|GEN|Ajourné|1"), "ZOLA Eve|TC|Admis|1"};
    for (int i = 0; i < 4; ++i) {
        QStringList l;
        for (const QVariant& v : lignes[i])
            l << v.toString();
        EXPECT_EQ(l.join('|'), attendus[i]);
    }
    // Each view keeps to its grade.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM V_VREL_TAMIV_FLE_FINAL WHERE FSPN_KEY = ?", {faculty.speLicenceInfo}).value(0).value(0).toInt(), 0);
    // The same view gives 0 rows for the Licence speciality and 4 here, so the zero above comes
    // from the filter and not from an empty view.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM V_VREL_TAMIV_FLE_FINAL WHERE FSPN_KEY = ?", {faculty.speMasterInfo}).value(0).value(0).toInt(), 4);
}

TEST_P(EditionsLanguesProceduresTest, LesElementsDUnEtudiantCoteACote)
{
    // Elements numbered by code: ECRIT first, then ORAL.
    const auto d = bus.fetchArray("VVrelTamivDuDetail", "etudNumero = %d and fannKey = %d and msemOrdre = 1", {61001, faculty.anneeCourante}, {});
    ASSERT_EQ(d.size(), 1);
    const orm::RecordPtr& r = d.first();
    EXPECT_EQ(r->valueForKey("mrecKey1").toLongLong(), du.mrecEcrit);
    EXPECT_EQ(r->valueForKey("mrecKey2").toLongLong(), du.mrecOral);
    // In these keys the first digit is the element and the second the session: noteEc21 is the
    // second element in session 1, and noteEc12, read further down, is the first element in
    // session 2.
    EXPECT_DOUBLE_EQ(r->valueForKey("noteEc11").toDouble(), 14);
    EXPECT_DOUBLE_EQ(r->valueForKey("noteEc21").toDouble(), 11);
    EXPECT_DOUBLE_EQ(r->valueForKey("creditsEc11").toDouble(), 6);
    // An unused element slot may come back as null or as 0, and both count as empty.
    EXPECT_TRUE(r->valueForKey("mrecKey3").isNull() || r->valueForKey("mrecKey3").toLongLong() == 0);
    // The semester's mark, which is also the plain mean of the two elements: (14 + 11) / 2 = 12.5.
    EXPECT_DOUBLE_EQ(r->valueForKey("note1").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(r->valueForKey("credits1").toDouble(), 30);
    EXPECT_EQ(r->valueForKeyPath("toVrelMaquetteRepartitionEc1.toVrelMaquetteEc.mecPoints").toDouble(), 6);
    EXPECT_EQ(r->valueForKeyPath("toVrelMaquetteRepartitionEc1.mrecNoteBase").toDouble(), 10);
    // Settled in session 1: its mention is session 1's.
    EXPECT_EQ(r->valueForKeyPath("toVrelConstanteMention1.cmenLibelle").toString(), du.libelleAB);
    // Reading the text accepts a missing mention as well as a blank label, since both convert to
    // an empty string.
    EXPECT_TRUE(r->valueForKeyPath("toVrelConstanteMention2.cmenLibelle").toString().isEmpty());
    // Settled in session 2: the mention goes to session 2, the second session's marks beside the first's.
    const auto b = bus.fetchArray("VVrelTamivDuDetail", "etudNumero = %d and fannKey = %d", {61003, faculty.anneeCourante}, {});
    // This fetch has no semester condition, so a single row also shows that the student has one
    // semester in the view.
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b.first()->valueForKeyPath("toVrelConstanteMention2.cmenLibelle").toString(), du.libelleAB);
    EXPECT_TRUE(b.first()->valueForKeyPath("toVrelConstanteMention1.cmenLibelle").toString().isEmpty());
    EXPECT_DOUBLE_EQ(b.first()->valueForKey("noteEc12").toDouble(), 12);
    EXPECT_DOUBLE_EQ(b.first()->valueForKey("noteEc11").toDouble(), 8);
    // The French courses' view: its credits under their own name.
    const auto f = bus.fetchArray("VVrelTamivFleDetail", "etudNumero = %d and fannKey = %d", {61001, faculty.anneeCourante}, {});
    ASSERT_EQ(f.size(), 1);
    EXPECT_DOUBLE_EQ(f.first()->valueForKey("creditsObtenus1").toDouble(), 30);
}

TEST_P(EditionsLanguesProceduresTest, LeTableauDuDaeuDeDeuxSessionsNeSeMelePas)
{
    // Two runs of the user and one of another login fill option A at once.
    ASSERT_TRUE(bus.executerProcedure("pLmdInsXdaeu", demande(faculty.agent, "S1", faculty.speLicenceInfo)));
    ASSERT_TRUE(bus.executerProcedure("pLmdInsXdaeu", demande(faculty.agent, "S2", faculty.speLicenceInfo)));
    // Same session name as the first run but another login, so only DLOG_KEY separates their rows.
    ASSERT_TRUE(bus.executerProcedure("pLmdInsXdaeu", demande(faculty.autreAgent, "S1", faculty.speLicenceInfo)));
    const QStringList tous{"BERNARD", "DUPONT", "MARTIN", "ZOLA"};
    EXPECT_EQ(noms("VREL_EXPORTATION_DAEUA", faculty.agent, "S1"), tous);
    EXPECT_EQ(noms("VREL_EXPORTATION_DAEUA", faculty.agent, "S2"), tous);
    EXPECT_EQ(noms("VREL_EXPORTATION_DAEUA", faculty.autreAgent, "S1"), tous);
    // A run's second fill replaces its own rows only.
    ASSERT_TRUE(bus.executerProcedure("pLmdInsXdaeu", demande(faculty.agent, "S1", faculty.speLicenceInfo)));
    // Three runs of four candidates make 12. A fill that only appended would leave 16, one that
    // cleared by login alone or by session alone would leave 8, and one that emptied the table
    // would leave 4.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_DAEUA").value(0).value(0).toInt(), 12);
    // What a candidate's row holds.
    const auto r = db->rows("SELECT MPAR_LIBELLE, XDAE_EC1_CODE, XDAE_EC1_NOTE, XDAE_EC2_CODE, XDAE_MOYENNE, XDAE_RESULTAT FROM VREL_EXPORTATION_DAEUA "
                            "WHERE X_SESSION = 'S1' AND DLOG_KEY = ? AND ADR_NOM = 'BERNARD'",
                            {faculty.agent});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value(0).toString(), "Parcours general");
    EXPECT_EQ(r[0].value(1).toString(), "ECRIT");
    EXPECT_DOUBLE_EQ(r[0].value(2).toDouble(), 12) << "the latest session's mark";
    EXPECT_TRUE(r[0].value(3).toString().isEmpty()) << "no second element";
    EXPECT_DOUBLE_EQ(r[0].value(4).toDouble(), 11) << "the semester's latest session";
    EXPECT_EQ(r[0].value(5).toString(), "Admis");
    // Option B goes to its own table.
    ASSERT_TRUE(bus.executerProcedure("pLmdInsXdaeu", demande(faculty.agent, "S1", faculty.speMasterInfo)));
    EXPECT_EQ(noms("VREL_EXPORTATION_DAEUB", faculty.agent, "S1"), tous);
    // The fill of option B used the same login and session as A's rows, which must still be there:
    // clearing is limited to the table being filled.
    EXPECT_EQ(noms("VREL_EXPORTATION_DAEUA", faculty.agent, "S1"), tous);
    // Both parameters naming one speciality: option B.
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = ? WHERE PARAM_KEY = 'VREL_MORVA_DAEU_B'", {QString::number(faculty.speLicenceInfo)});
    // S3 is a session not used before, so rows found under it can only come from this call. That
    // makes the empty result in option A's table proof that B was chosen, not that A was cleared.
    ASSERT_TRUE(bus.executerProcedure("pLmdInsXdaeu", demande(faculty.agent, "S3", faculty.speLicenceInfo)));
    EXPECT_EQ(noms("VREL_EXPORTATION_DAEUB", faculty.agent, "S3"), tous);
    EXPECT_TRUE(noms("VREL_EXPORTATION_DAEUA", faculty.agent, "S3").isEmpty());
    // Gives option B its own speciality back, so the checks below run under the parameters SetUp
    // wrote.
    db->exec("UPDATE PARAMETRES SET PARAM_VALUE = ? WHERE PARAM_KEY = 'VREL_MORVA_DAEU_B'", {QString::number(faculty.speMasterInfo)});

    // The element results of a year, per option; the candidates to convene.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM V_VREL_DAEU_AS_IEC_RESULTAT WHERE FANN_KEY = ?", {faculty.anneeCourante}).value(0).value(0).toInt(), 6);
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM V_VREL_DAEU_BS_IEC_RESULTAT WHERE FSPN_KEY = ?", {faculty.speMasterInfo}).value(0).value(0).toInt(), 6);
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM V_VREL_PRINT_CONVOCATION WHERE FSPN_KEY = ? AND IDIPL_ANNEE_SUIVIE = 1", {faculty.speLicenceInfo})
                  .value(0).value(0).toInt(),
              4);
}

TEST_P(EditionsLanguesProceduresTest, UnRemplissageHorsOptionOuSansSessionEstRefuse)
{
    // Leaves four rows under the run that the refused calls name or come close to, so that a
    // removal made before the refusal would show.
    ASSERT_TRUE(bus.executerProcedure("pLmdInsXdaeu", demande(faculty.agent, "S1", faculty.speLicenceInfo)));
    // The Maths speciality is named by neither parameter. An empty session and a null login give
    // the same message, since a run needs both. The last case leaves out fspnkey and fannkey
    // altogether.
    const struct {
        QVariantMap arguments;
        const char* message;
    } cas[] = {
        {demande(faculty.agent, "S1", faculty.speLicenceMath), "Ce diplome n'est pas une option du D.A.E.U."},
        {demande(faculty.agent, "", faculty.speLicenceInfo), "Edition sans session"},
        {demande(QVariant(), "S1", faculty.speLicenceInfo), "Edition sans session"},
        {QVariantMap{{"dlogkey", faculty.agent}, {"xsession", "S1"}}, "Edition sans annee de diplome"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.message);
        // The alert has to be announced before the call that raises it; verify() then checks that
        // it was shown.
        alerts.expect("ERREUR...", QLatin1String(c.message));
        EXPECT_FALSE(bus.executerProcedure("pLmdInsXdaeu", c.arguments));
        alerts.verify();
        EXPECT_EQ(noms("VREL_EXPORTATION_DAEUA", faculty.agent, "S1").size(), 4) << "nothing removed";
    }
}

// The backend's name becomes the test's suffix. GoogleTest accepts only letters, digits and
// underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Backends, EditionsLanguesProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
