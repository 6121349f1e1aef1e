#include "TestBackends.h"
#include "database/core/Schema.h"
#include "foundation/PlatformLog.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SchemaTest : public ::testing::TestWithParam<QString> {};

// The whole program's schema is made on an empty database, whatever order its files declare
// tables in, and made again on the same database without harm.
TEST_P(SchemaTest, TheProgramsSchemaIsMadeOnAnEmptyDatabase)
{
    auto db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
    ASSERT_TRUE(db);
    for (const QString& name : orvanel::standardModel()->entityNames()) {
        const auto& e = orvanel::standardModel()->entityOrThrow(name);
        EXPECT_NO_THROW(db->rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(e.table))) << name.toStdString();
    }
    database::Database again(db->settings(), orvanel::standardModel());
}

// A database made before a code was declared unique may hold the same code twice: it still opens,
// says so in the log, and gets its unique index at the first start after the rows are mended.
TEST_P(SchemaTest, AnOlderDatabaseWithDuplicateCodesOpensAndGetsItsIndexOnceMended)
{
    QTemporaryDir dir;
    database::ConnectionSettings settings;
    std::unique_ptr<database::Database> db;
    if (GetParam() == QLatin1String("sqlite")) {
        settings.path = dir.filePath("ancienne.db");
        db = std::make_unique<database::Database>(settings, orvanel::standardModel());
    } else {
        db = testing_support::freshDatabase(GetParam(), orvanel::standardModel());
        settings = db->settings();
    }
    const QString table = db->qualifierFor("vrelarite") + ".VREL_FORMATION_DISCIPLINE";
    db->exec("DROP INDEX " + db->qualifierFor("vrelarite") + ".IX_VREL_FORMATION_DISCIPLINE_U_FDSC_CODE");
    for (const char* libelle : {"Informatique", "Informatique bis"})
        db->insertRow("VrelFormationDiscipline", {{"fdscCode", "INFO"}, {"fdscLibelle", libelle}});
    db->insertRow("VrelFormationDiscipline", {{"fdscCode", "MATH"}});
    db.reset();

    QStringList log;
    foundation::setPlatformLogSink([&](const QString& line) { log << line; });
    auto ouvrir = [&] { return std::make_unique<database::Database>(settings, orvanel::standardModel()); };
    ASSERT_NO_THROW(db = ouvrir());
    ASSERT_EQ(log.size(), 1) << log.join("\n").toStdString();
    EXPECT_TRUE(log.first().startsWith(">>>>> VREL_FORMATION_DISCIPLINE (FDSC_CODE)")) << log.first().toStdString();
    EXPECT_TRUE(log.first().contains("INFO")) << log.first().toStdString();
    EXPECT_NO_THROW(db->insertRow("VrelFormationDiscipline", {{"fdscCode", "MATH"}})) << "no index yet";

    db->exec("DELETE FROM " + table + " WHERE FDSC_LIBELLE IS NULL OR FDSC_LIBELLE = 'Informatique bis'");
    db.reset();
    log.clear();
    db = ouvrir();
    EXPECT_TRUE(log.isEmpty()) << log.join("\n").toStdString();
    try {
        db->insertRow("VrelFormationDiscipline", {{"fdscCode", "INFO"}});
        ADD_FAILURE() << "a second INFO was accepted";
    } catch (const database::DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith("ORA-00001")) << e.text().toStdString();
    }
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM " + table).first().first().toInt(), 1);
    foundation::setPlatformLogSink({});
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
