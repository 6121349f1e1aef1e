#pragma once
// For tests of mail: a local SMTP server on a free loopback port (Python's aiosmtpd) that parses
// each message it receives with Python's own mail parser and writes its parts to files of the
// folder it was given: envelope.txt, headers.txt, subject.txt, body.txt, attachments.txt,
// attachment.bin (the first attachment), raw.eml, and "done" last.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

namespace testing_support {

class SmtpSink {
public:
    static constexpr const char* python = "/usr/bin/python3";

    ~SmtpSink();

    static bool available();

    // Writes the server's script at scriptPath and starts it; answers its "127.0.0.1:port", or
    // empty when it did not start.
    QString start(const QString& scriptPath, const QString& outDir);

    // Waits up to five seconds for a message to be written out.
    static void waitForMessage(const QString& outDir);

    std::string errors();

    static QByteArray readAll(const QString& path);

private:
    QProcess process_;
};

} // namespace testing_support
