/*
 * Checks what a mail message accepts and refuses: addresses, host names, the attached file and the
 * order of the preparations before sending. No mail server is needed, as the one attempt to send
 * goes to a local port where nothing listens.
 */
#include "services/KVAMailMessage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using services::ComponentException;
using services::KVAMailMessage;

namespace {

// Gives the name of the exception that f raises, or an empty text when it raises none, so that
// success and refusal can be compared in one expression. Exceptions of other types pass through.
QString raisedName(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ComponentException& e) {
        EXPECT_FALSE(e.description().isEmpty());
        return e.name();
    }
    return {};
}

TEST(KVAMailMessage, OnlyOnePlainAddressPerField)
{
    // The refused rows would name several recipients, carry a display name, or use a line break to
    // begin a new header.
    const struct { const char* address; bool plain; } cases[] = {
        {"jean.dupont@univ.fr", true},
        {"j+resultats@sub.univ.fr", true},
        {"", false},
        {"jean.dupont", false},
        {"a@b@c", false},
        {"a@b.fr, c@d.fr", false},
        {"a@b.fr\r\nBcc: c@d.fr", false},
        {"Jean <a@b.fr>", false},
        {"a@b.fr;c@d.fr", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KVAMailMessage::isPlainAddress(QString::fromUtf8(c.address)), c.plain) << c.address;
}

TEST(KVAMailMessage, OnlyAnSmtpServerIsTakenAsHost)
{
    const struct { const char* host; bool taken; } cases[] = {
        {"smtp.univ.fr", true},          {"smtp.univ.fr:587", true},   {"smtp://smtp.univ.fr", true},
        {"SMTPS://smtp.univ.fr:465", true}, {"127.0.0.1:25", true},
        {"file:///etc/passwd", false},   {"FILE:///tmp/x", false},     {"http://intranet/", false},
        {"ldap://annuaire", false},      {"gopher://h:70/x", false},   {"smtp://", false},
        {"smtp://user:pw@smtp.univ.fr", false}, {"smtp.univ.fr\r\nx", false},
    };
    for (const auto& c : cases) {
        // A new message for each row, so that a host accepted earlier cannot show up in hostName
        // after a refusal.
        KVAMailMessage mail;
        const QString host = QString::fromUtf8(c.host);
        EXPECT_EQ(raisedName([&] { mail.initHostName(host); }), c.taken ? "" : "mail/HoteInvalide") << c.host;
        EXPECT_EQ(mail.hostName().isEmpty(), !c.taken) << c.host;
    }
}

TEST(KVAMailMessage, RefusalsBeforeAnythingIsSent)
{
    QTemporaryDir dir;
    // A readable file, so that the refusals below come from the argument under test and not from
    // the attachment.
    const QString pdf = dir.filePath("r.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();

    KVAMailMessage mail;
    EXPECT_EQ(raisedName([&] { mail.initHostName("  "); }), "mail/HoteInconnu");
    EXPECT_EQ(raisedName([&] { mail.initMessageSimple("a@b.fr", "x@y.fr\nBcc: z@w.fr", "S", "B", pdf); }), "mail/AdresseInvalide");
    EXPECT_EQ(raisedName([&] { mail.initMessageSimple("a@b.fr", "x@y.fr", "S", "B", dir.filePath("absent.pdf")); }),
              "mail/FichierIllisible");
    EXPECT_EQ(raisedName([&] { mail.initMessageSimple("a@b.fr", "x@y.fr", "S", "B", QString()); }), "mail/FichierIllisible");
    EXPECT_TRUE(mail.message().isEmpty()) << "a refused message must not stay ready";
    // Neither host nor message is set at this point: the missing host is the one reported.
    EXPECT_EQ(raisedName([&] { mail.send(); }), "mail/HoteInconnu");

    // With a host in place, the missing message is reported next.
    mail.initHostName("127.0.0.1:1");
    EXPECT_EQ(raisedName([&] { mail.send(); }), "mail/MessageAbsent");
    // A line break in the subject must not open a header of its own.
    mail.initMessageSimple("a@b.fr", "x@y.fr", "Notes\r\nBcc: z@w.fr", "B", pdf);
    EXPECT_FALSE(mail.message().contains("\r\nBcc:"));
    mail.setTimeouts(5, 10);
    // Host and message are now both accepted, so the error can only come from the sending itself.
    EXPECT_EQ(raisedName([&] { mail.send(); }), "mail/EnvoiImpossible") << "nothing listens on port 1";
}

} // namespace
