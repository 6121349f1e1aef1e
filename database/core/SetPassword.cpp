#include "database/core/SetPassword.h"

#include "database/core/PLIVClient.h"
#include "database/core/RolesServeur.h"
#include "database/core/Schema.h"

#include <QFile>
#include <QIODevice>
#include <QTextStream>

#include <sodium.h>

#include <cstdio>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace services {

namespace {

const char* const kAddressVariable = "ORVANEL_PLIV_URL";

void clear(QByteArray& b) { sodium_memzero(b.data(), size_t(b.size())); }

// The login after --set-password, or nothing when the arguments are not usable.
std::optional<QString> loginArgument(const QStringList& args)
{
    const qsizetype i = args.indexOf(QStringLiteral("--set-password"));
    if (i < 0 || i + 1 >= args.size() || args[i + 1].isEmpty() || args[i + 1].startsWith(QLatin1String("--")))
        return std::nullopt;
    return args[i + 1].trimmed().toLower();
}

// One line without its end.
QByteArray readLine(QIODevice& input)
{
    QByteArray line = input.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray readWithoutEcho(QIODevice& input, QTextStream& messages, const QString& prompt)
{
    messages << prompt << Qt::flush;
    termios saved{};
    const bool tty = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QByteArray line = readLine(input);
    if (tty)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    messages << Qt::endl;
    return line;
}

// A shared database authenticates its logins itself: the password becomes the role's.
int storeOnServer(const QString& login, QByteArray& password, QTextStream& messages, database::Database& db)
{
    if (password.isEmpty()) {
        messages << QStringLiteral("Mot de passe vide : rien n'est changé.") << Qt::endl;
        return 1;
    }
    try {
        orvanel::definirMotDePasseServeur(db, login, password);
    } catch (const database::DatabaseError& e) {
        clear(password);
        messages << e.text() << Qt::endl;
        return 1;
    }
    messages << QStringLiteral("Mot de passe enregistré pour %1.").arg(login) << Qt::endl;
    return 0;
}

int store(const QString& login, QByteArray& password, QTextStream& messages, PLIVClient& client)
{
    if (password.isEmpty()) {
        messages << QStringLiteral("Mot de passe vide : rien n'est changé.") << Qt::endl;
        return 1;
    }
    QString error;
    if (!client.setPassword(login, password, &error)) {
        messages << error << Qt::endl;
        return 1;
    }
    messages << QStringLiteral("Mot de passe enregistré pour %1.").arg(login) << Qt::endl;
    return 0;
}

QString usage()
{
    return QStringLiteral("Usage : orvanel --set-password LOGIN [--url ADRESSE] (mot de passe lu sur l'entrée standard)");
}

} // namespace

int runSetPassword(const QStringList& args, QIODevice& input, QTextStream& messages, database::Database& accounts)
{
    const auto login = loginArgument(args);
    if (!login) {
        messages << usage() << Qt::endl;
        return 2;
    }
    QByteArray password = readLine(input);
    if (accounts.dialect() == orm::SqlDialect::PostgreSQL) {
        const int code = storeOnServer(*login, password, messages, accounts);
        clear(password);
        return code;
    }
    PLIVClient client(&accounts);
    const int code = store(*login, password, messages, client);
    clear(password);
    return code;
}

int runSetPassword(const QStringList& args)
{
    QFile err;
    err.open(stderr, QIODevice::WriteOnly);
    QTextStream messages(&err);
    const auto login = loginArgument(args);
    if (!login) {
        messages << usage() << Qt::endl;
        return 2;
    }
    QString address = qEnvironmentVariable(kAddressVariable);
    if (address.isEmpty())
        address = qEnvironmentVariable("ORVANEL_DB_URL");
    const qsizetype u = args.indexOf(QStringLiteral("--url"));
    if (u >= 0 && u + 1 < args.size())
        address = args[u + 1];
    if (address.isEmpty()) {
        messages << usage() << Qt::endl;
        return 2;
    }
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    QByteArray password;
    if (isatty(STDIN_FILENO)) {
        password = readWithoutEcho(in, messages, QStringLiteral("Mot de passe : "));
        QByteArray again = readWithoutEcho(in, messages, QStringLiteral("Confirmation : "));
        const bool same = password.size() == again.size()
                          && sodium_memcmp(password.constData(), again.constData(), size_t(password.size())) == 0;
        clear(again);
        if (!same) {
            clear(password);
            messages << QStringLiteral("Les deux saisies diffèrent : rien n'est changé.") << Qt::endl;
            return 1;
        }
    } else {
        password = readLine(in);
    }
    // A shared database: the owner's connection sets the role's password.
    const auto server = database::settingsFromAddress(address, qEnvironmentVariable("ORVANEL_DB_PASSWORD"));
    if (server && server->kind == database::ConnectionSettings::Kind::PostgreSQL) {
        int code = 1;
        try {
            database::Database db(*server, orvanel::standardModel(), database::SchemaUpgrade{}, database::SchemaMode::Upgrade);
            code = storeOnServer(*login, password, messages, db);
        } catch (const database::DatabaseError& e) {
            messages << QStringLiteral("Base inaccessible : %1").arg(e.text()) << Qt::endl;
        }
        clear(password);
        return code;
    }
    PLIVClient client;
    // The address is not repeated: it may hold what should not be shown.
    if (!client.initClient(address)) {
        clear(password);
        messages << QStringLiteral("Base des comptes inaccessible (adresse de --url ou %1).").arg(QLatin1String(kAddressVariable))
                 << Qt::endl;
        return 1;
    }
    const int code = store(*login, password, messages, client);
    clear(password);
    return code;
}

} // namespace services
