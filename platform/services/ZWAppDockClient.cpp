#include "services/ZWAppDockClient.h"

#include <QFile>
#include <QLocalSocket>
#include <QSettings>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace services {

namespace {

bool hasControlCharacters(const QString& s)
{
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

QString ZWAppDockClient::serverName(const QString& port)
{
    // The port becomes part of a socket path: a number only, never a path of the user's choice.
    bool ok = false;
    const int n = port.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 65535)
        return {};
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    return QStringLiteral("%1/ZWAppDock-%2").arg(folder).arg(n);
}

QString ZWAppDockClient::runtimeFolder()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077) != 0)
        return {};
    return folder;
}

bool ZWAppDockClient::peerIsSameUser(qintptr socketDescriptor)
{
#ifdef SO_PEERCRED
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0
        || length != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
#else
    Q_UNUSED(socketDescriptor);
    return false; // no way to know who answers: the dock is not believed
#endif
}

QString ZWAppDockClient::getNetID(const QString& text, const QString& port, const QString& ticket)
{
    Q_UNUSED(text);
    const QString name = serverName(port);
    // The ticket travels on one line.
    if (name.isEmpty() || ticket.isEmpty() || hasControlCharacters(ticket))
        return {};
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return {};
    // Whoever listens there must be the user: the ticket goes to no one else.
    if (!peerIsSameUser(socket.socketDescriptor()))
        return {};
    socket.write(ticket.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return {};
    QByteArray line;
    while (!line.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            line += socket.readAll();
            break; // closed or silent: what came is all there is
        }
        line += socket.readAll();
        if (line.size() > 1024)
            return {};
    }
    socket.disconnectFromServer();
    const int end = line.indexOf('\n');
    if (end < 0)
        return {}; // an answer cut short is no answer
    QString login = QString::fromUtf8(line.left(end));
    if (login.endsWith(QLatin1Char('\r')))
        login.chop(1);
    if (hasControlCharacters(login))
        return {};
    return login;
}

QString ZWAppDockClient::netIDFromDefaults(const QSettings& defaults)
{
    const QString port = defaults.value(QStringLiteral("ZWAppDockPort")).toString();
    const QString ticket = defaults.value(QStringLiteral("ZWAppDockTicket")).toString();
    if (port.isEmpty() || ticket.isEmpty())
        return {};
    return getNetID(QString(), port, ticket);
}

} // namespace services
