/*
 * Sets one login's password from the command line: the login comes from the arguments, the
 * password from the input, and the outcome is an exit code with a message. Both entry points check
 * the arguments before they read the password, then hand it to storeOnServer() when the accounts
 * are on PostgreSQL, or to store() through a PLIVClient otherwise. The password travels by
 * reference in one QByteArray, so that the entry point can wipe that buffer after use. An empty or
 * refused password ends with 1 before anything is stored.
 */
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

// sodium_memzero is not optimised away as a plain memset before release could be. The size stays
// the same, so isEmpty() is still false afterwards. Call it on an unshared array: data() detaches
// a shared one, and the wipe would then reach the new copy alone.
void clear(QByteArray& b) { sodium_memzero(b.data(), size_t(b.size())); }

// The login after --set-password, or nothing when the arguments are not usable.
std::optional<QString> loginArgument(const QStringList& args)
{
    const qsizetype i = args.indexOf(QStringLiteral("--set-password"));
    // "--set-password --url X" has no login: the word after the option starts with "--" and is not
    // taken for one.
    if (i < 0 || i + 1 >= args.size() || args[i + 1].isEmpty() || args[i + 1].startsWith(QLatin1String("--")))
        return std::nullopt;
    return args[i + 1].trimmed().toLower();
}

constexpr qsizetype kLongueurMaximale = 4095;

// One line without its end. A password is taken whole or not at all: one longer than the limit,
// or holding a NUL byte (which would end it early on the way to the server), is refused, the line
// cleared and `refus` saying why.
QByteArray readLine(QIODevice& input, QString* refus)
{
    // The 3 bytes over the limit leave room for a password of exactly 4095 bytes with its CR LF,
    // 4097 in all, so it is read whole with its end.
    QByteArray line = input.readLine(kLongueurMaximale + 3);
    // Without a line end and with input still to come, the read stopped at its limit in the middle
    // of a line. A last line closed by the end of input counts as finished.
    const bool finie = line.endsWith('\n') || input.atEnd();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (!finie || line.size() > kLongueurMaximale) {
        // The rest of the line is read and dropped too: nothing of it stays in memory.
        while (!input.atEnd()) {
            QByteArray reste = input.readLine(kLongueurMaximale + 3);
            const bool fin = reste.endsWith('\n');
            sodium_memzero(reste.data(), size_t(reste.size()));
            if (fin)
                break;
        }
        clear(line);
        // Emptied after the wipe, which keeps the size: the caller would otherwise get a password
        // made of zero bytes.
        line.clear();
        *refus = QStringLiteral("Mot de passe de plus de %1 octets : rien n'est changé.").arg(kLongueurMaximale);
    } else if (line.contains('\0')) {
        clear(line);
        line.clear();
        *refus = QStringLiteral("Mot de passe contenant un octet nul : rien n'est changé.");
    }
    return line;
}

QByteArray readWithoutEcho(QIODevice& input, QTextStream& messages, const QString& prompt, QString* refus)
{
    messages << prompt << Qt::flush;
    termios saved{};
    // tcgetattr fails when standard input is not a terminal; the line is then read with no change
    // of settings.
    const bool tty = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops what was typed before the prompt, so that stray keys do not enter
        // the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QByteArray line = readLine(input, refus);
    // Reached after a refused line too, since readLine() reports a refusal through `refus`;
    // without it the shell would be left with no echo.
    if (tty)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter key was not echoed either, so the line break is written here.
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
    // The client reports failure by its return value, with the text to show in `error`;
    // storeOnServer() gets its failures as exceptions.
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
    QString refus;
    QByteArray password = readLine(input, &refus);
    if (!refus.isEmpty()) {
        messages << refus << Qt::endl;
        return 1;
    }
    // The dialect of the given database decides who keeps the password: a PostgreSQL role, or the
    // accounts reached through the client.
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
    // Prompts and messages go to standard error, which leaves standard output empty.
    err.open(stderr, QIODevice::WriteOnly);
    QTextStream messages(&err);
    const auto login = loginArgument(args);
    if (!login) {
        messages << usage() << Qt::endl;
        return 2;
    }
    // The address is taken from --url first, then ORVANEL_PLIV_URL, then ORVANEL_DB_URL. A --url
    // in last place, with no value after it, leaves the environment's address in use.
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
    QString refus;
    if (isatty(STDIN_FILENO)) {
        password = readWithoutEcho(in, messages, QStringLiteral("Mot de passe : "), &refus);
        QString refusConfirmation;
        QByteArray again = readWithoutEcho(in, messages, QStringLiteral("Confirmation : "), &refusConfirmation);
        // The sizes are compared first because sodium_memcmp looks at the given length alone:
        // "abc" and "abcd" would match over 3 bytes.
        const bool same = password.size() == again.size()
                          && sodium_memcmp(password.constData(), again.constData(), size_t(password.size())) == 0;
        clear(again);
        if (!same) {
            clear(password);
            messages << QStringLiteral("Les deux saisies diffèrent : rien n'est changé.") << Qt::endl;
            return 1;
        }
    } else {
        password = readLine(in, &refus);
    }
    // Two entries refused on a terminal both come back empty and so count as equal; the reason of
    // the first is shown here.
    if (!refus.isEmpty()) {
        messages << refus << Qt::endl;
        return 1;
    }
    // A shared database: the owner's connection sets the role's password.
    const auto server = database::settingsFromAddress(address, qEnvironmentVariable("ORVANEL_DB_PASSWORD"));
    if (server && server->kind == database::ConnectionSettings::Kind::PostgreSQL) {
        // Stays 1 when opening the database throws. storeOnServer() turns its own database errors
        // into a code, so the catch below answers for the connection.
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
