/*
 * Runs a small Python mail server as a child process and talks to it through its standard output
 * and through files. start() writes the script, launches it and takes the port from the first line
 * printed; the test then sends its mail, calls waitForMessage() and reads the parts back with
 * readAll(). The child lives no longer than the object, whose destructor kills it.
 */
#include "SmtpSink.h"

namespace testing_support {

namespace {

// Port 0 lets the system pick a free port, printed with a flush because a piped standard output is
// otherwise buffered. The empty "done" is written last, so its presence means the other files are
// complete.
constexpr const char* kScript = R"PY(
import asyncio, os, sys, email, email.policy
from aiosmtpd.smtp import SMTP

out = sys.argv[1]

def put(name, data):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)

class Handler:
    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        put('raw.eml', envelope.content)
        put('envelope.txt', ('%s\n%s' % (envelope.mail_from, '\n'.join(envelope.rcpt_tos))).encode())
        put('headers.txt', ('%s\n%s' % (msg['from'], msg['to'])).encode())
        put('subject.txt', str(msg['subject']).encode('utf-8'))
        put('body.txt', msg.get_body(preferencelist=('plain',)).get_content().encode('utf-8'))
        attachments = list(msg.iter_attachments())
        put('attachments.txt', ('%d\n%s' % (len(attachments), '\n'.join(
            '%s;%s' % (a.get_filename(), a.get_content_type()) for a in attachments))).encode('utf-8'))
        if attachments:
            put('attachment.bin', attachments[0].get_payload(decode=True))
        put('done', b'')
        return '250 Message accepted'

async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(Handler()), '127.0.0.1', 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await asyncio.sleep(120)

asyncio.run(main())
)PY";

} // namespace

SmtpSink::~SmtpSink()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool SmtpSink::available()
{
    if (!QFileInfo::exists(python))
        return false;
    QProcess p;
    p.start(python, {"-c", "import aiosmtpd.smtp"});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString SmtpSink::start(const QString& scriptPath, const QString& outDir)
{
    QFile s(scriptPath);
    if (!s.open(QIODevice::WriteOnly))
        return {};
    s.write(kScript);
    s.close();
    process_.start(python, {scriptPath, outDir});
    if (!process_.waitForStarted(10000))
        return {};
    while (!process_.canReadLine() && process_.waitForReadyRead(20000)) {
    }
    const QByteArray port = process_.readLine().trimmed();
    if (port.isEmpty())
        ADD_FAILURE() << "sink: " << errors();
    return port.isEmpty() ? QString() : "127.0.0.1:" + QString::fromLatin1(port);
}

void SmtpSink::waitForMessage(const QString& outDir)
{
    // 100 turns of 50 ms; a timeout is not reported, the caller sees it by the absent files.
    for (int i = 0; i < 100 && !QFileInfo::exists(outDir + "/done"); ++i)
        QThread::msleep(50);
}

// Reading empties the buffer, so a second call gives only what came since.
std::string SmtpSink::errors() { return process_.readAllStandardError().toStdString(); }

QByteArray SmtpSink::readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace testing_support
