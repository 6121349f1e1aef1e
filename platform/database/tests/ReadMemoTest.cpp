// A start reads the same lists many times: with the memo on, a read asked again answers the rows
// of the first; any statement of this connection forgets them, and another user's change is seen
// again from then on.
#include "TestBackends.h"
#include "database/core/Schema.h"

#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

namespace {

class ReadMemo : public ::testing::TestWithParam<QString> {
public:
    QTemporaryDir dir;
    std::unique_ptr<database::Database> db, autre;

    void SetUp() override
    {
        database::ConnectionSettings settings;
        if (GetParam() == QLatin1String("sqlite")) {
            settings.path = dir.filePath("base.db");
            db = std::make_unique<database::Database>(settings, orvanel::standardModel(), orvanel::standardUpgrade());
        } else {
            db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
            if (!db)
                GTEST_SKIP() << "no PostgreSQL server configured";
            settings = db->settings();
        }
        // Another user's connection to the same database.
        autre = std::make_unique<database::Database>(settings, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Expect);
        autre->insertRow("Parametres", {{"paramKey", "ESSAI"}, {"paramValue", "1"}});
    }
    void changer(const QString& valeur)
    {
        autre->exec(QStringLiteral("UPDATE %1 SET PARAM_VALUE = ? WHERE PARAM_KEY = 'ESSAI'").arg(autre->tableFor("Parametres")), {valeur});
    }
    // The value read, the reader taking it out of the row as the records do.
    QString lire(const QString& cle = QStringLiteral("ESSAI"))
    {
        const orm::SqlStatement st{QStringLiteral("SELECT PARAM_VALUE FROM %1 WHERE PARAM_KEY = ?").arg(db->tableFor("Parametres")), {cle}};
        QStringList lu;
        db->select(st, [&](QVariant* valeurs, int) { lu << std::move(valeurs[0]).toString(); valeurs[0] = QVariant(); });
        return lu.join(',');
    }
};

TEST_P(ReadMemo, AReadAskedAgainAnswersTheFirstRowsUntilTheConnectionDoesAnythingElse)
{
    db->setReadMemo(true);
    EXPECT_EQ(lire(), "1");
    changer("2");
    EXPECT_EQ(lire(), "1") << "asked again: the first rows";
    EXPECT_EQ(lire(), "1") << "the rows are handed as copies: the reader took the first ones";
    EXPECT_EQ(lire("AUTRE"), "") << "other values are another read";

    // Any other statement of this connection forgets what was read.
    db->rows(QStringLiteral("SELECT 1"));
    EXPECT_EQ(lire(), "2");
    changer("3");
    db->beginTransaction();
    EXPECT_EQ(lire(), "3");
    db->rollbackTransaction();
    changer("4");
    EXPECT_EQ(lire(), "4");
    changer("5");
    db->exec(QStringLiteral("UPDATE %1 SET PARAM_COMMENTAIRES = 'x' WHERE PARAM_KEY = 'AUTRE'").arg(db->tableFor("Parametres")));
    EXPECT_EQ(lire(), "5");

    // A value without a faithful text: such a read is not kept.
    const orm::SqlStatement horaire{QStringLiteral("SELECT PARAM_VALUE FROM %1 WHERE PARAM_KEY = 'ESSAI' AND CAST(? AS TEXT) <> ''").arg(db->tableFor("Parametres")),
                                    {QTime(8, 30)}};
    const auto lireAvec = [&](const orm::SqlStatement& st) {
        QString lu;
        db->select(st, [&](QVariant* valeurs, int) { lu = valeurs[0].toString(); });
        return lu;
    };
    EXPECT_EQ(lireAvec(horaire), "5");
    changer("5b");
    EXPECT_EQ(lireAvec(horaire), "5b");

    // Off: every read reaches the database.
    db->setReadMemo(false);
    changer("6");
    EXPECT_EQ(lire(), "6");
    changer("7");
    EXPECT_EQ(lire(), "7");
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadMemo, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
