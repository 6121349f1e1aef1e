#pragma once
// The authentication service. It checks a login and its password against the Argon2id hash of
// the shared account (PalstCompte), and gives the database connection entries of an identifier.
//
// Its address names the database that holds the accounts:
//   sqlite:PATH                                  an SQLite file
//   postgresql://USER@HOST[:PORT]/DATABASE       the shared PostgreSQL database
// The database password never sits in the address: it comes from ORVANEL_DB_PASSWORD.
//
// The connection entries of an identifier come from the user defaults, group
// "PLIVConnections/<identifier>", keys username, userName, serverId and URL; the password
// answered with them comes from ORVANEL_DB_PASSWORD only.
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QSettings;

namespace database {
class Database;
}
namespace orm {
class Model;
}

namespace services {

// errno of a user check: accepted (0 or less), refused, or no verdict to be had.
enum PLIVErrno { PLIVAccepted = 0, PLIVRefused = 1, PLIVUnavailable = 2 };

class PLIVClient {
public:
    // The accounts are those of the database named by initClient's address, or of the database
    // given here (the caller keeps it open). The user defaults are QSettings() unless given.
    explicit PLIVClient(database::Database* accounts = nullptr, QSettings* defaults = nullptr);
    ~PLIVClient();
    PLIVClient(const PLIVClient&) = delete;
    PLIVClient& operator=(const PLIVClient&) = delete;

    // Opens the accounts database named by the address; false when it cannot be reached or the
    // address is not one of the forms above.
    bool initClient(const QString& address);

    // The verdict on a login and its password: entries errno and msg. An attempt the service
    // cannot judge (no account, no hash, no accounts database) is refused. The alias plays no part.
    QVariant requestDecryptedUserInfo(const QString& login, const QString& password, const QString& alias);
    // The connection entries given for a model or application identifier, or the null value
    // when the service has none for it. The alias plays no part.
    QVariant requestDecryptedConnectionInfo(const QString& identifier, const QString& alias);

    // An answer of the client as a dictionary (QVariantMap), or the null value.
    static QVariant toDictionary(const QVariant& answer);

    // Stores the Argon2id hash of the password for the account of the login; the password bytes
    // are cleared. False with a reason when there is no such account or it cannot be written.
    bool setPassword(const QString& login, QByteArray& password, QString* error = nullptr);

private:
    struct Resolved;
    Resolved findAccount(const QString& login, QString* error);

    database::Database* accounts_ = nullptr;
    std::unique_ptr<database::Database> ownAccounts_;
    QSettings* defaults_ = nullptr;
    std::unique_ptr<QSettings> ownDefaults_;
};

// The part of the program's model the service works on: the accounts, the rights' view of them
// and the procedure that stores a hash. The service opens its own connection with it alone.
std::shared_ptr<const orm::Model> accountsModel();

// Argon2id hash of a password (libsodium's string form), or an empty text on failure.
QString hashPassword(const QByteArray& password);
// True when the password matches the stored hash.
bool verifyPassword(const QString& hash, const QByteArray& password);

} // namespace services
