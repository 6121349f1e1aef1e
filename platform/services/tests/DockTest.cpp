/*
 * Runs the dock client against real local sockets inside a private runtime folder. A fake dock
 * listens on its own thread at the path the client itself works out, serves one connection and
 * keeps what it received. The runtime folder must be in place before a port is turned into a
 * socket path, because the path is empty without it. The last test replaces the thread by a forked
 * process, since another user's credentials need a process of their own.
 */
#include "TestBackends.h"
#include "services/ZWAppDockClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using services::ZWAppDockClient;

namespace {

// A dock on its own thread that answers one request: the login for its ticket, else an empty line.
class FakeDock {
public:
    // Returns once the thread has passed its call to listen, so a test can call the client on the
    // next line.
    FakeDock(int port, QByteArray ticket, QByteArray answer) : ticket_(std::move(ticket)), answer_(std::move(answer))
    {
        // Worked out here, while the runtime folder is still as the test set it up; a later change
        // of its mode does not move the socket.
        const QString name = ZWAppDockClient::serverName(QString::number(port));
        // A socket file left by an earlier run would make listen fail.
        QLocalServer::removeServer(name);
        // Captured by reference: the constructor does not return before the flag is set, and the
        // thread does not touch it afterwards.
        std::atomic<bool> listening{false};
        thread_ = std::thread([this, name, &listening] {
            // Made inside the thread that uses it; no event loop runs there, so each step below is
            // a blocking wait.
            QLocalServer server;
            server.listen(name);
            listening = true;
            if (!server.waitForNewConnection(5000))
                return;
            QLocalSocket* s = server.nextPendingConnection();
            QByteArray line;
            // The ticket may come in pieces: read up to the line end, or until the client closes
            // or stays silent for five seconds.
            while (!line.contains('\n') && s->waitForReadyRead(5000))
                line += s->readAll();
            received = line;
            // The trim drops the line end before the comparison; a wrong ticket gets an empty
            // line, which the client turns into an empty login.
            s->write(line.trimmed() == ticket_ ? answer_ : QByteArray("\n"));
            s->waitForBytesWritten(5000);
            s->disconnectFromServer();
        });
        while (!listening)
            std::this_thread::yield();
    }
    // Waits for the thread, so a test that never reaches its dock is held here until the
    // five-second wait for a caller runs out.
    ~FakeDock() { thread_.join(); }

    // Filled before the answer is written, so it is complete by the time the client has returned a
    // login.
    QByteArray received;

private:
    QByteArray ticket_;
    QByteArray answer_;
    std::thread thread_;
};

// No network port is taken: the number only tells socket names apart. Process 12345 starts at
// 52345 and the next call gives 52346; the start stays between 40000 and 59999, within the range
// serverName accepts.
int freePort()
{
    static int next = 40000 + int(QCoreApplication::applicationPid() % 20000);
    return next++;
}

// The user's runtime folder of each test: a folder of its own, mode 0700 as made.
class RuntimeFolder {
public:
    // Both members are ready before the body runs, so the old value is saved before it is
    // replaced.
    RuntimeFolder() : before_(qgetenv("XDG_RUNTIME_DIR")) { qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8()); }
    // An empty old value counts as unset. The variable is put back before the folder itself is
    // deleted with dir_.
    ~RuntimeFolder() { before_.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", before_); }
    QString path() const { return dir_.path(); }

private:
    QByteArray before_;
    QTemporaryDir dir_;
};

class DockTest : public ::testing::Test {
protected:
    // The defaults live in a file of the test's own folder, so the settings of the person running
    // the tests are neither read nor changed.
    void SetUp() override { defaults = std::make_unique<QSettings>(dir.filePath("defaults.ini"), QSettings::IniFormat); }

    RuntimeFolder runtime;
    QTemporaryDir dir;
    std::unique_ptr<QSettings> defaults;
};

TEST_F(DockTest, ThePresentDockGivesTheLoginSignedOnThere)
{
    const int port = freePort();
    defaults->setValue("ZWAppDockPort", QString::number(port));
    defaults->setValue("ZWAppDockTicket", "TGT-42-abc");
    FakeDock dock(port, "TGT-42-abc", "Jean.Dupont\n");
    EXPECT_EQ(ZWAppDockClient::netIDFromDefaults(*defaults), "Jean.Dupont") << "the dock's login, unchanged";
    EXPECT_EQ(dock.received, "TGT-42-abc\n");
}

TEST_F(DockTest, ATicketThatIsNotTheDocksGivesNoLogin)
{
    const int port = freePort();
    FakeDock dock(port, "TGT-42-abc", "dupont\n");
    // The dock answers a bare line end; the client finds it at position 0 and returns the empty
    // text before it.
    EXPECT_EQ(ZWAppDockClient::getNetID({}, QString::number(port), "TGT-autre"), "");
}

// The dock serves one caller, so the login obtained at the end shows that neither of the first two
// calls connected.
TEST_F(DockTest, WithoutBothDefaultsTheDockIsNotAsked)
{
    const int port = freePort();
    FakeDock dock(port, "TGT-1", "dupont\n"); // answers its first caller only
    defaults->setValue("ZWAppDockPort", QString::number(port));
    EXPECT_EQ(ZWAppDockClient::netIDFromDefaults(*defaults), "");
    defaults->remove("ZWAppDockPort");
    defaults->setValue("ZWAppDockTicket", "TGT-1");
    EXPECT_EQ(ZWAppDockClient::netIDFromDefaults(*defaults), "");

    defaults->setValue("ZWAppDockPort", QString::number(port));
    EXPECT_EQ(ZWAppDockClient::netIDFromDefaults(*defaults), "dupont") << "the first call that reached the dock";
}

TEST_F(DockTest, BothDefaultsWithoutDockGiveNoLogin)
{
    const int port = freePort();
    // Makes sure that no socket file stands at this path, so the connection itself fails.
    QLocalServer::removeServer(ZWAppDockClient::serverName(QString::number(port)));
    defaults->setValue("ZWAppDockPort", QString::number(port));
    defaults->setValue("ZWAppDockTicket", "TGT-1");
    EXPECT_EQ(ZWAppDockClient::netIDFromDefaults(*defaults), "");
}

TEST(DockName, ThePortNamesNoPath)
{
    RuntimeFolder runtime;
    for (const QString port : {"", "0", "70000", "../../tmp/dock", "/tmp/dock", "12ab"})
        EXPECT_EQ(ZWAppDockClient::serverName(port), "") << port.toStdString();
    EXPECT_EQ(ZWAppDockClient::serverName("4242"), runtime.path() + "/ZWAppDock-4242") << "in the user's own folder";
}

TEST_F(DockTest, ADockInAFolderOthersMayEnterIsNotAsked)
{
    const int port = freePort();
    FakeDock dock(port, "TGT-1", "dupont\n");
    // Each mode leaves a bit for group or others: 0755 & 077 is 055, 0770 gives 070 and 0701 gives
    // 001.
    for (const mode_t mode : {0755, 0770, 0701}) {
        ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), mode), 0);
        EXPECT_EQ(ZWAppDockClient::serverName(QString::number(port)), "") << std::oct << mode;
        EXPECT_EQ(ZWAppDockClient::getNetID({}, QString::number(port), "TGT-1"), "") << std::oct << mode;
    }
    // The same dock answers once the mode is back, so the mode alone caused the refusals; this
    // call also lets its thread end.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    EXPECT_EQ(ZWAppDockClient::getNetID({}, QString::number(port), "TGT-1"), "dupont") << "the first call that reached the dock";
}

// A dock run by another user (a process that could listen where the user's dock should) may
// answer any login: it is not believed, and it never sees the ticket.
TEST_F(DockTest, ADockOfAnotherUserIsNotBelieved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    const int port = freePort();
    const QByteArray path = QFile::encodeName(ZWAppDockClient::serverName(QString::number(port)));
    ASSERT_FALSE(path.isEmpty());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly shorter, so that a zero byte from the cleared structure still ends the path.
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // Bound before the fork, as root: the child could not create a file in a 0700 folder of root's
    // once it has changed user.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // One pipe tells the parent that the child listens, the other whether the child read a ticket.
    int ready[2], seen[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(seen), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The group changes first, because a process that has given up root may no longer change it.
    if (child == 0) {
        // The peer's credentials are those of the process that listens.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 1) != 0)
            ::_exit(1);
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        const int client = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        // A client that closes without sending gives 0 bytes, reported as "-"; a ticket would give
        // a positive count and "T".
        const ssize_t n = client >= 0 ? ::read(client, buffer, sizeof buffer) : -1;
        (void)!::write(seen[1], n > 0 ? "T" : "-", 1);
        if (client >= 0)
            (void)!::write(client, "intrus\n", 7);
        ::_exit(0);
    }
    ::close(fd);
    char c = 0;
    // Blocks until the child listens, so the client does not connect too early.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(ZWAppDockClient::getNetID({}, QString::number(port), "TGT-1"), "");
    char told = 0;
    EXPECT_EQ(::read(seen[0], &told, 1), 1);
    EXPECT_EQ(told, '-') << "the ticket went to another user's process";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (int f : {ready[0], ready[1], seen[0], seen[1]})
        ::close(f);
}

} // namespace
