// The supplement settings' procedure on each kind of database: a year comes with its settings
// row; the texts of one country and language keep their numbers when another language is saved
// or they are saved again; each refusal comes before anything is written. On the shared server
// a login outside the reference tables' list is refused by the procedure itself.
#include "FacultyFixture.h"
#include "LoginServeur.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/InitDatabase.h"
#include "database/core/ReferenceData.h"
#include "database/core/Schema.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

const char* const kTitres[] = {"1", "11", "12", "13", "14", "2", "21", "22", "23", "24", "25", "3", "31", "32", "33", "4", "41", "42",
                               "43", "44", "440", "441", "442", "45", "5", "51", "52", "6", "61", "62", "7", "71", "72", "73", "74", "8"};

// Every argument of a save, each text named after its argument and the language.
QVariantMap arguments(int annee, const QString& pays, const QString& langue)
{
    QVariantMap a{{"fannkey", annee},       {"cpays", pays},          {"clangue", langue},      {"csupoption1", 1},
                  {"csupoption2", 0},       {"csupoption3", 2},       {"csupoption4", 0}};
    for (const char* t : {"csuptitre", "csupsoustitre", "csuptexte", "csupliboption2", "csupliboption3", "csupliboption4"})
        a.insert(t, QString("%1 %2").arg(t, langue));
    for (const char* n : kTitres)
        a.insert(QString("csup%1titre").arg(n), QString("titre %1 %2").arg(n, langue));
    return a;
}

// What a window that has just loaded the year sends: the options' version and every text given as
// changed from what is stored.
QVariantMap commeChargee(database::Database& db, QVariantMap a)
{
    a.insert("textechaine", testing_support::textesCharges(db, {"VrelConstanteSupplement"}, {{"fannKey", a.value("fannkey")}}, a.value("cpays"),
                                                           a.value("clangue"), a));
    return testing_support::avecVersions(db, "pLmdUpdCsupplement", a);
}

class ConstanteSupplementProceduresTest : public ::testing::TestWithParam<QString> {
public:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        // An older year made without its settings, then the years of the program's start.
        db->insertRow("VrelFormationAnnee", {{"fannKey", 2020}, {"fannDebut", 2020}, {"fannFin", 2021}, {"fannCourante", "N"}});
        orvanel::addAcademicYears(*db, 2024, 2025, 2025);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    }
    database::CallOutcome appeler(const QVariantMap& a) { return runner->call("pLmdUpdCsupplement", commeChargee(*db, a)); }
    QString texte(int annee, const QString& colonne, const char* pays, const char* langue)
    {
        const auto r = db->rows(QString("SELECT t.TMU_TEXTE FROM %1 s JOIN %2 t ON t.TMU_ORDRE = s.%3 WHERE s.FANN_KEY = ? AND t.C_PAYS = ? AND t.C_LANGUE = ?")
                                    .arg(db->tableFor("VrelConstanteSupplement"), db->tableFor("PalstTexteMultilingue"), colonne),
                                {annee, pays, langue});
        return r.isEmpty() ? QString("<none>") : r.first().first().toString();
    }
    int textes() { return db->rows(QString("SELECT COUNT(*) FROM %1").arg(db->tableFor("PalstTexteMultilingue"))).value(0).value(0).toInt(); }
    QVariantList ligne(int annee)
    {
        return db->rows(QString("SELECT CSUP_OPTION1, CSUP_OPTION2, CSUP_OPTION3, CSUP_OPTION4, CSUP_TITRE, CSUP442_TITRE FROM %1 WHERE FANN_KEY = ?")
                            .arg(db->tableFor("VrelConstanteSupplement")),
                        {annee})
            .value(0);
    }

    std::unique_ptr<database::Database> db;
    std::unique_ptr<database::ProcedureRunner> runner;
};

TEST_P(ConstanteSupplementProceduresTest, EveryYearHasItsRowAndEachLanguageItsTexts)
{
    for (int annee : {2020, 2024, 2025})
        EXPECT_EQ(ligne(annee).mid(0, 4), (QVariantList{0, 1, 0, 0})) << annee;

    const auto fr = appeler(arguments(2025, "FR", "FR"));
    ASSERT_TRUE(fr.ok) << fr.error.toStdString();
    EXPECT_EQ(textes(), 42);
    EXPECT_EQ(texte(2025, "CSUP_TITRE", "FR", "FR"), "csuptitre FR");
    EXPECT_EQ(texte(2025, "CSUP442_TITRE", "FR", "FR"), "titre 442 FR");
    EXPECT_EQ(texte(2025, "CSUP_LIB_OPTION3", "FR", "FR"), "csupliboption3 FR");
    const QVariantList apres = ligne(2025);
    EXPECT_EQ(apres.mid(0, 4), (QVariantList{1, 0, 2, 0}));
    EXPECT_NE(apres[4], apres[5]) << "one number per text";

    const auto en = appeler(arguments(2025, "GB", "EN"));
    ASSERT_TRUE(en.ok) << en.error.toStdString();
    auto encore = arguments(2025, "FR", "FR");
    encore.insert("csuptitre", "Supplément au diplôme");
    ASSERT_TRUE(appeler(encore).ok);
    EXPECT_EQ(textes(), 84) << "a text saved again keeps its row";
    EXPECT_EQ(ligne(2025), apres) << "and its number";
    EXPECT_EQ(texte(2025, "CSUP_TITRE", "GB", "EN"), "csuptitre EN");
    EXPECT_EQ(texte(2025, "CSUP_TITRE", "FR", "FR"), "Supplément au diplôme");
    EXPECT_EQ(texte(2024, "CSUP_TITRE", "FR", "FR"), "<none>") << "another year keeps its own";
}

TEST_P(ConstanteSupplementProceduresTest, RefusalsComeBeforeAnyWrite)
{
    ASSERT_TRUE(appeler(arguments(2025, "FR", "FR")).ok);
    const QVariantList avant = ligne(2025);
    const struct {
        const char* nom;
        QVariantMap changes;
        const char* erreur;
    } cas[] = {
        {"no country", {{"cpays", ""}}, "ORA-20301: Il faut choisir un PAYS !"},
        {"no language", {{"clangue", QVariant()}}, "ORA-20302: Il faut choisir une LANGUE !"},
        {"both kinds of units", {{"csupoption3", 1}, {"csupoption4", 2}}, "ORA-20343: On ne peut traiter les 2 types (U.E. et E.C.) !"},
        {"an option out of its range", {{"csupoption4", 3}}, "ORA-20342"},
        {"an option missing", {{"csupoption1", QVariant()}}, "ORA-20341"},
        {"a year without settings", {{"fannkey", 2030}}, "ORA-01403"},
        {"options loaded before another save", {{"csupoption1", 0}, {"csupversion", 7}},
         "ORA-20992: Les options du supplément au diplôme de l'année 2025 ont été modifiées par un autre utilisateur"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        QVariantMap a = arguments(2025, "GB", "EN");
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            a.insert(it.key(), it.value());
        const auto r = appeler(a);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.erreur))) << r.error.toStdString();
        EXPECT_EQ(textes(), 42);
        EXPECT_EQ(ligne(2025), avant);
    }
}

// A database made before the settings existed: its upgrade makes their table and the row of each
// year it keeps.
TEST_P(ConstanteSupplementProceduresTest, AnOlderDatabaseGetsTheSettingsOfItsYearsWhenUpgraded)
{
    QTemporaryDir dir;
    QString adresse;
    if (GetParam() == QLatin1String("sqlite")) {
        adresse = "sqlite:" + dir.filePath("ancienne.db");
    } else {
        adresse = testing_support::emptyPostgresAddress(orvanel::standardModel());
        qputenv("ORVANEL_DB_PASSWORD", qgetenv("PGPASSWORD"));
    }
    {
        database::Database ancienne(*database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD")), orvanel::standardModel());
        ancienne.insertRow("VrelFormationAnnee", {{"fannKey", 2019}, {"fannDebut", 2019}, {"fannFin", 2020}, {"fannCourante", "O"}});
        ancienne.exec(QString("DROP TABLE %1").arg(ancienne.tableFor("VrelConstanteSupplement")));
    }
    QString sortie;
    QTextStream messages(&sortie);
    ASSERT_EQ(orvanel::runUpgradeDatabase({"orvanel", "--upgrade-database", "--url", adresse}, messages), 0) << sortie.toStdString();
    database::Database nouvelle(*database::settingsFromAddress(adresse, qEnvironmentVariable("PGPASSWORD")), orvanel::standardModel(), {},
                                database::SchemaMode::Expect);
    EXPECT_EQ(nouvelle.rows(QString("SELECT FANN_KEY, CSUP_OPTION2 FROM %1").arg(nouvelle.tableFor("VrelConstanteSupplement"))),
              (QList<QVariantList>{{2019, 1}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ConstanteSupplementProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

// On the shared server: the procedure asks the reference tables' list of logins itself.
class ConstanteSupplementDroitsServeurTest : public ::testing::Test, protected LoginServeur {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("supp");
        orvanel::addAcademicYears(*proprietaire, faculty.anneeCourante, faculty.anneeCourante, faculty.anneeCourante);
    }

    database::CallOutcome enregistrer()
    {
        return appeler("pLmdUpdCsupplement", commeChargee(*proprietaire, arguments(faculty.anneeCourante, "FR", "FR")));
    }
    int textes() { return proprietaire->rows("SELECT COUNT(*) FROM palst.PALST_TEXTE_MULTILINGUE").value(0).value(0).toInt(); }
};

TEST_F(ConstanteSupplementDroitsServeurTest, OnlyTheReferenceTablesLoginsSaveTheSettings)
{
    const auto refus = enregistrer();
    EXPECT_FALSE(refus.ok);
    EXPECT_EQ(refus.error, "ORA-20100: Vous n'avez pas les droits !");
    EXPECT_EQ(textes(), 0);

    proprietaire->insertRow("Parametres", {{"paramKey", "VREL_HABILITATION"}, {"paramValue", login.toUpper()}});
    const auto accepte = enregistrer();
    EXPECT_TRUE(accepte.ok) << accepte.error.toStdString();
    EXPECT_EQ(textes(), 42);
}

} // namespace
