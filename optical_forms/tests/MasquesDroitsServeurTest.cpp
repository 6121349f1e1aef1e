// On the shared database, the masks' procedures check the registrations right on the mask's own
// diploma year as they run: a login whose right covers only the first level of the licence may
// make and change the masks of semesters 1 and 2, not those of semester 3, though the masks
// table's guard opens the whole speciality to him.
#include "LoginServeur.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

class MasquesDroitsServeurTest : public ::testing::Test, protected LoginServeur {
protected:
    void SetUp() override
    {
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("masq");
        proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_IPEDAGOGIQUES = 'N' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo2});
        s3 = proprietaire->insertRow("VrelMasqueEntete", {{"fannKey", faculty.anneeCourante}, {"fspnKey", faculty.speLicenceInfo}, {"msemOrdre", 3},
                                                          {"mentLibelle", "S3"}, {"mentValidite", "O"}})
                 .toLongLong();
    }

    // As the login, with what a window that has just loaded the row sends.
    database::CallOutcome appeler(const char* procedure, const QVariantMap& a) const
    {
        return LoginServeur::appeler(QLatin1String(procedure), testing_support::avecVersions(*proprietaire, QLatin1String(procedure), a));
    }

    database::CallOutcome nouveau(int semestre)
    {
        return appeler("pLmdInsMentete", {{"mentkey", 0}, {"fspnkey", faculty.speLicenceInfo}, {"msemordre", semestre}, {"persid", QVariant()},
                                          {"mentlibelle", "Masque"}, {"mentdate", QDate(2025, 9, 1)}, {"fannkey", faculty.anneeCourante}});
    }

    qlonglong s3 = 0;
};

TEST_F(MasquesDroitsServeurTest, LesMasquesDemandentLeDroitDesInscriptionsSurLAnneeDuDiplome)
{
    const auto premier = nouveau(2);
    ASSERT_TRUE(premier.ok) << premier.error.toStdString();
    const qlonglong s2 = premier.outputs.value("mentkey").toLongLong();
    EXPECT_TRUE(appeler("pLmdUpdMmatrice", {{"mentkey", s2}, {"mmatligne", 1}, {"mmatcolonne", 1}, {"mmatvaleur", 5}, {"mmattype", "PA"}, {"etat", 1}}).ok);

    for (const auto& refus : {nouveau(3), appeler("pLmdUpdMentete", {{"mentkey", s3}, {"mentlibelle", "Autre"}}),
                              appeler("pLmdDelMentete", {{"mentkey", s3}}),
                              appeler("pLmdUpdMmatrice", {{"mentkey", s3}, {"mmatligne", 1}, {"mmatcolonne", 1}, {"mmatvaleur", 5}, {"mmattype", "PA"}, {"etat", 1}})})
        EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << refus.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT MENT_LIBELLE, MENT_VALIDITE FROM vrelarite.VREL_MASQUE_ENTETE WHERE MENT_KEY = ?", {s3}),
              (QList<QVariantList>{{"S3", "O"}}));
    EXPECT_EQ(proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_MASQUE_MATRICE").value(0).value(0).toInt(), 1);
}

// The reader's sheets too: loaded on a mask of the login's level, refused on semester 3; the
// wishes table lets the login write the rows of his level.
TEST_F(MasquesDroitsServeurTest, LesFeuillesLuesDemandentLeDroitSurLAnneeDuMasque)
{
    const auto premier = nouveau(2);
    ASSERT_TRUE(premier.ok) << premier.error.toStdString();
    const qlonglong s2 = premier.outputs.value("mentkey").toLongLong();
    proprietaire->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 777}, {"fannKey", faculty.anneeCourante}, {"fspnKey", faculty.speLicenceInfo},
                                                        {"idiplAnneeSuivie", 1}, {"adrNom", "SEPT"}, {"adrPrenom", "Sam"}});
    const auto charge = appeler("pLmdInsMvoeux", {{"mentkey", s2}, {"mrcpchaine", "000777$1$1$$"}});
    EXPECT_TRUE(charge.ok) << charge.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_MASQUE_VOEUX WHERE MENT_KEY = ?", {s2}).value(0).value(0).toInt(), 1);
    for (const char* procedure : {"pLmdInsMvoeux", "pLmdInsMrecuperation", "pLmdInsMrecuperationL1St2"}) {
        const auto refus = appeler(procedure, {{"mentkey", s3}, {"mrcpchaine", "$"}});
        EXPECT_TRUE(refus.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << procedure << " " << refus.error.toStdString();
    }
}

} // namespace

namespace {

// The multiple-choice tests too: one of an element of the first level, one of the third
// semester. The login keeps the examinations right on the first level only: he scores, words and
// loads the first test; every write on the other is refused aloud, and nothing of it changes.
class QcmDroitsServeurTest : public MasquesDroitsServeurTest {
protected:
    qlonglong qcmDuSemestre(int semestre, const char* code)
    {
        const int annee = faculty.anneeCourante;
        const QVariant ec = proprietaire->insertRow("VrelMaquetteEc", {{"fannKey", annee}, {"mecCode", code}, {"mecLibelle", code}});
        const QVariant parcours = proprietaire->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", code}});
        const QVariant ue = proprietaire->insertRow("VrelMaquetteUe", {{"fannKey", annee}, {"mueCode", code}});
        const QVariant bloc = proprietaire->insertRow("VrelMaquetteSemestre", {{"msemOrdre", semestre}});
        proprietaire->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", parcours}, {"msemKey", bloc}, {"fannKey", annee}});
        proprietaire->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", bloc}, {"mueKey", ue}, {"fannKey", annee}});
        proprietaire->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", annee}});
        const qlonglong eent = proprietaire->insertRow("VrelExamenEntete", {{"mecKey", ec}, {"fannKey", annee}, {"eentSemestre", semestre},
                                                                           {"eentSession", 1}, {"eentEpreuve", 1}, {"eentLibelle", code},
                                                                           {"eentQcm", "O"}, {"eentValidite", "O"}, {"eentTraite", 2},
                                                                           {"eentCoefficient", 1}, {"eentNoteBase", 20}})
                                   .toLongLong();
        proprietaire->insertRow("VrelInscriptionExamen", {{"eentKey", eent}, {"ieentValidite", "O"}, {"ieentCode", siege(eent)}, {"ieentRang", 1},
                                                          {"ieentNom", "UN"}, {"ieentAbsence", 0}});
        return eent;
    }
    static QString siege(qlonglong eent) { return QStringLiteral("%1%2").arg(eent, 6, 10, QLatin1Char('0')).arg(1, 4, 10, QLatin1Char('0')); }
    // Every write of the multiple-choice window on the test, in the order a user makes them.
    QList<std::pair<const char*, database::CallOutcome>> ecrire(qlonglong eent)
    {
        // Questions 1 to 3 of the test marked, the rest of the block blank.
        QString chaine = siege(eent) + "$";
        for (int q = 1; q <= 15; ++q)
            chaine += QStringLiteral("%1$%2$").arg(q).arg(q <= 3 ? "X___" : "____");
        chaine += "$$";
        return {{"pLmdUpdEqcm", appeler("pLmdUpdEqcm", {{"eentkey", eent}, {"ematligne", 1}, {"ematcolonne", 1}, {"ematvaleur", 2}, {"etat", 1}})},
                {"pLmdUpdEqcmZone", appeler("pLmdUpdEqcmZone", {{"eentkey", eent}, {"ematdebut", 2}, {"ematfin", 3}, {"ematrien", "N"},
                                                                {"ematvaleur", 1}, {"etat", 1}})},
                {"pLmdUpdEinformations", appeler("pLmdUpdEinformations", {{"eentkey", eent}, {"einftexte1", "Consigne"}, {"einftexte2", "Texte"}})},
                {"pLmdInsErecuperation", appeler("pLmdInsErecuperation", {{"eentkey", eent}, {"ieentchaine", chaine}, {"ieentflag", "O"}})},
                {"pLmdUpdErecuperation", appeler("pLmdUpdErecuperation", {{"eentkey", eent}})}};
    }
    QList<QVariantList> traces(qlonglong eent)
    {
        QList<QVariantList> out;
        for (const char* requete : {"SELECT COUNT(*) FROM vrelarite.VREL_EXAMEN_MATRICE WHERE EENT_KEY = ?",
                                    "SELECT COUNT(*) FROM vrelarite.VREL_EXAMEN_INFORMATIONS WHERE EENT_KEY = ?",
                                    "SELECT COUNT(*) FROM vrelarite.VREL_INSCRIPTION_EXAMEN WHERE EENT_KEY = ? AND IEENT_NOTE_DEFINITIVE IS NOT NULL"})
            out << proprietaire->rows(requete, {eent}).value(0);
        return out;
    }
};

TEST_F(QcmDroitsServeurTest, LesQcmDemandentLeDroitDesExamensSurLAnneeDeLElement)
{
    proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N' WHERE FHAB_KEY = ?", {faculty.habLicenceInfo2});
    const qlonglong premier = qcmDuSemestre(1, "QCM1"), troisieme = qcmDuSemestre(3, "QCM3");
    for (const auto& [procedure, issue] : ecrire(premier))
        EXPECT_TRUE(issue.ok) << procedure << " " << issue.error.toStdString();
    EXPECT_EQ(traces(premier), (QList<QVariantList>{{3}, {1}, {1}}));
    EXPECT_EQ(proprietaire->rows("SELECT EINF_TEXTE1, EINF_TEXTE2 FROM vrelarite.VREL_EXAMEN_INFORMATIONS WHERE EENT_KEY = ?", {premier}),
              (QList<QVariantList>{{"Consigne", "Texte"}}));

    // A question and the marks read for the other test by someone who may: scoring them is
    // refused as well.
    proprietaire->insertRow("VrelExamenMatrice", {{"eentKey", troisieme}, {"ematLigne", 5}, {"ematColonne1", 2}});
    proprietaire->insertRow("VrelExamenRecuperation", {{"eentKey", troisieme}, {"ieentCode", siege(troisieme)}, {"ematLigne", 5}, {"ercpReponse", "X___"}});
    for (const auto& [procedure, issue] : ecrire(troisieme))
        EXPECT_TRUE(issue.error.startsWith("ORA-20100: Vous n'avez pas les droits !")) << procedure << " " << issue.error.toStdString();
    EXPECT_EQ(traces(troisieme), (QList<QVariantList>{{1}, {0}, {0}}));
    EXPECT_EQ(proprietaire->rows("SELECT COUNT(*) FROM vrelarite.VREL_EXAMEN_RECUPERATION WHERE EENT_KEY = ?", {troisieme}).value(0).value(0).toInt(), 1);
}

} // namespace

namespace {

// On the server too, a seat's sheet read twice is not scored.
TEST_F(QcmDroitsServeurTest, UneFeuilleLueDeuxFoisNEstPasNotee)
{
    const qlonglong eent = qcmDuSemestre(1, "QCM1");
    ASSERT_TRUE(appeler("pLmdUpdEqcm", {{"eentkey", eent}, {"ematligne", 1}, {"ematcolonne", 1}, {"ematvaleur", 2}, {"etat", 1}}).ok);
    const QString feuille = siege(eent) + "$1$X___$$";
    ASSERT_TRUE(appeler("pLmdInsErecuperation", {{"eentkey", eent}, {"ieentchaine", feuille + feuille + "$"}, {"ieentflag", "O"}}).ok);
    const auto refus = appeler("pLmdUpdErecuperation", {{"eentkey", eent}});
    EXPECT_TRUE(refus.error.startsWith(QStringLiteral("ORA-20647: La feuille de la place %1 est lue deux fois").arg(siege(eent))))
        << refus.error.toStdString();
    EXPECT_EQ(traces(eent).value(2), QVariantList{0});
}

} // namespace
