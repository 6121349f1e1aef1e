#pragma once
// The application dock: the login of the person signed on at the dock on this desktop.
//
// The dock listens on a local socket "ZWAppDock-<port>" in the user's runtime folder (never the
// network, never a folder others may write in). The client sends its ticket on one line; the dock
// answers one line, the login signed on for that ticket, or an empty line when the ticket is not
// its own. A dock that does not run as the same user is not believed: the folder must belong to
// the user alone (mode 0700) and the peer's credentials must be the user's.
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

    // The path of the dock's socket for a port; empty for anything but a port number, or when
    // the runtime folder is not the user's own.
    static QString serverName(const QString& port);
    // The user's runtime folder (XDG_RUNTIME_DIR) when it is a folder of the user's that no one
    // else may enter; empty otherwise.
    static QString runtimeFolder();
    // Whether the process at the other end of a local socket runs as this user.
    static bool peerIsSameUser(qintptr socketDescriptor);

    static constexpr int timeoutMs = 2000;
};

} // namespace services
