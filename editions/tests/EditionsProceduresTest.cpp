// The procedures that fill the curriculum documents' work tables, on each kind of database: what
// each fills for a level, the rows of two runs kept apart, a run's rows replaced at each fill, and
// a fill without a run refused before anything is written.
#include "BaseBilan.h"
#include "TestBackends.h"
#include "ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace {

class EditionsProceduresTest : public ::testing::TestWithParam<QString>, public BaseBilan {
public:
    ui::ScriptedAlerts alerts{[](const QString& f) { ADD_FAILURE() << f.toStdString(); }};
    qlonglong ec3 = 0;

    void SetUp() override
    {
        ouvrirBase(GetParam());
        if (db->rows("SELECT 1 FROM VREL_MAQUETTE_HORAIRE_CODE WHERE MHCO_CODE = 'CM'").isEmpty())
            db->insertRow("VrelMaquetteHoraireCode", {{"mhcoCode", "CM"}, {"mhcoNumerateur", 3}, {"mhcoDenominateur", 2}, {"mhcoPriorite", 1}});
        if (db->rows("SELECT 1 FROM VREL_MAQUETTE_HORAIRE_MODE WHERE MHMO_CODE = 'PRES'").isEmpty())
            db->insertRow("VrelMaquetteHoraireMode", {{"mhmoCode", "PRES"}});
        // EC1 (unit UE1, semester 1): 25 hours of lectures in two groups, a threshold of 2 students.
        const qlonglong ap = db->insertRow("VrelMaquetteAp", {{"fannKey", an}, {"mhcoCode", "CM"}, {"mhmoCode", "PRES"}, {"mapValeur", 25},
                                                               {"mapGroupePrevu", 2}, {"mapSeuil", 2}})
                                 .toLongLong();
        db->insertRow("VrelMaquetteRepartitionAp", {{"mecKey", ec1}, {"mapKey", ap}, {"fannKey", an}, {"mrapSemestre", 1}});
        // EC3 in unit UE3, semester 2.
        ec3 = db->insertRow("VrelMaquetteEc", {{"fannKey", an}, {"mecCode", "EC3"}, {"mecLibelle", "Réseaux"}, {"mecPoints", 6}}).toLongLong();
        db->insertRow("VrelMaquetteRepartitionEc", {{"mueKey", ue3}, {"mecKey", ec3}, {"fannKey", an}, {"mrecCoefficient", 1}});
        // Three students registered to EC1.
        const QVariant mrec = db->rows("SELECT MREC_KEY FROM VREL_MAQUETTE_REPARTITION_EC WHERE MEC_KEY = ?", {ec1}).value(0).value(0);
        for (int i = 0; i < 3; ++i)
            db->insertRow("VrelInscriptionEc", {{"idiplNumero", inscrireAuSemestre1(*db, faculty, 51001 + i, "ETUDIANT")}, {"mrecKey", mrec}, {"fannKey", an}});
    }

    QVariantMap demande(const QString& session, int niveau = 1) const
    {
        return {{"dlogkey", faculty.agent}, {"xsession", session}, {"fannkey", faculty.anneeCourante}, {"fspnkey", faculty.speLicenceInfo},
                {"fhabniveau", niveau}};
    }
    bool appeler(const char* procedure, const QVariantMap& arguments) { return bus.executerProcedure(QLatin1String(procedure), arguments); }
    // The codes of the elements of a run, in the table's order of keys.
    QStringList codes(const char* table, const QString& session, const char* colonne = "MEC_CODE")
    {
        QStringList c;
        for (const auto& r : db->rows(QStringLiteral("SELECT %1 FROM %2 WHERE X_SESSION = ? ORDER BY 1").arg(QLatin1String(colonne), QLatin1String(table)),
                                      {session}))
            c << r.value(0).toString();
        return c;
    }
};

TEST_P(EditionsProceduresTest, LaMaquetteDuNiveauSesHeuresEtSesCharges)
{
    ASSERT_TRUE(appeler("pLmdInsXmaquette", demande("A")));
    // Both semesters of level 1, the valid tracks (the general track and the common trunk); a
    // unit without element keeps its row.
    const auto lignes = db->rows("SELECT MPAR_KEY, MSEM_ORDRE, MUE_CODE, MEC_CODE, MEC_CM, MEC_TD FROM VREL_EXPORTATION_MAQUETTE "
                                 "WHERE X_SESSION = 'A' AND MEC_CODE IS NOT NULL ORDER BY MEC_CODE");
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0].value(1).toInt(), 1);
    EXPECT_EQ(lignes[0].value(2).toString(), "UE1");
    EXPECT_DOUBLE_EQ(lignes[0].value(4).toDouble(), 25.0);
    EXPECT_TRUE(lignes[0].value(5).toString().isEmpty()) << "no tutorials";
    EXPECT_EQ(lignes[1].value(1).toInt(), 2);
    EXPECT_EQ(lignes[1].value(3).toString(), "EC3");
    EXPECT_EQ(db->rows("SELECT DISTINCT MUE_CODE FROM VREL_EXPORTATION_MAQUETTE WHERE X_SESSION = 'A' ORDER BY MUE_CODE").size(), 5)
        << "UE0, UE1, UE2, UE3 and UTC";
    // The charges: 25 hours x 3 / 2 = 37.5 tutorial hours, twice for two groups; the labels of the diploma.
    const auto charges = db->rows("SELECT MEC_CODE, XCHA_EQUIVALENT_TD, XCHA_TOTAL_TD, FDIP_LIBELLE FROM VREL_EXPORTATION_CHARGES WHERE X_SESSION = 'A'");
    ASSERT_EQ(charges.size(), 1);
    EXPECT_EQ(charges[0].value(0).toString(), "EC1");
    EXPECT_DOUBLE_EQ(charges[0].value(1).toDouble(), 37.5);
    EXPECT_DOUBLE_EQ(charges[0].value(2).toDouble(), 75.0);
    EXPECT_FALSE(charges[0].value(3).toString().isEmpty());

    // Level 2 has no semester of this curriculum: the run's rows are replaced by none.
    ASSERT_TRUE(appeler("pLmdInsXmaquette", demande("A", 2)));
    EXPECT_TRUE(codes("VREL_EXPORTATION_MAQUETTE", "A").isEmpty());
    EXPECT_TRUE(codes("VREL_EXPORTATION_CHARGES", "A").isEmpty());
}

TEST_P(EditionsProceduresTest, LesControlesEtLesEffectifs)
{
    ASSERT_TRUE(appeler("pLmdInsXcontroles", demande("A")));
    EXPECT_EQ(codes("VREL_EXPORTATION_CONTROLES", "A"), (QStringList{"EC1", "EC3"}));
    EXPECT_EQ(db->rows("SELECT MEC_SESSION1 FROM VREL_EXPORTATION_CONTROLES WHERE MEC_CODE = 'EC1'").value(0).value(0).toString(), "EX1");

    ASSERT_TRUE(appeler("pLmdInsXeffectifs", demande("A")));
    const auto effectifs = db->rows("SELECT MEC_CODE, XEFF_INSCRITS, XEFF_GROUPES, MAP_GROUPE_PREVU FROM VREL_EXPORTATION_EFFECTIFS WHERE X_SESSION = 'A'");
    ASSERT_EQ(effectifs.size(), 1) << "one activity";
    EXPECT_EQ(effectifs[0].value(1).toInt(), 3);
    EXPECT_EQ(effectifs[0].value(2).toInt(), 2) << "3 students, groups of 2";
    EXPECT_EQ(effectifs[0].value(3).toInt(), 2);
}

TEST_P(EditionsProceduresTest, DeuxSessionsNeVoientPasLeursLignes)
{
    for (const char* procedure : {"pLmdInsXmaquette", "pLmdInsXcontroles", "pLmdInsXeffectifs"}) {
        SCOPED_TRACE(procedure);
        ASSERT_TRUE(appeler(procedure, demande("A")));
        ASSERT_TRUE(appeler(procedure, demande("B")));
        ASSERT_TRUE(appeler(procedure, demande("A")));
    }
    for (const char* table : {"VREL_EXPORTATION_MAQUETTE", "VREL_EXPORTATION_CHARGES", "VREL_EXPORTATION_CONTROLES", "VREL_EXPORTATION_EFFECTIFS"}) {
        SCOPED_TRACE(table);
        const QStringList a = codes(table, "A"), b = codes(table, "B");
        EXPECT_FALSE(a.isEmpty());
        // A's second fill replaced A's rows only: each run holds one copy of the curriculum.
        EXPECT_EQ(a, b);
    }
    // The same session of another login stays apart too.
    QVariantMap autre = demande("A");
    autre["dlogkey"] = faculty.autreAgent;
    ASSERT_TRUE(appeler("pLmdInsXcontroles", autre));
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM VREL_EXPORTATION_CONTROLES WHERE X_SESSION = 'A' AND DLOG_KEY = ?", {faculty.agent}).value(0).value(0).toInt(), 2);
}

TEST_P(EditionsProceduresTest, UneEditionSansSessionNiAnneeEstRefusee)
{
    const struct {
        const char* cle;
        QVariant valeur;
        const char* message;
    } cas[] = {{"xsession", QString(), "Edition sans session"}, {"dlogkey", QVariant(), "Edition sans session"},
               {"fhabniveau", 0, "Edition sans annee de diplome"}, {"fspnkey", QVariant(), "Edition sans annee de diplome"}};
    ASSERT_TRUE(appeler("pLmdInsXmaquette", demande("A")));
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cle);
        QVariantMap arguments = demande("A");
        arguments[QLatin1String(c.cle)] = c.valeur;
        alerts.expect("ERREUR...", QLatin1String(c.message));
        EXPECT_FALSE(appeler("pLmdInsXmaquette", arguments));
        alerts.verify();
        EXPECT_FALSE(codes("VREL_EXPORTATION_MAQUETTE", "A").isEmpty()) << "nothing removed";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EditionsProceduresTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
