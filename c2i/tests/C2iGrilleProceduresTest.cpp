// One candidate's row of a C2I competence grid stored on each database: results inserted or
// changed, the jury date on the certificate record (made when missing for a student of the year),
// the certificate derived and never taken back, what the grid's views then show; a chain that does not read as a row is refused whole; on the
// shared server only the logins listed for the C2I store it.
#include "VersionsEnregistrees.h"
#include "OC2IICImportation.h"
#include "ProceduresC2I.h"

namespace {

// The certificate is validated by competences in two parts: D1 of type P belongs to parts 1 and 2,
// D2 of type T to part 2. Student 851 starts with "N" on D2 and no certificate record, person 45
// with a certificate record and no result. The tests send a row as a chain of fields closed by
// "$$", then compare the results and the derived certificate in the tables.
class C2iGrilleProceduresTest : public ProceduresC2I {
protected:
    void SetUp() override
    {
        // The base set-up must run first, as db, certificat and autre are used right after it.
        ProceduresC2I::SetUp();
        db->insertRow("VrelC2IConstantes", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"c2icType", 1}, {"c2icNbNiveau", 2}});
        d1 = competence(certificat, "D1", "P", {1, 2});
        d2 = competence(certificat, "D2", "T", {2});
        // A competence of the other certificate, attached to no part; it bears the same code and
        // type as d1, so only the key shows that it does not belong here.
        ailleurs = competence(autre, "D1", "P", {});
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", d2}, {"c2ieKey", certificat}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
        // 851 a student of the year, 45 a person from outside already a candidate.
        db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 851}, {"fannKey", 2025}, {"adrNom", "MARTIN"}});
        // He must be a candidate beforehand: a row for a person who is not one is refused and does
        // not make him one.
        db->insertRow("VrelInscriptionC2IExternes", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"persId", 45}, {"ic2ixEtat", 0}});
    }
    // Adds the competence and one attachment for each part listed. With an empty list it exists
    // but is attached nowhere, and then it does not count for obtaining the certificate.
    qlonglong competence(qlonglong cle, const char* code, const char* type, const QList<int>& parties)
    {
        const qlonglong c = db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ioCode", code}, {"c2ioType", type}}).toLongLong();
        for (int p : parties)
            db->insertRow("VrelC2IRepartCompetence", {{"c2ioKey", c}, {"fannKey", 2025}, {"c2ircNiveau", p}, {"c2ieKey", cle}});
        return c;
    }
    // Stores a chain by the grid's road, where competences are named by key. The versions are read
    // again at each call, so several rows can be stored in turn within one test.
    database::CallOutcome stocker(const QString& chaine)
    {
        return runner->call(QStringLiteral("pLmdUpdIc2ICompetence"),
                            testing_support::avecVersions(*db, "pLmdUpdIc2ICompetence", {{"c2iekey", certificat}, {"ic2iccchaine", chaine}, {"fannkey", 2025}}));
    }

    qlonglong d1 = 0, d2 = 0, ailleurs = 0;
};

TEST_P(C2iGrilleProceduresTest, ARowIsStoredAndTheCertificateDerived)
{
    // The fields are the kind, the candidate, the jury date, then pairs of competence key and
    // state. With keys 7 and 8 this reads "I$851$$7$1$8$0$$": no date, 7 obtained, 8 not.
    auto r = stocker(QStringLiteral("I$851$$%1$1$%2$0$$").arg(d1).arg(d2));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // D1 had no result and gets one; D2 had its "N" already and must not appear twice.
    EXPECT_EQ(lignes("SELECT C2IO_KEY, IC2IC_RESULTAT, FANN_KEY FROM VREL_INSCRIPTION_CCOMPETENCE ORDER BY C2IO_KEY"),
              (QStringList{QStringLiteral("%1|O|2025").arg(d1), QStringLiteral("%1|N|2025").arg(d2)}));
    // 851 had no certificate record, so this one was made by the call. D2 is not held, hence state
    // 0.
    EXPECT_EQ(lignes("SELECT IC2I_ETAT, IC2I_RESULTAT, IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I"), QStringList{"0|NON OBTENU|"});

    // Only D2 is sent. The certificate is obtained all the same because D1 is already stored as
    // "O": it is derived from what the tables hold after the row, not from the chain alone.
    r = stocker(QStringLiteral("I$851$15/06/2025$%1$1$$").arg(d2));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(lignes("SELECT IC2I_ETAT, IC2I_RESULTAT, CASE WHEN IC2I_DATE_JURY IS NULL THEN 0 ELSE 1 END FROM VREL_INSCRIPTION_C2I"),
              QStringList{"1|OBTIENT|1"});
    // What the final grid reads: the certificate obtained, with its marker; each result by code and type.
    EXPECT_EQ(lignes(QStringLiteral("SELECT IC2I_TYPE, ETUD_NUMERO, IC2I_ETAT, IC2IX_ETAT, IC2I_RESULTAT, IC2I_RESULTAT_TAG FROM V_VREL_INSCRITS_C2I "
                                    "WHERE C2IE_KEY = ? AND C2IRE_NIVEAU = 4"),
                     {certificat}),
              (QStringList{"I|851|1|0|O|1", "E||0|0|N|0"}));
    // Each row carries both the state of the certificate and that of the competence. Person 45 is
    // absent because he holds no result yet.
    EXPECT_EQ(lignes(QStringLiteral("SELECT IC2I_TYPE, CANDIDAT, C2IO_CODE, C2IO_TYPE, IC2I_ETAT, IC2ICC_ETAT FROM V_VREL_INSCRITS_CCOMPETENCE ORDER BY C2IO_CODE")),
              (QStringList{"I|851|D1|P|1|1", "I|851|D2|T|1|1"}));
    // D1 is attached to parts 1 and 2: listed once per part.
    EXPECT_EQ(lignes(QStringLiteral("SELECT C2IO_CODE, C2IRC_NIVEAU FROM V_VREL_C2I_COMPETENCES WHERE C2IE_KEY = ? ORDER BY C2IRC_NIVEAU, C2IO_CODE"), {certificat}),
              (QStringList{"D1|1", "D1|2", "D2|2"}));

    // A person from outside, his own records and certificate record.
    r = stocker(QStringLiteral("E$45$$%1$1$$").arg(d1));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(lignes("SELECT PERS_ID, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE_X"), QStringList{"45|O"});
    // D1 alone is not enough for him: D2 is attached too, so his record stays at 0.
    EXPECT_EQ(lignes("SELECT PERS_ID, IC2IX_ETAT FROM VREL_INSCRIPTION_C2I_EXTERNES"), QStringList{"45|0"});
}

// Whatever road stores a row (grid, grid file, result file), a candidate must be one, and an
// obtained certificate stays obtained: no acquired competence turns "N", its jury date stays; a
// row without a date leaves the stored one; a certificate not obtained keeps no jury date.
TEST_P(C2iGrilleProceduresTest, EveryRoadKeepsTheCandidatesAndTheirObtainedCertificates)
{
    // Puts 851 back to a certificate obtained on 15 June 2025 with D1 and D2 held, whatever the
    // case before did. Attachments of other competences are removed because one case adds D9 to
    // part 1, which would weigh on the cases after it.
    const auto obtenu = [&] {
        db->exec("DELETE FROM VREL_INSCRIPTION_CCOMPETENCE");
        db->exec("DELETE FROM VREL_INSCRIPTION_C2I");
        db->exec("DELETE FROM VREL_C2I_REPART_COMPETENCE WHERE C2IO_KEY NOT IN (?, ?)", {d1, d2});
        for (qlonglong c : {d1, d2})
            db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", c}, {"c2ieKey", certificat}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"etudNumero", 851}, {"ic2iEtat", 1}, {"ic2iResultat", "OBTIENT"},
                                             {"ic2iDateJury", QDate(2025, 6, 15)}});
    };
    // Three roads and two forms of chain. The grid names a competence by its key. The two file
    // procedures name it by code and type, and have one field for the student and another for the
    // person: "I$851$$$D1$P$1$$" is student 851, no person, no date, then D1 of type P in state 1.
    const QString grille = QStringLiteral("pLmdUpdIc2ICompetence"), fichier = QStringLiteral("pLmdInsIc2ICompetence"),
                  resultats = QStringLiteral("pLmdInsIc2ICompetenceData");
    // The certificate as obtenu() leaves it, which is also what each refused row must leave.
    const QString ok = QStringLiteral("1|OBTIENT|2025-06-15");
    // The expected state is given for refused cases as well as stored ones, so that a refusal that
    // still wrote something is noticed.
    struct Cas {
        const char* quoi;
        QString preparer; // SQL run on the obtained candidate first
        QString procedure, chaine;
        QString erreur;   // the refusal's start, empty when stored
        QString apres;    // state|result|date of the certificate afterwards
    };
    // The date is compared with the one stored: 15/06/2025 sent again passes, 20/06/2025 is
    // refused, and an empty one changes nothing. With D9 newly attached, 851 no longer holds every
    // competence, and his certificate must stay all the same. The unknown candidates are refused
    // while 851's certificate serves as the witness that nothing moved.
    const QList<Cas> cas{
        {"QCM file: N over an acquired D1", {}, resultats, "I$851$$$D1$P$0$$", "ORA-20750: Impossible de modifier la valeur en D1 (P) pour 851", ok},
        {"QCM file: O without date", {}, resultats, "I$851$$$D1$P$1$$", {}, ok},
        {"part-1 grid file, no date", {}, fichier, "I$851$$$D1$P$1$$", {}, ok},
        {"part grid: N over the stored O", {}, grille, QStringLiteral("I$851$$%1$0$$").arg(d1), "ORA-20750: Impossible de modifier la valeur en D1 (P) pour 851", ok},
        {"final grid unchanged", {}, grille, QStringLiteral("I$851$15/06/2025$%1$1$%2$1$$").arg(d1).arg(d2), {}, ok},
        {"final grid file of another jury", {}, fichier, "I$851$$20/06/2025$D1$P$1$$", "ORA-20751: Impossible de modifier la date pour 851", ok},
        {"a competence added since: not taken back",
         QStringLiteral("INSERT INTO VREL_C2I_REPART_COMPETENCE (C2IO_KEY, FANN_KEY, C2IRC_NIVEAU, C2IE_KEY) SELECT C2IO_KEY, 2025, 1, C2IE_KEY "
                        "FROM VREL_C2I_COMPETENCE WHERE C2IO_CODE = 'D9'"),
         grille, QStringLiteral("I$851$$%1$1$$").arg(d1), {}, ok},
        {"not obtained with a date: the date goes",
         "UPDATE VREL_INSCRIPTION_C2I SET IC2I_ETAT = 0, IC2I_RESULTAT = 'NON OBTENU'; UPDATE VREL_INSCRIPTION_CCOMPETENCE SET IC2IC_RESULTAT = 'N'",
         grille, QStringLiteral("I$851$$%1$1$$").arg(d1), {}, "0|NON OBTENU|"},
        {"not obtained: a date sent is kept once obtained",
         "UPDATE VREL_INSCRIPTION_C2I SET IC2I_ETAT = 0, IC2I_RESULTAT = 'NON OBTENU', IC2I_DATE_JURY = NULL",
         grille, QStringLiteral("I$851$20/06/2025$%1$1$%2$1$$").arg(d1).arg(d2), {}, "1|OBTIENT|2025-06-20"},
        {"a student of no registration", {}, fichier, "I$424242$$$D1$P$1$$", "ORA-20749: L'étudiant 424242 n'est pas inscrit pour l'année 2025", ok},
        {"a student of no registration, result file", {}, resultats, "I$777777$$$D1$P$1$$", "ORA-20749: L'étudiant 777777", ok},
        {"a person who is no candidate", {}, fichier, "E$$999888$$D1$P$1$$", "ORA-20749: La personne 999888 n'est pas candidate", ok},
    };
    // Must exist before the loop, as one case looks it up by its code. It is attached to no part,
    // so it has no effect on the cases that do not attach it.
    competence(certificat, "D9", "P", {});
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The reset comes before the case's own SQL, which alters the state it builds.
        obtenu();
        // A case may give several statements. They are cut at each ";" and run one by one, so a
        // statement must not hold a ";" within its text.
        for (const QString& sql : c.preparer.split(';', Qt::SkipEmptyParts))
            db->exec(sql);
        // The versions are taken after the preparation, so they match the rows as the case has
        // left them.
        const auto r = runner->call(c.procedure, testing_support::avecVersions(*db, c.procedure, {{"c2iekey", certificat}, {"ic2iccchaine", c.chaine}, {"fannkey", 2025}}));
        if (c.erreur.isEmpty())
            EXPECT_TRUE(r.ok) << r.error.toStdString();
        else
            EXPECT_TRUE(r.error.startsWith(c.erreur)) << r.error.toStdString();
        EXPECT_EQ(lignes("SELECT IC2I_ETAT, IC2I_RESULTAT, IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 851"), QStringList{c.apres});
        // The refused students, 424242 and 777777, must not have been given a certificate record
        // on the way.
        EXPECT_TRUE(lignes("SELECT ETUD_NUMERO FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO <> 851").isEmpty());
        // Person 45 alone: 999888 was not made a candidate by the refused row.
        EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_C2I_EXTERNES"), QStringList{"1"});
    }
}

// A line of a final grid file with its "Resultat": the certificate the line leaves, its
// competences together with those already stored, must be what it says; a file takes back no
// certificate. Without it (another road) nothing is checked.
TEST_P(C2iGrilleProceduresTest, AFileLinesResultIsTheCertificateItLeaves)
{
    // What 851 holds besides D2 "N": D1 "O", then every competence and the certificate obtained.
    enum Avant { Rien, D1O, Obtenu };
    // Both candidates with nothing obtained: state, result and an empty date for 851, then the
    // same for 45, joined by "|". The two bars in a row are the empty date of 851 followed by the
    // joint.
    const QString non = QStringLiteral("0|NON OBTENU||0|NON OBTENU|");
    // The result is a QVariant so that "not sent" can be told from a text: an invalid one means
    // that the argument is left out of the call.
    struct Cas {
        const char* quoi;
        Avant avant; // on 851 holding D2 "N" and a record not obtained
        QString chaine;
        QVariant resultat;
        QString erreur; // the refusal, empty when stored
        QString apres;  // 851's state|result|date, then 45's
    };
    // In the first case D1 is "O" in the table and the file brings D2: together they give the
    // certificate, so "N" contradicts them and nothing is stored. In the second the file only
    // repeats D1 while D2 stays "N", so "O" is the contradiction. A small "o" is accepted like
    // "O". For 45 both competences come from the file, as he has none stored.
    const QList<Cas> cas{
        {"N with D1 empty over a stored D1 O", D1O, "I$851$$15/06/2025$D2$T$1$$", "N",
         "ORA-20754: <Resultat> N pour 851 : ses compétences, celles du fichier avec celles déjà enregistrées, lui donnent le certificat", non},
        {"O with D2 empty", D1O, "I$851$$15/06/2025$D1$P$1$$", "O",
         "ORA-20754: <Resultat> O pour 851 : ses compétences, celles du fichier avec celles déjà enregistrées, ne lui donnent pas le certificat", non},
        {"N over an obtained certificate", Obtenu, "I$851$$15/06/2025$D1$P$1$$", "N",
         "ORA-20754: <Resultat> N pour 851 : son certificat est obtenu et un fichier ne le retire pas", "1|OBTIENT|2025-06-15|0|NON OBTENU|"},
        {"O, the file's D2 with the stored D1", D1O, "I$851$$15/06/2025$D2$T$1$$", "o", {}, "1|OBTIENT|2025-06-15|0|NON OBTENU|"},
        {"N, D2 not acquired", D1O, "I$851$$15/06/2025$D2$T$0$$", "N", {}, non},
        {"O over an obtained certificate", Obtenu, "I$851$$15/06/2025$D2$T$1$$", "O", {}, "1|OBTIENT|2025-06-15|0|NON OBTENU|"},
        {"no Resultat: not checked", D1O, "I$851$$15/06/2025$D2$T$1$$", {}, {}, "1|OBTIENT|2025-06-15|0|NON OBTENU|"},
        {"a Resultat neither O nor N", D1O, "I$851$$15/06/2025$D2$T$1$$", "X", "ORA-20754: <Resultat> X incorrect (O ou N)", non},
        {"a person from outside, O with every competence", Rien, "E$$45$15/06/2025$D1$P$1$D2$T$1$$", "O", {}, "0|NON OBTENU||1|OBTIENT|2025-06-15"},
        {"a person from outside, N with every competence", Rien, "E$$45$15/06/2025$D1$P$1$D2$T$1$$", "N",
         "ORA-20754: <Resultat> N pour 45 : ses compétences, celles du fichier avec celles déjà enregistrées, lui donnent le certificat", non},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The result on D2 is kept and set to "N", the others go; each case then starts from the
        // same rows without a new set-up.
        db->exec("DELETE FROM VREL_INSCRIPTION_CCOMPETENCE WHERE C2IO_KEY <> ?", {d2});
        db->exec("UPDATE VREL_INSCRIPTION_CCOMPETENCE SET IC2IC_RESULTAT = 'N'");
        db->exec("DELETE FROM VREL_INSCRIPTION_CCOMPETENCE_X");
        db->exec("DELETE FROM VREL_INSCRIPTION_C2I");
        // His record is reset and not deleted, because without it 45 would no longer be a
        // candidate and his cases would be refused for that reason.
        db->exec("UPDATE VREL_INSCRIPTION_C2I_EXTERNES SET IC2IX_ETAT = 0, IC2IX_RESULTAT = 'NON OBTENU', IC2IX_DATE_JURY = NULL");
        db->insertRow("VrelInscriptionC2I", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"etudNumero", 851}, {"ic2iEtat", 0}, {"ic2iResultat", "NON OBTENU"}});
        // D1 is added as "O" for both D1O and Obtenu; only Rien leaves D2 alone in the table.
        if (c.avant != Rien)
            db->insertRow("VrelInscriptionCcompetence",
                          {{"etudNumero", 851}, {"c2ioKey", d1}, {"c2ieKey", certificat}, {"fannKey", 2025}, {"ic2icResultat", "O"}});
        // Comes after the insertion of D1 and turns every result to "O", D2 included, so that the
        // obtained certificate agrees with the competences stored.
        if (c.avant == Obtenu) {
            db->exec("UPDATE VREL_INSCRIPTION_CCOMPETENCE SET IC2IC_RESULTAT = 'O'");
            db->exec("UPDATE VREL_INSCRIPTION_C2I SET IC2I_ETAT = 1, IC2I_RESULTAT = 'OBTIENT', IC2I_DATE_JURY = '2025-06-15'");
        }
        QVariantMap a{{"c2iekey", certificat}, {"ic2iccchaine", c.chaine}, {"fannkey", 2025}};
        // Left out altogether when the case gives none, as for a road that has no such column.
        if (c.resultat.isValid())
            a.insert("ic2iresultat", c.resultat);
        const auto r = runner->call(QStringLiteral("pLmdInsIc2ICompetence"), a);
        if (c.erreur.isEmpty())
            EXPECT_TRUE(r.ok) << r.error.toStdString();
        else
            EXPECT_EQ(r.error, c.erreur);
        // Both candidates are read in every case, so a row stored for one that touched the other
        // would show. value(0) gives an empty text when a record is not there, which matches no
        // expected value.
        EXPECT_EQ(lignes("SELECT IC2I_ETAT, IC2I_RESULTAT, IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 851").value(0) + "|"
                      + lignes("SELECT IC2IX_ETAT, IC2IX_RESULTAT, IC2IX_DATE_JURY FROM VREL_INSCRIPTION_C2I_EXTERNES WHERE PERS_ID = 45").value(0),
                  c.apres);
    }
}

// Nothing of a refused chain may be stored, not even the pairs that read well before the faulty
// one.
TEST_P(C2iGrilleProceduresTest, AChainThatIsNoRowIsRefusedWhole)
{
    // The last two cases open with a valid D1 in state 1: if pairs were stored as they are read,
    // that D1 would remain. "No closing" ends with one "$" where two are needed, and "odd pair"
    // has a key without a state. The date 31/02/2025 has the right form but no such day exists.
    struct Cas {
        const char* quoi;
        QString chaine;
        const char* erreur;
    } cas[] = {
        {"unknown kind", QStringLiteral("X$851$$%1$1$$").arg(d1), "ORA-20740"},
        {"no candidate", QStringLiteral("I$0$$%1$1$$").arg(d1), "ORA-20741"},
        {"no closing", QStringLiteral("I$851$$%1$1$").arg(d1), "ORA-20746"},
        {"odd pair", QStringLiteral("I$851$$%1$$").arg(d1), "ORA-20746"},
        {"no date", QStringLiteral("I$851$31/02/2025$%1$1$$").arg(d1), "ORA-20746"},
        {"a quote in a key", QStringLiteral("I$851$$%1'$1$$").arg(d1), "ORA-20746"},
        {"state -1", QStringLiteral("I$851$$%1$1$%2$-1$$").arg(d1).arg(d2), "ORA-20744"},
        {"another certificate's competence", QStringLiteral("I$851$$%1$1$%2$1$$").arg(d1).arg(ailleurs), "ORA-20743"},
    };
    for (const Cas& c : cas) {
        const auto r = stocker(c.chaine);
        EXPECT_TRUE(r.error.startsWith(QLatin1String(c.erreur))) << c.quoi << ": " << r.error.toStdString();
    }
    // The "N" on D2 from SetUp() is still the only result, and no certificate record was made for
    // 851 either.
    EXPECT_EQ(lignes("SELECT C2IO_KEY, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE"), QStringList{QStringLiteral("%1|N").arg(d2)});
    EXPECT_TRUE(lignes("SELECT * FROM VREL_INSCRIPTION_C2I").isEmpty());
}

// The rows of the files read back: competences by code and type (bound, a quote included),
// persons from outside by the login of their account outside the student network.
TEST_P(C2iGrilleProceduresTest, FileRowsNameTheirCompetencesByCodeAndTheirPersonsByLogin)
{
    // The code holds a quote, which would break a statement that had it pasted into its text; the
    // row below is stored only if the code is passed as a value.
    const qlonglong q = competence(certificat, "D'3", "P", {2});
    const qlonglong pers = db->insertRow("PalstPersonne", {{"persLibelle", "DUPONT"}, {"persLc", "Anne"}, {"persType", "MME"}}).toLongLong();
    // The two accounts differ by network, "P" and "E". The second belongs to another person
    // number, pers + 1, which is tied to student 851 further down.
    db->insertRow("PalstCompte", {{"cptLogin", "adupont"}, {"cptVlan", "P"}, {"persId", pers}});
    db->insertRow("PalstCompte", {{"cptLogin", "etu851"}, {"cptVlan", "E"}, {"persId", pers + 1}});
    const auto appel = [&](const char* procedure, const QString& chaine) {
        return runner->call(QLatin1String(procedure),
                            testing_support::avecVersions(*db, QLatin1String(procedure), {{"c2iekey", certificat}, {"ic2iccchaine", chaine}, {"fannkey", 2025}}));
    };
    // Competences come in threes here, code, type and state: D1 of type P obtained, D'3 of type P
    // not obtained.
    auto r = appel("pLmdInsIc2ICompetence", QStringLiteral("I$851$$15/06/2025$D1$P$1$D'3$P$0$$"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Needed before the next call: the login leads to the person, who must also be a candidate of
    // the certificate.
    db->insertRow("VrelInscriptionC2IExternes", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"persId", pers}, {"ic2ixEtat", 0}});
    // In a result file the person's field holds a login. "ADupont" finds the account "adupont", so
    // case does not matter.
    r = appel("pLmdInsIc2ICompetenceData", QStringLiteral("E$$ADupont$$D2$T$1$$"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // D2 was in neither of 851's triples and keeps the "N" of SetUp(); D'3 sent with 0 is stored
    // as "N" and not skipped.
    EXPECT_EQ(lignes("SELECT ETUD_NUMERO, C2IO_KEY, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE ORDER BY C2IO_KEY"),
              (QStringList{QStringLiteral("851|%1|O").arg(d1), QStringLiteral("851|%1|N").arg(d2), QStringLiteral("851|%1|N").arg(q)}));
    EXPECT_EQ(lignes("SELECT PERS_ID, C2IO_KEY, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE_X"), QStringList{QStringLiteral("%1|%2|O").arg(pers).arg(d2)});
    // D1 exists with type P only, so D1 with T is unknown: code and type go together. The login
    // "etu851" exists but on network "E", so it names no person from outside. The last chain names
    // a valid login and competence and is refused for its date, which the result file's road does
    // not take. The texts with quotes must be sought as they stand and match nothing.
    struct Cas {
        const char* procedure;
        QString chaine;
        const char* erreur;
    } cas[] = {
        {"pLmdInsIc2ICompetence", QStringLiteral("I$851$$$D1$T$1$$"), "ORA-20747"},
        {"pLmdInsIc2ICompetence", QStringLiteral("I$851$$$D1' OR '1'='1$P$1$$"), "ORA-20747"},
        {"pLmdInsIc2ICompetence", QStringLiteral("E$$0$$D1$P$1$$"), "ORA-20741"},
        {"pLmdInsIc2ICompetence", QStringLiteral("I$851$$$D1$P$-1$$"), "ORA-20744"},
        {"pLmdInsIc2ICompetence", QStringLiteral("I$851$$$D1$P$$"), "ORA-20746"},
        {"pLmdInsIc2ICompetenceData", QStringLiteral("E$$etu851$$D1$P$1$$"), "ORA-20748"},
        {"pLmdInsIc2ICompetenceData", QStringLiteral("E$$x' OR '1'='1$$D1$P$1$$"), "ORA-20748"},
        {"pLmdInsIc2ICompetenceData", QStringLiteral("E$$adupont$01/01/2025$D1$P$1$$"), "ORA-20746"},
    };
    for (const Cas& c : cas) {
        const auto e = appel(c.procedure, c.chaine);
        EXPECT_TRUE(e.error.startsWith(QLatin1String(c.erreur))) << c.chaine.toStdString() << ": " << e.error.toStdString();
    }
    // The one row is the result stored for adupont before the refusals.
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_CCOMPETENCE_X"), QStringList{"1"});

    // The account checks of the result files read the same tables on each database, logins bound.
    db->exec("UPDATE VREL_INSCRIPTION_ETUDIANT SET PERS_ID = ? WHERE ETUD_NUMERO = 851", {pers + 1});
    // With true, the query takes a login and a student number and finds an account only if both go
    // together: "ETU851" matches 851 whatever the case, the same login with 852 does not, nor does
    // "adupont", which is not the account of 851.
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(true), {"ETU851", 851}).size(), 1);
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(true), {"etu851", 852}).size(), 0);
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(true), {"adupont", 851}).size(), 0);
    // With false, the login is the only value and the account must be outside network "E", so
    // "etu851" finds nothing although the account exists.
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(false), {"ADUPONT"}).size(), 1);
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(false), {"etu851"}).size(), 0);
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(false), {"x' or '1'='1"}).size(), 0);
}

// Every listed save of a C2I candidate's results: two programs load the candidate, both save; the
// second is refused naming him, and what the first stored stays. The grid's case is the one seen:
// one stores D1 obtained, the other, which loaded D1 not yet typed, stores D2 obtained.
TEST_P(C2iGrilleProceduresTest, EachListedSaveOfACandidateRefusesTheSecondOfTwoThatLoadedHim)
{
    // The validation of a part names its students by registration number and not by student
    // number, so it is read back from the row made in SetUp().
    const qlonglong idipl = db->rows("SELECT IDIPL_NUMERO FROM VREL_INSCRIPTION_ETUDIANT WHERE ETUD_NUMERO = 851").value(0).value(0).toLongLong();
    // The other certificate is validated by marks: the final grid and a part's validation write it.
    db->insertRow("VrelC2IConstantes", {{"c2ieKey", autre}, {"fannKey", 2025}, {"c2icType", 0}, {"c2icNbNiveau", 1}});
    // Person 45 is a candidate of the first certificate only; the final's procedure is called for
    // him on the other one.
    db->insertRow("VrelInscriptionC2IExternes", {{"c2ieKey", autre}, {"fannKey", 2025}, {"persId", 45}, {"ic2ixEtat", 0}});
    // premier and second are what the two programs send, lecture the query that shows what is
    // stored, and refus the way the candidate is named in the refusal: name and number for 851,
    // the number alone for 45.
    struct Cas {
        QVariantMap premier, second;
        const char* lecture;
        const char* refus;
    };
    const auto grille = [&](const QString& chaine) { return QVariantMap{{"c2iekey", certificat}, {"ic2iccchaine", chaine}, {"fannkey", 2025}}; };
    // Acts on D2, the one result 851 has from SetUp(), so there is a record to change or delete.
    const auto fine = [&](int etat) {
        return QVariantMap{{"c2iecandidat", 851}, {"c2ietype", "I"}, {"c2iekey", certificat}, {"c2iokey", d2}, {"ic2iccetat", etat}, {"fannkey", 2025}};
    };
    // The final decides with a jury: a mark that obtains the certificate comes with its date.
    db->insertRow("VrelC2IJury", {{"c2ieKey", autre}, {"fannKey", 2025}, {"c2ijDateJury", QDate(2025, 7, 3)}, {"c2ijPariteJury", 1}});
    // The date sent is that of the jury inserted just above. The mark is sent as "ic2isessionn1"
    // and is read back in IC2IX_SESSION3_N1.
    const auto finale = [&](const char* note) {
        return QVariantMap{{"c2iekey", autre}, {"persid", 45}, {"ic2isessionn1", note}, {"ic2idatejury", QDate(2025, 7, 3)}, {"fannkey", 2025}};
    };
    // The second's 8 takes back the certificate the first's 12 gave: asked for.
    const auto partie = [&](const char* note) {
        // The chains describe a single student; with note "12" the marks read "12$$$". The value 1
        // of "retirer" matters for the last save of the walk, where 8 replaces the stored 12.
        return QVariantMap{{"c2iekey", autre}, {"idiplchaine", QStringLiteral("%1$$").arg(idipl)}, {"dispchaine", "0$0$$"},
                           {"ic2ichaine", QStringLiteral("%1$$$").arg(note)}, {"ic2iniveau", 1}, {"ic2iparite", 1}, {"fannkey", 2025}, {"retirer", 1}};
    };
    // The delete takes the same arguments as the change except the state.
    QVariantMap sansD2 = fine(0);
    sansD2.remove("ic2iccetat");
    // Keyed by procedure, so that the walk below can find the case of each listed save. In the
    // grid's case the second sends D1 at 0: were it let through, the first's D1 would be lost. The
    // cases on this certificate never put D1 and D2 at "O" together, so it is not obtained and its
    // own refusals do not interfere.
    const std::map<QString, Cas> cas = {
        {"pLmdUpdIc2ICompetence",
         {grille(QStringLiteral("I$851$$%1$1$%2$0$$").arg(d1).arg(d2)), grille(QStringLiteral("I$851$$%1$0$%2$1$$").arg(d1).arg(d2)),
          "SELECT C2IO_KEY, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE WHERE ETUD_NUMERO = 851 ORDER BY C2IO_KEY", "MARTIN (851)"}},
        {"pLmdUpdIc2ICompetenceFine",
         {fine(1), fine(0), "SELECT IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE WHERE ETUD_NUMERO = 851 ORDER BY C2IO_KEY", "MARTIN (851)"}},
        // The first changes the result the second, from what it loaded, removes.
        {"pLmdDelIc2ICompetenceFine",
         {fine(0), sansD2, "SELECT IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE WHERE ETUD_NUMERO = 851 ORDER BY C2IO_KEY", "MARTIN (851)"}},
        {"pLmdUpdIc2I", {finale("12"), finale("8"), "SELECT IC2IX_SESSION3_N1 FROM VREL_INSCRIPTION_C2I_EXTERNES WHERE PERS_ID = 45", "(45)"}},
        {"pLmdInsIc2I", {partie("12"), partie("8"), "SELECT IC2I_SESSION1_N1 FROM VREL_INSCRIPTION_C2I WHERE ETUD_NUMERO = 851", "MARTIN (851)"}},
    };
    // Counted so that the test cannot pass by finding nothing to walk through.
    int vus = 0;
    // The walk follows the program's own list and not the map, so a save added to the list fails
    // here until it has a case. The cases share one database, each starting from what the one
    // before it stored.
    for (const auto& liste : orvanel::sauvegardesPartagees()) {
        if (QLatin1String(liste.entite) != QLatin1String("VrelInscriptionC2I"))
            continue;
        const QString procedure = QLatin1String(liste.procedure);
        SCOPED_TRACE(liste.procedure);
        // Stops here for a procedure without a case, as cas.at() would throw on it.
        ASSERT_TRUE(cas.count(procedure)) << "a listed save the walk does not know";
        const Cas& c = cas.at(procedure);
        // Both load the candidate: the same version. The delete's first save is a change.
        const QString premiere = procedure == QLatin1String("pLmdDelIc2ICompetenceFine") ? QStringLiteral("pLmdUpdIc2ICompetenceFine") : procedure;
        // Both sets of versions are read before either save. Read after the first save, the
        // second's would already be up to date and nothing would be refused.
        const QVariantMap charge1 = testing_support::avecVersions(*db, premiere, c.premier);
        const QVariantMap charge2 = testing_support::avecVersions(*db, procedure, c.second);
        const auto r1 = runner->call(premiere, charge1);
        ASSERT_TRUE(r1.ok) << r1.error.toStdString();
        // Read between the two saves, this is the reference that the refused one must leave
        // unchanged.
        const QStringList stocke = lignes(QLatin1String(c.lecture));
        const auto r2 = runner->call(procedure, charge2);
        EXPECT_TRUE(r2.error.startsWith("ORA-20946: Les résultats C2I de ")) << r2.error.toStdString();
        EXPECT_TRUE(r2.error.contains(QLatin1String(c.refus))) << r2.error.toStdString();
        EXPECT_EQ(lignes(QLatin1String(c.lecture)), stocke) << "what the first stored stays";
        // Loaded again, the second saves.
        const auto r3 = runner->call(procedure, testing_support::avecVersions(*db, procedure, c.second));
        // The second's values are the same as those just refused; only the versions, read again,
        // differ. The refusal was therefore due to them and not to the values.
        EXPECT_TRUE(r3.ok) << r3.error.toStdString();
        ++vus;
    }
    // One for each case of the map: a case whose procedure left the list would be noticed too.
    EXPECT_EQ(vus, 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, C2iGrilleProceduresTest, ::testing::ValuesIn(testing_support::backends()));

using C2iGrilleDroitsServeur = ServeurC2I;

// One call, repeated before and after autoriser(), so that the right is the only difference
// between the refusal and the success.
TEST_F(C2iGrilleDroitsServeur, OnlyTheLoginsListedForTheC2IStoreARow)
{
    // The registration is needed for the second call: without it 851 would be refused as not
    // registered even once the login is listed.
    proprietaire->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 851}, {"fannKey", 2025}, {"adrNom", "MARTIN"}});
    // The versions are read through the owner's connection, while the call itself goes through
    // appeler().
    auto essai = [&] {
        return appeler(QStringLiteral("pLmdUpdIc2ICompetence"),
                       testing_support::avecVersions(*proprietaire, "pLmdUpdIc2ICompetence",
                                                     {{"c2iekey", cle}, {"ic2iccchaine", QStringLiteral("I$851$$%1$1$$").arg(c2io)}, {"fannkey", 2025}}));
    };
    EXPECT_TRUE(essai().error.startsWith("ORA-20100: Vous n'avez pas les droits pour le C2I !"));
    // No result exists before the first call, so an empty table shows that the refusal stored
    // nothing.
    EXPECT_TRUE(proprietaire->rows("SELECT * FROM vrelarite.VREL_INSCRIPTION_CCOMPETENCE").isEmpty());
    autoriser();
    const auto fait = essai();
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT IC2IC_RESULTAT FROM vrelarite.VREL_INSCRIPTION_CCOMPETENCE").first()[0].toString(), "O");
}

} // namespace
