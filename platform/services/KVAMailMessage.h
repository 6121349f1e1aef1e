#pragma once
// The mail sender: one message with one attached file, sent over SMTP (libcurl) through the host
// it was given. Subject and body are UTF-8; the message is MIME multipart with the body and the
// attachment in base64. Every failure raises a ComponentException whose name starts with "mail/".
#include "services/ComponentException.h"

#include <QByteArray>
#include <QString>

namespace services {

class KVAMailMessage {
public:
    // "smtp.example.org", "smtp.example.org:25" or a full URL ("smtps://host:465").
    // Raises "mail/HoteInconnu" for an empty host and "mail/HoteInvalide" for any scheme but smtp
    // and smtps, or a URL without a host; the host then stays unset.
    void initHostName(const QString& host);
    const QString& hostName() const { return host_; }

    // Prepares the message; reads the file now. Raises "mail/AdresseInvalide" for an address that
    // is not one plain address, "mail/FichierIllisible" when the file cannot be read.
    void initMessageSimple(const QString& from, const QString& to, const QString& subject, const QString& body,
                           const QString& filePath);
    // The prepared message as it goes on the wire (empty before initMessageSimple).
    const QByteArray& message() const { return message_; }

    // Raises "mail/HoteInconnu", "mail/MessageAbsent" or "mail/EnvoiImpossible" (with the server's or
    // the network's text).
    void send();

    // Seconds allowed to reach the host and to send; the program runs on one thread.
    void setTimeouts(int connectSeconds, int totalSeconds);

    // One address "local@domain", with nothing that could open another header or recipient.
    static bool isPlainAddress(const QString& address);

private:
    static QString hostUrl(const QString& host);
    QString host_;
    QString from_;
    QString to_;
    QByteArray message_;
    int connectTimeout_ = 30;
    int totalTimeout_ = 300;
};

} // namespace services
