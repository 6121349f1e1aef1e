// The rows the diploma jury grid reads, on each kind of database: every semester result of a
// student under the grid's names (the second session's mention only once it has a mark or an
// absence), and the saved diploma results by speciality and level.
#include "BaseBilan.h"
#include "TestBackends.h"
#include "access/Qualifier.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

using orm::Qualifier;

class DiplomeVuesTest : public ::testing::TestWithParam<QString>, public BaseBilan {
public:
    qlonglong idipl = 0;

    void SetUp() override
    {
        ouvrirBase(GetParam());
        idipl = db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 33001}, {"fannKey", an}, {"adrNom", "ARNAUD"}, {"fspnKey", faculty.speLicenceInfo},
                                                          {"idiplAnneeSuivie", 1}, {"fgraCode", "L"}})
                    .toLongLong();
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrs1}, {"fannKey", an}, {"imrsemSession1", 11.5},
                                                  {"imrsemNoteBase", 30}, {"imrsemObtention", "P"}, {"imrsemBlocage", 1}});
        db->insertRow("VrelInscriptionSemestre", {{"idiplNumero", idipl}, {"mrsemKey", mrs2}, {"fannKey", an}, {"imrsemSession1", 7},
                                                  {"imrsemAbsence2", 1}, {"imrsemObtention", "Aj"}, {"imrsemEtat", 2}, {"imrsemDispense", 5}});
        db->insertRow("VrelBilanTitre", {{"idiplNumero", idipl}, {"btitEtat", 1}, {"btitMention1", "RB"}, {"btitNote1", 14.25}});
    }
    QList<orm::RecordPtr> chercher(const char* entite, const char* format, const QVariantList& arguments)
    {
        return bus.fetchSansMessageEntityName(QLatin1String(entite), Qualifier::parse(QLatin1String(format), arguments),
                                              {orm::SortOrdering::ascending(QStringLiteral("leSemestre"))});
    }
};

TEST_P(DiplomeVuesTest, SemestresEtResultatsDuDiplome)
{
    const auto semestres = chercher("VVrelBilanMatriceTitre", "etudNumero = %d and leGrade = %@ and idiplAnneeSuivie <= %@ and fannKey = %@ and fspnKey = %@",
                                    {33001, "L", 1, an, faculty.speLicenceInfo});
    ASSERT_EQ(semestres.size(), 2);
    QStringList vus;
    for (const auto& r : semestres) {
        QStringList champs;
        for (const char* k : {"idiplNumero", "leParcours", "leSemestre", "lEtat", "laDispense", "leBlocage", "laBase", "laNote1", "laMention1",
                              "lAbsence1", "laMention2", "lAbsence2"})
            champs << (foundation::isEmptyValue(r->valueForKey(QLatin1String(k))) ? QStringLiteral("-")
                                                                                   : QString::number(r->valueForKey(QLatin1String(k)).toDouble()));
        vus << champs.join(' ');
    }
    const QString i = QString::number(idipl), p = QString::number(general);
    EXPECT_EQ(vus, QStringList({i + " " + p + " 1 0 0 1 30 11.5 0 0 - 0", i + " " + p + " 2 2 5 0 - 7 0 0 0 1"}));
    EXPECT_EQ(semestres[0]->valueForKey("laMention1").toString(), "P");
    EXPECT_TRUE(foundation::isEmptyValue(semestres[0]->valueForKey("laMention2")));
    EXPECT_EQ(semestres[1]->valueForKey("laMention2").toString(), "Aj");

    const auto diplomes = chercher("VVrelBilanMatriceDiplome", "leDiplome = %@ and leNiveau = %@ and fannKey = %@", {faculty.speLicenceInfo, 1, an});
    ASSERT_EQ(diplomes.size(), 1);
    EXPECT_EQ(diplomes[0]->valueForKey("laClef").toLongLong(), idipl);
    EXPECT_EQ(diplomes[0]->valueForKey("etudNumero").toInt(), 33001);
    EXPECT_EQ(diplomes[0]->valueForKey("lEtat").toInt(), 1);
    EXPECT_EQ(diplomes[0]->valueForKey("laMention1").toString(), "RB");
    EXPECT_DOUBLE_EQ(diplomes[0]->valueForKey("laNote1").toDouble(), 14.25);
}

INSTANTIATE_TEST_SUITE_P(Backends, DiplomeVuesTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
