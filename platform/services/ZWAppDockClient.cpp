#include "services/ZWAppDockClient.h"

#include <QLocalSocket>
#include <QSettings>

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
    return QStringLiteral("ZWAppDock-%1").arg(n);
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
