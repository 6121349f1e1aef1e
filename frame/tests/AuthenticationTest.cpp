#include "TestBackends.h"
#include "foundation/PlatformLog.h"
#include "foundation/Value.h"
#include "database/core/PLIVClient.h"
#include "database/core/SetPassword.h"

#include <QBuffer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <unistd.h>

using services::PLIVClient;

namespace {

int verdictOf(const QVariant& answer)
{
    return PLIVClient::toDictionary(answer).toMap().value(QStringLiteral("errno")).toInt();
}

// Accounts: one with a password, one kept in capitals, one without a hash.
class AccountsTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), services::accountsModel());
        db->insertRow("PalstCompte", {{"cptLogin", "dupont"}, {"persId", 10}, {"cptHash", services::hashPassword("s3cret é")}});
        db->insertRow("PalstCompte", {{"cptLogin", "MARTIN"}, {"persId", 11}, {"cptHash", services::hashPassword("azerty")}});
        db->insertRow("PalstCompte", {{"cptLogin", "durand"}, {"persId", 12}});
        db->insertRow("PalstCompte", {{"cptLogin", "bernard"}, {"persId", 13}, {"cptHash", ""}});
    }

    QString storedHash(const QString& login)
    {
        const auto rows = db->rows("SELECT CPT_HASH FROM palst.PALST_COMPTE WHERE CPT_LOGIN = ?", {login});
        return rows.isEmpty() ? QString() : rows.first().value(0).toString();
    }

    int setPassword(const QStringList& args, const QByteArray& input, QString* messages = nullptr)
    {
        QByteArray in = input;
        QBuffer buffer(&in);
        buffer.open(QIODevice::ReadOnly);
        QString text;
        QTextStream out(&text);
        const int code = services::runSetPassword(args, buffer, out, *db);
        out.flush();
        if (messages)
            *messages = text;
        return code;
    }

    std::unique_ptr<database::Database> db;
};

TEST_P(AccountsTest, UserCheckVerdicts)
{
    PLIVClient client(db.get());
    struct Case {
        const char* login;
        QString password;
        int errnoValue;
    } const cases[] = {
        {"dupont", QStringLiteral("s3cret é"), services::PLIVAccepted},
        {"dupont", QStringLiteral("s3cret e"), services::PLIVRefused},
        {"dupont", QStringLiteral("S3CRET é"), services::PLIVRefused},
        {"dupont", QString(), services::PLIVRefused},
        {"martin", QStringLiteral("azerty"), services::PLIVAccepted}, // account kept in capitals
        {"inconnu", QStringLiteral("s3cret é"), services::PLIVRefused},
        {"durand", QStringLiteral("x"), services::PLIVRefused},  // no hash: not judged
        {"bernard", QStringLiteral(""), services::PLIVRefused},  // empty hash and empty password
        {"bernard", QStringLiteral("x"), services::PLIVRefused},
        {"", QStringLiteral("s3cret é"), services::PLIVRefused},
    };
    for (const auto& c : cases) {
        const QVariant answer = client.requestDecryptedUserInfo(c.login, c.password, "VREL");
        const QVariantMap dico = PLIVClient::toDictionary(answer).toMap();
        EXPECT_EQ(dico.value("errno").toInt(), c.errnoValue) << c.login << " / " << c.password.toStdString();
        if (c.errnoValue > 0)
            EXPECT_FALSE(dico.value("msg").toString().isEmpty());
    }
    // Unknown login and wrong password read alike, so that the answer names no login.
    EXPECT_EQ(client.requestDecryptedUserInfo("inconnu", "x", {}), client.requestDecryptedUserInfo("dupont", "x", {}));
}

TEST_P(AccountsTest, WithoutAccountsDatabaseNoAttemptIsAccepted)
{
    PLIVClient client;
    EXPECT_FALSE(client.initClient("http://pliv.example/"));
    EXPECT_FALSE(client.initClient("postgresql://vrel:secret@localhost/orvanel")) << "a password in the address";
    EXPECT_EQ(verdictOf(client.requestDecryptedUserInfo("dupont", "s3cret é", {})), services::PLIVUnavailable);
}

TEST_P(AccountsTest, SetPasswordStoresAnArgon2idHashOnly)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "a shared database authenticates its own roles: --set-password sets the role's password, no hash";
    QString messages;
    EXPECT_EQ(setPassword({"orvanel", "--set-password", "durand"}, "n0uveau mot\n", &messages), 0) << messages.toStdString();
    const QString hash = storedHash("durand");
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    EXPECT_FALSE(hash.contains("n0uveau"));
    EXPECT_FALSE(messages.contains("n0uveau"));
    EXPECT_FALSE(messages.contains(hash));

    PLIVClient client(db.get());
    EXPECT_EQ(verdictOf(client.requestDecryptedUserInfo("durand", "n0uveau mot", {})), services::PLIVAccepted)
        << "the line end is not part of the password";

    // A second setting replaces the first; the same password never gives the same text.
    EXPECT_EQ(setPassword({"--set-password", "durand"}, "n0uveau mot\r\n"), 0);
    EXPECT_NE(storedHash("durand"), hash);
    EXPECT_EQ(verdictOf(client.requestDecryptedUserInfo("durand", "n0uveau mot", {})), services::PLIVAccepted);

    // A login typed in capitals reaches the account kept in capitals.
    EXPECT_EQ(setPassword({"--set-password", "Martin"}, "autre\n"), 0);
    EXPECT_EQ(verdictOf(client.requestDecryptedUserInfo("martin", "autre", {})), services::PLIVAccepted);
    EXPECT_EQ(verdictOf(client.requestDecryptedUserInfo("martin", "azerty", {})), services::PLIVRefused);
}

TEST_P(AccountsTest, SetPasswordRefusals)
{
    const QString before = storedHash("dupont");
    struct Case {
        QStringList args;
        QByteArray input;
        int code;
    } const cases[] = {
        {{"--set-password", "dupont"}, "\n", 1},       // empty password
        {{"--set-password", "dupont"}, "", 1},         // nothing on the input
        {{"--set-password", "personne"}, "abc\n", 1},  // unknown account
        {{"--set-password"}, "abc\n", 2},
        {{"--set-password", "--url"}, "abc\n", 2},
        {{"orvanel"}, "abc\n", 2},
        // Taken whole or not at all: longer than 4,095 bytes, or holding a NUL byte.
        {{"--set-password", "dupont"}, QByteArray(4096, 'x') + "\n", 1},
        {{"--set-password", "dupont"}, QByteArray(5000, 'x'), 1},
        {{"--set-password", "dupont"}, QByteArray("abc\0def\n", 8), 1},
    };
    for (const auto& c : cases) {
        QString messages;
        EXPECT_EQ(setPassword(c.args, c.input, &messages), c.code) << c.args.join(' ').toStdString();
        EXPECT_FALSE(messages.isEmpty());
        EXPECT_FALSE(messages.contains("abc"));
    }
    EXPECT_EQ(storedHash("dupont"), before);
    EXPECT_TRUE(db->rows("SELECT 1 FROM palst.PALST_COMPTE WHERE CPT_LOGIN = 'personne'").isEmpty());
    // The limit itself is a password (the accounts of the embedded file: a server keeps its own).
    if (GetParam() == QLatin1String("sqlite")) {
        EXPECT_EQ(setPassword({"--set-password", "dupont"}, QByteArray(4095, 'x') + "\n"), 0);
        EXPECT_NE(storedHash("dupont"), before);
    }
}

TEST_P(AccountsTest, TheRightsViewShowsTheAccountsWithoutTheirHash)
{
    const orm::Entity& view = db->model().entityOrThrow("VVrelDroitCompte");
    EXPECT_EQ(view.attribute("cptHash"), nullptr);
    const auto rows = db->rows("SELECT * FROM V_VREL_DROIT_COMPTE WHERE CPT_LOGIN = ?", {"dupont"});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().size(), 2);
    EXPECT_EQ(rows.first().value(1).toInt(), 10);
}

INSTANTIATE_TEST_SUITE_P(Backends, AccountsTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

TEST(SqliteAccountsAddress, TheServiceOpensTheAccountsNamedByItsAddress)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("comptes.db");
    {
        database::ConnectionSettings s;
        s.path = path;
        database::Database db(s, services::accountsModel());
        db.insertRow("PalstCompte", {{"cptLogin", "dupont"}, {"cptHash", services::hashPassword("s3cret")}});
    }
    PLIVClient client;
    ASSERT_TRUE(client.initClient("sqlite:" + path));
    EXPECT_EQ(verdictOf(client.requestDecryptedUserInfo("dupont", "s3cret", {})), services::PLIVAccepted);
    EXPECT_EQ(verdictOf(client.requestDecryptedUserInfo("dupont", "faux", {})), services::PLIVRefused);
}

// The entry app/main.cpp calls: the password comes on the real standard input (a pipe here).
TEST(SqliteAccountsAddress, SetPasswordFromStandardInput)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("comptes.db");
    {
        database::ConnectionSettings s;
        s.path = path;
        database::Database db(s, services::accountsModel());
        db.insertRow("PalstCompte", {{"cptLogin", "dupont"}});
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "tuyau\n", 6), 6);
    close(fds[1]);
    const int savedIn = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    const int code = services::runSetPassword({"orvanel", "--set-password", "dupont", "--url", "sqlite:" + path});
    dup2(savedIn, STDIN_FILENO);
    close(savedIn);
    ASSERT_EQ(code, 0);

    PLIVClient client;
    ASSERT_TRUE(client.initClient("sqlite:" + path));
    EXPECT_EQ(verdictOf(client.requestDecryptedUserInfo("dupont", "tuyau", {})), services::PLIVAccepted);
}

class ConnectionInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<QSettings>(dir.filePath("defaults.ini"), QSettings::IniFormat);
        defaults->setValue("PLIVConnections/VRELARITE/userName", "vrel_user");
        defaults->setValue("PLIVConnections/VRELARITE/serverId", "ORVA-MODELE");
        defaults->setValue("PLIVConnections/ORVANEL/username", "orva_user");
        defaults->setValue("PLIVConnections/ORVANEL/serverId", "ORVA-APP");
        defaults->setValue("PLIVConnections/ORVANEL/URL", "postgresql://db.univ/orvanel");
        // A password left in the settings is never answered: the secret comes from the environment.
        defaults->setValue("PLIVConnections/ORVANEL/password", "en clair");
        saved = qgetenv("ORVANEL_DB_PASSWORD");
        qputenv("ORVANEL_DB_PASSWORD", "depuis l'environnement");
    }
    void TearDown() override
    {
        if (saved.isNull())
            qunsetenv("ORVANEL_DB_PASSWORD");
        else
            qputenv("ORVANEL_DB_PASSWORD", saved);
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> defaults;
    QByteArray saved;
};

TEST_F(ConnectionInfoTest, AModelIdentifierAndTheApplicationIdentifier)
{
    PLIVClient client(nullptr, defaults.get());
    const QVariantMap model = PLIVClient::toDictionary(client.requestDecryptedConnectionInfo("VRELARITE", "VREL")).toMap();
    EXPECT_EQ(model, (QVariantMap{{"userName", "vrel_user"}, {"serverId", "ORVA-MODELE"}, {"password", "depuis l'environnement"}}));

    const QVariantMap app = PLIVClient::toDictionary(client.requestDecryptedConnectionInfo("ORVANEL", {})).toMap();
    EXPECT_EQ(app.value("username").toString(), "orva_user");
    EXPECT_EQ(app.value("serverId").toString(), "ORVA-APP");
    EXPECT_EQ(app.value("URL").toString(), "postgresql://db.univ/orvanel");
    EXPECT_EQ(app.value("password").toString(), "depuis l'environnement");
    EXPECT_FALSE(app.contains("userName"));

    qunsetenv("ORVANEL_DB_PASSWORD");
    EXPECT_FALSE(PLIVClient::toDictionary(client.requestDecryptedConnectionInfo("ORVANEL", {})).toMap().contains("password"));
}

TEST_F(ConnectionInfoTest, AnIdentifierWithoutEntriesHasTheNullValue)
{
    PLIVClient client(nullptr, defaults.get());
    for (const QString id : {"INCONNU", "", "ORVANEL/..", "../ORVANEL"})
        EXPECT_TRUE(foundation::isNullValue(PLIVClient::toDictionary(client.requestDecryptedConnectionInfo(id, {}))))
            << id.toStdString();
    EXPECT_TRUE(foundation::isNullValue(PLIVClient::toDictionary(QVariant())));
}

} // namespace
