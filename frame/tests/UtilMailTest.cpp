/*
 * Checks UtilMail from the choice of the recipient to the arrival of the message at a local SMTP
 * server. The fixture supplies accounts, a data bus and a PDF on each backend. A test builds a
 * UtilMail with a function that answers the mail host, then goes through load(), initMessageFrom()
 * and, where it sends, send(). Trouble at any of these steps is shown as an alert, and the last
 * two also answer false. The final test gives no host function, so the service takes the host from
 * the shared parameter.
 */
#include "KVAApplicationOC.h"
#include "KVADataBusOC.h"
#include "TestApplication.h"
#include "TestBackends.h"
#include "SmtpSink.h"
#include "UtilMail.h"
#include "database/core/FirstStart.h"
#include "database/core/Schema.h"
#include "foundation/Value.h"
#include "ui/ScriptedAlerts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The program's own account files, alone: the accounts are all that mail reads.
std::shared_ptr<const orm::Model> modeleMail()
{
    // Both files are loaded before validate() runs, so the model is checked as a whole; it is then
    // shared by all the tests.
    static const auto model = [] {
        orvanel::standardModel(); // the whole model must still load with this file in it
        auto m = std::make_shared<orm::Model>();
        m->loadFile(QStringLiteral(":/model/palst_comptes.model"));
        m->loadFile(QStringLiteral(":/model/mail.model"));
        m->validate();
        return m;
    }();
    return model;
}

class UtilMailTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        db = testing_support::freshDatabase(GetParam(), modeleMail());
        // 10: one staff account and a kind without mail; 20: a personal and a staff account;
        // 30: only a kind without mail.
        const struct { int ordre; const char* login; const char* domaine; const char* vlan; } comptes[] = {
            {1, "jdupont", "univ-test.fr", "P"}, {2, "pmartin", "perso-test.fr", "P"}, {3, "pmartin", "univ-test.fr", "R"},
            {4, "etu10", "etu-test.fr", "E"}, {5, "etu30", "etu-test.fr", "E"}};
        // An address is made of login and domain. For person 10 the E account is passed over and
        // account 1 gives jdupont@univ-test.fr. Person 20 has a P and an R account, which both
        // count, so no single address can be chosen.
        for (const auto& c : comptes)
            db->insertRow("PalstCompte", {{"cptOrdre", c.ordre}, {"cptLogin", c.login}, {"cptDomaine", c.domaine}, {"cptVlan", c.vlan}});
        for (const auto& [ordre, pers] : {std::pair{1, 10}, {4, 10}, {2, 20}, {3, 20}, {5, 30}})
            db->insertRow("PalstRepartCompte", {{"cptOrdre", ordre}, {"persId", pers}});
        bus.initDataBusWithModel(db.get(), nullptr);

        // The space and the accent are there for the arrival test, which expects the attachment to
        // keep this exact name.
        pdf = dir.filePath("Résultats EX1.pdf");
        pdfBytes = "%PDF-1.4\n";
        // All 256 byte values, three times over, make 768 bytes. Together with the lone dot added
        // below, they would show a change of line ends, a text conversion or a cut at the dot.
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < 256; ++b)
                pdfBytes += char(b);
        pdfBytes += "\r\n.\r\n..\n%%EOF\n";
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope at the end of SetUp, so its content is on
        // disk before a test attaches it.
        f.write(pdfBytes);
    }

    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    std::unique_ptr<database::Database> db;
    KVADataBusOC bus;
    QTemporaryDir dir;
    QString pdf;
    QByteArray pdfBytes;
    testing_support::SmtpSink sink;
};

TEST_P(UtilMailTest, ThePersonsOneMailAccountIsTheRecipient)
{
    // This test never calls send(), so it does not matter that nothing answers at this address.
    UtilMail mail(&bus, [] { return QStringLiteral("127.0.0.1:1"); });
    mail.load();
    ASSERT_TRUE(mail.initMessageFrom("scol@univ-test.fr", QVariant(10), "Notes", "Corps", pdf));
    // The line breaks on both sides make this the whole header line, with no second recipient on
    // it.
    EXPECT_TRUE(mail.composant().message().contains("\r\nTo: jdupont@univ-test.fr\r\n"));

    // The part named in the alert tells how far the check got. A null, an invalid value or the
    // text "<null>" is refused as TO, before any account is looked for. A person number gets as
    // far as ADRESSE: two mail accounts are COMPLEXE, none is INCONNUE.
    const struct { QVariant pers; const char* message; } refus[] = {
        {QVariant(20), "La partie <ADRESSE> du MAIL est COMPLEXE !"},
        {QVariant(30), "La partie <ADRESSE> du MAIL est INCONNUE !"},
        {QVariant(99), "La partie <ADRESSE> du MAIL est INCONNUE !"},
        {foundation::null(), "La partie <TO> du MAIL est INCONNUE !"},
        {QVariant(), "La partie <TO> du MAIL est INCONNUE !"},
        {QVariant(QStringLiteral("<null>")), "La partie <TO> du MAIL est INCONNUE !"},
    };
    for (const auto& r : refus) {
        alerts.expect("ERREUR...", r.message);
        EXPECT_FALSE(mail.initMessageFrom("scol@univ-test.fr", r.pers, "Notes", "Corps", pdf)) << r.message;
        alerts.verify();
    }
}

TEST_P(UtilMailTest, EveryPartIsCheckedInOrderBeforeTheSenderIsCalled)
{
    UtilMail mail(&bus, [] { return QStringLiteral("127.0.0.1:1"); });
    mail.load();
    // The missing attachment would be the sender's complaint: none of these gets that far.
    const QString absent = dir.filePath("absent.pdf");
    // The first case leaves all four parts empty and the second leaves three, yet each raises a
    // single alert, for the first part missing in the order FROM, TO, SUBJECT, BODY.
    const struct { const char* from; const char* to; const char* subject; const char* body; const char* partie; } cas[] = {
        {"", "", "", "", "FROM"},
        {"a@b.fr", "", "", "", "TO"},
        {"a@b.fr", "c@d.fr", "", "Corps", "SUBJECT"},
        {"a@b.fr", "c@d.fr", "Sujet", "", "BODY"},
    };
    for (const auto& c : cas) {
        alerts.expect("ERREUR...", QStringLiteral("La partie <%1> du MAIL est INCONNUE !").arg(c.partie));
        // A recipient passed as a QString is the address itself, whereas the QVariant of the test
        // above is a person to look up.
        EXPECT_FALSE(mail.initMessageFrom(QString(c.from), QString(c.to), c.subject, c.body, absent));
        alerts.verify();
    }
    // With the four parts filled in, the attachment is the next thing to fail.
    alerts.expect("ERREUR...", QStringLiteral("Fichier joint illisible : '%1'").arg(absent));
    EXPECT_FALSE(mail.initMessageFrom(QString("a@b.fr"), QString("c@d.fr"), "Sujet", "Corps", absent));
    // A line break in the address would start a new header line, here a Bcc, so the address is
    // refused instead of being shortened. The PDF exists this time, which leaves the address as
    // the only reason.
    alerts.expect("ERREUR...", "Adresse de mail invalide : 'c@d.fr\nBcc: e@f.fr'");
    EXPECT_FALSE(mail.initMessageFrom(QString("a@b.fr"), QString("c@d.fr\nBcc: e@f.fr"), "Sujet", "Corps", pdf));
}

TEST_P(UtilMailTest, FailuresOfTheSenderAreAlertsAndNo)
{
    // No host: load says so, and sending later fails with the same text.
    UtilMail sansHote(&bus, [] { return QString(); });
    alerts.expect("ERREUR...", "Aucun serveur de mail n'est défini.");
    sansHote.load();
    // Building a message needs no host, so this succeeds after the alert from load(); only send()
    // depends on it.
    ASSERT_TRUE(sansHote.initMessageFrom(QString("a@b.fr"), QString("c@d.fr"), "Sujet", "Corps", pdf));
    alerts.expect("ERREUR...", "Aucun serveur de mail n'est défini.");
    EXPECT_FALSE(sansHote.send());
    alerts.verify();

    // A host where nothing listens: the network's text, and NO.
    UtilMail injoignable(&bus, [] { return QStringLiteral("127.0.0.1:1"); });
    injoignable.load();
    // Limits the wait, in case the system does not refuse the connection at once.
    injoignable.composant().setTimeouts(5, 10);
    ASSERT_TRUE(injoignable.initMessageFrom(QString("a@b.fr"), QString("c@d.fr"), "Sujet", "Corps", pdf));
    // Only the title is scripted, because the end of the message is the network's own wording. The
    // part up to the host is compared below.
    alerts.expect("ERREUR...");
    EXPECT_FALSE(injoignable.send());
    ASSERT_FALSE(alerts.seen().isEmpty());
    EXPECT_TRUE(alerts.seen().last().message.startsWith("Envoi du mail impossible par 127.0.0.1:1 : "))
        << alerts.seen().last().message.toStdString();
}

TEST_P(UtilMailTest, AMailArrivesWithItsPdfIntact)
{
    if (GetParam() != QLatin1String("sqlite"))
        GTEST_SKIP() << "the database plays no part past the address";
    if (!testing_support::SmtpSink::available())
        GTEST_SKIP() << "needs /usr/bin/python3 with aiosmtpd (python3-aiosmtpd)";
    const QString out = dir.filePath("recu");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString host = sink.start(dir.filePath("sink.py"), out);
    ASSERT_FALSE(host.isEmpty());

    // The host is known only after the sink has started, so the service is built after it.
    UtilMail mail(&bus, [&] { return host; });
    mail.load();
    mail.composant().setTimeouts(10, 30);
    // The accents and the dash cannot stand in a header as they are, and the text is too long for
    // one encoded word. It has to be split over several and come back as one.
    const QString subject = "Résultats de l'examen EX1 — session 1, année 2025/2026 : délibération du jury (été)";
    // The line with a single dot is the mark by which SMTP ends a message. The text after it
    // arrives only if that dot is escaped on the way.
    const QString body = "Bonjour,\n\nVeuillez trouver ci-joint les résultats de l'épreuve.\n.\nCordialement,\nLa scolarité ✓";
    ASSERT_TRUE(mail.initMessageFrom("scolarite@univ-test.fr", QVariant(10), subject, body, pdf));
    ASSERT_TRUE(mail.send());

    sink.waitForMessage(out);
    // The result files are read only once "done" exists; otherwise the test stops here with the
    // errors of the sink.
    ASSERT_TRUE(QFileInfo::exists(out + "/done")) << sink.errors();
    // The envelope is what the server was told and the headers are what the message says. Both
    // must name the same sender and the address found for person 10.
    EXPECT_EQ(testing_support::SmtpSink::readAll(out + "/envelope.txt"), "scolarite@univ-test.fr\njdupont@univ-test.fr");
    EXPECT_EQ(testing_support::SmtpSink::readAll(out + "/headers.txt"), "scolarite@univ-test.fr\njdupont@univ-test.fr");
    EXPECT_EQ(QString::fromUtf8(testing_support::SmtpSink::readAll(out + "/subject.txt")), subject);
    // Line ends and blank space at the end may change in transport, so they are evened out before
    // the comparison.
    EXPECT_EQ(QString::fromUtf8(testing_support::SmtpSink::readAll(out + "/body.txt")).replace("\r\n", "\n").trimmed(), body);
    EXPECT_EQ(QString::fromUtf8(testing_support::SmtpSink::readAll(out + "/attachments.txt")), "1\nRésultats EX1.pdf;application/pdf");
    const QByteArray received = testing_support::SmtpSink::readAll(out + "/attachment.bin");
    // Compared first, so that a lost or added byte shows as two sizes rather than only as a
    // difference.
    EXPECT_EQ(received.size(), pdfBytes.size());
    EXPECT_TRUE(received == pdfBytes) << "the attachment must arrive byte for byte";
    // Every line of the message stays within the limit of the mail standard.
    for (const QByteArray& line : testing_support::SmtpSink::readAll(out + "/raw.eml").split('\n'))
        EXPECT_LE(line.size(), 998);
}

// The host is the shared parameter, read by the service itself; the database is not trusted
// to name anything but a mail server.
TEST(UtilMailHost, TheSharedParameterNamesTheHostAndOnlyAnSmtpOne)
{
    ui::ScriptedAlerts alerts{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    auto db = testing_support::freshDatabase("sqlite", orvanel::standardModel());
    orvanel::seedNewDatabase(*db, "jdupont", "2.4");
    QTemporaryDir dir;
    KVAApplicationOC app(testing_support::testEnvironment(dir.path(), db.get()));
    ASSERT_TRUE(app.initAccesBase());

    // Changed after the application has opened its database, so load() must read the current
    // value.
    db->exec("UPDATE PALST_PARAMETRES SET PARAM_VALUE = 'smtp.univ-test.fr:587' WHERE PARAM_KEY = 'PALST_HOST_MAIL'");
    UtilMail mail(app.superDataBus());
    mail.load();
    EXPECT_EQ(mail.composant().hostName(), "smtp.univ-test.fr:587");

    // A second service on the same bus has to see this new value, not the one read just before.
    db->exec("UPDATE PALST_PARAMETRES SET PARAM_VALUE = 'file:///etc/passwd' WHERE PARAM_KEY = 'PALST_HOST_MAIL'");
    UtilMail fichier(app.superDataBus());
    alerts.expect("ERREUR...", "Serveur de mail refusé : 'file:///etc/passwd' (smtp ou smtps seulement)");
    fichier.load();
    // A refused host is not kept, so send() below gives the same alert as when no host is defined.
    EXPECT_EQ(fichier.composant().hostName(), "");
    const QString pdf = dir.filePath("r.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    // f stays in scope until the end of the test, so it is closed by hand to have the content on
    // disk before the message is built.
    f.close();
    ASSERT_TRUE(fichier.initMessageFrom(QString("a@b.fr"), QString("c@d.fr"), "Sujet", "Corps", pdf));
    alerts.expect("ERREUR...", "Aucun serveur de mail n'est défini.");
    EXPECT_FALSE(fichier.send()) << "nothing reaches libcurl";
    alerts.verify();
}

// Runs the UtilMailTest tests once per backend, with the backend's name at the end of the test's
// name. The host test above is a plain TEST and runs once, on SQLite.
INSTANTIATE_TEST_SUITE_P(Backends, UtilMailTest, ::testing::ValuesIn(testing_support::backends()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
