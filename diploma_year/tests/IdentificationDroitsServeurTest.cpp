// On the shared database a login with the registrations right alone identifies a student: the
// unidentified registration's rows follow the known one with their results, whichever side held
// them, and the administrative application's rows are left to it. Where the identification must
// write what only the jury writes, the login is told which right he lacks.
#include "LoginServeur.h"
#include "TestBackends.h"
#include "VersionsEnregistrees.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

namespace {

// Runs the identification procedure on a real PostgreSQL server and compares the result rows of
// two registrations before and after it. The owner's connection prepares and reads the tables,
// while the procedures go through the login, so rights bind the calls but not the setup. SetUp
// leaves one known and one unidentified registration of the same year, speciality and level; each
// test then puts results on either side, runs the identification and looks at what is left under
// each key.
class IdentificationDroitsServeurTest : public ::testing::Test, protected LoginServeur {
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp at once and the test body is not run, so nothing below needs a
        // server that may not be there.
        if (!testing_support::postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server configured";
        ouvrirServeur("ident");
        // With no WHERE clause, this takes the three rights from every row, so that a call which
        // succeeds cannot owe it to one of them. The last test gives DDIP_BILAN back.
        proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_EXAMENS = 'N', DDIP_BILAN = 'N', DDIP_MAQUETTES = 'N'");
        connu = inscrire(21007777, "1", "MARTIN");
        inconnu = inscrire(99000001, "9", "INCONNU");
        // Gives the administrative table a row under the unidentified registration, the one an
        // identification could be tempted to move or delete.
        proprietaire->insertRow("BelvouxInscDipl", {{"idiplNumero", inconnu}, {"etudNumero", 99000001}, {"histAnneeScol", faculty.anneeCourante}});
    }
    qlonglong inscrire(qlonglong numero, const char* type, const char* nom)
    {
        return proprietaire
            ->insertRow("VrelInscriptionEtudiant", {{"etudNumero", numero}, {"fannKey", faculty.anneeCourante}, {"fspnKey", faculty.speLicenceInfo},
                                                    {"idiplAnneeSuivie", 1}, {"idiplTypeInscription", type}, {"adrNom", nom}})
            .toLongLong();
    }
    // A null note makes a row with no mark and dispense 0; a real one, such as 14.5, also sets
    // dispense 4. The element key is written as given, with no curriculum row created for it.
    void element(qlonglong idipl, int mrec, const QVariant& note)
    {
        proprietaire->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", faculty.anneeCourante},
                                                      {"imrecSession1", note}, {"imrecDispense", note.isNull() ? 0 : 4}});
    }
    QList<QVariantList> lignes(const char* sql) { return proprietaire->rows(QString::fromLatin1(sql)); }
    // Hands back the outcome without asserting on it, so a test can compare the text of a refusal
    // as well as check a success. The known side is given by number and registration key, the
    // unidentified one by number alone.
    database::CallOutcome identifier() const
    {
        return appeler("pLmdUpdIetudiant", {{"etudnumero", 21007777}, {"idiplnumero", connu}, {"ietudnumero", 99000001}, {"fannkey", faculty.anneeCourante}});
    }
    // A first semester with one unit (6 credits) holding one element (3 credits), to which the
    // login registers both students as the registration grid does.
    void inscrireAuSemestre()
    {
        const int an = faculty.anneeCourante;
        // The order of the inserts matters: each key returned here is a foreign key of a later
        // row, from the track and semester down to the element.
        const QVariant parcours = proprietaire->insertRow("VrelMaquetteParcours", {{"fspnKey", faculty.speLicenceInfo}, {"mparCode", "GEN"}, {"mparValidite", "O"}});
        const QVariant semestre = proprietaire->insertRow("VrelMaquetteSemestre", {{"msemOrdre", 1}, {"msemPoints", 30}});
        const QVariant mrsem = proprietaire->insertRow("VrelMaquetteRepartitionSem", {{"mparKey", parcours}, {"msemKey", semestre}, {"fannKey", an}});
        const QVariant ue = proprietaire->insertRow("VrelMaquetteUe", {{"fannKey", an}, {"mueCode", "UE11"}, {"muePoints", 6}});
        proprietaire->insertRow("VrelMaquetteRepartitionUe", {{"msemKey", semestre}, {"mueKey", ue}, {"fannKey", an}, {"mrueCoefficient", 1}});
        const QVariant ec = proprietaire->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "INF11"}, {"mecPoints", 3}});
        proprietaire->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue}, {"mecKey", ec}, {"fannKey", an}});
        // The registrations travel as one string, each key followed by a dollar sign and the whole
        // closed by another: keys 10 and 11 give "10$11$$".
        const auto fait = appeler("pLmdInsIsemestre", testing_support::avecVersions(*proprietaire, "pLmdInsIsemestre",
                                                                                    {{"idiplchaine", QStringLiteral("%1$%2$$").arg(connu).arg(inconnu)},
                                                                                     {"mrsemkey", mrsem}, {"msemordre", 1}, {"fannkey", an}, {"etat", 1}}));
        // A failed ASSERT_TRUE returns from this helper only; the calling test still goes on to
        // its next statement.
        ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    }
    // session1|session2|credits|state of each element row, session1|credits of each unit row.
    QStringList resultats(qlonglong idipl)
    {
        // An absent value prints as nothing and a zero as "0", so "EC ||3|0" reads as no marks, 3
        // credits, state 0.
        const auto texte = [](const QVariant& v) { return foundation::isEmptyValue(v) ? QString() : QString::number(v.toDouble()); };
        QStringList out;
        // The query has no ORDER BY, so comparing the whole list relies on a registration holding
        // at most one element row and one unit row, as inscrireAuSemestre sets up.
        for (const auto& r : proprietaire->rows("SELECT IMREC_SESSION1, IMREC_SESSION2, IMREC_POINTS, IMREC_ETAT FROM vrelarite.VREL_INSCRIPTION_EC WHERE IDIPL_NUMERO = ?",
                                                {idipl}))
            out << QStringLiteral("EC %1|%2|%3|%4").arg(texte(r[0]), texte(r[1]), texte(r[2]), texte(r[3]));
        for (const auto& r : proprietaire->rows("SELECT IMRUE_SESSION1, IMRUE_POINTS FROM vrelarite.VREL_INSCRIPTION_UE WHERE IDIPL_NUMERO = ?", {idipl}))
            out << QStringLiteral("UE %1|%2").arg(texte(r[0]), texte(r[1]));
        return out;
    }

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
    // Taken before the call and sorted by key, so the comparison at the end does not depend on the
    // order the server returns.
    const auto administratif = lignes("SELECT IDIPL_NUMERO, ETUD_NUMERO FROM palst.BELVOUX_INSC_DIPL ORDER BY IDIPL_NUMERO");

    const auto fait = appeler("pLmdUpdIetudiant", {{"etudnumero", 21007777}, {"idiplnumero", connu}, {"ietudnumero", 99000001},
                                                   {"fannkey", faculty.anneeCourante}});
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    QStringList elements;
    // Five rows went in and three must remain, one per element. A row left behind would print its
    // raw key instead of "connu", and an unmerged pair would add a line.
    for (const auto& r : proprietaire->rows("SELECT IDIPL_NUMERO, MREC_KEY, IMREC_SESSION1 FROM vrelarite.VREL_INSCRIPTION_EC ORDER BY MREC_KEY"))
        elements << QStringLiteral("%1:%2:%3").arg(r[0].toLongLong() == connu ? "connu" : r[0].toString()).arg(r[1].toInt()).arg(r[2].toDouble());
    EXPECT_EQ(elements, (QStringList{"connu:501:14.5", "connu:502:11", "connu:503:9"}));
    EXPECT_TRUE(proprietaire->rows("SELECT 1 FROM vrelarite.VREL_INSCRIPTION_ETUDIANT WHERE IDIPL_NUMERO = ?", {inconnu}).isEmpty());
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO, ETUD_NUMERO FROM palst.BELVOUX_INSC_DIPL ORDER BY IDIPL_NUMERO"), administratif)
        << "the administrative application's rows are its own";
}

TEST_F(IdentificationDroitsServeurTest, MarksOfTheUnidentifiedSideWinOverTheCreditsTheRegistrationFilled)
{
    inscrireAuSemestre();
    // Confirms the starting point: the known side already has credits 3 and 6 but no mark, so its
    // rows are not blank when the marks arrive.
    ASSERT_EQ(resultats(connu), (QStringList{"EC ||3|0", "UE |6"}));
    proprietaire->exec("UPDATE vrelarite.VREL_INSCRIPTION_EC SET IMREC_SESSION1 = 14.5, IMREC_ETAT = 1 WHERE IDIPL_NUMERO = ?", {inconnu});
    proprietaire->exec("UPDATE vrelarite.VREL_INSCRIPTION_UE SET IMRUE_SESSION1 = 14.5 WHERE IDIPL_NUMERO = ?", {inconnu});

    const auto fait = identifier();
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    // The state moves along with the mark, from 0 to 1, and the credits stay 3 and 6 rather than
    // being added up.
    EXPECT_EQ(resultats(connu), (QStringList{"EC 14.5||3|1", "UE 14.5|6"}));
    EXPECT_TRUE(resultats(inconnu).isEmpty());
}

// The diploma jury's result is the jury's to move; so are results the merge brings together on
// one row. Once the login holds the jury right, both go through.
TEST_F(IdentificationDroitsServeurTest, WhatOnlyTheJuryWritesNeedsTheJuryRightNamedInWords)
{
    inscrireAuSemestre();
    // No mark is entered on either side yet, so the jury's row is the only thing that can cause
    // the first refusal.
    proprietaire->insertRow("VrelBilanTitre", {{"idiplNumero", inconnu}, {"btitEtat", 1}, {"btitMention1", "AB"}, {"btitNote1", 12.5}});
    EXPECT_EQ(identifier().error, "ORA-20075: L'identification deplace des resultats du jury de diplome de l'etudiant inconnu 99000001 : "
                                  "il faut le droit du jury (bilan) sur L 1 - LINF.");
    // Removes the first cause of refusal, so that the next one can come only from the marks.
    proprietaire->exec("DELETE FROM vrelarite.VREL_BILAN_TITRE");

    // Session 1 on the known side, session 2 on the unidentified one: one row must take both.
    proprietaire->exec("UPDATE vrelarite.VREL_INSCRIPTION_EC SET IMREC_SESSION1 = 11 WHERE IDIPL_NUMERO = ?", {connu});
    proprietaire->exec("UPDATE vrelarite.VREL_INSCRIPTION_EC SET IMREC_SESSION2 = 13 WHERE IDIPL_NUMERO = ?", {inconnu});
    // This refusal has its own code, 20074 instead of 20075, and names the element and the student
    // where the other names the unidentified number.
    EXPECT_EQ(identifier().error, "ORA-20074: L'identification reunit sur l'E.C. INF11 les resultats des deux inscriptions de MARTIN (21007777) : "
                                  "il faut le droit du jury (bilan) sur L 1 - LINF.");
    // The refused call must leave no half-done merge: the session 2 mark and the credits are still
    // under the unidentified key.
    EXPECT_EQ(resultats(inconnu), (QStringList{"EC |13|3|0", "UE |6"})) << "nothing moved";

    // Puts the jury's row back beside the split marks, so a single call has to carry both cases
    // that were refused separately.
    proprietaire->insertRow("VrelBilanTitre", {{"idiplNumero", inconnu}, {"btitEtat", 1}, {"btitMention1", "AB"}, {"btitNote1", 12.5}});
    proprietaire->exec("UPDATE vrelarite.VREL_DROIT_DIPLOME SET DDIP_BILAN = 'A'");
    const auto fait = identifier();
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    // 11 comes from the known side and 13 from the unidentified one, on one row; the credits are
    // still 3 and 6, not doubled.
    EXPECT_EQ(resultats(connu), (QStringList{"EC 11|13|3|0", "UE |6"}));
    EXPECT_EQ(lignes("SELECT IDIPL_NUMERO, BTIT_MENTION1 FROM vrelarite.VREL_BILAN_TITRE"), (QList<QVariantList>{{connu, "AB"}}));
}

} // namespace
