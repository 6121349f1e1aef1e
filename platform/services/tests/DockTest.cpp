#include "TestBackends.h"
#include "services/ZWAppDockClient.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using services::ZWAppDockClient;

namespace {

// A dock on its own thread that answers one request: the login for its ticket, else an empty line.
class FakeDock {
public:
    FakeDock(int port, QByteArray ticket, QByteArray answer) : ticket_(std::move(ticket)), answer_(std::move(answer))
    {
        const QString name = ZWAppDockClient::serverName(QString::number(port));
        QLocalServer::removeServer(name);
        std::atomic<bool> listening{false};
        thread_ = std::thread([this, name, &listening] {
            QLocalServer server;
            server.listen(name);
            listening = true;
            if (!server.waitForNewConnection(5000))
                return;
            QLocalSocket* s = server.nextPendingConnection();
            QByteArray line;
            while (!line.contains('\n') && s->waitForReadyRead(5000))
                line += s->readAll();
            received = line;
            s->write(line.trimmed() == ticket_ ? answer_ : QByteArray("\n"));
            s->waitForBytesWritten(5000);
            s->disconnectFromServer();
        });
        while (!listening)
            std::this_thread::yield();
    }
    ~FakeDock() { thread_.join(); }

    QByteArray received;

private:
    QByteArray ticket_;
    QByteArray answer_;
    std::thread thread_;
};

int freePort()
{
    static int next = 40000 + int(QCoreApplication::applicationPid() % 20000);
    return next++;
}

class DockTest : public ::testing::Test {
protected:
    void SetUp() override { defaults = std::make_unique<QSettings>(dir.filePath("defaults.ini"), QSettings::IniFormat); }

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
    EXPECT_EQ(ZWAppDockClient::getNetID({}, QString::number(port), "TGT-autre"), "");
}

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
    QLocalServer::removeServer(ZWAppDockClient::serverName(QString::number(port)));
    defaults->setValue("ZWAppDockPort", QString::number(port));
    defaults->setValue("ZWAppDockTicket", "TGT-1");
    EXPECT_EQ(ZWAppDockClient::netIDFromDefaults(*defaults), "");
}

TEST(DockName, ThePortNamesNoPath)
{
    for (const QString port : {"", "0", "70000", "../../tmp/dock", "/tmp/dock", "12ab"})
        EXPECT_EQ(ZWAppDockClient::serverName(port), "") << port.toStdString();
    EXPECT_EQ(ZWAppDockClient::serverName("4242"), "ZWAppDock-4242");
}

} // namespace
