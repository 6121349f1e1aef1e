// The C2I procedures on each database: certificates with their unique code and the refusal of
// deleting one that a year uses, the settings written once per year with their marks checked and
// the parts beyond the number of parts emptied, juries with their parity's wording, the tree
// whose parents must exist, and the contents of the parts attached once and detached. Each call
// sends what a window that has just loaded would; a save loaded before another user's is refused.
#include "FacultyFixture.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Runs the certificate procedures against a fresh database for each test, once per backend name
// received as the test parameter. SetUp builds the database, then the runner on it, then the
// certificate C2I-1 through that runner, so its steps can't be reordered. The helpers fill in a
// full set of accepted arguments and pass through appeler, which adds the row versions as they
// stand at that moment. Tests then check the error code at the start of the message and read the
// tables back as text. The stale-save test instead prepares its arguments early and calls the
// runner itself.
class C2iProceduresTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        certificat = nouveau("C2I-1");
    }
    // The versions are looked up during the call itself, so a save made through here counts as
    // freshly loaded, even right after another save of the same row. A test that needs an outdated
    // save must not use it.
    database::CallOutcome appeler(const char* procedure, const QVariantMap& a)
    {
        return runner->call(QLatin1String(procedure), testing_support::avecVersions(*db, QLatin1String(procedure), a));
    }
    // Inserts with key 0 and returns the key the procedure hands back in its outputs. The label,
    // level and abbreviation are fixed, so a test that reads them back knows what was stored.
    qlonglong nouveau(const char* code)
    {
        const auto r = appeler("pLmdInsC2iEntete", {{"c2iekey", 0}, {"c2iecode", code}, {"c2ielibelle", "Certificat informatique et internet"},
                                                    {"c2ieniveau", "1"}, {"c2ieabreviation", "C2i"}});
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so don't
        // compile in a function that returns one. After a failure the code goes on, and a missing
        // output key converts to 0.
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.outputs.value("c2iekey").toLongLong();
    }
    // A key of 0 inserts and any other key updates that row, with the same arguments for both. An
    // empty pere makes a root of the tree; otherwise pere is the parent's code, not its key.
    database::CallOutcome competence(const char* code, const char* pere, qlonglong cle = 0, const char* type = "T")
    {
        return appeler(cle ? "pLmdUpdC2iCompetence" : "pLmdInsC2iCompetence",
                       {{"c2iokey", cle}, {"c2iocode", code}, {"c2iolibelle", "Libelle"}, {"c2iotype", type}, {"c2iopere", pere},
                        {"c2iodescriptif", ""}, {"c2iekey", certificat}, {"fannkey", 2025}});
    }
    // Saves settings for certificat in 2025, starting from values that are accepted as they stand.
    // Marks are sent as typed text with a decimal comma, such as "12,5".
    database::CallOutcome constantes(const QVariantMap& autres)
    {
        QVariantMap a{{"c2ickey", 0}, {"c2iekey", certificat}, {"c2icniveau", 2}, {"c2ictype", 0}, {"n1contrainte", 1}, {"n2contrainte", 0},
                      {"n3contrainte", 1}, {"n1obtention", "10"}, {"n2obtention", "12,5"}, {"n3obtention", "8"}, {"moyenne", "10"}, {"fannkey", 2025}};
        // Inserting a map into a QVariantMap replaces the value of a key already there, so the
        // caller's entries win: passing moyenne "-1" overwrites "10" and leaves the other defaults
        // alone.
        a.insert(autres);
        return appeler("pLmdInsC2iConstantes", a);
    }
    // Gives one string per row with the columns joined by "|". An empty column leaves nothing
    // between its bars, so "C2I-2||2|" is a row whose second and fourth columns are empty.
    QStringList lignes(const QString& sql, const QVariantList& binds = {}) { return testing_support::rowsAsText(*db, sql, binds); }
    // Writes the row straight into the table, without a procedure, and uses the code as its label
    // too. The year is 2025, like that of the other helpers, so the attachments made for that year
    // can find it.
    qlonglong ec(const char* code)
    {
        return db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", code}, {"mecLibelle", code}}).toLongLong();
    }

    // Declared before runner on purpose: members are destroyed in reverse order, so the runner
    // goes while the database it was built on still exists.
    std::unique_ptr<database::Database> db;
    testing_support::Faculty faculty;
    std::unique_ptr<database::ProcedureRunner> runner;
    // Key of C2I-1, set at the end of SetUp. competence and constantes send it by default.
    qlonglong certificat = 0;
};

TEST_P(C2iProceduresTest, CertificatesHaveAUniqueCodeAndOneThatAYearUsesIsNotDeleted)
{
    EXPECT_GT(certificat, 0);
    const auto double_ = appeler("pLmdInsC2iEntete", {{"c2iekey", 0}, {"c2iecode", "C2I-1"}});
    EXPECT_TRUE(double_.error.startsWith("ORA-20703")) << double_.error.toStdString();
    // A code made of a single space is refused as missing, with a different error from the
    // duplicate above.
    EXPECT_TRUE(appeler("pLmdInsC2iEntete", {{"c2iekey", 0}, {"c2iecode", " "}}).error.startsWith("ORA-20702"));
    const qlonglong autre = nouveau("C2I-2");
    // The update leaves out the abbreviation, and the row read back has none although nouveau
    // stored "C2i": an omitted argument empties its column instead of keeping the old value. The
    // empty label is cleared as well.
    ASSERT_TRUE(appeler("pLmdUpdC2iEntete", {{"c2iekey", autre}, {"c2iecode", "C2I-2"}, {"c2ielibelle", ""}, {"c2ieniveau", "2"}}).ok);
    EXPECT_EQ(lignes("SELECT C2IE_CODE, C2IE_LIBELLE, C2IE_NIVEAU, C2IE_ABREVIATION FROM VREL_C2I_ENTETE WHERE C2IE_KEY = ?", {autre}),
              QStringList{"C2I-2||2|"});

    // Each kind of yearly row keeps its certificate, with the procedure's own message.
    ASSERT_TRUE(appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", autre}, {"c2ijparitejury", 1}, {"c2ijdatejury", QDate(2026, 1, 20)}, {"fannkey", 2025}}).ok);
    ASSERT_TRUE(constantes({}).ok);
    // autre is held by a jury alone and certificat by settings alone, so each refusal shows that
    // one kind of yearly row is enough to block the deletion.
    for (qlonglong cle : {autre, certificat}) {
        const auto refus = appeler("pLmdDelC2iEntete", {{"c2iekey", cle}});
        EXPECT_TRUE(refus.error.startsWith("ORA-20704: Ce certificat est utilise par des annees")) << refus.error.toStdString();
    }
    // Without yearly rows the deletion goes through. The list read afterwards also shows that the
    // two refused certificates are still stored.
    const qlonglong libre = nouveau("C2I-3");
    EXPECT_TRUE(appeler("pLmdDelC2iEntete", {{"c2iekey", libre}}).ok);
    EXPECT_EQ(lignes("SELECT C2IE_CODE FROM VREL_C2I_ENTETE ORDER BY C2IE_CODE"), (QStringList{"C2I-1", "C2I-2"}));
}

TEST_P(C2iProceduresTest, SettingsAreOneRowPerYearTheirMarksCheckedAndPartsBeyondTheCountEmptied)
{
    const auto premier = constantes({});
    ASSERT_TRUE(premier.ok) << premier.error.toStdString();
    // Sends c2ickey 0 again, as the first call did, yet must come back with the same key: the
    // certificate and year decide which row is written. With one part instead of two, the values
    // still sent for parts 2 and 3 must not be kept.
    const auto second = constantes({{"c2icniveau", 1}, {"c2ictype", 1}, {"moyenne", "11,25"}});
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_EQ(premier.outputs.value("c2ickey"), second.outputs.value("c2ickey"));
    const auto r = db->rows("SELECT C2IC_TYPE, C2IC_NB_NIVEAU, C2IC_NIVEAU1_CONTRAINTE, C2IC_NIVEAU1_OBTENTION, C2IC_NIVEAU2_CONTRAINTE, "
                            "C2IC_NIVEAU2_OBTENTION, C2IC_NIVEAU3_OBTENTION, C2IC_MOYENNE_OBTENTION FROM VREL_C2I_CONSTANTES");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toInt(), 1);
    EXPECT_EQ(r[0][1].toInt(), 1);
    EXPECT_EQ(r[0][2].toInt(), 1);
    EXPECT_DOUBLE_EQ(r[0][3].toDouble(), 10.0);
    // Tested for emptiness because toInt gives 0 for an empty value too. The call sent
    // n2contrainte as 0, so comparing with 0 would pass even if the value had been stored.
    EXPECT_TRUE(foundation::isEmptyValue(r[0][4]));
    EXPECT_TRUE(foundation::isEmptyValue(r[0][5]));
    EXPECT_TRUE(foundation::isEmptyValue(r[0][6]));
    EXPECT_DOUBLE_EQ(r[0][7].toDouble(), 11.25);

    struct Cas {
        QVariantMap arguments;
        const char* code;
    };
    // The marks fail for being too high, negative, or having three decimals, where "11,25" with
    // two was accepted above. The other cases are a fourth part, a type other than the 0 and 1
    // used above, no certificate and no year.
    for (const Cas& k : {Cas{{{"n1obtention", "20,5"}}, "ORA-20705"}, Cas{{{"moyenne", "-1"}}, "ORA-20705"}, Cas{{{"moyenne", "10,125"}}, "ORA-20705"},
                         Cas{{{"c2icniveau", 4}}, "ORA-20706"}, Cas{{{"c2ictype", 2}}, "ORA-20707"}, Cas{{{"c2iekey", 0}}, "ORA-20700"},
                         Cas{{{"fannkey", QVariant()}}, "ORA-20701"}}) {
        // Each case changes one argument of a call that succeeds with its defaults, so the refusal
        // can come from that argument alone.
        const auto refus = constantes(k.arguments);
        EXPECT_TRUE(refus.error.startsWith(k.code)) << refus.error.toStdString();
    }
}

TEST_P(C2iProceduresTest, JuriesCarryTheWordingOfTheirParity)
{
    const auto impair = appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", certificat}, {"c2ijparitejury", 1}, {"c2ijdatejury", QDate(2026, 1, 20)}, {"fannkey", 2025}});
    ASSERT_TRUE(impair.ok) << impair.error.toStdString();
    const qlonglong cle = impair.outputs.value("c2ijkey").toLongLong();
    // A jury may be saved without a date.
    ASSERT_TRUE(appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", certificat}, {"c2ijparitejury", 0}, {"c2ijdatejury", QVariant()}, {"fannkey", 2025}}).ok);
    // The calls send the number alone; the wording in C2IJ_PARITE is written by the procedure, 0
    // giving Pair and 1 giving Impair.
    EXPECT_EQ(lignes("SELECT C2IJ_PARITE_JURY, C2IJ_PARITE FROM VREL_C2I_JURY ORDER BY C2IJ_PARITE_JURY"), (QStringList{"0|Pair", "1|Impair"}));
    // Moving this jury from parity 1 to 0 must rewrite its wording too. It also leaves two Pair
    // juries for the same certificate and year, which is accepted.
    ASSERT_TRUE(appeler("pLmdUpdC2iJury", {{"c2ijkey", cle}, {"c2iekey", certificat}, {"c2ijparitejury", 0}, {"c2ijdatejury", QDate(2026, 6, 30)}, {"fannkey", 2025}}).ok);
    EXPECT_EQ(lignes("SELECT C2IJ_PARITE FROM VREL_C2I_JURY WHERE C2IJ_KEY = ?", {cle}), QStringList{"Pair"});
    EXPECT_TRUE(appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", certificat}, {"c2ijparitejury", 2}, {"fannkey", 2025}}).error.startsWith("ORA-20709"));
    EXPECT_TRUE(appeler("pLmdDelC2iJury", {{"c2ijkey", cle}}).ok);
    // Deleting the same key again is an error, not a silent success.
    EXPECT_TRUE(appeler("pLmdDelC2iJury", {{"c2ijkey", cle}}).error.startsWith("ORA-20710"));
}

TEST_P(C2iProceduresTest, TheTreeNeedsItsParentsAndKeepsThemWhenACodeChanges)
{
    const auto racine = competence("D1", "");
    ASSERT_TRUE(racine.ok) << racine.error.toStdString();
    const auto orphelin = competence("D1.1", "D9");
    EXPECT_TRUE(orphelin.error.startsWith("ORA-20714: Le pere D9 n'est pas une competence")) << orphelin.error.toStdString();
    // A competence can't be its own parent on insertion, since D2 doesn't exist yet when its
    // parent is looked for.
    EXPECT_TRUE(competence("D2", "D2").error.startsWith("ORA-20714"));
    EXPECT_TRUE(competence("D1", "").error.startsWith("ORA-20713"));
    EXPECT_TRUE(competence("D3", "", 0, "X").error.startsWith("ORA-20712"));
    const auto fils = competence("D1.1", "D1", 0, "P");
    ASSERT_TRUE(fils.ok) << fils.error.toStdString();
    // An empty description and parent are stored as nothing.
    EXPECT_EQ(lignes("SELECT C2IO_CODE, C2IO_TYPE, C2IO_PERE, C2IO_DESCRIPTIF FROM VREL_C2I_COMPETENCE ORDER BY C2IO_CODE"),
              (QStringList{"D1|T||", "D1.1|P|D1|"}));

    const qlonglong d1 = racine.outputs.value("c2iokey").toLongLong();
    // Renames D1 to DA under the same key. Children hold their parent's code as text, so the row
    // of D1.1 has to be rewritten from D1 to DA or it would point to a code that no longer exists.
    ASSERT_TRUE(competence("DA", "", d1).ok);
    EXPECT_EQ(lignes("SELECT C2IO_CODE, C2IO_PERE FROM VREL_C2I_COMPETENCE ORDER BY C2IO_CODE"), (QStringList{"D1.1|DA", "DA|"}));
    // d1 is still the key of the renamed row, and D1.1 still names it as parent, so it can't be
    // deleted.
    const auto parent = appeler("pLmdDelC2iCompetence", {{"c2iokey", d1}});
    EXPECT_TRUE(parent.error.startsWith("ORA-20717")) << parent.error.toStdString();
}

TEST_P(C2iProceduresTest, PartContentsAreAttachedOnceDetachedAndKeepTheirCompetence)
{
    const qlonglong ec1 = ec("EC-INFO1");
    const auto c = competence("D1", "");
    ASSERT_TRUE(c.ok);
    const qlonglong d1 = c.outputs.value("c2iokey").toLongLong();
    // The second pass attaches what is already attached. It must succeed and add nothing, which
    // the single row expected from each table below confirms.
    for (int fois = 0; fois < 2; ++fois) {
        const auto a = appeler("pLmdUpdC2iRepartEc", {{"meckey", ec1}, {"c2iekey", certificat}, {"etat", "O"}, {"c2ireniveau", 2}, {"fannkey", 2025}});
        ASSERT_TRUE(a.ok) << a.error.toStdString();
        // No certificate is sent here, yet the stored row carries one: it is taken from the
        // competence.
        ASSERT_TRUE(appeler("pLmdUpdC2iRepartComp", {{"c2iokey", d1}, {"etat", "O"}, {"c2ircniveau", 3}, {"fannkey", 2025}}).ok);
    }
    EXPECT_EQ(lignes("SELECT C2IE_KEY, C2IRE_NIVEAU, MEC_KEY FROM VREL_C2I_REPART_EC"), QStringList{QStringLiteral("%1|2|%2").arg(certificat).arg(ec1)});
    EXPECT_EQ(lignes("SELECT C2IE_KEY, C2IRC_NIVEAU FROM VREL_C2I_REPART_COMPETENCE"), QStringList{QStringLiteral("%1|3").arg(certificat)});
    EXPECT_TRUE(appeler("pLmdUpdC2iRepartEc", {{"meckey", 999999}, {"c2iekey", certificat}, {"etat", "O"}, {"c2ireniveau", 1}, {"fannkey", 2025}})
                    .error.startsWith("ORA-20720"));
    // Part 4 is refused, while parts 2 and 3 were accepted above.
    EXPECT_TRUE(appeler("pLmdUpdC2iRepartEc", {{"meckey", ec1}, {"c2iekey", certificat}, {"etat", "O"}, {"c2ireniveau", 4}, {"fannkey", 2025}})
                    .error.startsWith("ORA-20718"));

    // A competence attached to a part stays.
    const auto refus = appeler("pLmdDelC2iCompetence", {{"c2iokey", d1}});
    EXPECT_TRUE(refus.error.startsWith("ORA-20716: Cette competence est attachee a un niveau")) << refus.error.toStdString();
    // State "N" detaches what "O" attached. This has to come before the last deletion, which
    // succeeds only once the competence is attached to no part.
    ASSERT_TRUE(appeler("pLmdUpdC2iRepartComp", {{"c2iokey", d1}, {"etat", "N"}, {"c2ircniveau", 3}, {"fannkey", 2025}}).ok);
    ASSERT_TRUE(appeler("pLmdUpdC2iRepartEc", {{"meckey", ec1}, {"c2iekey", certificat}, {"etat", "N"}, {"c2ireniveau", 2}, {"fannkey", 2025}}).ok);
    EXPECT_TRUE(lignes("SELECT * FROM VREL_C2I_REPART_EC").isEmpty());
    EXPECT_TRUE(appeler("pLmdDelC2iCompetence", {{"c2iokey", d1}}).ok);
}

// The first user's windows load, then another user saves the same rows: each of the first user's
// saves is refused naming what it writes, and writes nothing. Settings made since a window loaded
// none, a child whose parent's code was changed since and a link already taken off included.
TEST_P(C2iProceduresTest, ASaveLoadedBeforeAnotherUsersIsRefusedAndWritesNothing)
{
    // Sets up a row for each save to come except the settings, which are left out so that the
    // first user's window loads none.
    const qlonglong ec1 = ec("EC-INFO1");
    const qlonglong d1 = competence("D1", "").outputs.value("c2iokey").toLongLong();
    const qlonglong d11 = competence("D1.1", "D1", 0, "P").outputs.value("c2iokey").toLongLong();
    const auto j = appeler("pLmdInsC2iJury", {{"c2ijkey", 0}, {"c2iekey", certificat}, {"c2ijparitejury", 1}, {"c2ijdatejury", QDate(2026, 1, 20)}, {"fannkey", 2025}});
    ASSERT_TRUE(j.ok) << j.error.toStdString();
    const qlonglong jury = j.outputs.value("c2ijkey").toLongLong();
    ASSERT_TRUE(appeler("pLmdUpdC2iRepartEc", {{"meckey", ec1}, {"c2iekey", certificat}, {"etat", "O"}, {"c2ireniveau", 2}, {"fannkey", 2025}}).ok);
    ASSERT_TRUE(appeler("pLmdUpdC2iRepartComp", {{"c2iokey", d1}, {"etat", "O"}, {"c2ircniveau", 3}, {"fannkey", 2025}}).ok);

    // One procedure with both users' arguments. refus is the whole expected message, not just its
    // code, because the name it gives the row is part of what is tested.
    struct Sauvegarde {
        const char* procedure;
        QVariantMap premier; // what the first user types
        QVariantMap autre;   // what the other user saves before
        QString refus;
    };
    const QString suite = QString::fromUtf8(" par un autre utilisateur depuis son chargement : rien n'est enregistré. Rechargez puis enregistrez de nouveau.");
    // Both users send these same values, and the first is still refused: what counts is that the
    // row was written since the loading, not whether the values differ.
    const QVariantMap reglages{{"c2ickey", 0}, {"c2iekey", certificat}, {"c2icniveau", 1}, {"c2ictype", 0}, {"moyenne", "10"}, {"fannkey", 2025}};
    const QVariantMap ecHors{{"meckey", ec1}, {"c2iekey", certificat}, {"etat", "N"}, {"c2ireniveau", 2}, {"fannkey", 2025}};
    const QVariantMap competenceHors{{"c2iokey", d1}, {"etat", "N"}, {"c2ircniveau", 3}, {"fannkey", 2025}};
    // The order matters, because the other user's saves run from top to bottom and the messages
    // use the names stored at the end. The first entry renames the certificate, so the settings
    // message says C2I-N1, and the competence entry renames D1, so the last message says DA.
    const Sauvegarde sauvegardes[] = {
        {"pLmdUpdC2iEntete", {{"c2iekey", certificat}, {"c2iecode", "C2I-1"}, {"c2ielibelle", "Premier"}},
         {{"c2iekey", certificat}, {"c2iecode", "C2I-N1"}, {"c2ielibelle", "Autre"}}, "ORA-20980: Le certificat C2I-N1 a été modifié" + suite},
        // Loaded with none, made by the other user since.
        {"pLmdInsC2iConstantes", reglages, reglages,
         QString::fromUtf8("ORA-20981: Les constantes de l'année du certificat C2I-N1 ont été modifiées par un autre utilisateur depuis leur chargement : "
                           "rien n'est enregistré. Rechargez puis enregistrez de nouveau.")},
        {"pLmdUpdC2iJury", {{"c2ijkey", jury}, {"c2iekey", certificat}, {"c2ijparitejury", 1}, {"c2ijdatejury", QDate(2026, 9, 1)}, {"fannkey", 2025}},
         {{"c2ijkey", jury}, {"c2iekey", certificat}, {"c2ijparitejury", 0}, {"c2ijdatejury", QDate(2026, 6, 30)}, {"fannkey", 2025}},
         "ORA-20982: Le jury Pair du 30/06/2026 a été modifié" + suite},
        // The other user renames the parent, and so writes the child's parent anew.
        {"pLmdUpdC2iCompetence",
         {{"c2iokey", d11}, {"c2iocode", "D1.1"}, {"c2iolibelle", "Chercher"}, {"c2iotype", "P"}, {"c2iopere", "D1"}, {"c2iekey", certificat}, {"fannkey", 2025}},
         {{"c2iokey", d1}, {"c2iocode", "DA"}, {"c2iolibelle", "Culture"}, {"c2iotype", "T"}, {"c2iopere", ""}, {"c2iekey", certificat}, {"fannkey", 2025}},
         QString::fromUtf8("ORA-20983: La compétence D1.1 a été modifiée") + suite},
        {"pLmdUpdC2iRepartEc", ecHors, ecHors, QString::fromUtf8("ORA-20984: L'E.C. EC-INFO1 a été retiré du niveau 2") + suite},
        {"pLmdUpdC2iRepartComp", competenceHors, competenceHors, QString::fromUtf8("ORA-20984: La compétence DA a été retirée du niveau 3") + suite},
    };
    // Both users' windows load now; the other user saves first.
    QList<QVariantMap> charges;
    // Every set of versions is taken before the first save below. Taking them inside the next loop
    // would pick up changes already made by the other user. charges keeps the order of
    // sauvegardes, so one index serves both.
    for (const Sauvegarde& s : sauvegardes)
        charges << testing_support::avecVersions(*db, QLatin1String(s.procedure), s.premier);
    for (const Sauvegarde& s : sauvegardes) {
        const auto r = appeler(s.procedure, s.autre);
        ASSERT_TRUE(r.ok) << s.procedure << ": " << r.error.toStdString();
    }
    // Reads all columns of the six tables the procedures write to. The rows are sorted because a
    // SELECT without ORDER BY promises no order, and two readings of the same data could otherwise
    // differ.
    const auto etat = [this] {
        QStringList tout;
        for (const char* table : {"VREL_C2I_ENTETE", "VREL_C2I_CONSTANTES", "VREL_C2I_JURY", "VREL_C2I_COMPETENCE", "VREL_C2I_REPART_EC", "VREL_C2I_REPART_COMPETENCE"})
            tout << lignes(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        tout.sort();
        return tout;
    };
    // Taken after the other user's saves, so it holds exactly what the refused saves must leave in
    // place.
    const QStringList stocke = etat();
    for (int i = 0; i < charges.size(); ++i) {
        // Goes to the runner directly with the versions taken earlier; appeler would look them up
        // again and the save would no longer be outdated.
        const auto r = runner->call(QLatin1String(sauvegardes[i].procedure), charges[i]);
        EXPECT_EQ(r.error, sauvegardes[i].refus) << sauvegardes[i].procedure;
        // Compared after each refusal and not once at the end, so the first failure names the
        // procedure that wrote.
        EXPECT_EQ(etat(), stocke) << sauvegardes[i].procedure << " wrote though refused";
    }
}

// Makes one run of every test above for each name in backends(); SetUp receives that name through
// GetParam.
INSTANTIATE_TEST_SUITE_P(Backends, C2iProceduresTest, ::testing::ValuesIn(testing_support::backends()));

} // namespace
