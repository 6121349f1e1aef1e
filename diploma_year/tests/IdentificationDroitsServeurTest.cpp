// On the shared database a login with the registrations right alone identifies a student: the
// unidentified registration's rows follow the known one with their results, whichever side held
// them, and the administrative application's rows are left to it.
#include "LoginServeur.h"
#include "TestBackends.h"

#include <gtest/gtest.h>

namespace {

class IdentificationDroitsServeurTest : public ::testing::Test, protected LoginServeur {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("ident");
        proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N', DDIP_BILAN = 'N', DDIP_MAQUETTES = 'N'");
        connu = inscrire(21007777, "1", "MARTIN");
        inconnu = inscrire(99000001, "9", "INCONNU");
        proprietaire->insertRow("BelvouxInscDipl", {{"idiplNumero", inconnu}, {"etudNumero", 99000001}, {"histAnneeScol", faculty.anneeCourante}});
    }
    qlonglong inscrire(qlonglong numero, const char* type, const char* nom)
    {
        return proprietaire
            ->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", faculty.anneeCourante}, {"fspnKey", faculty.speLicenceInfo},
                                                    {"idiplAnneeSuivie", 1}, {"idiplTypeInscription", type}, {"adrNom", nom}})
            .toLongLong();
    }
    void element(qlonglong idipl, int mrec, const QVariant& note)
    {
        proprietaire->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", faculty.anneeCourante},
                                                      {"imrecSession1", note}, {"imrecDispense", note.isNull() ? 0 : 4}});
    }
    QList<QVariantList> lignes(const char* sql) { return proprietaire->rows(QString::fromLatin1(sql)); }

    qlonglong connu = 0, inconnu = 0;
};

TEST_F(IdentificationDroitsServeurTest, ALoginWithTheRegistrationsRightIdentifiesAndEveryResultIsKept)
{
    // Element 501: the mark on the unidentified side; 502 on the known side; 503 on his alone.
    element(inconnu, 501, 14.5);
    element(connu, 501, QVariant());
    element(inconnu, 502, QVariant());
    element(connu, 502, 11);
    element(inconnu, 503, 9);
    const auto administratif = lignes("SELECT IDIPL_NUMERO, ETUD_NUMERO FROM palst.BELVOUX_INSC_DIPL ORDER BY IDIPL_NUMERO");

    const auto fait = appeler("pLmdUpdIetudiant", {{"etudnumero", 21007777}, {"idiplnumero", connu}, {"ietudnumero", 99000001},
                                                   {"fannkey", faculty.anneeCourante}});
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    QStringList elements;
    for (const auto& r : proprietaire->rows("SELECT IDIPL_NUMERO, MREC_KEY, IMREC_SESSION1 FROM vrelarite.VREL_INSCRIPTION_EC ORDER BY MREC_KEY"))
        elements << QStringLiteral("%1:%2:%3").arg(r[0].toLongLong() == connu ? "connu" : r[0].toString()).arg(r[1].toInt()).arg(r[2].toDouble());
    EXPECT_EQ(elements, (QStringList{"connu:501:14.5", "connu:502:11", "connu:503:9"}));
    EXPECT_TRUE(proprietaire->rows("SELECT 1 FROM vrelarite.VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {inconnu}).isEmpty());
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO, ETUD_NUMERO FROM palst.BELVOUX_INSC_DIPL ORDER BY IDIPL_NUMERO"), administratif)
        << "the administrative application's rows are its own";
}

} // namespace
