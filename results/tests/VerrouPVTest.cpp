// The lock of jury minutes, seen from two programs on one database: the first holder keeps the
// track-semester, the second is refused with the name of the first until the first releases it.
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/Schema.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class VerrouPVTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        if (GetParam() == QLatin1String("sqlite")) {
            ASSERT_TRUE(dossier.isValid());
            database::ConnectionSettings s;
            s.path = dossier.filePath(QStringLiteral("orvanel.db"));
            premiere = std::make_unique<database::Database>(s, orvanel::standardModel());
            seconde = std::make_unique<database::Database>(s, orvanel::standardModel());
        } else {
            premiere = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
            seconde = std::make_unique<database::Database>(premiere->settings(), orvanel::standardModel());
        }
        poste1 = std::make_unique<database::ProcedureRunner>(*premiere, orvanel::standardProcedures());
        poste2 = std::make_unique<database::ProcedureRunner>(*seconde, orvanel::standardProcedures());
    }
    static QVariantMap prendre(int dlogKey, const QString& login, const QVariant& mrsemKey = QStringLiteral("41"))
    {
        return {{"dlogkey", dlogKey}, {"fspnkey", 7}, {"mrsemkey", mrsemKey}, {"blokclient", login}, {"fannkey", 2025}};
    }
    static QVariantMap rendre(const QVariant& mrsemKey = QStringLiteral("41"))
    {
        return {{"fspnkey", 7}, {"mrsemkey", mrsemKey}, {"fannkey", 2025}};
    }

    QTemporaryDir dossier;
    std::unique_ptr<database::Database> premiere, seconde;
    std::unique_ptr<database::ProcedureRunner> poste1, poste2;
};

TEST_P(VerrouPVTest, OneHolderPerTrackSemesterTheSecondIsToldWhoHoldsIt)
{
    ASSERT_TRUE(poste1->call("pLmdInsBlock", prendre(1, "durand")).ok);
    EXPECT_EQ(premiere->rows("SELECT DLOG_KEY, BLOK_CLIENT, MRSEM_KEY FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{1, "durand", 41}}));

    const auto refus = poste2->call("pLmdInsBlock", prendre(2, "martin"));
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20902: P.V. deja ouvert par durand depuis le ")) << refus.error.toStdString();
    // The same user in a second program is a second holder too.
    EXPECT_FALSE(poste2->call("pLmdInsBlock", prendre(1, "durand")).ok);
    // Another track-semester is free.
    EXPECT_TRUE(poste2->call("pLmdInsBlock", prendre(2, "martin", "42")).ok);

    ASSERT_TRUE(poste1->call("pLmdDelBlock", rendre()).ok);
    EXPECT_TRUE(poste2->call("pLmdInsBlock", prendre(2, "martin")).ok) << "released, the track-semester can be taken again";
    EXPECT_EQ(seconde->rows("SELECT BLOK_CLIENT FROM VREL_BILAN_LOCK ORDER BY MRSEM_KEY"), (QList<QVariantList>{{"martin"}, {"martin"}}));
    // Releasing what is no longer held is no error.
    EXPECT_TRUE(poste1->call("pLmdDelBlock", rendre("43")).ok);
}

TEST_P(VerrouPVTest, ALockNeedsItsTrackSemesterAndUser)
{
    for (const QVariant& mauvais : {QVariant(QString()), QVariant(QStringLiteral("0")), QVariant(QStringLiteral("41$")), QVariant()}) {
        const auto r = poste1->call("pLmdInsBlock", prendre(1, "durand", mauvais));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith("ORA-20900")) << r.error.toStdString();
    }
    QVariantMap sansUtilisateur = prendre(1, "durand");
    sansUtilisateur.remove("dlogkey");
    EXPECT_TRUE(poste1->call("pLmdInsBlock", sansUtilisateur).error.startsWith("ORA-20901"));
    EXPECT_TRUE(premiere->rows("SELECT * FROM VREL_BILAN_LOCK").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, VerrouPVTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
