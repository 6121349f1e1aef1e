// The procedures of the papers and marks of an examination on each kind of database: the
// anonymity and its seat codes, the printed state, and the marks of the exchange file.
#include "FacultyFixture.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

// Runs the stored procedures for examination papers and marks on a new database per test and reads
// the stored rows back to judge them. The helpers write examinations and seats straight into the
// tables, so a test can start at whatever state it needs, while the changes under test go through
// the runner. The state in EENT_TRAITE ties the procedures together: anonymity takes 0 to 2,
// printing takes 2 or 5 to 3, and importing marks at 3 gives 4. That state also decides how an
// import reads its keys when the caller doesn't say.
class EditionsExamenTest : public ::testing::TestWithParam<QString> {
public:
    std::unique_ptr<database::Database> db;
    // Declared after db because the runner keeps a reference to the database: members are
    // destroyed in reverse order, so the runner goes first.
    std::unique_ptr<database::ProcedureRunner> runner;
    QVariant ec;
    QString ns;

    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        testing_support::loadFacultyFixture(*db);
        // The schema is named differently from one kind of database to another, so the SQL texts
        // below take it through %1 instead of writing it out.
        ns = db->qualifierFor("vrelarite");
        ec = db->insertRow("VrelMaquetteEc", {{"fannKey", 2025}, {"mecCode", "EC1"}});
    }
    qlonglong examen(int traite, const QVariant& cle = {})
    {
        // The mark base of 20 is what makes 21 a refused mark in the import test.
        QVariantMap e = {{"mecKey", ec}, {"fannKey", 2025}, {"eeltCode", "E1"}, {"eentSemestre", 1}, {"eentTraite", traite}, {"eentNoteBase", 20}};
        // Without a key the database assigns one; a test passes its own only to reach the edge of
        // the six-digit seat codes.
        if (cle.isValid())
            e.insert("eentKey", cle);
        return db->insertRow("VrelExamenEntete", e).toLongLong();
    }
    qlonglong siege(qlonglong eent, const QVariant& numero, const char* nom, const char* validite = "O")
    {
        // A null numero makes a seat with no student, as the spare seats are. Validity is "O" for
        // an ordinary seat, "A" for a spare one and "N" for one left out of the anonymity.
        return db->insertRow("VrelInscriptionExamen", {{"eentKey", eent}, {"etudNumero", numero}, {"ieentNom", nom}, {"ieentValidite", validite},
                                                       {"ieentAbsence", 0}, {"idiplNumero", numero}})
            .toLongLong();
    }
    int etat(qlonglong eent)
    {
        // The examination must exist: first() on an empty result is not allowed.
        return db->rows(QStringLiteral("SELECT EENT_TRAITE FROM %1.VREL_EXAMEN_ENTETE WHERE EENT_KEY = ?").arg(ns), {eent}).first()[0].toInt();
    }
    // Seat key -> "mark/absence".
    QMap<qlonglong, QString> notes(qlonglong eent)
    {
        QMap<qlonglong, QString> out;
        // A null mark and an empty one both read as an empty string, so an absent student without
        // a mark gives "/1" on each database.
        for (const auto& r : db->rows(QStringLiteral("SELECT IEENT_KEY, IEENT_NOTE_FORMATEE, IEENT_ABSENCE FROM %1.VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ?").arg(ns),
                                      {eent}))
            out.insert(r[0].toLongLong(), (foundation::isEmptyValue(r[1]) ? QString() : r[1].toString()) + "/" + r[2].toString());
        return out;
    }
    database::CallOutcome anonymer(qlonglong eent, const QVariant& places)
    {
        // A refusal comes back in the outcome with ok false and its error text, not as an
        // exception, so callers must look at ok.
        return runner->call("pLmdInsEanonymat", {{"eentkey", eent}, {"nbenplus", places}});
    }
    database::CallOutcome importer(qlonglong eent, const QString& chaine, int status)
    {
        // No eentanonyme is given here, so the procedure goes by the examination's state: seat
        // keys at 3, student numbers at 2. The version chain is built at call time, from the seats
        // as any earlier import left them.
        return runner->call("pLmdUpdIexamenNotes", {{"eentkey", eent}, {"eentchaine", chaine}, {"eentstatus", status},
                                                    {"versionchaine", testing_support::versionsDesSieges(*db, eent)}});
    }
};

TEST_P(EditionsExamenTest, AnonymityCodesStartWithTheKeyAndTheSpareSeatsAreChecked)
{
    const qlonglong eent = examen(0);
    // BERNARD is inserted before ARNAUD so that the places checked below can't simply follow the
    // order of insertion.
    siege(eent, 2, "BERNARD");
    siege(eent, 1, "ARNAUD");
    siege(eent, 3, "CARON", "N");
    ASSERT_TRUE(anonymer(eent, 3).ok);
    const auto lignes = db->rows(QStringLiteral("SELECT IEENT_NOM, IEENT_PLACE, IEENT_CODE, IEENT_ANONYMAT, IEENT_VALIDITE FROM %1.VREL_INSCRIPTION_EXAMEN "
                                                "WHERE EENT_KEY = ? AND IEENT_VALIDITE <> 'N' ORDER BY IEENT_PLACE").arg(ns), {eent});
    // Two valid seats plus three spare ones make five; CARON, with validity "N", is filtered out
    // by the query.
    ASSERT_EQ(lignes.size(), 5);
    EXPECT_EQ(lignes[0][0], "ARNAUD");
    EXPECT_EQ(lignes[1][0], "BERNARD");
    QSet<QString> codes;
    for (const auto& l : lignes) {
        // The code is the examination key padded with zeros to six digits, followed by the seat's
        // anonymity number: key 42 gives codes starting with 000042.
        EXPECT_EQ(l[2].toString(), QString("%1").arg(eent, 6, 10, QChar('0')) + l[3].toString());
        codes << l[2].toString();
    }
    EXPECT_EQ(codes.size(), 5);
    // The spare seats come after the students, so the last place holds one.
    EXPECT_EQ(lignes[4][4], "A");
    EXPECT_EQ(etat(eent), 2);
    // Made again: the free spare seats are the number asked for.
    ASSERT_TRUE(anonymer(eent, 0).ok);
    // The second call asked for 0 spare seats, so the three made by the first call must be gone,
    // not kept or added to.
    EXPECT_EQ(db->rows(QStringLiteral("SELECT COUNT(*) FROM %1.VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_VALIDITE = 'A'").arg(ns), {eent})
                  .first()[0].toInt(), 0);

    for (const QVariant& faux : {QVariant(-1), QVariant(101)}) {
        const auto r = anonymer(eent, faux);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith("ORA-20882")) << r.error.toStdString();
    }
    // 1000000 has seven digits and can't fit the six-digit prefix; 999999 is the last key that
    // does, and passes even with no seat and no spare.
    const auto grand = anonymer(examen(0, 1000000), 0);
    EXPECT_FALSE(grand.ok);
    EXPECT_TRUE(grand.error.startsWith("ORA-20880")) << grand.error.toStdString();
    EXPECT_TRUE(anonymer(examen(0, 999999), 0).ok);
}

TEST_P(EditionsExamenTest, OnlyAnAnonymousExaminationIsMarkedPrinted)
{
    // Each pair is a starting state and whether printing is allowed from it. A refusal must also
    // leave the state as it was.
    for (const auto& [traite, permis] : {std::pair{0, false}, {1, false}, {2, true}, {3, false}, {4, false}, {5, true}}) {
        const qlonglong eent = examen(traite);
        const auto r = runner->call("pLmdInsEedition", {{"eentkey", eent}, {"eenttraite", 3}});
        EXPECT_EQ(r.ok, permis) << traite << " " << r.error.toStdString();
        EXPECT_EQ(etat(eent), permis ? 3 : traite);
    }
    // State 2 allows printing, so it is the requested target state 4 that is refused here.
    EXPECT_FALSE(runner->call("pLmdInsEedition", {{"eentkey", examen(2)}, {"eenttraite", 4}}).ok);
}

TEST_P(EditionsExamenTest, TheMarksOfTheFileGoToSeatsOrStudentsAllOrNothing)
{
    // At state 3 the file names the seats.
    const qlonglong anonyme = examen(3);
    const qlonglong a = siege(anonyme, 1, "ARNAUD"), b = siege(anonyme, 2, "BERNARD"), r = siege(anonyme, QVariant(), "", "A");
    // A line is key$mark, two dollar signs separate lines and at least three end the chain. The
    // words Absent and Justifie stand in place of a mark and set absence 1 and 2.
    auto ok = importer(anonyme, QString("%1$12,5$$%2$Absent$$%3$Justifie$$$$$$").arg(a).arg(b).arg(r), 1);
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(notes(anonyme), (QMap<qlonglong, QString>{{a, "12,5/0"}, {b, "/1"}, {r, "/2"}}));
    EXPECT_EQ(etat(anonyme), 4);

    // Otherwise the student numbers; status 0 keeps what the file leaves empty.
    const qlonglong nomme = examen(2);
    const qlonglong c = siege(nomme, 31, "CARON"), d = siege(nomme, 32, "DUMAS");
    ASSERT_TRUE(importer(nomme, "31$15$$32$8$$$", 1).ok);
    // Student 31 has an empty mark and keeps 15 under status 0, while 32 goes from 8 to 9,5.
    ASSERT_TRUE(importer(nomme, "31$$$32$9,5$$$", 0).ok);
    EXPECT_EQ(notes(nomme), (QMap<qlonglong, QString>{{c, "15/0"}, {d, "9,5/0"}}));
    // Under status 1 a student the file doesn't mention loses the mark too: 31 is missing here and
    // ends with "/0".
    ASSERT_TRUE(importer(nomme, "32$10$$$", 1).ok);
    EXPECT_EQ(notes(nomme), (QMap<qlonglong, QString>{{c, "/0"}, {d, "10/0"}}));

    // One bad item and nothing is written; nor is anything by a chain of no line of marks, which
    // would clear every mark and call the marks recovered.
    const auto avant = notes(nomme);
    // In turn: an unknown student after a good line, a mark above the base, a negative one, a word
    // that isn't a mark, a chain cut short of its ending, and two chains with no line. The first
    // shows that the good line for 31 is not kept either.
    for (const QString& faux : {QString("31$12$$99$12$$$"), QString("31$21$$$"), QString("31$-1$$$"), QString("31$abs$$$"), QString("31$12$$"),
                                QString("$"), QString("$$$$$")}) {
        EXPECT_FALSE(importer(nomme, faux, 1).ok) << faux.toStdString();
        EXPECT_EQ(notes(nomme), avant);
    }
    // A fresh examination at state 2, so that a refused import moving the state on to 4 would be
    // seen.
    const qlonglong neuf = examen(2);
    siege(neuf, 33, "ESNAULT");
    EXPECT_EQ(importer(neuf, "$", 1).error, "ORA-20889: Aucune ligne de notes : rien à importer");
    EXPECT_EQ(etat(neuf), 2);
}

TEST_P(EditionsExamenTest, AnIncidentStaysAndTheFileSaysWhetherItNamesSeatsOrStudents)
{
    // A seat key that is also another student's number: read as what the caller says it is.
    const qlonglong eent = examen(3);
    const qlonglong a = siege(eent, 1001, "ARNAUD"), b = siege(eent, 1002, "BERNARD");
    // This student's number equals ARNAUD's seat key, so the same value in a chain can mean either
    // seat and only eentanonyme settles which.
    const qlonglong autre = siege(eent, a, "AUTRE");
    // Absence 3 is the incident. It is set directly in the table along with a mark of 8, in both
    // its numeric and its formatted column.
    db->exec(QStringLiteral("UPDATE %1.VREL_INSCRIPTION_EXAMEN SET IEENT_ABSENCE = 3, IEENT_NOTE_DEFINITIVE = 8, IEENT_NOTE_FORMATEE = '8' WHERE IEENT_KEY = ?").arg(ns), {b});
    const QString anonymeChaine = QString("%1$12$$%2$$$$").arg(a).arg(b);
    ASSERT_TRUE(runner->call("pLmdUpdIexamenNotes", {{"eentkey", eent}, {"eentchaine", anonymeChaine}, {"eentstatus", 1}, {"eentanonyme", 1}, {"versionchaine", testing_support::versionsDesSieges(*db, eent)}}).ok);
    EXPECT_EQ(notes(eent), (QMap<qlonglong, QString>{{a, "12/0"}, {b, "8/3"}, {autre, "/0"}})) << "the incident keeps its mark";
    ASSERT_EQ(etat(eent), 4);
    // Again at state 4: still seat keys, not the student numbers they look like.
    ASSERT_TRUE(runner->call("pLmdUpdIexamenNotes", {{"eentkey", eent}, {"eentchaine", anonymeChaine}, {"eentstatus", 1}, {"eentanonyme", 1}, {"versionchaine", testing_support::versionsDesSieges(*db, eent)}}).ok);
    EXPECT_EQ(notes(eent), (QMap<qlonglong, QString>{{a, "12/0"}, {b, "8/3"}, {autre, "/0"}}));
    // A mark in the file for the incident is taken; the incident stays.
    ASSERT_TRUE(runner->call("pLmdUpdIexamenNotes", {{"eentkey", eent}, {"eentchaine", QString("%1$9,5$$$").arg(b)}, {"eentstatus", 0}, {"eentanonyme", 1}, {"versionchaine", testing_support::versionsDesSieges(*db, eent)}}).ok);
    // The mark changes from 8 to 9,5 while absence stays 3, where an ordinary seat given a mark
    // reads 0.
    EXPECT_EQ(notes(eent).value(b), "9,5/3");
    // Named: the student numbers.
    ASSERT_TRUE(runner->call("pLmdUpdIexamenNotes", {{"eentkey", eent}, {"eentchaine", QString("%1$15$$$").arg(a)}, {"eentstatus", 0}, {"eentanonyme", 0}, {"versionchaine", testing_support::versionsDesSieges(*db, eent)}}).ok);
    // The same value now reaches AUTRE by student number; ARNAUD, whose seat key it is, keeps 12
    // because status 0 leaves unmentioned seats alone.
    EXPECT_EQ(notes(eent).value(autre), "15/0");
    EXPECT_EQ(notes(eent).value(a), "12/0");
}

TEST_P(EditionsExamenTest, AMarkIsStoredAsTypedOrRefusedTheSameOnEveryDatabase)
{
    const qlonglong eent = examen(2);
    const qlonglong c = siege(eent, 31, "CARON"), d = siege(eent, 32, "DUMAS");
    ASSERT_TRUE(importer(eent, "31$12,35$$32$9,99$$$", 1).ok);
    EXPECT_EQ(notes(eent), (QMap<qlonglong, QString>{{c, "12,35/0"}, {d, "9,99/0"}}));
    // Reads the numeric column with three decimals, one more than a mark may have, so that a value
    // rounded or stored inexactly would show.
    const auto definitives = [&] {
        QStringList out;
        for (const auto& r : db->rows(QStringLiteral("SELECT IEENT_NOTE_DEFINITIVE FROM %1.VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? ORDER BY IEENT_KEY").arg(ns), {eent}))
            out << QString::number(r[0].toDouble(), 'f', 3);
        return out;
    };
    EXPECT_EQ(definitives(), (QStringList{"12.350", "9.990"}));
    const auto avant = notes(eent);
    // Each chain has its own refusal code, so the test also proves that it is refused for the
    // expected reason. The second writes its decimals with a point, and is still refused for
    // having three.
    const struct { const char* chaine; const char* code; } refus[] = {
        {"31$12,345$$$", "ORA-20886"},  // three decimals
        {"31$9.995$$$", "ORA-20886"},
        {"31$12$$31$13$$$", "ORA-20887"}, // one student twice
        {"31$12$14$$", "ORA-20888"},     // a second mark
    };
    for (const auto& r : refus) {
        const auto out = importer(eent, r.chaine, 1);
        EXPECT_FALSE(out.ok) << r.chaine;
        EXPECT_TRUE(out.error.startsWith(r.code)) << out.error.toStdString();
        EXPECT_EQ(notes(eent), avant) << r.chaine;
    }
    // The marks sheet and the seat change refuse them too.
    const auto saisie = runner->call("pLmdUpdIexamenSaisie", {{"eentkey", eent}, {"eentchaine", QString("%1$0$12,345$$").arg(c)},
                                                              {"versionchaine", testing_support::versionsDesSieges(*db, eent)}});
    EXPECT_TRUE(saisie.error.startsWith("ORA-20871")) << saisie.error.toStdString();
    const auto siegeSeul = runner->call("pLmdUpdIexamen", {{"ieentkey", c}, {"ieentnote", "9,995"}, {"ieentabsence", 0},
                                                          {"ieentversion", testing_support::versionDuSiege(*db, c)}});
    EXPECT_TRUE(siegeSeul.error.startsWith("ORA-20871")) << siegeSeul.error.toStdString();
    EXPECT_EQ(notes(eent), avant);
    // Both the formatted and the numeric marks are compared, since a refused entry must leave
    // neither column changed.
    EXPECT_EQ(definitives(), (QStringList{"12.350", "9.990"}));
}

// Each test runs once per database kind, and the kind's name becomes the test's suffix, so it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, EditionsExamenTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
