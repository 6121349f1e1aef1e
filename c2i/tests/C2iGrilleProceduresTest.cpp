// One candidate's row of a C2I competence grid stored on each database: results inserted or
// changed, the jury date on the certificate record (made when missing), the certificate derived,
// what the grid's views then show; a chain that does not read as a row is refused whole; on the
// shared server only the logins listed for the C2I store it.
#include "OC2IICImportation.h"
#include "ProceduresC2I.h"

namespace {

class C2iGrilleProceduresTest : public ProceduresC2I {
protected:
    void SetUp() override
    {
        ProceduresC2I::SetUp();
        db->insertRow("VrelC2IConstantes", {{"c2ieKey", certificat}, {"fannKey", 2025}, {"c2icType", 1}, {"c2icNbNiveau", 2}});
        d1 = competence(certificat, "D1", "P", {1, 2});
        d2 = competence(certificat, "D2", "T", {2});
        ailleurs = competence(autre, "D1", "P", {});
        db->insertRow("VrelInscriptionCcompetence", {{"etudNumero", 851}, {"c2ioKey", d2}, {"c2ieKey", certificat}, {"fannKey", 2025}, {"ic2icResultat", "N"}});
    }
    qlonglong competence(qlonglong cle, const char* code, const char* type, const QList<int>& parties)
    {
        const qlonglong c = db->insertRow("VrelC2ICompetence", {{"c2ieKey", cle}, {"fannKey", 2025}, {"c2ioCode", code}, {"c2ioType", type}}).toLongLong();
        for (int p : parties)
            db->insertRow("VrelC2IRepartCompetence", {{"c2ioKey", c}, {"fannKey", 2025}, {"c2ircNiveau", p}, {"c2ieKey", cle}});
        return c;
    }
    database::CallOutcome stocker(const QString& chaine)
    {
        return runner->call(QStringLiteral("pLmdUpdIc2ICompetence"), {{"c2iekey", certificat}, {"ic2iccchaine", chaine}, {"fannkey", 2025}});
    }

    qlonglong d1 = 0, d2 = 0, ailleurs = 0;
};

TEST_P(C2iGrilleProceduresTest, ARowIsStoredAndTheCertificateDerived)
{
    auto r = stocker(QStringLiteral("I$851$$%1$1$%2$0$$").arg(d1).arg(d2));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(lignes("SELECT C2IO_KEY, IC2IC_RESULTAT, FANN_KEY FROM VREL_INSCRIPTION_CCOMPETENCE ORDER BY C2IO_KEY"),
              (QStringList{QStringLiteral("%1|O|2025").arg(d1), QStringLiteral("%1|N|2025").arg(d2)}));
    EXPECT_EQ(lignes("SELECT IC2I_ETAT, IC2I_RESULTAT, IC2I_DATE_JURY FROM VREL_INSCRIPTION_C2I"), QStringList{"0|NON OBTENU|"});

    r = stocker(QStringLiteral("I$851$15/06/2025$%1$1$$").arg(d2));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(lignes("SELECT IC2I_ETAT, IC2I_RESULTAT, CASE WHEN IC2I_DATE_JURY IS NULL THEN 0 ELSE 1 END FROM VREL_INSCRIPTION_C2I"),
              QStringList{"1|OBTIENT|1"});
    // What the final grid reads: the certificate obtained, with its marker; each result by code and type.
    EXPECT_EQ(lignes(QStringLiteral("SELECT IC2I_TYPE, ETUD_NUMERO, IC2I_ETAT, IC2IX_ETAT, IC2I_RESULTAT, IC2I_RESULTAT_TAG FROM V_VREL_INSCRITS_C2I "
                                    "WHERE C2IE_KEY = ? AND C2IRE_NIVEAU = 4"),
                     {certificat}),
              QStringList{"I|851|1|0|O|1"});
    EXPECT_EQ(lignes(QStringLiteral("SELECT IC2I_TYPE, CANDIDAT, C2IO_CODE, C2IO_TYPE, IC2I_ETAT, IC2ICC_ETAT FROM V_VREL_INSCRITS_CCOMPETENCE ORDER BY C2IO_CODE")),
              (QStringList{"I|851|D1|P|1|1", "I|851|D2|T|1|1"}));
    // D1 is attached to parts 1 and 2: listed once per part.
    EXPECT_EQ(lignes(QStringLiteral("SELECT C2IO_CODE, C2IRC_NIVEAU FROM V_VREL_C2I_COMPETENCES WHERE C2IE_KEY = ? ORDER BY C2IRC_NIVEAU, C2IO_CODE"), {certificat}),
              (QStringList{"D1|1", "D1|2", "D2|2"}));

    // A person from outside, his own records and certificate record.
    r = stocker(QStringLiteral("E$45$$%1$1$$").arg(d1));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(lignes("SELECT PERS_ID, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE_X"), QStringList{"45|O"});
    EXPECT_EQ(lignes("SELECT PERS_ID, IC2IX_ETAT FROM VREL_INSCRIPTION_C2I_EXTERNES"), QStringList{"45|0"});
}

TEST_P(C2iGrilleProceduresTest, AChainThatIsNoRowIsRefusedWhole)
{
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
    EXPECT_EQ(lignes("SELECT C2IO_KEY, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE"), QStringList{QStringLiteral("%1|N").arg(d2)});
    EXPECT_TRUE(lignes("SELECT * FROM VREL_INSCRIPTION_C2I").isEmpty());
}

// The rows of the files read back: competences by code and type (bound, a quote included),
// persons from outside by the login of their account outside the student network.
TEST_P(C2iGrilleProceduresTest, FileRowsNameTheirCompetencesByCodeAndTheirPersonsByLogin)
{
    const qlonglong q = competence(certificat, "D'3", "P", {2});
    const qlonglong pers = db->insertRow("PalstPersonne", {{"persLibelle", "DUPONT"}, {"persLc", "Anne"}, {"persType", "MME"}}).toLongLong();
    db->insertRow("PalstCompte", {{"cptLogin", "adupont"}, {"cptVlan", "P"}, {"persId", pers}});
    db->insertRow("PalstCompte", {{"cptLogin", "etu851"}, {"cptVlan", "E"}, {"persId", pers + 1}});
    const auto appel = [&](const char* procedure, const QString& chaine) {
        return runner->call(QLatin1String(procedure), {{"c2iekey", certificat}, {"ic2iccchaine", chaine}, {"fannkey", 2025}});
    };
    auto r = appel("pLmdInsIc2ICompetence", QStringLiteral("I$851$$15/06/2025$D1$P$1$D'3$P$0$$"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    r = appel("pLmdInsIc2ICompetenceData", QStringLiteral("E$$ADupont$$D2$T$1$$"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(lignes("SELECT ETUD_NUMERO, C2IO_KEY, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE ORDER BY C2IO_KEY"),
              (QStringList{QStringLiteral("851|%1|O").arg(d1), QStringLiteral("851|%1|N").arg(d2), QStringLiteral("851|%1|N").arg(q)}));
    EXPECT_EQ(lignes("SELECT PERS_ID, C2IO_KEY, IC2IC_RESULTAT FROM VREL_INSCRIPTION_CCOMPETENCE_X"), QStringList{QStringLiteral("%1|%2|O").arg(pers).arg(d2)});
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
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM VREL_INSCRIPTION_CCOMPETENCE_X"), QStringList{"1"});

    // The account checks of the result files read the same tables on each database, logins bound.
    db->insertRow("VrelInscriptionEtudiant", {{"etudNumero", 851}, {"fannKey", 2025}, {"adrNom", "MARTIN"}, {"persId", pers + 1}});
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(true), {"ETU851", 851}).size(), 1);
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(true), {"etu851", 852}).size(), 0);
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(true), {"adupont", 851}).size(), 0);
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(false), {"ADUPONT"}).size(), 1);
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(false), {"etu851"}).size(), 0);
    EXPECT_EQ(db->rows(OC2IICImportation::sqlCompte(false), {"x' or '1'='1"}).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, C2iGrilleProceduresTest, ::testing::ValuesIn(testing_support::backends()));

using C2iGrilleDroitsServeur = ServeurC2I;

TEST_F(C2iGrilleDroitsServeur, OnlyTheLoginsListedForTheC2IStoreARow)
{
    auto essai = [&] {
        return appeler(QStringLiteral("pLmdUpdIc2ICompetence"), {{"c2iekey", cle}, {"ic2iccchaine", QStringLiteral("I$851$$%1$1$$").arg(c2io)}, {"fannkey", 2025}});
    };
    EXPECT_TRUE(essai().error.startsWith("ORA-20100: Vous n'avez pas les droits pour le C2I !"));
    EXPECT_TRUE(proprietaire->rows("SELECT * FROM vrelarite.VREL_INSCRIPTION_CCOMPETENCE").isEmpty());
    autoriser();
    const auto fait = essai();
    ASSERT_TRUE(fait.ok) << fait.error.toStdString();
    EXPECT_EQ(proprietaire->rows("SELECT IC2IC_RESULTAT FROM vrelarite.VREL_INSCRIPTION_CCOMPETENCE").first()[0].toString(), "O");
}

} // namespace
