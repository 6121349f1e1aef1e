// The procedures behind the diploma record, on each database: a diploma created with its code,
// speciality, habilitations and doctoral school; its modification; the intermediate title.
#include "FacultyFixture.h"
#include "KVADataBusOC.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/ReferenceData.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

// Runs every test once per backend, on a fresh database holding the faculty fixture, so no test
// sees what another wrote. The tests call the procedures by name through the runner and then read
// the tables directly, which checks what was stored and not just what was answered.
class DiplomeProceduresTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
    }

    // The arguments of a creation; the test changes what it needs.
    static QVariantMap creation()
    {
        // An empty fdipcode asks the procedure to make the code, and fspnkey 0 stands for a
        // speciality that does not exist yet. Levels 3 to 5 over 2024 and 2025 give two levels in
        // two years, so four habilitations. Tests that modify a diploma start from this map too,
        // and drop edoccode.
        return {{"fdipcode", ""},      {"fgracode", "M"},      {"fdiplibelle", "Master Physique"}, {"fdipdepart", 3},
                {"fdiparrivee", 5},    {"fdiptype", "H"},      {"fdipmonoposition", 0},             {"fspnkey", 0},
                {"fspnlibelle", "Optique"}, {"fspnabreviation", ""}, {"fanndebut", 2024},          {"fannfin", 2025},
                {"edoccode", "ED1"}};
    }
    // The table name is joined into the SQL text, so pass a literal table name.
    int compter(const QString& table) { return db->rows("SELECT COUNT(*) FROM " + table)[0][0].toInt(); }
    // A modification as the record sends it, having just loaded its speciality.
    database::CallOutcome modifier(const QVariantMap& args)
    {
        // The versions are read at the moment of the call, so a save made through here is never
        // stale. The test of stale records takes its versions earlier and calls the runner itself.
        return runner->call("pLmdUpdFdiplomeHabilite", testing_support::avecVersions(*db, "pLmdUpdFdiplomeHabilite", args));
    }

    // The runner is built on *db. Members are destroyed in reverse order of declaration, so db
    // must stay declared before it.
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
};

TEST_P(DiplomeProceduresTest, CreationMakesTheCodeAndOpensEachLevelForEachYear)
{
    const auto a = runner->call("pLmdInsFdiplomeHabilite", creation());
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    // The grade M followed by a number on four digits; the second creation below gets M0002.
    EXPECT_EQ(a.outputs.value("fdipcode").toString(), "M0001");
    const QVariant cle = a.outputs.value("fspnkey");
    EXPECT_EQ(db->rows("SELECT FDIP_CODE, FSPN_LIBELLE FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_KEY = ?", {cle}),
              (QList<QVariantList>{{"M0001", "Optique"}}));
    // Entry level 3, exit level 5: two levels of the diploma, for 2024 and 2025.
    EXPECT_EQ(db->rows("SELECT FANN_KEY, FHAB_NIVEAU FROM VREL_FORMATION_HABILITATION WHERE FSPN_KEY = ? ORDER BY FANN_KEY, FHAB_NIVEAU", {cle}),
              (QList<QVariantList>{{2024, 1}, {2024, 2}, {2025, 1}, {2025, 2}}));
    // The doctoral school has one row per year, not one per level: two rows here against four
    // habilitations.
    EXPECT_EQ(db->rows("SELECT FANN_KEY FROM VREL_FORMATION_DOCTORAT WHERE FSPN_KEY = ? ORDER BY FANN_KEY", {cle}),
              (QList<QVariantList>{{2024}, {2025}}));

    // The next code of the grade; a single year without levels typed: level 1 of that year.
    QVariantMap b = creation();
    // fdiparrivee stays at 5: without an entry level, the exit level alone does not open more than
    // level 1.
    b.remove("fdipdepart");
    b.insert("fannfin", "");
    b.insert("edoccode", "");
    const auto r = runner->call("pLmdInsFdiplomeHabilite", b);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.outputs.value("fdipcode").toString(), "M0002");
    EXPECT_EQ(db->rows("SELECT FANN_KEY, FHAB_NIVEAU FROM VREL_FORMATION_HABILITATION WHERE FSPN_KEY = ?", {r.outputs.value("fspnkey")}),
              (QList<QVariantList>{{2024, 1}}));
}

TEST_P(DiplomeProceduresTest, RefusedCreationsLeaveNothingBehind)
{
    // Counted before the loop and compared after it, so the fixture's own rows do not matter. A
    // difference at the end tells that some refused creation wrote a row, not which one.
    const int diplomes = compter("VREL_FORMATION_DIPLOME"), specialites = compter("VREL_FORMATION_SPECIALISATION");
    // Each case lists just what differs from creation(), which is accepted as it stands, so the
    // error comes from the listed change.
    const struct {
        QVariantMap changes;
        const char* erreur;
    } cas[] = {
        {{{"fdipcode", "LINF"}}, "ORA-00001"},                 // a code in use
        {{{"fannfin", 2023}}, "ORA-20112"},                    // the last year before the first
        {{{"fannfin", 2026}}, "ORA-20113"},                    // a year the database does not know
        {{{"fanndebut", ""}, {"fannfin", ""}}, "ORA-20114"},   // no habilitation year
        {{{"fanndebut", ""}}, "ORA-20114"},                    // a last year without a first
        {{{"fdipdepart", 5}, {"fdiparrivee", 3}}, "ORA-20115"}, // the exit level before the entry level
    };
    for (const auto& c : cas) {
        QVariantMap args = creation();
        // insert() replaces the value of a key already present, so the changes win over the
        // defaults.
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            args.insert(it.key(), it.value());
        const auto r = runner->call("pLmdInsFdiplomeHabilite", args);
        EXPECT_FALSE(r.ok) << c.erreur;
        // Only the code at the start is compared; the wording after it may change freely.
        EXPECT_TRUE(r.error.startsWith(c.erreur)) << r.error.toStdString();
    }
    EXPECT_EQ(compter("VREL_FORMATION_DIPLOME"), diplomes);
    EXPECT_EQ(compter("VREL_FORMATION_SPECIALISATION"), specialites);
}

TEST_P(DiplomeProceduresTest, ModificationOpensOnlyTheMissingLevelsOfItsOwnSpeciality)
{
    QVariantMap args = creation();
    args.remove("edoccode");
    args.insert("fdipcode", "LINF");
    args.insert("fspnkey", faculty.speLicenceInfo);
    // Entry 0 and exit 3 make three levels, 1 to 3. The fixture already has levels 1 and 2 for
    // 2025, so level 3 is the one to open.
    args.insert("fdipdepart", 0);
    args.insert("fdiparrivee", 3);
    args.insert("fanndebut", 2025);
    // An empty last year limits the opening to 2025.
    args.insert("fannfin", "");
    const auto r = modifier(args);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The keys are compared as well as the levels: the same keys show that the two rows were kept,
    // not deleted and made again. mid(0, 2) leaves out the third row, whose key is new and not
    // known here.
    EXPECT_EQ(db->rows("SELECT FHAB_NIVEAU, FHAB_KEY FROM VREL_FORMATION_HABILITATION WHERE FSPN_KEY = ? AND FANN_KEY = 2025"
                       " ORDER BY FHAB_NIVEAU", {faculty.speLicenceInfo}).mid(0, 2),
              (QList<QVariantList>{{1, faculty.habLicenceInfo1}, {2, faculty.habLicenceInfo2}}));
    // The whole list this time: level 3 was added and no level appears twice.
    EXPECT_EQ(db->rows("SELECT FHAB_NIVEAU FROM VREL_FORMATION_HABILITATION WHERE FSPN_KEY = ? AND FANN_KEY = 2025 ORDER BY FHAB_NIVEAU",
                       {faculty.speLicenceInfo}),
              (QList<QVariantList>{{1}, {2}, {3}}));
    // The abbreviation sent empty keeps the stored one.
    EXPECT_EQ(db->rows("SELECT FSPN_LIBELLE, FSPN_ABREVIATION FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_KEY = ?",
                       {faculty.speLicenceInfo}),
              (QList<QVariantList>{{"Optique", "LINF"}}));

    // A speciality of another diploma, or a diploma that does not exist: nothing changes.
    args.insert("fspnkey", faculty.speMasterInfo);
    // A label unlike the stored one, so that a write made in spite of the refusal would show in
    // the last query.
    args.insert("fspnlibelle", "Autre");
    // The speciality exists, but under another diploma than LINF: the procedure looks for the pair
    // and answers Oracle's "no data found".
    EXPECT_TRUE(modifier(args).error.startsWith("ORA-01403"));
    args.insert("fdipcode", "NADA");
    EXPECT_TRUE(modifier(args).error.startsWith("ORA-01403"));
    EXPECT_EQ(db->rows("SELECT FSPN_LIBELLE FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_KEY = ?", {faculty.speMasterInfo})[0][0].toString(),
              "Genie logiciel");
}

// The record shows the diploma through any of its specialities: a save through one refuses the
// records loaded before it on every speciality of the diploma, naming the diploma.
TEST_P(DiplomeProceduresTest, ASaveOfTheDiplomaRefusesTheRecordsLoadedBeforeOnAnyOfItsSpecialities)
{
    // A second speciality of LINF, so that two different records show the same diploma.
    const qlonglong reseaux =
        db->insertRow("VrelFormationSpecialisation", {{"fdipCode", "LINF"}, {"fspnLibelle", "Reseaux"}, {"fspnAbreviation", "LINF"}}).toLongLong();
    QVariantMap args = creation();
    args.remove("edoccode");
    args.insert("fdipcode", "LINF");
    // Without years the save opens no habilitation. A modification accepts this, where a creation
    // is refused with ORA-20114.
    args.insert("fanndebut", "");
    args.insert("fannfin", "");
    QVariantMap surReseaux = args;
    surReseaux.insert("fspnkey", reseaux);
    surReseaux.insert("fspnlibelle", "Reseaux");
    surReseaux.insert("fdiplibelle", "Licence Reseaux");
    QVariantMap surInfo = args;
    surInfo.insert("fspnkey", faculty.speLicenceInfo);
    surInfo.insert("fspnlibelle", "Informatique generale");
    // Both records take their versions here, before either is saved; that makes both stale once
    // the first save has gone through. Moving one of these lines below the save would empty the
    // test of its sense.
    const QVariantMap chargeeSurReseaux = testing_support::avecVersions(*db, "pLmdUpdFdiplomeHabilite", surReseaux);
    const QVariantMap chargeeSurInfo = testing_support::avecVersions(*db, "pLmdUpdFdiplomeHabilite", surInfo);
    ASSERT_TRUE(runner->call("pLmdUpdFdiplomeHabilite", chargeeSurInfo).ok);
    // Compared in full, unlike the other errors of these tests, because the message must name the
    // diploma and tell the user to reload.
    const QString refus = QString::fromUtf8("ORA-20993: Le diplôme LINF a été modifié par un autre utilisateur depuis son chargement : rien n'est "
                                            "enregistré. Rechargez puis enregistrez de nouveau.");
    // The first is the record of the other speciality, which nobody saved; the second is the one
    // just saved, sent again with its old version. Both must be refused.
    for (const QVariantMap& perimee : {chargeeSurReseaux, chargeeSurInfo}) {
        SCOPED_TRACE(perimee.value("fspnlibelle").toString().toStdString());
        EXPECT_EQ(runner->call("pLmdUpdFdiplomeHabilite", perimee).error, refus);
    }
    // Master Physique is the label surInfo kept from creation(), so the first save holds; Licence
    // Reseaux, sent by the refused record, is not there.
    EXPECT_EQ(db->rows("SELECT FDIP_LIBELLE FROM VREL_FORMATION_DIPLOME WHERE FDIP_CODE = 'LINF'"), (QList<QVariantList>{{"Master Physique"}}));
    EXPECT_EQ(db->rows("SELECT FSPN_LIBELLE FROM VREL_FORMATION_SPECIALISATION WHERE FSPN_KEY = ?", {reseaux}), (QList<QVariantList>{{"Reseaux"}}));
    // Loaded again, the record saves.
    EXPECT_TRUE(modifier(surReseaux).ok);
    EXPECT_EQ(db->rows("SELECT FDIP_LIBELLE FROM VREL_FORMATION_DIPLOME WHERE FDIP_CODE = 'LINF'"), (QList<QVariantList>{{"Licence Reseaux"}}));
}

TEST_P(DiplomeProceduresTest, TitleKeyZeroCreatesThenTheKeyChangesAndTheDiplomaFindsIt)
{
    // Key 0 with version 0 asks for a new title; the key and version answered must be sent back in
    // later saves.
    QVariantMap args{{"ftitkey", 0}, {"ftitversion", 0}, {"ftitcode", "DEUG"}, {"fdipcode", "LINF"}, {"fhabniveau", 2},
                     {"fgracode", "L"}, {"ftitlibelle", "DEUG"}, {"ftitterme", ""}, {"ftittype", "I"}};
    const auto a = runner->call("pLmdUpdFtitre", args);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    const QVariant cle = a.outputs.value("ftitkey");
    args.insert("ftitkey", cle);
    args.insert("ftitversion", a.outputs.value("ftitversion"));
    args.insert("ftitlibelle", "DEUG Informatique");
    // A copy at the version of the creation. The next save uses that same version and succeeds,
    // which leaves this copy out of date.
    const QVariantMap autreUtilisateur = args;
    const auto b = runner->call("pLmdUpdFtitre", args);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    // The same key comes back, and the query below, which has no condition, finds one row: the
    // title was changed and no second one was made.
    EXPECT_EQ(b.outputs.value("ftitkey").toLongLong(), cle.toLongLong());
    EXPECT_EQ(db->rows("SELECT FTIT_LIBELLE FROM VREL_FORMATION_TITRE"), (QList<QVariantList>{{"DEUG Informatique"}}));
    // The tab saves on from the version its save answered; another tab loaded before is refused,
    // naming the title, and writes nothing.
    args.insert("ftitversion", b.outputs.value("ftitversion"));
    args.insert("ftitterme", "Bac+2");
    ASSERT_TRUE(runner->call("pLmdUpdFtitre", args).ok);
    // Its version is two saves old. Ancien is a label used nowhere else, so a write would be seen.
    QVariantMap perime = autreUtilisateur;
    perime.insert("ftitlibelle", "Ancien");
    const auto c = runner->call("pLmdUpdFtitre", perime);
    EXPECT_TRUE(c.error.startsWith("ORA-20976") && c.error.contains("DEUG")) << c.error.toStdString();
    EXPECT_EQ(db->rows("SELECT FTIT_LIBELLE, FTIT_TERME FROM VREL_FORMATION_TITRE"), (QList<QVariantList>{{"DEUG Informatique", "Bac+2"}}));

    // Found through any speciality of its diploma.
    KVADataBusOC bus;
    bus.initDataBusWithModel(db.get(), &orvanel::standardProcedures());
    // The condition crosses from the title to the specialities of its diploma. The Licence
    // speciality finds the title although the title was saved with a diploma code and no
    // speciality; the Master one, below, must find nothing.
    const auto titres = bus.fetchArray("VrelFormationTitre", "toVrelFormationSpecialisations.fspnKey = %@ and ftitType = 'I'",
                                       {faculty.speLicenceInfo}, {});
    ASSERT_EQ(titres.size(), 1);
    EXPECT_EQ(titres[0]->valueForKey("ftitKey").toLongLong(), cle.toLongLong());
    EXPECT_TRUE(bus.fetchArray("VrelFormationTitre", "toVrelFormationSpecialisations.fspnKey = %@ and ftitType = 'I'",
                               {faculty.speMasterInfo}, {})
                    .isEmpty());

    // A key that is neither 0 nor known is refused; it does not create a title.
    EXPECT_TRUE(runner->call("pLmdUpdFtitre", {{"ftitkey", cle.toLongLong() + 100}, {"ftitversion", 0}, {"fdipcode", "LINF"}}).error.startsWith("ORA-01403"));
    ASSERT_TRUE(runner->call("pLmdDelFtitre", {{"ftitkey", cle}}).ok);
    // Deleting the same title twice is an error the second time, not a silent success.
    EXPECT_TRUE(runner->call("pLmdDelFtitre", {{"ftitkey", cle}}).error.startsWith("ORA-01403"));
}

// Without floors the jury refuses to open a semester: each year opened gets the mentions'
// default floors, once; a floor already changed is kept.
TEST_P(DiplomeProceduresTest, EachYearOpenedGetsTheDefaultMentionFloorsOnce)
{
    // Seeded before the creation, so that the mentions exist when the years are opened.
    orvanel::seedMentions(*db);
    const auto a = runner->call("pLmdInsFdiplomeHabilite", creation());
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    const QVariant cle = a.outputs.value("fspnkey");
    const QString planchers = "SELECT FANN_KEY, CMEN_KEY, MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE FSPN_KEY = ? ORDER BY FANN_KEY, CMEN_KEY";
    QStringList lus;
    for (const auto& r : db->rows(planchers, {cle}))
        lus << QStringLiteral("%1:%2:%3").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toDouble());
    // Two years of four mentions, so eight floors: "2024:1:10" is mention 1 of 2024 with a floor
    // of 10.
    EXPECT_EQ(lus, (QStringList{"2024:1:10", "2024:2:12", "2024:3:14", "2024:4:16", "2025:1:10", "2025:2:12", "2025:3:14", "2025:4:16"}));

    // One floor is moved from 10 to 11, to tell a kept floor from one written again with its
    // default.
    db->exec("UPDATE VREL_MAQUETTE_MENTION SET MMEN_PLANCHER = 11 WHERE FSPN_KEY = ? AND FANN_KEY = 2024 AND CMEN_KEY = 1", {cle});
    // The same two years are sent again for the speciality just created, so nothing is left to
    // open.
    QVariantMap m = creation();
    m.insert("fdipcode", a.outputs.value("fdipcode"));
    m.insert("fspnkey", cle);
    m.remove("edoccode");
    const auto b = modifier(m);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    // One group per year, so two rows. The next check counts eight floors in all, where a second
    // set would give sixteen, and the last one finds the 11 still in place.
    EXPECT_EQ(db->rows("SELECT FANN_KEY, COUNT(*), MIN(MMEN_PLANCHER) FROM VREL_MAQUETTE_MENTION WHERE FSPN_KEY = ? GROUP BY FANN_KEY ORDER BY FANN_KEY", {cle}).size(), 2);
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_MAQUETTE_MENTION WHERE FSPN_KEY = ?", {cle})[0][0].toInt(), 8);
    EXPECT_EQ(db->rows("SELECT MMEN_PLANCHER FROM VREL_MAQUETTE_MENTION WHERE FSPN_KEY = ? AND FANN_KEY = 2024 AND CMEN_KEY = 1", {cle})[0][0].toDouble(), 11.0);
}

// The backend's name becomes the end of the test's name, so it must keep to the letters and digits
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Backends, DiplomeProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
