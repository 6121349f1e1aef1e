/*
 * Checks logins against stored Argon2id hashes, stores new hashes, and gives out connection
 * entries from the user settings. Checking and storing both go through findAccount, which reads
 * the accounts database held in accounts_, either given to the constructor or opened by
 * initClient. Connection entries need no database: they come from defaults_, with the password
 * added from the environment. Answers are variant maps, or the null value when there is nothing to
 * give.
 */
#include "database/core/PLIVClient.h"

#include "database/Database.h"
#include "database/Procedures.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"

#include <QSettings>
#include <QUrl>

#include <cstring>

#include <sodium.h>

namespace services {

namespace {

const char* const kPasswordVariable = "ORVANEL_DB_PASSWORD";
const QString kConnectionsGroup = QStringLiteral("PLIVConnections");
// One text for every refusal, so that the answer does not tell which logins exist.
const QString kRefusedText = QStringLiteral("Identifiant ou mot de passe incorrect");
const QString kUnavailableText = QStringLiteral("Service d'authentification indisponible");

bool sodiumReady()
{
    // sodium_init returns 0 the first time, 1 when already done and -1 on failure, hence the test.
    // The static keeps the outcome for the life of the process, so a failure is not tried again.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QVariantMap verdict(int code, const QString& msg)
{
    return {{QStringLiteral("errno"), code}, {QStringLiteral("msg"), msg}};
}

// The secret comes from the environment only; an empty variable is no secret.
QString passwordFromEnvironment()
{
    return qEnvironmentVariable(kPasswordVariable);
}

} // namespace

std::shared_ptr<const orm::Model> accountsModel()
{
    // Built on the first call and shared by the later ones. The standard model has to declare
    // these two entities and the procedure, whose pointer is dereferenced directly.
    static const std::shared_ptr<const orm::Model> model = [] {
        const auto standard = orvanel::standardModel();
        auto m = std::make_shared<orm::Model>();
        m->addEntity(standard->entityOrThrow(QStringLiteral("PalstCompte")));
        m->addEntity(standard->entityOrThrow(QStringLiteral("VVrelDroitCompte")));
        m->addProcedure(*standard->procedure(QStringLiteral("palstUpdCompteHash")));
        m->validate();
        return m;
    }();
    return model;
}

QString hashPassword(const QByteArray& password)
{
    if (!sodiumReady())
        return {};
    char out[crypto_pwhash_STRBYTES];
    // The text produced carries its own salt and cost limits, so verification needs nothing else,
    // and raising the limits here leaves the hashes already stored readable. Two hashes of the
    // same password differ.
    if (crypto_pwhash_str_alg(out, password.constData(), size_t(password.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QByteArray& password)
{
    if (!sodiumReady() || hash.isEmpty())
        return false;
    const QByteArray h = hash.toLatin1();
    // One byte is kept for the terminating zero that libsodium relies on: with a 128-byte buffer,
    // a hash of 127 characters is the longest accepted.
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    memcpy(stored, h.constData(), size_t(h.size()));
    return crypto_pwhash_str_verify(stored, password.constData(), size_t(password.size())) == 0;
}

// What a login lookup found. The stored login and the hash are filled only when count is 1, so
// callers must look at failed and count first.
struct PLIVClient::Resolved {
    int count = 0;       // accounts that answer to the login
    QString storedLogin; // the login as the account holds it
    QString hash;
    bool failed = false; // the accounts could not be read
};

PLIVClient::PLIVClient(database::Database* accounts, QSettings* defaults)
    : accounts_(accounts), defaults_(defaults)
{
    if (!defaults_) {
        ownDefaults_ = std::make_unique<QSettings>();
        defaults_ = ownDefaults_.get();
    }
}

PLIVClient::~PLIVClient() = default;

bool PLIVClient::initClient(const QString& address)
{
    const auto settings = database::settingsFromAddress(address, passwordFromEnvironment());
    if (!settings)
        return false;
    try {
        ownAccounts_ = std::make_unique<database::Database>(*settings, accountsModel());
    } catch (const std::exception&) {
        ownAccounts_.reset();
        return false;
    }
    // From here on the lookups use the opened database, even if another was given to the
    // constructor.
    accounts_ = ownAccounts_.get();
    return true;
}

PLIVClient::Resolved PLIVClient::findAccount(const QString& login, QString* error)
{
    Resolved r;
    if (!accounts_) {
        r.failed = true;
        if (error)
            *error = kUnavailableText;
        return r;
    }
    try {
        const orm::Entity& e = accounts_->model().entityOrThrow(QStringLiteral("PalstCompte"));
        // Logins are typed in lower case; older accounts may hold them in capitals.
        const QString sql = QStringLiteral("SELECT %1, %2 FROM %3.%4 WHERE %1 = ? OR %1 = ?")
                                .arg(e.attribute(QStringLiteral("cptLogin"))->column,
                                     e.attribute(QStringLiteral("cptHash"))->column,
                                     accounts_->qualifierFor(e.nameSpace), e.table);
        // For "dupont" this matches both "dupont" and "DUPONT". If both accounts exist the count
        // is 2 and neither hash is kept, so that no account is picked by chance.
        const auto rows = accounts_->rows(sql, {login, login.toUpper()});
        r.count = int(rows.size());
        if (r.count == 1) {
            r.storedLogin = rows.first().value(0).toString();
            const QVariant h = rows.first().value(1);
            // An account without a password yields an empty hash, which verifyPassword turns down.
            r.hash = foundation::isEmptyValue(h) ? QString() : h.toString();
        }
    } catch (const std::exception& ex) {
        r.failed = true;
        if (error)
            *error = QString::fromUtf8(ex.what());
    }
    return r;
}

QVariant PLIVClient::requestDecryptedUserInfo(const QString& login, const QString& password, const QString& alias)
{
    Q_UNUSED(alias);
    QByteArray secret = password.toUtf8();
    QVariantMap answer;
    if (login.isEmpty() || secret.isEmpty()) {
        answer = verdict(PLIVRefused, kRefusedText);
    } else {
        const Resolved account = findAccount(login, nullptr);
        // A failed read or an unusable libsodium gives PLIVUnavailable, which says nothing about
        // the password. No account, several accounts or a wrong password give PLIVRefused.
        if (account.failed || !sodiumReady())
            answer = verdict(PLIVUnavailable, kUnavailableText);
        else if (account.count == 1 && verifyPassword(account.hash, secret))
            answer = verdict(PLIVAccepted, QString());
        else
            answer = verdict(PLIVRefused, kRefusedText);
    }
    // The branches above all lead here instead of returning, so that the UTF-8 copy is wiped
    // whatever the verdict.
    sodium_memzero(secret.data(), size_t(secret.size()));
    return answer;
}

QVariant PLIVClient::requestDecryptedConnectionInfo(const QString& identifier, const QString& alias)
{
    Q_UNUSED(alias);
    const QString id = identifier.trimmed();
    // The identifier names a settings group: a separator in it would reach another group.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')))
        return foundation::null();
    QVariantMap entries;
    defaults_->beginGroup(kConnectionsGroup + QLatin1Char('/') + id);
    for (const QString& key : {QStringLiteral("username"), QStringLiteral("userName"), QStringLiteral("serverId"), QStringLiteral("URL")}) {
        const QString value = defaults_->value(key).toString();
        if (!value.isEmpty())
            entries.insert(key, value);
    }
    // Must pair with beginGroup, since the settings object may belong to the caller and would
    // otherwise stay inside this group.
    defaults_->endGroup();
    // Tested before the password is added: an identifier without settings gets the null value, not
    // a lone password.
    if (entries.isEmpty())
        return foundation::null();
    const QString secret = passwordFromEnvironment();
    if (!secret.isEmpty())
        entries.insert(QStringLiteral("password"), secret);
    return entries;
}

QVariant PLIVClient::toDictionary(const QVariant& answer)
{
    if (answer.metaType().id() == QMetaType::QVariantMap)
        return answer;
    return foundation::null();
}

bool PLIVClient::setPassword(const QString& login, QByteArray& password, QString* error)
{
    // Each early return goes through here, so that the caller's password bytes are wiped on
    // failure too.
    auto fail = [&](const QString& why) {
        sodium_memzero(password.data(), size_t(password.size()));
        if (error)
            *error = why;
        return false;
    };
    if (login.isEmpty())
        return fail(QStringLiteral("Identifiant vide"));
    if (password.isEmpty())
        return fail(QStringLiteral("Mot de passe vide"));
    const Resolved account = findAccount(login, error);
    if (account.failed)
        return fail(error ? *error : kUnavailableText);
    if (account.count == 0)
        return fail(QStringLiteral("Compte inconnu : %1").arg(login));
    if (account.count > 1)
        return fail(QStringLiteral("Plusieurs comptes pour : %1").arg(login));
    const QString hash = hashPassword(password);
    // Wiped as soon as the hash exists, before the database is written to.
    sodium_memzero(password.data(), size_t(password.size()));
    if (hash.isEmpty())
        return fail(QStringLiteral("Le mot de passe n'a pu être chiffré"));
    static const database::ProcedureRegistry noLogic;
    // The login is passed as the account holds it, not as typed, so that an account stored in
    // capitals is the one updated.
    const auto outcome = database::ProcedureRunner(*accounts_, noLogic)
                             .call(QStringLiteral("palstUpdCompteHash"),
                                   {{QStringLiteral("cptlogin"), account.storedLogin}, {QStringLiteral("cpthash"), hash}});
    if (!outcome.ok)
        return fail(outcome.error);
    return true;
}

} // namespace services
