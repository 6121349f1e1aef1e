// On PostgreSQL a statement with values goes straight through libpq in one round trip: the values
// it binds and the values it answers must be those the driver's own prepared statement gives.
#include "TestBackends.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// The rows as the driver answers them, the way the program ran them before.
QList<QVariantList> parLePilote(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, foundation::isNullValue(binds[i]) ? QVariant(QMetaType::fromType<QString>()) : binds[i]);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.isNull(i) ? foundation::null() : q.value(i));
        out << row;
    }
    return out;
}

TEST(BoundStatements, ValuesGoAndComeBackAsTheDriverGivesThem)
{
    if (!testing_support::postgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server configured";
    auto db = testing_support::freshDatabase(QStringLiteral("postgresql"), orvanel::standardModel());
    const QDateTime instant(QDate(2026, 12, 16), QTime(13, 8, 7, 588));
    const struct {
        const char* sql;
        QVariantList binds;
    } cas[] = {
        {"SELECT ? + 1, ? * 2.0, ? || 'x', ? * 2", {41, 1.25, QStringLiteral("a'b"), 3.0}},
        {"SELECT CAST(? AS BIGINT), CAST(? AS NUMERIC(6,2)), CAST(? AS REAL)", {qlonglong(1) << 40, 12.345, 0.5}},
        {"SELECT ? AND TRUE, NOT ?", {true, false}},
        {"SELECT CAST(? AS DATE), CAST(? AS TIMESTAMP), ?::timestamptz = ?::timestamptz", {QDate(2026, 2, 28), instant, instant, instant}},
        {"SELECT CAST(? AS TIME), now() > ?", {QStringLiteral("08:30:00"), instant}},
        {"SELECT COALESCE(?, 'rien'), CAST(? AS TEXT) IS NULL", {foundation::null(), foundation::null()}},
        {"SELECT CAST(? AS BYTEA), length(?)", {QByteArray("\x00\x01\xff", 3), QStringLiteral("é")}},
        {"SELECT PARAM_KEY, PARAM_ORDRE FROM vrelarite.PARAMETRES WHERE PARAM_KEY = ? OR PARAM_ORDRE = ?", {QStringLiteral("nothing"), -1}},
    };
    for (const auto& c : cas) {
        const auto attendu = parLePilote(db->connection(), QString::fromLatin1(c.sql), c.binds);
        const auto lu = db->rows(QString::fromLatin1(c.sql), c.binds);
        ASSERT_EQ(lu.size(), attendu.size()) << c.sql;
        for (int i = 0; i < lu.size(); ++i) {
            ASSERT_EQ(lu[i].size(), attendu[i].size()) << c.sql;
            for (int j = 0; j < lu[i].size(); ++j) {
                // The driver answers a big integer not below zero as unsigned: the same number.
                const auto type = [](const QVariant& v) { return v.typeId() == QMetaType::ULongLong ? int(QMetaType::LongLong) : v.typeId(); };
                EXPECT_EQ(type(lu[i][j]), type(attendu[i][j])) << c.sql << " column " << j << ": " << lu[i][j].typeName() << " against "
                                                                     << attendu[i][j].typeName();
                EXPECT_EQ(lu[i][j], attendu[i][j]) << c.sql << " column " << j << ": " << lu[i][j].toString().toStdString() << " against "
                                                   << attendu[i][j].toString().toStdString();
            }
        }
    }

    // A question mark within quotes is text, not a value to bind (the driver could not run it).
    EXPECT_EQ(db->rows(QStringLiteral("SELECT '?' || ?, 'l''?' || ?"), {QStringLiteral("a"), QStringLiteral("b")}),
              (QList<QVariantList>{{QStringLiteral("?a"), QStringLiteral("l'?b")}}));

    // A fraction where the statement wants a whole number is refused; the driver rounded it.
    try {
        db->rows(QStringLiteral("SELECT ? * 2"), {1.25});
        ADD_FAILURE() << "1.25 taken for a whole number";
    } catch (const database::DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith("ORA-01722")) << e.text().toStdString();
    }

    // A write: the rows it changed, what it returns, and a refusal in the program's words.
    const QString table = db->tableFor("Parametres");
    const auto cle = db->exec(QStringLiteral("INSERT INTO %1 (PARAM_KEY, PARAM_VALUE) VALUES (?, ?) RETURNING PARAM_ORDRE").arg(table),
                              {QStringLiteral("ESSAI"), QStringLiteral("1")});
    ASSERT_EQ(cle.size(), 1);
    EXPECT_EQ(cle[0][0].typeId(), QMetaType::LongLong);
    int changees = -1;
    db->exec(QStringLiteral("UPDATE %1 SET PARAM_VALUE = ? WHERE PARAM_KEY IN (?, ?)").arg(table), {QStringLiteral("2"), QStringLiteral("ESSAI"), QStringLiteral("AUCUN")},
             &changees);
    EXPECT_EQ(changees, 1);
    try {
        db->exec(QStringLiteral("INSERT INTO %1 (PARAM_ORDRE, PARAM_KEY) VALUES (?, ?)").arg(table), {cle[0][0], QStringLiteral("DOUBLE")});
        ADD_FAILURE() << "a second row with the same key was written";
    } catch (const database::DatabaseError& e) {
        EXPECT_TRUE(e.text().startsWith("ORA-00001")) << e.text().toStdString();
    }
}

} // namespace
