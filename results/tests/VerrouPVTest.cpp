// The lock of jury minutes, seen from two programs on one database: the first holder keeps the
// track-semester, the second is refused with the name of the first until the first releases it;
// a lock whose program stopped, or one of the same user, is taken over on demand and audited.
#include "TestBackends.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"

#include <QTemporaryDir>
#include <QThread>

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
    // Each program names its session; the first is "poste1", the second "poste2".
    static QVariantMap prendre(int dlogKey, const QString& login, const QVariant& mrsemKey = QStringLiteral("41"),
                               const QString& session = QStringLiteral("poste1"))
    {
        return {{"dlogkey", dlogKey}, {"fspnkey", 7}, {"mrsemkey", mrsemKey}, {"blokclient", login}, {"fannkey", 2025}, {"bloksession", session}};
    }
    static QVariantMap reprendre(int dlogKey, const QString& login, const QString& session)
    {
        QVariantMap a = prendre(dlogKey, login, QStringLiteral("41"), session);
        a.insert("blokreprise", 1);
        a.insert("dmouapp", "ORVANEL");
        return a;
    }
    static QVariantMap rendre(const QVariant& mrsemKey = QStringLiteral("41"), const QString& session = QStringLiteral("poste1"))
    {
        return {{"fspnkey", 7}, {"mrsemkey", mrsemKey}, {"fannkey", 2025}, {"bloksession", session}};
    }
    // What the window would ask: "holder$date$" of a lock that user and session may take over.
    static QString reprenable(database::ProcedureRunner& poste, int dlogKey, const QString& session)
    {
        const auto r = poste.call("F_Lmd_Reprise_Block", {{"dlogkey", dlogKey}, {"fspnkey", 7}, {"mrsemkey", "41"}, {"fannkey", 2025}, {"bloksession", session}});
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.outputs.value("returnValue").toString();
    }
    bool partage() const { return GetParam() != QLatin1String("sqlite"); }

    QTemporaryDir dossier;
    std::unique_ptr<database::Database> premiere, seconde;
    std::unique_ptr<database::ProcedureRunner> poste1, poste2;
};

TEST_P(VerrouPVTest, OneHolderPerTrackSemesterTheSecondIsToldWhoHoldsIt)
{
    ASSERT_TRUE(poste1->call("pLmdInsBlock", prendre(1, "durand")).ok);
    EXPECT_EQ(premiere->rows("SELECT DLOG_KEY, BLOK_CLIENT, MRSEM_KEY FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{1, "durand", 41}}));

    const auto refus = poste2->call("pLmdInsBlock", prendre(2, "martin", QStringLiteral("41"), "poste2"));
    EXPECT_FALSE(refus.ok);
    EXPECT_TRUE(refus.error.startsWith("ORA-20902: P.V. deja ouvert par durand depuis le ")) << refus.error.toStdString();
    // The same user in a second program is a second holder too.
    EXPECT_FALSE(poste2->call("pLmdInsBlock", prendre(1, "durand", QStringLiteral("41"), "poste2")).ok);
    // Another track-semester is free.
    EXPECT_TRUE(poste2->call("pLmdInsBlock", prendre(2, "martin", "42", "poste2")).ok);

    ASSERT_TRUE(poste1->call("pLmdDelBlock", rendre()).ok);
    EXPECT_TRUE(poste2->call("pLmdInsBlock", prendre(2, "martin", QStringLiteral("41"), "poste2")).ok) << "released, the track-semester can be taken again";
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
    QVariantMap sansSession = prendre(1, "durand");
    sansSession.remove("bloksession");
    EXPECT_TRUE(poste1->call("pLmdInsBlock", sansSession).error.startsWith("ORA-20903"));
    EXPECT_TRUE(premiere->rows("SELECT * FROM VREL_BILAN_LOCK").isEmpty());
}

TEST_P(VerrouPVTest, TheSameUserTakesHisLockOverFromAnotherProgramAndTheFirstOnesReleaseLeavesIt)
{
    ASSERT_TRUE(poste1->call("pLmdInsBlock", prendre(1, "durand")).ok);
    if (partage()) {
        // The first program runs: another user has nothing to take over.
        EXPECT_EQ(reprenable(*poste2, 2, "poste2"), "");
        EXPECT_TRUE(poste2->call("pLmdInsBlock", reprendre(2, "martin", "poste2")).error.startsWith("ORA-20902"));
    } else {
        // The embedded file serves one program: another session there has ended.
        EXPECT_TRUE(reprenable(*poste2, 2, "poste2").startsWith("durand$"));
    }
    EXPECT_TRUE(reprenable(*poste2, 1, "poste2").startsWith("durand$"));
    const auto r = poste2->call("pLmdInsBlock", reprendre(1, "durand", "poste2"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(seconde->rows("SELECT DLOG_KEY, BLOK_CLIENT, BLOK_SESSION FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{1, "durand", "poste2"}}));
    const auto audit = seconde->rows("SELECT DLOG_KEY, DMOU_APPLICATION, DMOU_OPERATION, DMOU_TABLE, DMOU_ENREGISTREMENT FROM VREL_DROIT_MOUCHARD");
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0].mid(0, 4), (QVariantList{1, "ORVANEL", "REPRENDRE", "VREL_BILAN_LOCK"}));
    EXPECT_TRUE(audit[0][4].toString().startsWith("7-41-2025 durand ")) << audit[0][4].toString().toStdString();

    // The first program closing its minutes leaves the lock the second took.
    ASSERT_TRUE(poste1->call("pLmdDelBlock", rendre()).ok);
    EXPECT_EQ(seconde->rows("SELECT BLOK_SESSION FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{"poste2"}}));
    ASSERT_TRUE(poste2->call("pLmdDelBlock", rendre(QStringLiteral("41"), "poste2")).ok);
    EXPECT_TRUE(seconde->rows("SELECT * FROM VREL_BILAN_LOCK").isEmpty());
}

TEST_P(VerrouPVTest, ALockOfAProgramThatStoppedIsTakenOverByAnotherUser)
{
    ASSERT_TRUE(poste1->call("pLmdInsBlock", prendre(1, "durand")).ok);
    // The first program stops without closing its minutes.
    poste1.reset();
    premiere.reset();
    QString reprise;
    for (int i = 0; i < 100 && (reprise = reprenable(*poste2, 2, "poste2")).isEmpty(); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(reprise.startsWith("durand$")) << reprise.toStdString();
    // Not without asking for it.
    EXPECT_TRUE(poste2->call("pLmdInsBlock", prendre(2, "martin", QStringLiteral("41"), "poste2")).error.startsWith("ORA-20902"));
    const auto r = poste2->call("pLmdInsBlock", reprendre(2, "martin", "poste2"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(seconde->rows("SELECT DLOG_KEY, BLOK_CLIENT, BLOK_SESSION FROM VREL_BILAN_LOCK"), (QList<QVariantList>{{2, "martin", "poste2"}}));
    EXPECT_EQ(seconde->rows("SELECT DMOU_OPERATION FROM VREL_DROIT_MOUCHARD"), (QList<QVariantList>{{"REPRENDRE"}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, VerrouPVTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
