// The rows the success attestations print, on each kind of database: only the passed diploma
// results, in the session the jury grid shows, with the mention floor reached by its key (keys
// that do not run 1..n), the student's civil data, and the track of his last semester, found
// through the semester registration; a student waiting for the title prints under the diploma
// year and track he waits for, and no longer under his earlier registration.
#include "BaseBilan.h"
#include "TestBackends.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

using orm::Qualifier;

// The parameter names a database backend, so the same rows and expectations run against each of
// them and a view that behaves differently on one shows up as a failure there alone.
class AttestationsVueTest : public ::testing::TestWithParam<QString>, public BaseBilan {
public:

    // The base must be open before the first statement. The rows that refer to a mention key are
    // then deleted before the rows that define it, and the insertions below go the other way
    // round.
    void SetUp() override
    {
        ouvrirBase(GetParam());
        // Mentions keyed 3, 7, 9, 12.
        db->exec("DELETE FROM VREL_MAQUETTE_MENTION");
        db->exec("DELETE FROM VREL_CONSTANTE_MENTION");
        const char* codes[] = {"P", "AB", "B", "TB"};
        const int cles[] = {3, 7, 9, 12};
        // Pairs keys, codes and floors by index: 3 is P from 10, 7 is AB from 12, 9 is B from 14,
        // 12 is TB from 16. The floors are set only for this programme and this year, the ones the
        // tests query.
        for (int i = 0; i < 4; ++i) {
            db->insertRow("VrelConstanteMention", {{"cmenKey", cles[i]}, {"cmenCode", codes[i]}, {"cmenLibelle", QStringLiteral("Libelle %1").arg(codes[i])}});
            db->insertRow("VrelMaquetteMention", {{"fspnKey", faculty.speLicenceInfo}, {"fannKey", an}, {"cmenKey", cles[i]}, {"mmenPlancher", 10 + 2 * i}});
        }
        db->insertRow("PalstPays", {{"cPays", "100"}, {"llPays", "FRANCE"}});
        // The only civil record inserted here. The other students are still expected among the
        // printed rows, so the view must not drop a registration that lacks one. Its country code
        // 100 leads to the name FRANCE checked at the end.
        db->insertRow("BelvouxEtudiant", {{"etudNumero", 51001}, {"adrCivilite", "M"}, {"naisDate", QDate(2004, 3, 9)}, {"naisVille", "NORDE"}, {"naisCPays", "100"}});
    }
    // Inserts the registration first, because its generated key has to be written into the
    // semester rows and the result row. The caller gives only the result columns, and gets that
    // key back.
    qlonglong etudiant(int numero, const char* nom, QList<qlonglong> semestres, const QVariantMap& resultat)
    {
        const qlonglong i = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", an}, {"adrNom", nom}, {"adrPrenom", "Jean"},
                                                                      {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}, {"fgraCode", "L"}})
                                .toLongLong();
        for (qlonglong mrs : semestres)
            db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", i}, {"mrsemKey", mrs}, {"fannKey", an}});
        QVariantMap r = resultat;
        r["idiplNumero"] = i;
        db->insertRow("VrelBilanTitre", r);
        return i;
    }
    // The track is matched in two ways, so it is passed twice to fill both placeholders. A student
    // waiting for the title has no semester registration to follow and is found by mparKey alone.
    // Sorting by student number makes the list comparisons, first() and last() predictable.
    QList<orm::RecordPtr> lignes(int session, qlonglong parcours)
    {
        return bus.fetchSansMessageEntityName(
            "VVrelPrintAttestation",
            Qualifier::parse("fannKey = %d and fspnKey = %d and idiplAnneeSuivie = %d and etudEtat = %d and "
                             "(toVrelInscriptionSemestre.toVrelMaquetteRepartitionSem.mparKey = %d or mparKey = %d)",
                             {an, faculty.speLicenceInfo, 1, session, parcours, parcours}),
            {orm::SortOrdering::ascending("etudNumero")});
    }
    // An empty value becomes "-", which keeps six columns in each line: without a floor, 51003
    // reads "51003 1 RC 9.5 - -" instead of losing its last two fields.
    static QString decrire(const orm::RecordPtr& r)
    {
        QStringList champs;
        for (const char* k : {"etudNumero", "etudEtat", "laMention", "laMoyenne", "mentKey", "mentAbreviation"})
            champs << (foundation::isEmptyValue(r->valueForKey(QLatin1String(k))) ? QStringLiteral("-") : r->valueForKey(QLatin1String(k)).toString());
        return champs.join(' ');
    }
};

TEST_P(AttestationsVueTest, ReussitesDeLaSessionAvecLeurPlancherEtLeurParcours)
{
    etudiant(51001, "ARNAUD", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RB"}, {"btitNote1", 14.25}});
    // Failed in session 1 and passed in session 2, so it must be missing from the first list and
    // appear in the second with its second mention and average.
    etudiant(51002, "BERNARD", {mrs1, mrs2}, {{"btitEtat", 0}, {"btitMention1", "Aj"}, {"btitNote1", 8}, {"btitMention2", "RTB"}, {"btitNote2", 16.5}});
    // RC counts as passed but matches no floor, so the row is printed with its mention key and
    // abbreviation empty.
    etudiant(51003, "CLEMENT", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RC"}, {"btitNote1", 9.5}});
    // Its only result is Aj, so neither session may list it.
    etudiant(51004, "DENIS", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "Aj"}, {"btitNote1", 7}});
    // Has a second mention but no second average, and its state is 1: the first session's RP and
    // 10 are expected, and nothing in session 2.
    etudiant(51005, "EMILE", {mrs1, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RP"}, {"btitNote1", 10}, {"btitMention2", "RAB"}});
    // On the common trunk only: its own track.
    etudiant(51006, "FABRE", {mrsTronc}, {{"btitEtat", 2}, {"btitMention1", "Aj"}, {"btitMention2", "RAB"}, {"btitNote2", 12}});
    // The second semester of the general track and the trunk's first: the last semester names the track.
    etudiant(51007, "GILLES", {mrsTronc, mrs2}, {{"btitEtat", 1}, {"btitMention1", "RP"}, {"btitNote1", 11}});

    // Last year's first level, waiting for this year's title in the general track.
    const qlonglong avant = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 51008}, {"fannKey", faculty.anneePrecedente}, {"adrNom", "HENRI"},
                                                                      {"fspnKey", faculty.speLicenceInfo}, {"idiplAnneeSuivie", 1}})
                                .toLongLong();
    // The result hangs on last year's registration, which has no semester rows. Only the waiting
    // row that follows links it to this year and to the general track.
    db->insertRow("VrelBilanTitre", {{"idiplNumero", avant}, {"btitEtat", 1}, {"btitMention1", "RTB"}, {"btitNote1", 16}});
    db->insertRow("VrelInscriptionTitreAttente", {{"idiplNumero", avant}, {"etudNumero", 51008}, {"fannKey", an}, {"fspnKey", faculty.speLicenceInfo},
                                                  {"idiplAnneeSuivie", 1}, {"mparKey", general}});

    QStringList vus;
    for (const auto& r : lignes(1, general))
        vus << decrire(r);
    EXPECT_EQ(vus, QStringList({"51001 1 RB 14.25 9 B", "51003 1 RC 9.5 - -", "51005 1 RP 10 3 P", "51007 1 RP 11 3 P", "51008 1 RTB 16 12 TB"}));
    const auto henri = lignes(1, general).last();
    // The row is shown under this year but still carries the key of last year's registration.
    EXPECT_EQ(henri->valueForKey("idiplNumero").toLongLong(), avant);
    EXPECT_EQ(henri->valueForKey("adrNom").toString(), "HENRI");
    EXPECT_TRUE(foundation::isEmptyValue(henri->valueForKey("imrsemKey")));
    // Asks for the previous year with no other condition: the waiting student must have moved to
    // the new year, not be listed under both.
    EXPECT_TRUE(bus.fetchSansMessageEntityName("VVrelPrintAttestation", Qualifier::parse("fannKey = %d", {faculty.anneePrecedente}), {}).isEmpty());
    // 51007 also has a trunk semester, yet it must not be found here, since only the last semester
    // gives the track.
    EXPECT_TRUE(lignes(1, tronc).isEmpty());

    vus.clear();
    for (const auto& r : lignes(2, general))
        vus << decrire(r);
    EXPECT_EQ(vus, QStringList({"51002 2 RTB 16.5 12 TB"}));

    const auto tronc2 = lignes(2, tronc);
    ASSERT_EQ(tronc2.size(), 1);
    EXPECT_EQ(decrire(tronc2[0]), "51006 2 RAB 12 7 AB");
    EXPECT_EQ(tronc2[0]->valueForKey("mparKey").toLongLong(), tronc);

    const auto arnaud = lignes(1, general).first();
    EXPECT_EQ(arnaud->valueForKey("adrNom").toString(), "ARNAUD");
    EXPECT_EQ(arnaud->valueForKey("adrCivilite").toString(), "M");
    EXPECT_EQ(arnaud->valueForKey("naisVille").toString(), "NORDE");
    EXPECT_EQ(arnaud->valueForKey("naisPays").toString(), "FRANCE");
    EXPECT_EQ(arnaud->valueForKey("naisDate").toDate(), QDate(2004, 3, 9));
    EXPECT_EQ(arnaud->valueForKey("mparKey").toLongLong(), general);
    // This student is registered in both semesters but has one row, attached to the second.
    EXPECT_EQ(arnaud->valueForKeyPath("toVrelInscriptionSemestre.mrsemKey").toLongLong(), mrs2);
    EXPECT_TRUE(foundation::isEmptyValue(arnaud->valueForKey("mentLibelleBis")));
}

// The backend name becomes the suffix of the test name, so it must be unique and hold only
// characters GoogleTest accepts there: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, AttestationsVueTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
