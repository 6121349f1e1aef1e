// The rows the deliberation grid reads, on each kind of database: every kind of registration under
// the grid's names, the elements of units from outside the curriculum, and the rows streamed
// without records, with the grid's qualifiers.
#include "BaseBilan.h"
#include "TestBackends.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

using orm::Qualifier;

// SetUp gives one student, number 33001, a single registration of each kind: semester, unit,
// element, unit from outside the curriculum, and element held in the Carte table. The tests can
// therefore expect exactly one row from a view, and none from the view of conserved units, for
// which nothing is inserted. Rows are written through the database and read through the bus, as
// entities.
class BilanMatriceVuesTest : public ::testing::TestWithParam<QString>, public BaseBilan {
public:
    qlonglong idipl = 0, mrecEc1 = 0, mux = 0;

    void SetUp() override
    {
        ouvrirBase(GetParam());
        // The schema prefix is asked of the database because it depends on the backend. The query
        // has neither filter nor order, so the tests count on its first row being the placement of
        // EC1.
        mrecEc1 = db->rows(QStringLiteral("SELECT MREC_KEY FROM %1.VREL_MAQUETTE_REPARTITION_EC").arg(db->qualifierFor("vrelarite"))).first().value(0).toLongLong();
        idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 33001}, {"fannKey", an}, {"adrNom", "ARNAUD"}, {"fspnKey", faculty.speLicenceInfo},
                                                          {"idiplAnneeSuivie", 1}})
                    .toLongLong();
        // These values come back under the grid's names: the base of 30 as laBase, the "P" as
        // laMention1.
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrs1}, {"fannKey", an}, {"imrsemSession1", 11.5},
                                                  {"imrsemNoteBase", 30}, {"imrsemObtention", "P"}});
        // No state is given, which lets a test check that the grid then reads 0.
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrueUe1}, {"fannKey", an}, {"imrueSemestre", 1},
                                            {"imrueSession1", 12}, {"imrueCoefficient", 2}, {"imrueDispense", 10}});
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrecEc1}, {"fannKey", an}, {"imrecSemestre", 1},
                                            {"imrecSession1", 12.5}, {"imrecAbsence2", 2}, {"imrecPointJury", 0.5}});
        // A unit from outside has a table of its own, and the student's registration points to it
        // by muxKey instead of a placement in the curriculum.
        mux = db->insertRow("VrelMaquetteUeX", {{"fannKey", an}, {"mueCode", "ERASMUS"}, {"muePoints", 6}}).toLongLong();
        db->insertRow("VrelInscriptionUeX", {{"idiplNumero", idipl}, {"muxKey", mux}, {"fannKey", an}, {"imrueSemestre", 1}, {"imrueSession1", 16}});
        // The same element as above, with another mark (15 against 12.5). It must stay out of
        // VVrelBilanMatriceEc, where a single row is expected.
        db->insertRow("VrelInscriptionEcCarte", {{"idiplNumero", idipl}, {"mrecKey", mrecEc1}, {"mrueKey", mrueUe1}, {"fannKey", an},
                                                 {"imrecSemestre", 1}, {"imrecDispense", 11}, {"imrecSession1", 15}});
    }
    // Fills the placeholders of `format` from `arguments` in order, so their number and order have
    // to match.
    QList<orm::RecordPtr> chercher(const char* entite, const char* format, const QVariantList& arguments)
    {
        return bus.fetchSansMessageEntityName(QLatin1String(entite), Qualifier::parse(QLatin1String(format), arguments), {});
    }
};

TEST_P(BilanMatriceVuesTest, RegistrationsUnderTheGridsNames)
{
    // One qualifier serves several views, which works only because they share the names
    // leSemestre, laDispense, fspnKey and idiplAnneeSuivie. The dispenses 3 and 99 are written in
    // the text itself, so only five arguments follow: year, semester twice, specialisation, level.
    const char* unite = "fannKey = %@ and (leSemestre = %d or leSemestre = %d) and (laDispense != 3 and laDispense != 99) and "
                        "(fspnKey = %@ and idiplAnneeSuivie = %@)";
    const QVariantList args{an, 1, 1, faculty.speLicenceInfo, 1};
    const auto ue = chercher("VVrelBilanMatriceUe", unite, args);
    ASSERT_EQ(ue.size(), 1);
    // The number is stored on the student's yearly registration, not on the unit's, so the view
    // has to join the two.
    EXPECT_EQ(ue[0]->valueForKey("etudNumero").toInt(), 33001);
    EXPECT_EQ(ue[0]->valueForKey("lUnite").toLongLong(), mrueUe1);
    // A dispense of 10 passes the filter, which turns away only 3 and 99.
    EXPECT_EQ(ue[0]->valueForKey("laDispense").toInt(), 10);
    EXPECT_EQ(ue[0]->valueForKey("lEtat").toInt(), 0) << "an empty state reads 0";
    EXPECT_DOUBLE_EQ(ue[0]->valueForKey("laNote1").toDouble(), 12);
    EXPECT_DOUBLE_EQ(ue[0]->valueForKey("leCoeff").toDouble(), 2);

    const auto ec = chercher("VVrelBilanMatriceEc", unite, args);
    ASSERT_EQ(ec.size(), 1);
    EXPECT_EQ(ec[0]->valueForKey("lAbsence2").toInt(), 2);
    EXPECT_DOUBLE_EQ(ec[0]->valueForKey("lePointJury").toDouble(), 0.5);
    // For a unit from outside, lUnite is the key of the student's registration (MRUX_KEY), not the
    // key of the unit kept in mux.
    EXPECT_EQ(chercher("VVrelBilanMatriceUeX", unite, args).first()->valueForKey("lUnite").toLongLong(),
              db->rows(QStringLiteral("SELECT MRUX_KEY FROM %1.VREL_INSCRIPTION_UE_X").arg(db->qualifierFor("vrelarite"))).first().value(0).toLongLong());
    // For an element, lUnite is the key of its placement.
    EXPECT_EQ(chercher("VVrelBilanMatriceEcCarte", "fannKey = %@ and lUnite = %d", {an, mrecEc1}).size(), 1);
    EXPECT_TRUE(chercher("VVrelBilanMatriceUeCons", unite, args).isEmpty());

    // The semester result, also through its semester block.
    const auto sem = chercher("VVrelBilanMatriceSemestre", "fannKey = %@ and (toVrelMaquetteRepartitionSem.msemKey = %d and fspnKey = %@)",
                              {an, s1, faculty.speLicenceInfo});
    // The qualifier followed a relationship to reach msemKey, which belongs to the semester block,
    // while fspnKey is the view's own attribute.
    ASSERT_EQ(sem.size(), 1);
    EXPECT_EQ(sem[0]->valueForKey("laMention1").toString(), "P");
    EXPECT_DOUBLE_EQ(sem[0]->valueForKey("laBase").toDouble(), 30);
    EXPECT_EQ(sem[0]->valueForKey("leSemestre").toInt(), 1);

    // Streamed rows carry the same values by position.
    const orm::Entity& e = bus.dataBusModel().entityOrThrow("VVrelBilanMatriceEc");
    QList<double> notes;
    // The callback gets a bare array of values laid out in the entity's attribute order, so each
    // one is found with attributeIndex. The values are copied out during the call.
    EXPECT_TRUE(bus.parcourirEntityName("VVrelBilanMatriceEc", Qualifier::parse(QLatin1String(unite), args),
                                        [&](const QVariant* v) { notes << v[e.attributeIndex("laNote1")].toDouble(); }));
    EXPECT_EQ(notes, QList<double>{12.5});
    // Only the attributes asked for: the same values in the same places, the others left unread.
    QList<QVariantList> lues;
    // The last list limits what is read. "nonAttribut" names no attribute, and the call still
    // succeeds.
    EXPECT_TRUE(bus.parcourirEntityName(
        "VVrelBilanMatriceEc", Qualifier::parse(QLatin1String(unite), args),
        [&](const QVariant* v) { lues << QVariantList{v[e.attributeIndex("laNote1")], v[e.attributeIndex("etudNumero")], v[e.attributeIndex("fannKey")]}; },
        {"etudNumero", "laNote1", "nonAttribut"}));
    ASSERT_EQ(lues.size(), 1);
    EXPECT_DOUBLE_EQ(lues[0][0].toDouble(), 12.5);
    EXPECT_FALSE(foundation::isEmptyValue(lues[0][1]));
    // fannKey takes part in the filter but was not asked for, so its place stays invalid.
    EXPECT_FALSE(lues[0][2].isValid());
}

TEST_P(BilanMatriceVuesTest, ElementsOfUnitsFromOutsideTheCurriculum)
{
    // The tracks are `general` or 0, and the semester is given twice, as the grid's pairs allow.
    // Only the element placed in the first semester fits.
    const auto ec = chercher("VVrelMaquetteEc", "fspnKey = %@ and fannKey = %@ and (mparKey = %d or mparKey = %d) and (msemOrdre = %d or msemOrdre = %d)",
                             {faculty.speLicenceInfo, an, general, 0, 1, 1});
    ASSERT_EQ(ec.size(), 1);
    // Each row of an element also carries its unit's placement, code and coefficient, so the grid
    // needs no second query for them.
    EXPECT_EQ(ec[0]->valueForKey("mrueKey").toLongLong(), mrueUe1);
    EXPECT_EQ(ec[0]->valueForKey("mueCode").toString(), "UE1");
    EXPECT_DOUBLE_EQ(ec[0]->valueForKey("mrueCoefficient").toDouble(), 2);
    EXPECT_DOUBLE_EQ(ec[0]->valueForKey("mecPoints").toDouble(), 3);

    // The same filter is used on several views below. The first semester answers to parity 1, and
    // the query with parity 0 has to come back empty.
    const char* parite = "mrueKey = %@ and fannKey = %@ and (msemParite = %d or msemParite = %d)";
    EXPECT_EQ(chercher("VVrelMaquetteEcCarte", parite, {mrueUe1, an, 1, 1}).size(), 1);
    EXPECT_EQ(chercher("VVrelMaquetteEcConserve", parite, {mrueUe1, an, 1, 1}).size(), 1);
    EXPECT_TRUE(chercher("VVrelMaquetteEcCarte", parite, {mrueUe1, an, 0, 0}).isEmpty());
    // Here the filter starts from the element's placement and adds the dispense 11 that SetUp
    // wrote in the Carte registration.
    const auto carte = chercher("VVrelMaquetteEcCarteBilan",
                                "mrecKey = %@ and fannKey = %@ and (msemParite = %d or msemParite = %d) and imrecDispense = %d",
                                {mrecEc1, an, 1, 1, 11});
    ASSERT_EQ(carte.size(), 1);
    EXPECT_EQ(carte[0]->valueForKey("mecCode").toString(), "EC1");
    // In the view of units taken elsewhere, mrueKey holds the key of the student's outside
    // registration, so this key takes the place of the unit's placement in the same qualifier.
    const QVariant ux = db->rows(QStringLiteral("SELECT MRUX_KEY FROM %1.VREL_INSCRIPTION_UE_X").arg(db->qualifierFor("vrelarite"))).first().value(0);
    const auto ailleurs = chercher("VVrelMaquetteEcAilleurs", parite, {ux, an, 1, 1});
    ASSERT_EQ(ailleurs.size(), 1);
    EXPECT_EQ(ailleurs[0]->valueForKey("mueCode").toString(), "ERASMUS");
    EXPECT_DOUBLE_EQ(ailleurs[0]->valueForKey("muePoints").toDouble(), 6);
}

TEST_P(BilanMatriceVuesTest, SavedCompensationResultsByTrackSemesterAndRuleLevel)
{
    // The two results lie on different semester placements and rule levels. This one has no state;
    // the next has a state but no mention.
    db->insertRow("VrelInscriptionCompensation", {{"idiplNumero", idipl}, {"mrsemKey", mrs1}, {"mcomNiveau", "2"}, {"fannKey", an},
                                                  {"icomNote1", 9.5}, {"icomResultat1", "Aj"}, {"icomNote2", 12.25}, {"icomResultat2", "Admis"}});
    db->insertRow("VrelInscriptionCompensation", {{"idiplNumero", idipl}, {"mrsemKey", mrs2}, {"mcomNiveau", "1"}, {"fannKey", an},
                                                  {"icomNote1", 14}, {"icomEtat", 1}});
    // In this view lUnite is the semester placement's key, so asking for mrs1 must leave out the
    // result saved on mrs2.
    const auto regles = chercher("VVrelBilanMatriceCompens", "fannKey = %@ and (lUnite = %d and fspnKey = %@ and idiplAnneeSuivie = %@)",
                                 {an, mrs1, faculty.speLicenceInfo, 1});
    ASSERT_EQ(regles.size(), 1);
    const orm::RecordPtr& r = regles[0];
    EXPECT_EQ(r->valueForKey("etudNumero").toInt(), 33001);
    EXPECT_EQ(r->valueForKey("mcomNiveau").toString(), "2");
    // laClef is the key of the saved result itself, not the student's.
    EXPECT_EQ(r->valueForKey("laClef").toLongLong(),
              db->rows(QStringLiteral("SELECT ICOM_KEY FROM %1.VREL_INSCRIPTION_COMPENSATION WHERE MRSEM_KEY = ?").arg(db->qualifierFor("vrelarite")), {mrs1})
                  .first().value(0).toLongLong());
    EXPECT_EQ(r->valueForKey("lEtat").toInt(), 0) << "an empty state reads 0";
    EXPECT_DOUBLE_EQ(r->valueForKey("laNote1").toDouble(), 9.5);
    EXPECT_DOUBLE_EQ(r->valueForKey("laNote2").toDouble(), 12.25);
    EXPECT_EQ(r->valueForKey("laMention1").toString(), "Aj");
    EXPECT_EQ(r->valueForKey("laMention2").toString(), "Admis");
    const auto autre = chercher("VVrelBilanMatriceCompens", "fannKey = %@ and lUnite = %d", {an, mrs2});
    ASSERT_EQ(autre.size(), 1);
    EXPECT_EQ(autre[0]->valueForKey("lEtat").toInt(), 1);
    // A mention that was never saved reads as empty.
    EXPECT_TRUE(foundation::isEmptyValue(autre[0]->valueForKey("laMention1")));
}

// The backend's name becomes the test's suffix, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, BilanMatriceVuesTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
