// The procedures and views behind the computation constants, on each database.
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/core/SauvegardesPartagees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Runs each test once per database named by the parameter. The block, unit and placement keys that
// the tests use without declaring them (s1, ue1, mrs1 and so on) belong to the curriculum
// charger() loads. A test acts through the procedures and then reads the tables or views with
// plain SQL, so a procedure's own outcome is not the sole evidence of what it stored.
class BilanProceduresTest : public ::testing::TestWithParam<QString>, public MaquetteBilan {
protected:
    // The order matters: the faculty is written into the new database, the curriculum is attached
    // to that faculty, and the runner is built on the database. A fresh database per test is what
    // lets tests read whole tables without a filter and use fixed student numbers.
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        charger(*db, faculty);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    }
    // For calls expected to succeed. The versions are added just before the call, so it behaves
    // like a window that loaded the rows a moment ago; a test of stale data must build its
    // arguments earlier and go through runner directly. A failure is recorded with the procedure's
    // message, and the test goes on.
    void appeler(const QString& nom, const QVariantMap& arguments)
    {
        const auto r = runner->call(nom, testing_support::avecVersions(*db, nom, arguments));
        EXPECT_TRUE(r.ok) << nom.toStdString() << ": " << r.error.toStdString();
    }
    // For calls expected to fail. It returns the first nine characters of the message, the length
    // of a code such as ORA-20412, so tests compare the code without the wording. The versions are
    // current here too, so the refusal comes from the arguments under test and not from a stale
    // load.
    QString refus(const QString& nom, const QVariantMap& arguments)
    {
        const auto r = runner->call(nom, testing_support::avecVersions(*db, nom, arguments));
        EXPECT_FALSE(r.ok) << nom.toStdString();
        return r.error.left(9);
    }
    QList<QVariantList> lignes(const QString& sql, const QVariantList& binds = {}) { return db->rows(sql, binds); }
    // The arguments the procedure declares, of those given.
    QVariantMap declares(const QString& procedure, const QVariantMap& donnes) const
    {
        QVariantMap a;
        // The name must exist in the model, since the lookup is dereferenced unchecked. A declared
        // argument absent from the given map is skipped silently, so one wide map can serve
        // procedures with different signatures.
        for (const auto& d : db->model().procedure(procedure)->arguments)
            if (donnes.contains(d.name))
                a.insert(d.name, donnes.value(d.name));
        return a;
    }
    // The columns common to the compensation rule calls. Callers add what places the rule: msemkey
    // for one block, or mparkey and msemordre for the track's blocks of the level, plus oldniveau
    // when an existing rule is changed. Within a block the level identifies the rule.
    QVariantMap regle(const QVariant& niveau, const QString& code)
    {
        return {{"mcomniveau", niveau}, {"mcomcode", code}, {"mcomobtention", "30"}, {"mcombase", "60"}, {"mcomformule", "UE1;UE2"},
                {"mcomcomptabilisable", 1}, {"mcomimprimable", 0}, {"mcomfinal", 1}, {"fannkey", 2025}};
    }

    // Declared before the runner that is built on it: members are destroyed in reverse order, so
    // the runner goes before its database.
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
};

// The extra transcript lines of the semester blocks, given to students level by level.
class BilanDiversProcedures {
public:
    // Keeps references to the runner and the database, so both must outlive this object. s1 is the
    // block whose assignments affectations() reads; ligne() can still create lines in another
    // block.
    BilanDiversProcedures(database::ProcedureRunner& runner, database::Database& db, qlonglong s1) : runner_(runner), db_(db), s1_(s1) {}
    // Creates one line of a block at a level and returns its key. mdivkey goes in as 0 and the key
    // comes back in the output of the same name; if that output is missing the result is 0, which
    // the chains read as "no line", so the expectation on r.ok matters.
    qlonglong ligne(qlonglong msem, int niveau, const QString& code)
    {
        const auto r = runner_.call("pLmdInsMdivers", {{"mdivkey", 0}, {"msemkey", msem}, {"mdivniveau", QString::number(niveau)}, {"mdivcode", code},
                                                       {"mdivlibelle", "Ligne " + code}, {"mdivtype", "1"}, {"fannkey", 2025}});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.outputs.value("mdivkey").toLongLong();
    }
    // One chain per level: n1 holds the lines of level 1, n2 those of level 2, n3 those of level
    // 3. The outcome is returned unchecked because the callers test refusals as well as successes.
    // No version is added: each item of a chain carries the line the grid had loaded, and that
    // plays the same part.
    database::CallOutcome attribuer(const QString& n1, const QString& n2, const QString& n3)
    {
        return runner_.call("pLmdInsIdiversGlobal", {{"imdivchaine1", n1}, {"imdivchaine2", n2}, {"imdivchaine3", n3}, {"msemordre", 1}, {"fannkey", 2025}});
    }
    // The assignments of block s1 for 2025. The ordering by student and level makes the list
    // comparable as a whole on each database.
    QList<QVariantList> affectations()
    {
        return db_.rows("SELECT IDIPL_NUMERO, MSEM_ORDRE, MDIV_NIVEAU, MDIV_CODE FROM V_VREL_BILAN_MATRICE_DIVERS WHERE FANN_KEY = 2025 AND MSEM_KEY = ? "
                        "ORDER BY IDIPL_NUMERO, MDIV_NIVEAU",
                        {s1_});
    }

private:
    database::ProcedureRunner& runner_;
    database::Database& db_;
    qlonglong s1_;
};

// Compares whole result sets, so an extra row from another track or a missing one fails as much as
// a wrong value.
TEST_P(BilanProceduresTest, TheViewsOfTheConstantsWindow)
{
    // Track-semester mrs2 must resolve to exactly one row: block s2 on the general track, order 2,
    // 30 points.
    EXPECT_EQ(lignes("SELECT MSEM_KEY, MPAR_KEY, MSEM_ORDRE, MSEM_POINTS FROM V_VREL_MAQUETTE_REP_SEM_BIS WHERE MRSEM_KEY = ?", {mrs2}),
              (QList<QVariantList>{{s2, general, 2, 30.0}}));
    // Two track-semesters are asked for at once, and the units of both must come back once each
    // under the speciality.
    EXPECT_EQ(lignes("SELECT MUE_CODE FROM V_VREL_MAQUETTE_UE_BILAN WHERE FSPN_KEY = ? AND (MRSEM_KEY = ? OR MRSEM_KEY = ?) ORDER BY MUE_CODE",
                     {faculty.speLicenceInfo, mrs1, mrsTronc}),
              (QList<QVariantList>{{"UE0"}, {"UE1"}, {"UE2"}, {"UTC"}}));
    EXPECT_EQ(lignes("SELECT MEC_CODE, MUE_KEY FROM V_VREL_MAQUETTE_EC WHERE MRSEM_KEY = ?", {mrs1}), (QList<QVariantList>{{"EC1", ue1}}));
    EXPECT_EQ(lignes("SELECT EELT_CODE FROM V_VREL_MAQUETTE_ELT_BILAN WHERE FSPN_KEY = ? AND MSEM_ORDRE = 1 AND FANN_KEY = 2025",
                     {faculty.speLicenceInfo}),
              (QList<QVariantList>{{"EX1"}}));
    // No speciality or year is given here, so this also fails if an element of semester 1 shows up
    // under another order.
    EXPECT_TRUE(lignes("SELECT EELT_CODE FROM V_VREL_MAQUETTE_ELT_BILAN WHERE MSEM_ORDRE = 2").isEmpty());
}

// Every listed save of a block's jury constants: two windows load the block, both save; the
// second is refused naming the block and what the first stored stays.
TEST_P(BilanProceduresTest, EachListedSaveOfJuryConstantsRefusesTheSecondOfTwoThatLoadedThem)
{
    // A mention floor of the speciality for the year.
    const auto mention = lignes("SELECT p.CMEN_KEY, m.CMEN_CODE FROM VREL_MAQUETTE_MENTION p JOIN VREL_CONSTANTE_MENTION m ON m.CMEN_KEY = p.CMEN_KEY "
                                "WHERE p.FSPN_KEY = ? AND p.FANN_KEY = 2025 ORDER BY p.CMEN_KEY",
                                {faculty.speLicenceInfo});
    // Stops here on an empty list, because first() below needs a row.
    ASSERT_FALSE(mention.isEmpty());
    // The mention with the lowest key among those placed for the speciality. Its code is read
    // along with it since the refusal message names the mention by code.
    const QVariant mentionAB = mention.first().value(0);
    const QString codeAB = mention.first().value(1).toString();
    // value(0).value(0) gives an invalid value instead of failing on an empty result. This
    // placement key is shared by several entries of the table below.
    const QVariant mrec = lignes("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).value(0).value(0);
    // What the walk needs to know of one save: how to build its arguments, where to read the
    // result and which refusal to expect.
    struct Sauvegarde {
        // Builds the arguments around one varying value, "11" for the first window and "9" for the
        // second. That value must land in the column that lecture reads, whatever it means for the
        // entity: a pass mark, a floor, points or a flag.
        std::function<QVariantMap(const char* obtention)> valeurs;
        QString lecture; // the pass mark stored
        // The beginning of the expected message, up to and including the name of the block, unit
        // or element, so the test also proves that the user is told which one changed.
        QString refus;
        QString premier = {}; // the first window's save, when not the listed one (a rule's deletion)
    };
    // A rule of the level on both blocks of the track, the block shown being s1.
    const auto regleDuNiveau = [&](const char* obtention) {
        // A deliberately wide set: it covers the insertion, the update and the deletion, for one
        // block or for the track, and declares() cuts it down to what each procedure takes.
        QVariantMap a = regle("1", "AN");
        a.insert("mcomobtention", obtention);
        a.insert("msemkey", s1);
        // Equal to the new level, so the update changes the rule in place and the query on level 1
        // still finds it.
        a.insert("oldniveau", "1");
        a.insert("mparkey", general);
        a.insert("msemordre", 1);
        return a;
    };
    // Reads the rule of block s1, the block shown, even when the save went to both blocks of the
    // track.
    const QString regleStockee = QStringLiteral("SELECT MCOM_NOTE_OBTENTION FROM VREL_MAQUETTE_COMPENSATION WHERE MSEM_KEY = %1 AND MCOM_NIVEAU = '1'").arg(s1);
    const QString regleRefusee = QString::fromUtf8("ORA-20968: La règle 1-AN a été modifiée par un autre utilisateur");
    // Keyed by procedure name as the shared list spells it. A new listed save for one of the
    // entities walked below needs an entry here and a change of the final count. The lambdas
    // capture local variables by reference, so the table cannot outlive this test.
    const std::map<QString, Sauvegarde> sauvegardes{
        {"pLmdUpdMsemestre",
         {[&](const char* obtention) {
              // Just the pass mark varies between the two windows; the other constants are
              // identical, so the refusal cannot come from their values.
              return QVariantMap{{"msemkey", s1}, {"msemcontrainte", 0}, {"msempoints", "30"}, {"msembase", "20"}, {"msemobtention", obtention},
                                 {"msemelimination", ""}, {"msembonifiable", 0}, {"fannkey", 2025}};
          },
          QStringLiteral("SELECT MSEM_NOTE_OBTENTION FROM VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = %1").arg(s1),
          QStringLiteral("ORA-20947: Les constantes du semestre 1 (bloc %1) ont été modifiées par un autre utilisateur").arg(s1)}},
        {"pLmdUpdMsemestreTC",
         {[&](const char* obtention) {
              // The track form also names the block shown, s1. The refusal carries the same text
              // as the single-block save and points at that block.
              return QVariantMap{{"mparkey", general}, {"msemkey", s1}, {"msemordre", 1}, {"msemcontrainte", 0}, {"msempoints", "30"}, {"msembase", "20"},
                                 {"msemobtention", obtention}, {"msemelimination", ""}, {"msembonifiable", 0}, {"fannkey", 2025}};
          },
          QStringLiteral("SELECT MSEM_NOTE_OBTENTION FROM VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = %1").arg(s1),
          QStringLiteral("ORA-20947: Les constantes du semestre 1 (bloc %1) ont été modifiées par un autre utilisateur").arg(s1)}},
        // The placements' own forms: the units in the semesters tab, the elements in the unit's form.
        {"pLmdUpdMrepartitionUe",
         {[&](const char* obtention) {
              // Writes the same pass mark column as pLmdUpdMrepartitionUebilan further down, but
              // refuses with its own code, 20421 against 20948.
              return QVariantMap{{"mruekey", mrueUe1}, {"mparkey", general}, {"msemordre", 1}, {"muekey", ue1}, {"mrueordre", "1"},
                                 {"mruecoefficient", "2"}, {"mruebase", "20"}, {"mrueobtention", obtention}, {"mrueelimination", ""},
                                 {"fannkey", 2025}, {"dlogkey", faculty.agent}};
          },
          QStringLiteral("SELECT MRUE_NOTE_OBTENTION FROM VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = %1").arg(mrueUe1),
          "ORA-20421: Le placement de l'U.E. UE1 a été modifié par un autre utilisateur"}},
        {"pLmdUpdMrepartitionEc",
         {[&](const char* obtention) {
              // The unit, order, type and level are read back from the placement, so the save
              // moves nothing and touches the constants alone.
              const auto r = lignes("SELECT MUE_KEY, MREC_ORDRE, MTEC_CODE, MREC_NIVEAU FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?", {mrec}).value(0);
              return QVariantMap{{"mreckey", mrec}, {"muekey", r.value(0)}, {"meckey", ec1}, {"mrecordre", r.value(1)}, {"mteccode", r.value(2)},
                                 {"mrecniveau", r.value(3)}, {"mreccoefficient", "2"}, {"mrecbase", "20"}, {"mrecobtention", obtention},
                                 {"mrecelimination", ""}};
          },
          QStringLiteral("SELECT MREC_NOTE_OBTENTION FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = %1").arg(mrec.toLongLong()),
          "ORA-20422: Le placement de l'E.C. EC1 a été modifié par un autre utilisateur"}},
        {"pLmdUpdMrepartitionUebilan",
         {[&](const char* obtention) {
              // Carries the unit's points as well as the placement's constants, so this save
              // writes to two tables.
              return QVariantMap{{"mruekey", mrueUe1}, {"muekey", ue1}, {"mruecoefficient", "3"}, {"mruebase", "20"}, {"mrueobtention", obtention},
                                 {"mrueelimination", ""}, {"mruecomptabilisable", 1}, {"mruebonifiable", 0}, {"muepoints", "6"}, {"fannkey", 2025}};
          },
          QStringLiteral("SELECT MRUE_NOTE_OBTENTION FROM VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = %1").arg(mrueUe1),
          "ORA-20948: Les constantes de l'U.E. UE1 ont été modifiées par un autre utilisateur"}},
        {"pLmdUpdMrepartitionEcbilan",
         {[&](const char* obtention) {
              // A lone "$" is the chain with no item: the element is saved without examination
              // elements.
              return QVariantMap{{"mreckey", mrec}, {"meckey", ec1}, {"mreccoefficient", "2"}, {"mrecbase", "20"}, {"mrecobtention", obtention},
                                 {"mrecelimination", ""}, {"mreccomptabilisable", 1}, {"mrecbonifiable", 0}, {"mecpoints", "3"},
                                 {"mecsession1", ""}, {"mecsession2", ""}, {"mecelements", "$"}, {"fannkey", 2025}};
          },
          QStringLiteral("SELECT MREC_NOTE_OBTENTION FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = %1").arg(mrec.toLongLong()),
          "ORA-20949: Les constantes de l'E.C. EC1 ont été modifiées par un autre utilisateur"}},
        {"pLmdUpdMmention",
         {[&](const char* plancher) {
              // The varying value is the floor here. It is identified by speciality, mention and
              // year together, and the reading query uses the same three.
              return QVariantMap{{"fspnkey", faculty.speLicenceInfo}, {"cmenkey", mentionAB}, {"mmenplancher", plancher}, {"fannkey", 2025}};
          },
          QStringLiteral("SELECT MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE FSPN_KEY = %1 AND CMEN_KEY = %2 AND FANN_KEY = 2025")
              .arg(faculty.speLicenceInfo)
              .arg(mentionAB.toLongLong()),
          QStringLiteral("ORA-20967: Le plancher de la mention %1 a été modifié par un autre utilisateur").arg(codeAB)}},
        // The unit's and the element's own forms (the points).
        {"pLmdUpdMue",
         {[&](const char* points) {
              // The points vary here, there being no pass mark in the unit's form. "1$$" is a
              // chain with one item: the semester, then the closing sign.
              return QVariantMap{{"muekey", ue1}, {"muecode", "UE1"}, {"muelibelle", "Unite"}, {"muehoraireetu", ""}, {"muepoints", points},
                                 {"muesemestres", "1$$"}, {"fannkey", 2025}};
          },
          QStringLiteral("SELECT MUE_POINTS FROM VREL_MAQUETTE_UE WHERE MUE_KEY = %1").arg(ue1),
          QString::fromUtf8("ORA-20969: L'U.E. UE1 a été modifiée par un autre utilisateur")}},
        {"pLmdUpdMec",
         {[&](const char* points) {
              // The points vary as in the unit's form; both session formulas stay empty.
              return QVariantMap{{"meckey", ec1}, {"meccode", "EC1"}, {"meclibelle", "Element"}, {"mecpoints", points}, {"mecsession1", ""},
                                 {"mecsession2", ""}, {"mecelements", "$"}, {"fannkey", 2025}};
          },
          QStringLiteral("SELECT MEC_POINTS FROM VREL_MAQUETTE_EC WHERE MEC_KEY = %1").arg(ec1),
          QString::fromUtf8("ORA-20972: L'E.C. EC1 a été modifié par un autre utilisateur")}},
        // The element opened as free by the first window ("11"), closed by the second ("9").
        {"pLmdUpdMecLibre",
         {[&](const char* libre) {
              // The flag is translated both ways so that the common check on 11 still works: "11"
              // becomes "O", which the query reads back as 11, and "9" becomes "N", read back as
              // 9. A flag that is neither would also read as 9.
              return QVariantMap{{"meckey", ec1}, {"etat", QLatin1String(libre) == QLatin1String("11") ? "O" : "N"}, {"fannkey", 2025}};
          },
          QStringLiteral("SELECT CASE WHEN MEC_LIBRE = 'O' THEN 11 ELSE 9 END FROM VREL_MAQUETTE_EC WHERE MEC_KEY = %1").arg(ec1),
          QString::fromUtf8("ORA-20994: L'E.C. EC1 a été modifié par un autre utilisateur")}},
        {"pLmdUpdMcompensation", {regleDuNiveau, regleStockee, regleRefusee}},
        {"pLmdUpdMcompensationTC", {regleDuNiveau, regleStockee, regleRefusee}},
        {"pLmdDelMcompensation", {regleDuNiveau, regleStockee, regleRefusee, "pLmdUpdMcompensation"}},
        {"pLmdDelMcompensationTC", {regleDuNiveau, regleStockee, regleRefusee, "pLmdUpdMcompensation"}},
    };
    int vus = 0;
    // The walk follows the program's own list of shared saves and not the table above, so a save
    // added to that list for these entities cannot go untested unnoticed.
    for (const auto& liste : orvanel::sauvegardesPartagees()) {
        const QString entite = QLatin1String(liste.entite);
        // Keeps the curriculum entities that carry jury constants. The prefix takes the placements
        // of units and of elements together.
        if (entite != QLatin1String("VrelMaquetteSemestre") && !entite.startsWith(QLatin1String("VrelMaquetteRepartition"))
            && entite != QLatin1String("VrelMaquetteMention") && entite != QLatin1String("VrelMaquetteCompensation")
            && entite != QLatin1String("VrelMaquetteUe") && entite != QLatin1String("VrelMaquetteEc"))
            continue;
        // Adds the procedure's name to each failure reported in this turn of the loop.
        SCOPED_TRACE(liste.procedure);
        const auto s = sauvegardes.find(QLatin1String(liste.procedure));
        // Must stop the test: s is dereferenced below, and there is no way to build the arguments
        // of an unknown save.
        ASSERT_NE(s, sauvegardes.end()) << "a listed save the walk does not know";
        if (entite == QLatin1String("VrelMaquetteCompensation")) {
            // Rules are put back for each save, because the previous turn leaves the level 1 rule
            // in place and inserting it again would be a duplicate. The other entities are not
            // reset: the second semester save rewrites the 11 left by the first, and its late
            // window must still be refused.
            db->exec("DELETE FROM VREL_MAQUETTE_COMPENSATION");
            appeler("pLmdInsMcompensationTC", declares("pLmdInsMcompensationTC", regleDuNiveau("30")));
        }
        // Two windows load the same constants; the first saves 11, the second 9 (or deletes).
        const QString premiere = s->second.premier.isEmpty() ? QLatin1String(liste.procedure) : s->second.premier;
        // The moment of loading. The versions are read here, before either save.
        const QVariantMap premier = testing_support::avecVersions(*db, premiere, declares(premiere, s->second.valeurs("11")));
        QVariantMap second = declares(QLatin1String(liste.procedure), s->second.valeurs("9"));
        // Gives the second window the version the first one loaded. Calling avecVersions for it
        // after the first save would pick up the new version and the conflict would vanish. When
        // the first procedure is not the listed one, both must name this argument alike.
        second.insert(liste.argument, premier.value(liste.argument));
        const auto fait = runner->call(premiere, premier);
        // Without a successful first save there is no conflict to test.
        ASSERT_TRUE(fait.ok) << fait.error.toStdString();
        const auto r = runner->call(liste.procedure, second);
        EXPECT_TRUE(r.error.startsWith(s->second.refus)) << r.error.toStdString();
        // Neither overwritten with 9 nor deleted: a missing row would read as 0 and fail here as
        // well.
        EXPECT_EQ(lignes(s->second.lecture).value(0).value(0).toDouble(), 11.0);
        second.remove(liste.argument);
        // A call that brings no version at all is refused with a code of its own, so leaving the
        // argument out does not bypass the check.
        EXPECT_TRUE(runner->call(liste.procedure, second).error.startsWith("ORA-20944"));
        ++vus;
    }
    // Matches the number of entries in the table. A save dropped from the shared list would
    // otherwise just be skipped, and this count is what reveals it.
    EXPECT_EQ(vus, 14);
}

// A unit's points and an element's points and formulas are written by their own forms and by the
// jury constants of each of their placements: a save on either side refuses what the other side
// loaded before it.
TEST_P(BilanProceduresTest, TheUnitsPointsOrTheElementsFormulasSavedOnOneSideRefuseWhatTheOtherLoadedBefore)
{
    // The placement of the element, needed by the constants' side; the element's own form works
    // from the element key.
    const QVariant mrec = lignes("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).value(0).value(0);
    // Calling this lambda stands for opening the form, since the versions are read at that moment;
    // sending the map later stands for saving it. The order of these two steps is the whole point
    // of the test.
    const auto forme = [&](const char* points) {
        return testing_support::avecVersions(*db, "pLmdUpdMue",
                                             {{"muekey", ue1}, {"muecode", "UE1"}, {"muelibelle", "Unite"}, {"muehoraireetu", ""}, {"muepoints", points},
                                              {"muesemestres", "1$$"}, {"fannkey", 2025}});
    };
    // The same idea for the constants of the unit's placement, whose save also writes the unit's
    // points.
    const auto constantes = [&](const char* points) {
        return testing_support::avecVersions(*db, "pLmdUpdMrepartitionUebilan",
                                             {{"mruekey", mrueUe1}, {"muekey", ue1}, {"mruecoefficient", "3"}, {"mruebase", "20"},
                                              {"mrueobtention", "10"}, {"mrueelimination", ""}, {"mruecomptabilisable", 1}, {"mruebonifiable", 0},
                                              {"muepoints", points}, {"fannkey", 2025}});
    };
    const QString points = QStringLiteral("SELECT MUE_POINTS FROM VREL_MAQUETTE_UE WHERE MUE_KEY = %1").arg(ue1);
    // The form loaded, then the constants saved: the form's save is refused.
    QVariantMap chargee = forme("5");
    // Loaded and saved in one step after the form was opened, so the unit's version moves on while
    // the form still holds the old one.
    appeler("pLmdUpdMrepartitionUebilan", constantes("7"));
    EXPECT_TRUE(runner->call("pLmdUpdMue", chargee).error.startsWith("ORA-20969")) << "the unit's form";
    // 7 comes from the constants; the 5 of the refused form was not written.
    EXPECT_EQ(lignes(points).value(0).value(0).toDouble(), 7.0);
    // The constants loaded, then the form saved: the constants' save is refused.
    chargee = constantes("4");
    // The constants with 4 points were loaded after the previous save, so they were current until
    // this line; this save alone makes them stale.
    appeler("pLmdUpdMue", forme("6"));
    EXPECT_TRUE(runner->call("pLmdUpdMrepartitionUebilan", chargee).error.startsWith("ORA-20948")) << "the unit's constants";
    // The 6 of the form stays and the 4 of the constants is dropped.
    EXPECT_EQ(lignes(points).value(0).value(0).toDouble(), 6.0);

    // The same for an element's formulas.
    const auto formeEc = [&](const char* formule) {
        // The first session formula varies here and the points stay at 3, so the conflict is about
        // the formula alone.
        return testing_support::avecVersions(*db, "pLmdUpdMec",
                                             {{"meckey", ec1}, {"meccode", "EC1"}, {"meclibelle", "Element"}, {"mecpoints", "3"}, {"mecsession1", formule},
                                              {"mecsession2", ""}, {"mecelements", "$"}, {"fannkey", 2025}});
    };
    // The same formula seen from the placement's side, along with the constants of the placement
    // itself.
    const auto constantesEc = [&](const char* formule) {
        return testing_support::avecVersions(*db, "pLmdUpdMrepartitionEcbilan",
                                             {{"mreckey", mrec}, {"meckey", ec1}, {"mreccoefficient", "2"}, {"mrecbase", "20"}, {"mrecobtention", "10"},
                                              {"mrecelimination", ""}, {"mreccomptabilisable", 1}, {"mrecbonifiable", 0}, {"mecpoints", "3"},
                                              {"mecsession1", formule}, {"mecsession2", ""}, {"mecelements", "$"}, {"fannkey", 2025}});
    };
    const QString formule = QStringLiteral("SELECT MEC_SESSION1 FROM VREL_MAQUETTE_EC WHERE MEC_KEY = %1").arg(ec1);
    // Opened with an empty formula before the other side stores "EX1": if this save got through,
    // it would erase that formula.
    chargee = formeEc("");
    appeler("pLmdUpdMrepartitionEcbilan", constantesEc("EX1"));
    EXPECT_TRUE(runner->call("pLmdUpdMec", chargee).error.startsWith("ORA-20972")) << "the element's form";
    EXPECT_EQ(lignes(formule).value(0).value(0).toString(), "EX1");
    // Carries the formula already stored, so nothing in the values themselves conflicts; the
    // form's save below is what makes the map out of date.
    chargee = constantesEc("EX1");
    appeler("pLmdUpdMec", formeEc(""));
    EXPECT_TRUE(runner->call("pLmdUpdMrepartitionEcbilan", chargee).error.startsWith("ORA-20949")) << "the element's constants";
    // toString() gives an empty text for NULL as for an empty string, so the check holds however
    // the database stores a cleared formula.
    EXPECT_EQ(lignes(formule).value(0).value(0).toString(), "");
}

// A change of a placement by the curriculum moves its version on: jury constants loaded before
// are saved no more.
TEST_P(BilanProceduresTest, ACurriculumChangeOfAPlacementRefusesTheJuryConstantsLoadedBefore)
{
    const QVariant mrec = lignes("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).value(0).value(0);
    // Loaded before the curriculum change below, with coefficient 2 and pass mark 12. The map is
    // kept as it is and sent afterwards.
    const QVariantMap constantes = testing_support::avecVersions(
        *db, "pLmdUpdMrepartitionEcbilan",
        {{"mreckey", mrec}, {"meckey", ec1}, {"mreccoefficient", "2"}, {"mrecbase", "20"}, {"mrecobtention", "12"}, {"mrecelimination", ""},
         {"mreccomptabilisable", 1}, {"mrecbonifiable", 0}, {"mecpoints", "3"}, {"mecsession1", ""}, {"mecsession2", ""}, {"mecelements", "$"},
         {"fannkey", 2025}});
    // The placement's present unit, order, type and level, passed back unchanged so that the
    // curriculum save alters the constants but does not move the element.
    const auto r = lignes("SELECT MUE_KEY, MREC_ORDRE, MTEC_CODE, MREC_NIVEAU FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?", {mrec}).value(0);
    appeler("pLmdUpdMrepartitionEc", {{"mreckey", mrec}, {"muekey", r.value(0)}, {"meckey", ec1}, {"mrecordre", r.value(1)}, {"mteccode", r.value(2)},
                                      {"mrecniveau", r.value(3)}, {"mreccoefficient", "4"}, {"mrecbase", "20"}, {"mrecobtention", "10"},
                                      {"mrecelimination", ""}});
    EXPECT_TRUE(runner->call("pLmdUpdMrepartitionEcbilan", constantes).error.startsWith("ORA-20949"));
    // The curriculum's coefficient of 4 survives; the 2 in the refused constants was not written.
    EXPECT_EQ(lignes("SELECT MREC_COEFFICIENT FROM VREL_MAQUETTE_REPARTITION_EC WHERE MREC_KEY = ?", {mrec}), (QList<QVariantList>{{4.0}}));
}

// The same values go through the single-block save and then through the track save. The marks 10,
// 11 and 12 tell the starting state, the first save and the second one apart in each block.
TEST_P(BilanProceduresTest, SemesterConstantsOfOneBlockOrOfTheTrackLevel)
{
    // Numbers travel as text with a decimal comma, as a user types them. An empty elimination mark
    // means there is none.
    const QVariantMap valeurs{{"msemcontrainte", 1}, {"msempoints", "27,5"}, {"msembase", "20"}, {"msemobtention", "11"},
                              {"msemelimination", ""},  {"msembonifiable", 2},    {"fannkey", 2025}};
    QVariantMap un = valeurs;
    un.insert("msemkey", s2);
    appeler("pLmdUpdMsemestre", un);
    const QString sql = "SELECT MSEM_NOTE_OBTENTION, MSEM_POINTS_CONTRAINTE FROM VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?";
    EXPECT_EQ(lignes(sql, {s2}), (QList<QVariantList>{{11.0, 1}}));
    // The other block of the same track keeps its starting mark of 10: this form writes one block.
    EXPECT_EQ(lignes(sql, {s1}), (QList<QVariantList>{{10.0, 0}}));
    un.insert("msemkey", 999999);
    // An unknown block is an error, not an update of zero rows passed over in silence. ORA-01403
    // is Oracle's "no data found", expected here on each database.
    EXPECT_EQ(refus("pLmdUpdMsemestre", un), "ORA-01403");

    // The track's two semesters of the level, not another track's block.
    QVariantMap tc = valeurs;
    tc.insert("mparkey", general);
    tc.insert("msemkey", s2);
    // Order 2 is the second semester of the level and msemkey is its block, yet the save also
    // reaches s1: the order designates the level, not a single semester.
    tc.insert("msemordre", 2);
    tc.insert("msemobtention", "12");
    appeler("pLmdUpdMsemestreTC", tc);
    EXPECT_EQ(lignes(sql, {s1}), (QList<QVariantList>{{12.0, 1}}));
    EXPECT_EQ(lignes(sql, {s2}), (QList<QVariantList>{{12.0, 1}}));
    // The block of another track at the same level still has its 10, so the track key does limit
    // the save.
    EXPECT_EQ(lignes(sql, {s1Tronc}), (QList<QVariantList>{{10.0, 0}}));
    // The order alone changes while the block stays s2, whose order is 2. The call is refused
    // instead of writing to whatever order 3 would designate.
    tc.insert("msemordre", 3);
    EXPECT_EQ(refus("pLmdUpdMsemestreTC", tc), "ORA-20412");
}

// Follows one unit and one element through their constants, then the absence rules. The last part
// depends on the examination elements stored by the element's save, so the calls cannot be
// reordered.
TEST_P(BilanProceduresTest, UnitsElementsAndExaminationElements)
{
    // The coefficient and the two flags belong to the placement while the points belong to the
    // unit, hence the two tables read below. Points changed here are changed for each placement of
    // the unit.
    appeler("pLmdUpdMrepartitionUebilan", {{"mruekey", mrueUe1}, {"muekey", ue1}, {"mruecoefficient", "3"}, {"mruebase", "20"},
                                           {"mrueobtention", "10"}, {"mrueelimination", ""}, {"mruecomptabilisable", 0},
                                           {"mruebonifiable", 1}, {"muepoints", "7"}, {"fannkey", 2025}});
    EXPECT_EQ(lignes("SELECT MRUE_COEFFICIENT, MRUE_COMPTABILISABLE, MRUE_BONIFIABLE FROM VREL_MAQUETTE_REPARTITION_UE WHERE MRUE_KEY = ?", {mrueUe1}),
              (QList<QVariantList>{{3.0, 0, 1}}));
    EXPECT_EQ(lignes("SELECT MUE_POINTS FROM VREL_MAQUETTE_UE WHERE MUE_KEY = ?", {ue1}), (QList<QVariantList>{{7.0}}));

    const QVariant mrec = lignes("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).value(0).value(0);
    // EX2 is listed twice in the chain "EX1$EX2$EX2$$" on purpose: the three items must end as two
    // stored rows, EX1 and EX2, without a duplicate error.
    appeler("pLmdUpdMrepartitionEcbilan", {{"mreckey", mrec}, {"meckey", ec1}, {"mreccoefficient", "2"}, {"mrecbase", "20"},
                                           {"mrecobtention", "10"}, {"mrecelimination", "5"}, {"mreccomptabilisable", 1},
                                           {"mrecbonifiable", 0}, {"mecpoints", "3"}, {"mecsession1", "EX1 + EX2"},
                                           {"mecsession2", "EX2"}, {"mecelements", "EX1$EX2$EX2$$"}, {"fannkey", 2025}});
    EXPECT_EQ(lignes("SELECT EELT_CODE FROM VREL_EXAMEN_REPARTITION_ELT WHERE MEC_KEY = ? ORDER BY EELT_CODE", {ec1}),
              (QList<QVariantList>{{"EX1"}, {"EX2"}}));
    // The join checks both destinations in one reading: the formula on the element and the
    // elimination mark on the placement.
    EXPECT_EQ(lignes("SELECT MEC_SESSION1, MREC_NOTE_ELIMINATION FROM VREL_MAQUETTE_EC e JOIN VREL_MAQUETTE_REPARTITION_EC r ON r.MEC_KEY = e.MEC_KEY "
                     "WHERE e.MEC_KEY = ?",
                     {ec1}),
              (QList<QVariantList>{{"EX1 + EX2", 5.0}}));

    // Absence rules of an examination element, for every element of the semester that uses it.
    appeler("pLmdUpdErepartitionElt", {{"eeltcode", "EX2"}, {"fspnkey", faculty.speLicenceInfo}, {"msemordre", 1},
                                       {"erelabsent", "0.00"}, {"ereljustifie", "ABJ"}, {"fannkey", 2025}});
    EXPECT_EQ(lignes("SELECT EREL_ABSENT, EREL_JUSTIFIE FROM V_VREL_MAQUETTE_ELT_BILAN WHERE EELT_CODE = 'EX2'"),
              (QList<QVariantList>{{"0.00", "ABJ"}}));
    // No element of semester 2 uses EX2, so there is nothing to update and the call fails instead
    // of succeeding with no effect.
    EXPECT_EQ(refus("pLmdUpdErepartitionElt", {{"eeltcode", "EX2"}, {"fspnkey", faculty.speLicenceInfo}, {"msemordre", 2},
                                               {"erelabsent", "0.00"}, {"ereljustifie", ""}, {"fannkey", 2025}}),
              "ORA-01403");
}

// Rules are tested first on one block and then on the track, with the table emptied in between, so
// the unfiltered readings see just the rules of the part in hand.
TEST_P(BilanProceduresTest, FloorsAndCompensationRules)
{
    // The floor "12,5" is read with its decimal comma and comes back as the number 12.5.
    appeler("pLmdUpdMmention", {{"fspnkey", faculty.speLicenceInfo}, {"cmenkey", 2}, {"mmenplancher", "12,5"}, {"fannkey", 2025}});
    EXPECT_EQ(lignes("SELECT MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE CMEN_KEY = 2"), (QList<QVariantList>{{12.5}}));

    QVariantMap a = regle("1", "C1");
    a.insert("msemkey", s1);
    appeler("pLmdInsMcompensation", a);
    // A block has one rule per level: inserting the same one again violates the key and gets
    // Oracle's code for a duplicate.
    EXPECT_EQ(refus("pLmdInsMcompensation", a), "ORA-00001");
    QVariantMap m = regle("2", "C2");
    m.insert("msemkey", s1);
    // oldniveau finds the rule and mcomniveau gives its new level, so the rule moves from level 1
    // to level 2 in one save.
    m.insert("oldniveau", "1");
    appeler("pLmdUpdMcompensation", m);
    // A single row proves that the rule was moved: an update that inserted level 2 beside level 1
    // would return two.
    EXPECT_EQ(lignes("SELECT MCOM_NIVEAU, MCOM_CODE, MCOM_NOTE_BASE FROM VREL_MAQUETTE_COMPENSATION"), (QList<QVariantList>{{"2", "C2", 60.0}}));
    // Deleted by its new level. The version is added by appeler(), since a deletion is refused
    // without one just as an update is.
    appeler("pLmdDelMcompensation", {{"msemkey", s1}, {"mcomniveau", "2"}, {"fannkey", 2025}});
    EXPECT_TRUE(lignes("SELECT 1 FROM VREL_MAQUETTE_COMPENSATION").isEmpty());

    // The TC forms: both semester blocks of the track at the level.
    QVariantMap t = regle("1", "AN");
    t.insert("mparkey", general);
    t.insert("msemordre", 1);
    // The insertion takes the track and the order, with no block: order 1 creates the rule on both
    // s1 and s2.
    appeler("pLmdInsMcompensationTC", t);
    t.insert("msemkey", s1); // the block the window shows
    const QString sql = "SELECT MSEM_KEY, MCOM_NIVEAU, MCOM_CODE FROM VREL_MAQUETTE_COMPENSATION ORDER BY MSEM_KEY";
    EXPECT_EQ(lignes(sql), (QList<QVariantList>{{s1, "1", "AN"}, {s2, "1", "AN"}}));
    t.insert("oldniveau", "1");
    // Level 1 becomes level 3 on both blocks at once. The code stays AN, so the level is what the
    // next reading must show changed.
    t.insert("mcomniveau", "3");
    appeler("pLmdUpdMcompensationTC", t);
    EXPECT_EQ(lignes(sql), (QList<QVariantList>{{s1, "3", "AN"}, {s2, "3", "AN"}}));
    EXPECT_EQ(refus("pLmdUpdMcompensationTC", t), "ORA-01403") << "no rule of the old level any more";
    // Called with one block as the block shown, but the rule must go from both.
    appeler("pLmdDelMcompensationTC", {{"mparkey", general}, {"msemordre", 1}, {"msemkey", s1}, {"mcomniveau", "3"}, {"fannkey", 2025}});
    EXPECT_TRUE(lignes(sql).isEmpty());
    // Back to the arguments of an insertion: without the old level and the block, the map is the
    // one accepted earlier, so the order changed below is the sole difference.
    t.remove("oldniveau");
    t.remove("msemkey");
    // The track does have a semester of order 2, yet a rule for the level is not inserted through
    // it: order 1 was accepted above, and 2 is refused.
    t.insert("msemordre", 2);
    EXPECT_EQ(refus("pLmdInsMcompensationTC", t), "ORA-20412");
}

// Takes one student's row through its whole life: refused inputs that write nothing, the first
// save, the validation by the session, the grid's save that no longer changes it, and the
// reopening. Each stage starts from the state the previous one left.
TEST_P(BilanProceduresTest, AJuryRowIsCheckedThenSavedThenValidated)
{
    // The student must be registered at each level the chains name (diploma, semester, unit,
    // element), since the save fills existing registrations and refuses a key it does not find.
    const qlonglong idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 42}, {"fannKey", 2025}, {"adrNom", "NEVEU"},
                                                                       {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}})
                                .toLongLong();
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrs1}, {"fannKey", 2025}});
    const qlonglong iue = db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueUe1}, {"fannKey", 2025}, {"imrueSemestre", 1}})
                              .toLongLong();
    const qlonglong mrec = lignes("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC").value(0).value(0).toLongLong();
    const qlonglong iec = db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", 2025}, {"mrueKey", mrueUe1},
                                                              {"imrecSemestre", 1}})
                              .toLongLong();
    // One save sends four chains, for semesters, units, elements and compensation. The same shape
    // serves the grid's save, the save of a single row and the session's validation; only the
    // fields inside the chains differ.
    const auto appel = [](int session, const QString& sem, const QString& ue, const QString& ec, const QString& co) {
        return QVariantMap{{"bilsession", session}, {"isemchaine", sem}, {"iuechaine", ue}, {"iecchaine", ec}, {"icochaine", co}, {"fannkey", 2025}};
    };
    // credits, absence, mention (2: AB), mark, jury points, bonus, blocking
    const auto semestre = [&](const QString& mention, const QString& note) {
        // Each field ends with "$" and one more "$" closes the chain. With mention 2 and mark 12,5
        // the row reads: student, track-semester, 30 credits, absence 0, mention 2, mark 12,5, 1
        // jury point, no bonus, blocking 1. An empty field still needs its "$", or the following
        // ones would shift.
        return QStringLiteral("%1$%2$30$0$%3$%4$1$$1$$").arg(idipl).arg(mrs1).arg(mention, note);
    };
    // The same fields as the semester without the blocking: 6 credits, absence 2, mention 6, no
    // mark, 0,5 jury points, no bonus. The first key is the unit's registration, not the student.
    const QString ue = QStringLiteral("%1$%2$6$2$6$$0,5$$$").arg(iue).arg(mrueUe1);
    // credits, absence, mark, jury points
    const QString ec = QStringLiteral("%1$%2$3,00$1$$1,5$$").arg(iec).arg(mrec);
    // The student, the number 1, the mark 45,00 and the result. No track-semester is given in this
    // chain.
    const QString co = QStringLiteral("%1$1$45,00$Admis$$").arg(idipl);

    // Each case spoils one thing in the call accepted further down: the session number, a chain of
    // three fields instead of four, an unknown mention, a mark that is not a number, jury points
    // too large, an unknown unit registration, another student. The code therefore points to that
    // one fault.
    const struct {
        QVariantMap arguments;
        const char* code;
    } cas[] = {
        {appel(3, semestre("2", "12,5"), ue, ec, co), "ORA-20930"},
        {appel(1, semestre("2", "12,5"), ue, ec, "1$2$3$$"), "ORA-20910"},
        {appel(1, semestre("99", "12,5"), ue, ec, co), "ORA-20931"},
        {appel(1, semestre("2", "douze"), ue, ec, co), "ORA-20912"},
        // Jury points beyond what the columns hold.
        {appel(1, semestre("2", "12,5"), QStringLiteral("%1$%2$6$2$6$$10000$$$").arg(iue).arg(mrueUe1), ec, co), "ORA-20912"},
        {appel(1, semestre("2", "12,5"), QStringLiteral("%1$%2$6$0$1$12$$$$").arg(iue + 100).arg(mrueUe1), ec, co), "ORA-20936"},
        {appel(1, semestre("2", "12,5"), ue, ec, QStringLiteral("%1$1$$$$").arg(idipl + 1)), "ORA-20933"},
    };
    // The refusals run before the first valid save, so the two checks that follow can look for any
    // result at all in the tables.
    for (const auto& k : cas)
        EXPECT_EQ(refus("pLmdInsBpv", k.arguments), k.code);
    // The last case has a valid semester chain and fails on the compensation. Nothing may remain
    // of it either, so a refused call leaves no partial row.
    EXPECT_TRUE(lignes("SELECT 1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IMRSEM_SESSION1 IS NOT NULL OR IMRSEM_OBTENTION IS NOT NULL").isEmpty());
    EXPECT_TRUE(lignes("SELECT 1 FROM VREL_INSCRIPTION_COMPENSATION").isEmpty());

    appeler("pLmdInsBpv", appel(1, semestre("2", "12,5"), ue, ec, co));
    const auto sem = lignes("SELECT IMRSEM_SESSION1, IMRSEM_OBTENTION, IMRSEM_POINTS, IMRSEM_POINT_JURY, IMRSEM_BLOCAGE, IMRSEM_ABSENCE1 "
                            "FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?",
                            {idipl});
    // The row is indexed below, so the test stops if the student's registration is missing or
    // doubled.
    ASSERT_EQ(sem.size(), 1);
    EXPECT_EQ(sem[0][0].toDouble(), 12.5);
    // The chain carried the mention's number, 2; the table keeps its code.
    EXPECT_EQ(sem[0][1].toString(), "AB");
    EXPECT_EQ(sem[0][2].toDouble(), 30);
    EXPECT_EQ(sem[0][3].toDouble(), 1);
    EXPECT_EQ(sem[0][4].toInt(), 1);
    EXPECT_EQ(sem[0][5].toInt(), 0);
    const auto u = lignes("SELECT IMRUE_ABSENCE1, IMRUE_OBTENTION, IMRUE_POINT_JURY, IMRUE_POINTS FROM VREL_INSCRIPTION_UE WHERE IMRUE_KEY = ?", {iue});
    EXPECT_EQ(u[0][0].toInt(), 2);
    // Mention 6 of the unit chain, stored as its code in the same way.
    EXPECT_EQ(u[0][1].toString(), "Aj");
    EXPECT_EQ(u[0][2].toDouble(), 0.5);
    EXPECT_EQ(u[0][3].toDouble(), 6);
    const auto e = lignes("SELECT IMREC_ABSENCE1, IMREC_POINTS, IMREC_POINT_JURY FROM VREL_INSCRIPTION_EC WHERE IMREC_KEY = ?", {iec});
    EXPECT_EQ(e[0][0].toInt(), 1);
    EXPECT_EQ(e[0][1].toDouble(), 3);
    EXPECT_EQ(e[0][2].toDouble(), 1.5);
    const auto c = lignes("SELECT ICOM_NOTE1, ICOM_RESULTAT1, MRSEM_KEY FROM VREL_INSCRIPTION_COMPENSATION WHERE IDIPL_NUMERO = ?", {idipl});
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0][0].toDouble(), 45);
    EXPECT_EQ(c[0][1].toString(), "Admis");
    // The compensation chain names no track-semester, yet the stored row has mrs1, the one the
    // student is registered to.
    EXPECT_EQ(c[0][2].toLongLong(), mrs1);

    // The session validates what the row passed and opens the deliberation's state.
    QVariantMap session = appel(1, QStringLiteral("%1$$").arg(idipl), QStringLiteral("%1$%2$$").arg(iue).arg(mrueUe1), "$",
                                QStringLiteral("%1$1$$").arg(idipl));
    // The deliberation is opened for a speciality and a track-semester, which the chains do not
    // carry as such.
    session.insert("fspnkey", faculty.speLicenceInfo);
    session.insert("mrsemkey", mrs1);
    appeler("pLmdInsBsession", session);
    // Five states in one row, in the order semester, unit, element, compensation, deliberation.
    // The element's may still be NULL, hence the COALESCE to 0; for the others a missing state
    // would leave a gap in the joined text and fail the comparison.
    const QString etats = "SELECT (SELECT IMRSEM_ETAT FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?), "
                          "(SELECT IMRUE_ETAT FROM VREL_INSCRIPTION_UE WHERE IMRUE_KEY = ?), (SELECT COALESCE(IMREC_ETAT, 0) FROM VREL_INSCRIPTION_EC WHERE IMREC_KEY = ?), "
                          "(SELECT ICOM_ETAT FROM VREL_INSCRIPTION_COMPENSATION WHERE IDIPL_NUMERO = ?), "
                          "(SELECT BCAL_ETAT FROM VREL_BILAN_CALCUL WHERE MRSEM_KEY = ?)";
    // Reads the states afresh at each call, so the same lambda serves after the validation and
    // after the reopening.
    const auto lire = [&] {
        QStringList out;
        for (const QVariant& v : lignes(etats, {idipl, iue, iec, idipl, mrs1}).value(0))
            out << v.toString();
        return out.join(' ');
    };
    // The element stays at 0 because the session's element chain was empty; the other states have
    // moved to 1.
    EXPECT_EQ(lire(), "1 1 0 1 1");
    // A validated result is kept by the grid's save; a reopened row's save rewrites it and opens it
    // again until its session validates it anew.
    appeler("pLmdInsBpv", appel(1, semestre("3", "15"), ue, ec, co));
    EXPECT_EQ(lignes("SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl}).value(0).value(0).toDouble(), 12.5);
    appeler("pLmdInsBsolo", appel(1, semestre("3", "15"), ue, ec, co));
    EXPECT_EQ(lignes("SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl}).value(0).value(0).toDouble(), 15);
    // The student's results are all open again, while the last figure, the deliberation, stays at
    // 1: reopening one row does not close it for the others.
    EXPECT_EQ(lire(), "0 0 0 0 1");
    // Four empty chains, with neither speciality nor track-semester: the session is refused
    // instead of opening a deliberation on nothing.
    EXPECT_EQ(refus("pLmdInsBsession", appel(1, "$", "$", "$", "$")), "ORA-20940");
}

// A student of a diploma year that this one takes over is registered to his own track-semester
// of the same semester block: his row names it, the deliberation stays the grid's.
TEST_P(BilanProceduresTest, ARowOfATakenOverDiplomaYearIsSavedAndValidatedOnItsOwnTrackSemester)
{
    const qlonglong maths = db->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceMath}, {"mparCode", "MAT"}, {"mparLibelle", "Maths"},
                                                                   {"mparValidite", "O"}})
                                .toLongLong();
    // A track-semester of its own on the shared block s1. It has the block in common with mrs1 but
    // not the key, and the test turns on that difference.
    const qlonglong mrsMaths = db->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", maths}, {"msemKey", s1}, {"fannKey", 2025}}).toLongLong();
    const qlonglong idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 43}, {"fannKey", 2025}, {"adrNom", "ZOLA"},
                                                                       {"fspnKey", faculty.speLicenceMath}, {"idiplAnneeSuivie", 1}})
                                .toLongLong();
    db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrsMaths}, {"fannKey", 2025}});
    // Builds the arguments for either procedure with the placement under test. For the save it is
    // the second field of the semester chain; for the session it is imrsemkey, while fspnkey and
    // mrsemkey go on naming the grid.
    const auto appel = [&](const QString& procedure, const QVariant& placement) {
        QVariantMap a{{"bilsession", 1}, {"iuechaine", "$"}, {"iecchaine", "$"}, {"fannkey", 2025}};
        if (procedure == "pLmdInsBsession") {
            a.insert("isemchaine", QStringLiteral("%1$$").arg(idipl));
            a.insert("icochaine", QStringLiteral("%1$1$$").arg(idipl));
            a.insert("fspnkey", faculty.speLicenceInfo);
            a.insert("mrsemkey", mrs1);
            a.insert("imrsemkey", placement);
        } else {
            // Reads as 30 credits, absence 0, mention 1, mark 12, no jury points, no bonus,
            // blocking 0.
            a.insert("isemchaine", QStringLiteral("%1$%2$30$0$1$12$$$0$$").arg(idipl).arg(placement.toLongLong()));
            a.insert("icochaine", QStringLiteral("%1$1$12$Admis$$").arg(idipl));
        }
        return a;
    };
    // The grid's own track-semester is not his.
    EXPECT_EQ(refus("pLmdInsBpv", appel("pLmdInsBpv", mrs1)), "ORA-20934");
    appeler("pLmdInsBpv", appel("pLmdInsBpv", mrsMaths));
    EXPECT_EQ(lignes("SELECT IMRSEM_SESSION1 FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl}).value(0).value(0).toDouble(), 12);
    // The compensation follows the student's own track-semester and not the one of the grid that
    // saved it.
    EXPECT_EQ(lignes("SELECT MRSEM_KEY FROM VREL_INSCRIPTION_COMPENSATION WHERE IDIPL_NUMERO = ?", {idipl}).value(0).value(0).toLongLong(), mrsMaths);

    // The session applies the same rule as the save: the row must name the registration of the
    // student.
    EXPECT_EQ(refus("pLmdInsBsession", appel("pLmdInsBsession", mrs1)), "ORA-20934");
    appeler("pLmdInsBsession", appel("pLmdInsBsession", mrsMaths));
    EXPECT_EQ(lignes("SELECT IMRSEM_ETAT FROM VREL_INSCRIPTION_SEMESTRE WHERE IDIPL_NUMERO = ?", {idipl}).value(0).value(0).toInt(), 1);
    EXPECT_EQ(lignes("SELECT ICOM_ETAT FROM VREL_INSCRIPTION_COMPENSATION WHERE IDIPL_NUMERO = ?", {idipl}).value(0).value(0).toInt(), 1);
    // The deliberation, in contrast, is opened under the grid's speciality and mrs1.
    EXPECT_EQ(lignes("SELECT BCAL_ETAT FROM VREL_BILAN_CALCUL WHERE FSPN_KEY = ? AND MRSEM_KEY = ?", {faculty.speLicenceInfo, mrs1}),
              (QList<QVariantList>{{1}}));
}

// The grid gives each student at most one line per level. The test checks the replacement of
// lines, the refusals that must leave the grid intact, and then what an existing assignment allows
// on the line itself.
TEST_P(BilanProceduresTest, EachStudentsLineOfALevelIsReplacedByTheChains)
{
    BilanDiversProcedures d(*runner, *db, s1);
    // Two students, so that a refused call can contain a valid change for one of them. The names
    // matter too: a conflict is reported by the student's name.
    const QList<qlonglong> idipl{inscrireAuSemestre1(*db, faculty, 31000, "ARNAUD"), inscrireAuSemestre1(*db, faculty, 31001, "BERNARD")};
    // Two lines of level 1 to replace one by the other, one of level 2, and one of the right level
    // but in block s2, which the grid of semester 1 must not accept.
    const qlonglong stg = d.ligne(s1, 1, "STG"), era = d.ligne(s1, 1, "ERA"), men = d.ligne(s1, 2, "MEN"), autre = d.ligne(s2, 1, "AUTRE");
    const QString a = QString::number(idipl[0]), b = QString::number(idipl[1]);
    const auto n = [](qlonglong v) { return QString::number(v); };
    // Each item: the student, the line given, the line the grid loaded (0: none).
    ASSERT_TRUE(d.attribuer(a + "$" + n(stg) + "$0$" + b + "$0$0$$", a + "$" + n(men) + "$0$$", "$").ok);
    EXPECT_EQ(d.affectations(), (QList<QVariantList>{{idipl[0], 1, 1, "STG"}, {idipl[0], 1, 2, "MEN"}}));
    // Another line of the level replaces the first; 0 takes the level away.
    ASSERT_TRUE(d.attribuer(a + "$" + n(era) + "$" + n(stg) + "$$", a + "$0$" + n(men) + "$$", "$").ok);
    EXPECT_EQ(d.affectations(), (QList<QVariantList>{{idipl[0], 1, 1, "ERA"}}));

    // A line of another level or semester, a broken chain, or a grid loaded before another
    // user's save is refused and leaves everything as it was.
    const struct {
        QString n1, n2;
        const char* erreur;
    } refus[] = {{b + "$" + n(era) + "$0$$", a + "$" + n(stg) + "$0$$", "ORA-20956"},
                 {b + "$" + n(autre) + "$0$$", "$", "ORA-20956"},
                 {b + "$" + n(era) + "$0$$", a + "$x$0$$", "ORA-20953"},
                 {b + "$" + n(era) + "$$", "$", "ORA-20953"},
                 {a + "$0$" + n(stg) + "$$", "$", "ORA-20942: La ligne de niveau 1 de ARNAUD"}};
    for (const auto& r : refus) {
        const auto sortie = d.attribuer(r.n1, r.n2, "$");
        EXPECT_FALSE(sortie.ok);
        EXPECT_TRUE(sortie.error.startsWith(QLatin1String(r.erreur))) << sortie.error.toStdString();
        // ARNAUD's ERA is still the sole assignment after each refusal, so a call is applied whole
        // or not at all.
        EXPECT_EQ(d.affectations(), (QList<QVariantList>{{idipl[0], 1, 1, "ERA"}}));
    }

    // An assigned line keeps its level; deleting it takes its assignments away.
    const auto modifier = [&](const char* niveau) {
        // The versions are read at each call, so a refusal from this lambda is about the level and
        // not about a stale load.
        return runner->call("pLmdUpdMdivers", testing_support::avecVersions(*db, "pLmdUpdMdivers",
                                                                            {{"mdivkey", era}, {"msemkey", s1}, {"mdivniveau", niveau}, {"mdivcode", "ERA"},
                                                                             {"mdivlibelle", "Erasmus"}, {"mdivtype", "2"}, {"fannkey", 2025}}));
    };
    // ERA is held by ARNAUD at level 1. Moving the line to level 2 would make his assignment
    // contradict its level.
    EXPECT_TRUE(modifier("2").error.startsWith("ORA-20954"));
    // Loaded before another user's save of the line: refused by its label, nothing written.
    const QVariantMap chargee = testing_support::avecVersions(*db, "pLmdUpdMdivers",
                                                              {{"mdivkey", era}, {"msemkey", s1}, {"mdivniveau", "1"}, {"mdivcode", "ERA"},
                                                               {"mdivlibelle", "Erasmus sortant"}, {"mdivtype", "2"}, {"fannkey", 2025}});
    // Keeping the level is accepted even while the line is assigned. This save sets the label to
    // "Erasmus" and makes the map above out of date.
    EXPECT_TRUE(modifier("1").ok);
    const auto refusee = runner->call("pLmdUpdMdivers", chargee);
    // The full message is compared here. It names the line by the label now stored, not by the
    // refused "Erasmus sortant".
    EXPECT_EQ(refusee.error, QString::fromUtf8("ORA-20996: La ligne Erasmus a été modifiée par un autre utilisateur depuis son chargement : rien n'est "
                                               "enregistré. Rechargez puis enregistrez de nouveau."));
    EXPECT_EQ(lignes("SELECT MDIV_LIBELLE FROM VREL_MAQUETTE_DIVERS WHERE MDIV_KEY = ?", {era}).value(0).value(0).toString(), "Erasmus");
    // Level 0 is refused at creation; in the chains 0 already stands for the absence of a line.
    EXPECT_TRUE(runner->call("pLmdInsMdivers", {{"mdivkey", 0}, {"msemkey", s1}, {"mdivniveau", "0"}, {"mdivcode", "Z"}, {"mdivlibelle", "Z"},
                                           {"mdivtype", "1"}, {"fannkey", 2025}})
                    .error.startsWith("ORA-20950"));
    ASSERT_TRUE(runner->call("pLmdDelMdivers", {{"mdivkey", era}}).ok);
    // ERA was the last assignment left, so an empty list shows that it went with its line.
    EXPECT_TRUE(d.affectations().isEmpty());
}

// Covers two views used by the exports, with examinations and registrations inserted directly
// since no procedure is under test here.
TEST_P(BilanProceduresTest, TheExportsViewsOfElementTypesAndOfUnitsTakenElsewhere)
{
    const qlonglong arnaud = inscrireAuSemestre1(*db, faculty, 31000, "ARNAUD");
    // EX2 has two examinations in session 1, so the view has a duplicate to merge; EX3 is put in
    // session 2 to check the session limit.
    for (const char* type : {"EX1", "EX2", "EX2"})
        db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", 2025}, {"eeltCode", type}, {"eentSemestre", 1}, {"eentSession", 1}});
    db->insertRow("VrelExamenEntete", {{"mecKey", ec1}, {"fannKey", 2025}, {"eeltCode", "EX3"}, {"eentSemestre", 1}, {"eentSession", 2}});
    const QVariant mrec = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).first().value(0);
    // Up to session 1 the answer is EX1 and EX2 once each; EX3 is left out. The examinations are
    // recorded by element, and the view gives them by placement.
    EXPECT_EQ(db->rows("SELECT LE_TYPE FROM V_VREL_EC_ELEMENT WHERE MREC_KEY = ? AND LE_SEMESTRE = 1 AND LA_SESSION <= 1 ORDER BY LE_TYPE", {mrec}),
              (QList<QVariantList>{{"EX1"}, {"EX2"}}));
    // A unit taken elsewhere has a record and a registration of its own, outside the curriculum's
    // units. The view must lead from the registration back to that unit.
    const qlonglong mux = db->insertRow("VrelMaquetteUeX", {{"fannKey", 2025}, {"mueCode", "ERASMUS"}, {"mueLibelle", "Semestre a Uppsala"}}).toLongLong();
    const qlonglong mrux = db->insertRow("VrelInscriptionUeX", {{"idiplNumero", arnaud}, {"muxKey", mux}, {"fannKey", 2025}, {"imrueSemestre", 1}})
                               .toLongLong();
    EXPECT_EQ(db->rows("SELECT MUX_KEY FROM V_VREL_MAQUETTE_REPARTITION_UE_X WHERE MRUX_KEY = ?", {mrux}), (QList<QVariantList>{{mux}}));
}

// Makes one run of the suite per available database. The database's name becomes the end of the
// test's name, so it has to be unique and made of characters GoogleTest accepts there: letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, BilanProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
