#include "TestBackends.h"
#include "database/Schema.h"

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

INSTANTIATE_TEST_SUITE_P(Backends, SchemaTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
