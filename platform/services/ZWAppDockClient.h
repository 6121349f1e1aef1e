#pragma once
// The application dock: the login of the person signed on at the dock on this desktop.
//
// The dock listens on a local socket named "ZWAppDock-<port>" (a per-user socket file or
// named pipe, never the network). The client sends its ticket on one line; the dock answers
// one line, the login signed on for that ticket, or an empty line when the ticket is not its own.
// The port and ticket are the user defaults ZWAppDockPort and ZWAppDockTicket.
#include <QString>

class QSettings;

namespace services {

class ZWAppDockClient {
public:
    // The login the dock gives for the ticket; an empty text when the dock cannot be reached,
    // does not answer in time, or answers nothing usable. The first text plays no part.
    static QString getNetID(const QString& text, const QString& port, const QString& ticket);

    // The dock's login when both user defaults are present; otherwise the dock is not asked
    // and the answer is an empty text.
    static QString netIDFromDefaults(const QSettings& defaults);

    // The local socket name of the dock for a port; empty for anything but a port number.
    static QString serverName(const QString& port);

    static constexpr int timeoutMs = 2000;
};

} // namespace services
