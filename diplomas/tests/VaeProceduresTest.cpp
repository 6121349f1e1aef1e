// The exemption procedures on each kind of database: the diploma-level exemption with its
// mention and mark, read back by the attestation view; its refusals before anything is written;
// and the four exemptions refused under jury minutes held by another login, naming the holder.
#include "VersionsEnregistrees.h"
#include "FacultyFixture.h"
#include "MaquetteBilan.h"
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

class VaeProceduresTest : public ::testing::TestWithParam<QString>, public MaquetteBilan {
public:
    std::unique_ptr<database::Database> db;
    std::unique_ptr<database::ProcedureRunner> runner;
    testing_support::Faculty faculty;
    int an = 0;
    qlonglong idipl = 0, mrue = 0, mrec = 0;

    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        faculty = testing_support::loadFacultyFixture(*db);
        charger(*db, faculty);
        an = faculty.anneeCourante;
        for (int code : {4, 5, 13})
            if (db->rows(QStringLiteral("SELECT 1 FROM %1 WHERE CDIS_KEY = ?").arg(db->tableFor("VrelConstanteDispense")), {code}).isEmpty())
                db->insertRow("VrelConstanteDispense", {{"cdisKey", code}, {"cdisLibelle", QStringLiteral("code %1").arg(code)}});
        runner = std::make_unique<database::ProcedureRunner>(*db, orvanel::standardProcedures());
        idipl = inscrireAuSemestre1(*db, faculty, 52001, "CANDIDE");
        mrue = mrueUe1;
        mrec = db->rows(QStringLiteral("SELECT MREC_KEY FROM %1").arg(db->tableFor("VrelMaquetteRepartitionEc"))).first().value(0).toLongLong();
        db->insertRow("VrelInscriptionUe", {{"idiplNumero", idipl}, {"mrueKey", mrue}, {"fannKey", an}, {"imrueSemestre", 1}});
        db->insertRow("VrelInscriptionEc", {{"idiplNumero", idipl}, {"mrecKey", mrec}, {"fannKey", an}, {"mrueKey", mrue}, {"imrecSemestre", 1}});
    }
    // Views are the connection's own on the embedded file.
    QString vue(const char* nom) const
    {
        return GetParam() == QLatin1String("sqlite") ? QLatin1String(nom) : QStringLiteral("vrelarite.") + QLatin1String(nom);
    }
    QVariantMap diplome(const QVariant& code, const QVariant& mention, const QVariant& note)
    {
        return {{"idiplnumero", idipl}, {"fspnkey", faculty.speLicenceInfo}, {"idiplanneesuivie", 1}, {"ietuddispense", code},
                {"ietudmention1", mention}, {"ietudmoyenne1", note}, {"fannkey", an}, {"dlogkey", faculty.agent}};
    }
    // The error text, empty when the call passed.
    QString appeler(const char* procedure, const QVariantMap& arguments)
    {
        const auto r = runner->call(QLatin1String(procedure), testing_support::avecVersions(*db, QLatin1String(procedure), arguments));
        return r.ok ? QString() : r.error;
    }
    QString etat()
    {
        const auto r = db->rows(QStringLiteral("SELECT IETUD_DISPENSE, IETUD_MENTION1, IETUD_MOYENNE1 FROM %1 WHERE IDIPL_NUMERO = ?")
                                    .arg(db->tableFor("VrelInscriptionEtudiant")),
                                {idipl})
                           .first();
        const auto t = [](const QVariant& v) { return foundation::isEmptyValue(v) ? QStringLiteral("-") : QString::number(v.toDouble()); };
        return t(r[0]) + " " + t(r[1]) + " " + t(r[2]);
    }
    void verrou(qlonglong mrs, qlonglong agent, const char* client)
    {
        db->insertRow("VrelBilanLock", {{"fspnKey", faculty.speLicenceInfo}, {"mrsemKey", mrs}, {"fannKey", an}, {"dlogKey", agent},
                                        {"blokClient", client}, {"blokDebut", QDateTime(QDate(2025, 6, 20), QTime(9, 30))}});
    }
    QList<std::pair<const char*, QVariantMap>> quatre(qlonglong agent)
    {
        const QVariantMap commun{{"idiplnumero", idipl}, {"fannkey", an}, {"msemordre", 1}, {"dlogkey", agent}};
        auto avec = [&](QVariantMap m) {
            for (auto i = commun.begin(); i != commun.end(); ++i)
                m.insert(i.key(), i.value());
            return m;
        };
        QVariantMap d = diplome(13, 2, 12.5);
        d["dlogkey"] = agent;
        return {{"pLmdUpdIsemestreDispense", avec({{"mrsemkey", mrs1}, {"imrsemdispense", 13}, {"imrsemsession1", 14}, {"imrsemobtention", "VAE"}})},
                {"pLmdUpdIueDispense", avec({{"mruekey", mrue}, {"imruedispense", 13}, {"imruesession1", 14}})},
                {"pLmdUpdIecDispense", avec({{"mreckey", mrec}, {"imrecdispense", 13}, {"imrecsession1", 14}})},
                {"pLmdUpdIdiplomeDispense", d}};
    }
};

TEST_P(VaeProceduresTest, LaDispenseDuDiplomeEstLeResultatQueLAttestationImprime)
{
    // Mention key 2 is the floor of 12 ("AB"), the second in ascending order.
    EXPECT_EQ(appeler("pLmdUpdIdiplomeDispense", diplome(13, 2, 12.5)), "");
    EXPECT_EQ(etat(), "13 2 12.5");
    const auto ligne = db->rows(QStringLiteral("SELECT MENT_KEY, LA_MOYENNE, ETUD_ETAT, LA_MENTION FROM %1 WHERE IDIPL_NUMERO = ?")
                                    .arg(vue("V_VREL_PRINT_ATTESTATION")),
                                {idipl});
    ASSERT_EQ(ligne.size(), 1);
    EXPECT_EQ(ligne[0][0].toInt(), 2);
    EXPECT_DOUBLE_EQ(ligne[0][1].toDouble(), 12.5);
    EXPECT_EQ(ligne[0][2].toInt(), 1);
    // The registration's view shows the exemption as its result.
    const auto inscrite = db->rows(QStringLiteral("SELECT RES_CODE, IETUD_ETAT, CMEN_KEY1 FROM %1 WHERE IDIPL_NUMERO = ?").arg(vue("V_VREL_INSCRIPTION_ETUDIANT_VAE")),
                              {idipl});
    EXPECT_EQ(foundation::displayText(inscrite[0][0]), "13");
    EXPECT_EQ(inscrite[0][1].toInt(), 1);

    // Removed (code 0, no mention): no result to print any more; the stored mark stays, as no
    // mark was typed for the row.
    EXPECT_EQ(appeler("pLmdUpdIdiplomeDispense", diplome(0, 0, QVariant())), "");
    EXPECT_EQ(etat(), "0 - 12.5");
    EXPECT_TRUE(db->rows(QStringLiteral("SELECT 1 FROM %1 WHERE IDIPL_NUMERO = ?").arg(vue("V_VREL_PRINT_ATTESTATION")), {idipl}).isEmpty());
}

// At the diploma level as below it: only a mark typed for the row is written, a removal keeps the
// stored one; and a diploma result the jury validated is changed by no call of this window.
TEST_P(VaeProceduresTest, LaDispenseDuDiplomeGardeLaNoteStockeeEtNeToucheRienDeValide)
{
    ASSERT_EQ(appeler("pLmdUpdIdiplomeDispense", diplome(13, 0, "14.75")), "");
    // A code that needs no mark, the field emptied: 14.75 stays.
    ASSERT_EQ(appeler("pLmdUpdIdiplomeDispense", diplome(5, 0, QVariant())), "");
    EXPECT_EQ(etat(), "5 - 14.75");
    ASSERT_EQ(appeler("pLmdUpdIdiplomeDispense", diplome(0, 0, QVariant())), "");
    EXPECT_EQ(etat(), "0 - 14.75");

    // Validated by the diploma jury: refused before anything is written.
    db->insertRow("VrelBilanTitre", {{"idiplNumero", idipl}, {"btitEtat", 1}, {"btitNote1", 11}});
    EXPECT_EQ(appeler("pLmdUpdIdiplomeDispense", diplome(13, 0, "17")),
              "ORA-20744: Résultat validé par le jury en session 1 : il ne peut plus être changé ici !");
    EXPECT_EQ(etat(), "0 - 14.75");
}

TEST_P(VaeProceduresTest, LaDispenseDuDiplomeRefuseAvantDEcrire)
{
    struct Cas {
        QVariantMap arguments;
        const char* erreur;
    };
    QVariantMap autreNiveau = diplome(13, 2, 12);
    autreNiveau["idiplanneesuivie"] = 2;
    const Cas cas[] = {
        {diplome(13, 7, 12), "ORA-20743: Mention inconnue pour ce diplome : 7"},
        {diplome(13, 2, 20.5), "ORA-20706: Note hors bareme : 20.5 (0 a 20)"},
        {diplome(13, 2, -1), "ORA-20706"},
        {diplome(77, 2, 12), "ORA-20742: Valeur de Dispense invalide : 77"},
        {autreNiveau, "ORA-20741"},
    };
    for (const auto& c : cas) {
        EXPECT_TRUE(appeler("pLmdUpdIdiplomeDispense", c.arguments).startsWith(QLatin1String(c.erreur))) << c.erreur;
        EXPECT_EQ(etat(), "- - -") << c.erreur;
    }
}

TEST_P(VaeProceduresTest, AucuneDispenseSousLeJuryDUnAutreLogin)
{
    // A lock on a semester the student is not registered to stops nothing.
    verrou(mrs2, faculty.autreAgent, "mmartin");
    for (const auto& [procedure, arguments] : quatre(faculty.agent))
        EXPECT_EQ(appeler(procedure, arguments), "") << procedure;
    db->exec(QStringLiteral("UPDATE %1 SET IMRSEM_DISPENSE = 0, IMRSEM_SESSION1 = NULL").arg(db->tableFor("VrelInscriptionSemestre")));

    // Another login deliberates on his semester 1: each level is refused, naming him and since when.
    verrou(mrs1, faculty.autreAgent, "mmartin");
    for (const auto& [procedure, arguments] : quatre(faculty.agent))
        EXPECT_EQ(appeler(procedure, arguments), "ORA-20740: Deliberation en cours : P.V. tenu par mmartin depuis le 20/06/2025 09:30 !") << procedure;
    // Without the caller's key nobody may pass.
    auto sansAgent = quatre(faculty.agent).first().second;
    sansAgent.remove("dlogkey");
    EXPECT_TRUE(appeler("pLmdUpdIsemestreDispense", sansAgent).startsWith("ORA-20740"));
    EXPECT_EQ(db->rows(QStringLiteral("SELECT IMRSEM_DISPENSE FROM %1 WHERE MRSEM_KEY = ?").arg(db->tableFor("VrelInscriptionSemestre")), {mrs1})
                  .first()
                  .value(0)
                  .toInt(),
              0);
}

TEST_P(VaeProceduresTest, LeJuryDuMemeLoginNeLArretePas)
{
    if (GetParam() != QLatin1String("sqlite"))
        GTEST_SKIP() << "the server knows its caller by its login role (see the server test)";
    verrou(mrs1, faculty.agent, "jdupont");
    for (const auto& [procedure, arguments] : quatre(faculty.agent))
        EXPECT_EQ(appeler(procedure, arguments), "") << procedure;
}

INSTANTIATE_TEST_SUITE_P(Backends, VaeProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
