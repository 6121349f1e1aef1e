// The supplements' work rows on each kind of database: units, elements or semesters of the chosen
// students with their credits, one student by his number, the years of registration beside them;
// two programs of one login keep their rows apart, and a track is required.
#include "FacultyFixture.h"
#include "KVADataBusOC.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace {

// Runs each test on every backend returned by testing_support::backends(); GetParam() is the
// backend's name. The procedure is called through the bus as a window would do it, and its rows
// are read back through the print view.
class SupplementTravailProceduresTest : public ::testing::TestWithParam<QString>, public MaquetteBilan {
public:
    // Declared before bus, which is given its raw pointer: members are destroyed in reverse order,
    // so the database outlives the bus.
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    testing_support::Faculty faculty;
    // An alert nobody announced with expect becomes a test failure showing its text.
    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    int an = 0;

    void SetUp() override
    {
        // The order matters: the schema first, then the faculty rows, then the models loaded by
        // charger, whose keys the registrations below refer to.
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        charger(*db, faculty);
        an = faculty.anneeCourante;
        bus.initDataBusWithModel(db.get(), &orvanel::standardProcedures());
        const qlonglong mrec = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC").value(0).value(0).toLongLong();
        // Both students get the same unit and the same element, so a request gives one row per
        // student and the expected lists stay short.
        for (int numero : {101, 102}) {
            const qlonglong i = inscrireAuSemestre1(*db, faculty, numero, numero == 101 ? "MARTIN" : "BERNARD");
            db->insertRow("VrelInscriptionUe", {{"idiplNumero", i}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1}});
            db->insertRow("VrelInscriptionEc", {{"idiplNumero", i}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrueUe1}, {"imrecSemestre", 1}});
        }
    }
    // ue and ec choose what is written: ue = 1 the units, a non-zero ec the elements, both 0 the
    // semester. An etudiant left out stays an invalid QVariant, which means all the students of
    // the track.
    QVariantMap arguments(const char* session, int ue, int ec, const QVariant& etudiant = {})
    {
        // The login key 7 is also the one lignes reads back; changing it here alone would make
        // every list empty.
        return {{"dlogkey", 7},        {"xsupsession", session}, {"fannkey", an},         {"fspnkey", faculty.speLicenceInfo},
                {"idiplanneesuivie", 1}, {"etudnumero", etudiant}, {"mrsemkey", QString::number(mrs2)},
                {"mparkey", QString::number(general)}, {"cpays", "FR"}, {"clangue", "FR"}, {"xsupue", ue}, {"xsupec", ec}};
    }
    bool appeler(const QVariantMap& a) { return bus.executerProcedure(QStringLiteral("pLmdInsXsupplement"), a); }
    // "student:code:title:credits" of a session's rows, in the print order.
    QStringList lignes(const char* session)
    {
        QStringList l;
        // Sorted by student then code, so that the lists can be compared as they are. Credits pass
        // through a double to be written alike on each backend: 6 or 6.00 both give "6".
        for (const auto& r : bus.fetchArray("VVrelPrintSupplement", "dlogKey = %d and xsupSession = %@", {7, session},
                                            {orm::SortOrdering::ascending("etudNumero"), orm::SortOrdering::ascending("mueCode")}))
            l << QStringLiteral("%1:%2:%3:%4").arg(foundation::displayText(r->valueForKey("etudNumero")), foundation::displayText(r->valueForKey("mueCodeModifie")),
                                                   foundation::displayText(r->valueForKey("mueLibelle")), QString::number(r->valueForKey("msemPoints1").toDouble()));
        return l;
    }
};

// The three calls share session "A" and each list must hold the last call's rows alone. The unit
// is worth 6 credits, its element 3 and the semester 30, so the number also tells which kind was
// written.
TEST_P(SupplementTravailProceduresTest, UnitsElementsOrSemestersOfTheChosenStudentsWithTheirCredits)
{
    ASSERT_TRUE(appeler(arguments("A", 1, 0)));
    EXPECT_EQ(lignes("A"), (QStringList{"101:UE1::6", "102:UE1::6"}));
    ASSERT_TRUE(appeler(arguments("A", 0, 2)));
    EXPECT_EQ(lignes("A"), (QStringList{"101:EC1::3", "102:EC1::3"})) << "a new generation replaces the rows";
    // With neither units nor elements the code is empty, hence the two colons in a row. The title
    // is read from the database instead of being written out here.
    ASSERT_TRUE(appeler(arguments("A", 0, 0, 102)));
    EXPECT_EQ(lignes("A"), (QStringList{"102::" + db->rows("SELECT MSEM_LIBELLE FROM VREL_MAQUETTE_SEMESTRE WHERE MSEM_KEY = ?", {s1}).value(0).value(0).toString() + ":30"}))
        << "one student: his semester with its credits";
    // The years of registration of the students printed, with the year as shown.
    const auto annees = bus.fetchArray("VrelInscriptionSupplement", "dlogKey = %d and xsupSession = %@", {7, "A"}, {});
    // A single year row, for student 102: the years written for 101 by the two earlier calls of
    // this session are gone too.
    ASSERT_EQ(annees.size(), 1);
    EXPECT_EQ(annees.first()->valueForKey("etudNumero").toInt(), 102);
    EXPECT_EQ(annees.first()->valueForKey("fannKey").toInt(), an);
    EXPECT_TRUE(foundation::displayText(annees.first()->valueForKey("fannAffichage")).startsWith(QString::number(an)));
}

// Program B generates twice for student 101. Its second call must replace B's unit row by an
// element row without removing the rows of A, which has the same login key 7 and differs by its
// session.
TEST_P(SupplementTravailProceduresTest, TwoProgramsOfOneLoginKeepTheirRowsApart)
{
    ASSERT_TRUE(appeler(arguments("A", 1, 0)));
    ASSERT_TRUE(appeler(arguments("B", 1, 0, 101)));
    ASSERT_TRUE(appeler(arguments("B", 0, 1, 101)));
    EXPECT_EQ(lignes("A"), (QStringList{"101:UE1::6", "102:UE1::6"})) << "the other program's rows are untouched";
    EXPECT_EQ(lignes("B"), (QStringList{"101:EC1::3"}));
}

TEST_P(SupplementTravailProceduresTest, ATrackAndASessionAreRequired)
{
    // Blanks one required argument at a time, the other staying valid, so each is shown to be
    // refused by itself. The alert is announced before the call because the fixture fails on an
    // unexpected one.
    for (const char* cle : {"mparkey", "xsupsession"}) {
        QVariantMap a = arguments("A", 1, 0);
        a[cle] = QString();
        alerts.expect("ERREUR...", "Supplement sans utilisateur, session, annee ou parcours");
        EXPECT_FALSE(appeler(a)) << cle;
        alerts.verify();
    }
    // Counted on the table itself rather than through lignes, so a row written under an empty
    // session would be seen as well.
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_SUPPLEMENT").value(0).value(0).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, SupplementTravailProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
