// The competence results of a C2I candidate on each database: a record is changed or deleted in
// its own year whatever year is sent, for a student or a person from outside, and what does not
// name one record of the certificate is refused; on the shared server only the logins listed for
// the C2I write them.
#include "VersionsEnregistrees.h"
#include "ProceduresC2I.h"

#include <QDate>

namespace {

// Student 851 starts each test with "O" on three competences of one certificate, D1 of 2024 and D1
// and D2 of 2025, and person 45 with "N" on the D1 of 2025. D1 thus stands under two keys, one per
// year, which lets a test tell a record's own year from the year sent. The tests build their
// arguments with args(), call through appeler() and read whole tables back with lignes(), so a row
// added here changes what they expect.
class C2iDetailProceduresTest : public ProceduresC2I {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the lines below use db, certificat and autre, which this
        // class does not set itself.
        ProceduresC2I::SetUp();
        d1Avant = competence(certificat, 2024, "D1");
        d1 = competence(certificat, 2025, "D1");
        d2 = competence(certificat, 2025, "D2");
        // A competence of the other certificate on which nobody gets a result here; it shares the
        // code D1, so only its key tells it apart.
        ailleurs = competence(autre, 2025, "D1");
        // The year of each result is looked up with annee(), so the D1 of 2024 gets a record in
        // 2024 while the two others stand in 2025.
        for (qlonglong c : {d1Avant, d1, d2})
            db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", c}, {"c2ieKey", certificat}, {"fannKey", annee(c)}, {"ic2icResultat", "O"}});
        // Stored as "N", unlike the student's results, so that a later change to state 1 can be
        // seen.
        db->insertRow("VrelInscriptionCcompetenceX", {{"persId", 45}, {"c2ioKey", d1}, {"c2ieKey", certificat}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
    }
    // Returns the key the insertion gives and remembers its year in annees, from which SetUp()
    // dates the candidate's results.
    qlonglong competence(qlonglong cle, int an, const char* code)
    {
        const qlonglong c = db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", an}, {"c2ioCode", code}, {"c2ioType", "P"}}).toLongLong();
        annees[c] = an;
        return c;
    }
    // A key that did not come through competence() gives 0, not an error.
    int annee(qlonglong c) const { return annees.value(c); }
    // The versions are added from the database at the time of the call, so a second call in the
    // same test takes account of what the first one stored.
    database::CallOutcome appeler(const char* procedure, const QVariantMap& a) { return runner->call(QLatin1String(procedure), testing_support::avecVersions(*db, QLatin1String(procedure), a)); }
    // The arguments shared by the change and the delete. The state "ic2iccetat" is left out: a
    // change must add it, a delete goes without. The jury date is always sent, and the year is
    // 2025 unless told otherwise, even for a competence of 2024.
    QVariantMap args(const char* type, qlonglong candidat, qlonglong c2io, int fannkey = 2025)
    {
        return {{"c2iecandidat", candidat}, {"c2ietype", type}, {"c2iekey", certificat}, {"c2iokey", c2io}, {"ic2ijury", QDate(2025, 6, 15)}, {"fannkey", fannkey}};
    }

    qlonglong d1Avant = 0, d1 = 0, d2 = 0, ailleurs = 0;
    QHash<qlonglong, int> annees;
};

TEST_P(C2iDetailProceduresTest, ARecordIsChangedAndDeletedInItsOwnYear)
{
    // The window is on 2025; the record stands in 2024 and stays there.
    QVariantMap a = args("I", 851, d1Avant, 2025);
    // State 0 is stored as "N"; the record holds "O" until then, so the change shows.
    a.insert("ic2iccetat", 0);
    const auto change = appeler("pLmdUpdIc2ICompetenceFine", a);
    ASSERT_TRUE(change.ok) << change.error.toStdString();
    // The first row keeps 2024 although 2025 was sent, turns "N" and gets a jury date, which the
    // CASE reduces to 1. The two rows of 2025 keep "O" and no date: the D1 of 2025 was not taken
    // for that of 2024.
    EXPECT_EQ(lignes("SELECT FANN_KEY, C2IO_KEY, IC2IC_RESULTAT, CASE WHEN IC2IC_DATE_JURY IS NULL THEN 0 ELSE 1 END FROM VREL_INSCRIPTION_CCOMPETENCE ORDER BY FANN_KEY, C2IO_KEY"),
              (QStringList{QStringLiteral("2024|%1|N|1").arg(d1Avant), QStringLiteral("2025|%1|O|0").arg(d1), QStringLiteral("2025|%1|O|0").arg(d2)}));

    // The year sent is again 2025, yet the record that goes is the one of 2024, found by its
    // competence key; two rows of 2025 are left.
    const auto suppression = appeler("pLmdDelIc2ICompetenceFine", args("I", 851, d1Avant, 2025));
    ASSERT_TRUE(suppression.ok) << suppression.error.toStdString();
    EXPECT_EQ(lignes("SELECT FANN_KEY FROM VREL_INSCRIPTION_CCOMPETENCE ORDER BY FANN_KEY"), (QStringList{"2025", "2025"}));

    // A person from outside has his own records, by his person number.
    a = args("E", 45, d1);
    a.insert("ic2iccetat", 1);
    ASSERT_TRUE(appeler("pLmdUpdIc2ICompetenceFine", a).ok);
    EXPECT_EQ(lignes("SELECT PERS_ID, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE_X"), QStringList{"45|O"});
    ASSERT_TRUE(appeler("pLmdDelIc2ICompetenceFine", args("E", 45, d1)).ok);
    EXPECT_TRUE(lignes("SELECT * FROM VREL_INSCRIPTION_CCOMPETENCE_X").isEmpty());
}

// Each case changes one argument of a valid call, so the refusal can come from that argument
// alone.
TEST_P(C2iDetailProceduresTest, WhatNamesNoRecordOfTheCertificateIsRefused)
{
    struct Cas {
        const char* quoi;
        QVariantMap arguments;
        const char* erreur;
    };
    // The map is taken by value, so base stays as it is from one case to the next; inserting a map
    // replaces the values of the keys both hold.
    auto avec = [&](QVariantMap a, const QVariantMap& autres) {
        a.insert(autres);
        return a;
    };
    const QVariantMap base = avec(args("I", 851, d1), {{"ic2iccetat", 1}});
    // ORA-20742 answers two cases: 852 has no result on D1, and number 851 asked as "E" is sought
    // among the persons from outside, where only 45 has a record. ORA-20743 is for a competence
    // that is not of the certificate sent.
    const QList<Cas> cas{
        {"unknown kind", avec(base, {{"c2ietype", "X"}}), "ORA-20740"},
        {"no candidate", avec(base, {{"c2iecandidat", 0}}), "ORA-20741"},
        {"another candidate's", avec(base, {{"c2iecandidat", 852}}), "ORA-20742"},
        {"a student's record asked for a person", avec(base, {{"c2ietype", "E"}}), "ORA-20742"},
        {"another certificate's", avec(base, {{"c2iekey", autre}}), "ORA-20743"},
        {"a result that is neither", avec(base, {{"ic2iccetat", 2}}), "ORA-20744"},
    };
    for (const auto& c : cas) {
        const auto r = appeler("pLmdUpdIc2ICompetenceFine", c.arguments);
        EXPECT_TRUE(r.error.startsWith(QLatin1String(c.erreur))) << c.quoi << ": " << r.error.toStdString();
    }
    // The delete is tried with a competence of the other certificate, on which 851 has no result:
    // the answer is the one given for a record not found.
    EXPECT_TRUE(appeler("pLmdDelIc2ICompetenceFine", avec(args("I", 851, ailleurs), {})).error.startsWith("ORA-20742"));
    EXPECT_EQ(lignes("SELECT IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE ORDER BY FANN_KEY, C2IO_KEY"), (QStringList{"O", "O", "O"}));
}

TEST_P(C2iDetailProceduresTest, TheCertificateByCompetencesFollowsTheCompetencesHeldInAnyYear)
{
    // Type 1 is the certificate validated by competences, here with a single part.
    db->insertRow("VrelC2IConstantes", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"c2icType", 1}, {"c2icNbNiveau", 1}});
    // Only the two competences of 2025 are attached to the part. The D1 of 2024 is not, and still
    // counts for the D1 of 2025, as the first check below shows.
    for (qlonglong c : {d1, d2})
        db->insertRow("VrelC2IRepartCompetence", {{"c2ioKey", c}, {"fannKey", 2025}, {"c2ircNiveau", 1}, {"c2ieKey", certificat}});
    db->insertRow("VrelInscriptionC2I", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"etudNumero", 851}, {"ic2iEtat", 1}, {"ic2iResultat", "OBTIENT"}});
    // Stores one state for 851 and gives back his certificate as "state|result". EXPECT is needed
    // here because ASSERT cannot be used in a function that returns a value; value(0) gives an
    // empty text if there is no row, so the comparison fails without a crash.
    auto mettre = [&](qlonglong c2io, int etat) {
        QVariantMap a = args("I", 851, c2io);
        a.insert("ic2iccetat", etat);
        const auto r = appeler("pLmdUpdIc2ICompetenceFine", a);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return lignes("SELECT IC2I_ETAT, IC2I_RESULTAT FROM VREL_INSCRIPTION_C2I").value(0);
    };
    // D1 is still held from 2024.
    EXPECT_EQ(mettre(d1, 0), "1|OBTIENT");
    // An obtained certificate is taken back by no road: the change or removal that would is
    // refused and leaves everything as it was.
    QVariantMap reprise = args("I", 851, d1Avant);
    // The D1 of 2025 was just set to "N", so the record of 2024 is the last "O" on D1: turning it
    // too would leave the certificate without D1.
    reprise.insert("ic2iccetat", 0);
    EXPECT_EQ(appeler("pLmdUpdIc2ICompetenceFine", reprise).error, "ORA-20750: Impossible de modifier la valeur en D1 (P) pour 851");
    EXPECT_EQ(mettre(d1, 1), "1|OBTIENT");
    // D2 is held in 2025 only, with no earlier record to stand in for it, so its removal would
    // undo the certificate.
    EXPECT_TRUE(appeler("pLmdDelIc2ICompetenceFine", args("I", 851, d2)).error.startsWith("ORA-20750"));
    EXPECT_EQ(lignes("SELECT IC2I_ETAT, IC2I_RESULTAT FROM VREL_INSCRIPTION_C2I"), QStringList{"1|OBTIENT"});

    // Not obtained, a certificate keeps no jury date, whichever road recomputes it.
    db->exec("UPDATE VREL_INSCRIPTION_C2I SET IC2I_ETAT = 0, IC2I_RESULTAT = 'NON OBTENU', IC2I_DATE_JURY = ?", {QDate(2025, 6, 15)});
    // D2 is set to "N" straight in the table, so the next call recomputes a certificate with D1
    // held and D2 not.
    db->exec("UPDATE VREL_INSCRIPTION_CCOMPETENCE SET IC2IC_RESULTAT = 'N' WHERE C2IO_KEY = ?", {d2});
    // D1 already holds "O"; the call is made for the recomputing it brings. It sends a jury date,
    // through args(), and the certificate must still end with none.
    EXPECT_EQ(mettre(d1, 1), "0|NON OBTENU");
    // A list of one empty text means that the record exists and its date is null; an empty list
    // would mean no record.
    EXPECT_EQ(lignes("SELECT IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I"), QStringList{""});
}

// The documents' views: receipts for every candidate, attestations for those who obtained it, and
// the competences held "O" in any year.
TEST_P(C2iDetailProceduresTest, TheDocumentsViewsNameEachCandidateOnce)
{
    // The key is given by the database, so the expected rows below are built from it.
    const qlonglong pers = db->insertRow("PalstPersonne", {{"persLibelle", "DUPONT"}, {"persLc", "Anne"}, {"persType", "MME"}}).toLongLong();
    db->insertRow("VrelInscriptionC2I", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"etudNumero", 851}, {"ic2iEtat", 1}, {"ic2iResultat", "OBTIENT"}});
    // 852 is not obtained: he is due a receipt and no attestation.
    db->insertRow("VrelInscriptionC2I", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"etudNumero", 852}, {"ic2iEtat", 0}});
    db->insertRow("VrelInscriptionC2IExternes", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"persId", pers}, {"ic2ixEtat", 1}});
    db->insertRow("VrelInscriptionCcompetenceX", {{"persId", pers}, {"c2ioKey", d2}, {"c2ieKey", certificat}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
    // A candidate is named by kind, number and year, as in "I-851-2025". The person from outside
    // sorts first, "E" before "I", and shows no student number but the civility of his person
    // record.
    EXPECT_EQ(lignes("SELECT CANDIDAT, IC2I_TYPE, ETUD_NUMERO, ADR_CIVILITE FROM V_VREL_C2I_RECUS ORDER BY CANDIDAT"),
              (QStringList{QStringLiteral("E-%1-2025|E||MME").arg(pers), "I-851-2025|I|851|", "I-852-2025|I|852|"}));
    EXPECT_EQ(lignes("SELECT CANDIDAT FROM V_VREL_C2I_ATTESTATION ORDER BY CANDIDAT"),
              (QStringList{QStringLiteral("E-%1-2025").arg(pers), "I-851-2025"}));
    // D1 is held in 2024 and 2025: it shows once.
    EXPECT_EQ(lignes("SELECT CANDIDAT, C2IO_CODE, C2IO_KEY FROM V_VREL_C2I_ATTESTATION_PLUS ORDER BY CANDIDAT, C2IO_KEY"),
              (QStringList{QStringLiteral("E-%1-2025|D2|%2").arg(pers).arg(d2), QStringLiteral("I-851-2025|D1|%1").arg(d1),
                           QStringLiteral("I-851-2025|D2|%1").arg(d2)}));
}

// Every TEST_P above runs once for each database that backends() returns.
INSTANTIATE_TEST_SUITE_P(Backends, C2iDetailProceduresTest, ::testing::ValuesIn(testing_support::backends()));

// On the shared server the right is read as the call runs.
using C2iDetailDroitsServeur = ServeurC2I;

// The owner's connection prepares the tables and reads them back, while the calls under test go
// through appeler(). The same calls are made before and after autoriser(), so the answer changes
// with the right alone.
TEST_F(C2iDetailDroitsServeur, OnlyTheLoginsListedForTheC2IChangeAResult)
{
    proprietaire->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", c2io}, {"c2ieKey", cle}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
    // The state is added for the change only, as the delete does not take one. The rest names a
    // record that exists, so a refusal here can only concern the right.
    auto essai = [&](const char* procedure) {
        QVariantMap a{{"c2iecandidat", 851}, {"c2ietype", "I"}, {"c2iekey", cle}, {"c2iokey", c2io}, {"fannkey", 2025}};
        if (QLatin1String(procedure) == QLatin1String("pLmdUpdIc2ICompetenceFine"))
            a.insert("ic2iccetat", 0);
        return appeler(QLatin1String(procedure), testing_support::avecVersions(*proprietaire, QLatin1String(procedure), a));
    };
    for (const char* p : {"pLmdUpdIc2ICompetenceFine", "pLmdDelIc2ICompetenceFine"})
        EXPECT_TRUE(essai(p).error.startsWith("ORA-20100: Vous n'avez pas les droits pour le C2I !")) << p;
    // The refused change would have made this "N" and the refused delete would have left no row to
    // read.
    EXPECT_EQ(proprietaire->rows("SELECT IC2IC_RESULTAT FROM vrelarite.VREL_INSCRIPTION_CCOMPETENCE").first()[0].toString(), "O");

    autoriser();
    const auto fait = essai("pLmdUpdIc2ICompetenceFine");
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT IC2IC_RESULTAT FROM vrelarite.VREL_INSCRIPTION_CCOMPETENCE").first()[0].toString(), "N");
    // The delete comes last, since the check before it reads the record it removes.
    EXPECT_TRUE(essai("pLmdDelIc2ICompetenceFine").ok);
}

} // namespace
