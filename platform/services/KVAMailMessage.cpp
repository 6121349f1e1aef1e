/*
 * Builds a MIME mail with one attachment in memory and hands it to libcurl for delivery over SMTP.
 * initHostName and initMessageSimple may be called in either order, but both must have succeeded
 * before send. Each clears its old state first and stores the new one only after its checks, so a
 * failure makes send refuse rather than reuse earlier data. The file is read while the message is
 * prepared, so later changes to it have no effect. The message remains after send and can be sent
 * again.
 */
#include "services/KVAMailMessage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace services {

namespace {

const QByteArray kCrlf("\r\n");

[[noreturn]] void lever(const QString& nom, const QString& raison) { throw ComponentException(nom, raison); }

// Lines of at most 76 characters, as MIME wants them.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Room for two bytes of line end per line, a last partial line included: 100 characters make
    // two lines and 100 / 76 * 2 + 2 = 4 extra bytes.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    // The last line gets its CRLF too, so the boundary that follows starts on a line of its own.
    // Empty data gives no line at all.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + kCrlf;
    return out;
}

bool isPrintableAscii(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// A header text: plain when printable ASCII, else RFC 2047 encoded words of whole characters,
// folded onto continuation lines.
QByteArray headerText(const QString& text)
{
    QString clean = text;
    // A line break in a header would start another header.
    clean.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    // Longer text takes the encoded path even when it is ASCII, because only that path folds its
    // lines.
    if (isPrintableAscii(clean) && clean.size() <= 900)
        return clean.toLatin1();
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < clean.size();) {
        // Keep surrogate pairs together.
        const qsizetype len = (clean[i].isHighSurrogate() && i + 1 < clean.size()) ? 2 : 1;
        const QByteArray utf8 = clean.mid(i, len).toUtf8();
        // 45 bytes become 60 base64 characters, and the 12 of the wrapper make 72, within the 75
        // that RFC 2047 allows for an encoded word. Closing the chunk before a character that
        // would not fit lets each word be decoded by itself.
        if (chunk.size() + utf8.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += utf8;
        i += len;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Mail readers drop the white space between neighbouring encoded words, so the fold adds
        // no space to the text.
        if (i > 0)
            out += kCrlf + ' ';
        out += "=?UTF-8?B?" + words[i].toBase64() + "?=";
    }
    return out;
}

// filename="..." for plain names, an encoded form for the others.
QByteArray fileNameParameter(const QString& key, const QString& name)
{
    // A line break or other control character fails this test, so such a name goes out encoded and
    // cannot end the header line.
    if (isPrintableAscii(name)) {
        QByteArray quoted = name.toLatin1();
        // Backslashes come first; in the other order, those added before the quotes would be
        // doubled.
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        return key.toLatin1() + "=\"" + quoted + '"';
    }
    // The disposition's file name in the standard form (RFC 2231); the content type's name as an
    // encoded word, which some mail programs read instead.
    if (key == QLatin1String("name"))
        return "name=\"=?UTF-8?B?" + name.toUtf8().toBase64() + "?=\"";
    // The star announces percent-encoding with a charset: "é.pdf" gives
    // filename*=UTF-8''%C3%A9.pdf.
    return key.toLatin1() + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

// Goes by the extension alone, in any case; the content is not looked at.
QByteArray contentTypeOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return "application/pdf";
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv"))
        return "text/plain";
    return "application/octet-stream";
}

QByteArray crlfLines(const QString& text)
{
    QString t = text;
    // CRLF must be reduced before the lone CR, or each CRLF would turn into two line breaks. With
    // only LF left, the next line can expand them all alike.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.toUtf8().replace("\n", "\r\n");
}

// bytes must be a multiple of 4, because the buffer starts uninitialized and is filled in 32-bit
// words. 16 bytes are 4 words and give 32 hex digits.
QByteArray randomHex(int bytes)
{
    QByteArray r(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(r.data()), bytes / 4);
    return r.toHex();
}

// Borrows the message and remembers how much libcurl has taken; both must outlive the transfer.
struct Upload {
    const QByteArray* data;
    qsizetype offset = 0;
};

// libcurl calls this repeatedly, and each call copies what fits and moves the offset on. Once
// nothing is left it returns 0, which tells libcurl that the upload is complete.
size_t readUpload(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* up = static_cast<Upload*>(userdata);
    const size_t room = size * count;
    const size_t left = size_t(up->data->size() - up->offset);
    const size_t n = std::min(room, left);
    memcpy(buffer, up->data->constData() + up->offset, n);
    up->offset += qsizetype(n);
    return n;
}

void initCurlOnce()
{
    static std::once_flag once;
    // The initialization is global to the process, so it is done once, however many messages are
    // sent.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool KVAMailMessage::isPlainAddress(const QString& address)
{
    // Asks for exactly one "@" with text on both sides, and no separators or brackets: "a@b"
    // passes, "a@b,c@d" does not.
    static const QRegularExpression re(QStringLiteral(R"(^[^\s<>()\[\],;:"@\\]+@[^\s<>()\[\],;:"@\\]+$)"));
    // Needed besides the pattern, whose "$" also matches before a final line feed: "a@b" followed
    // by one would otherwise pass.
    const bool controls = std::any_of(address.begin(), address.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    return !controls && re.match(address).hasMatch();
}

void KVAMailMessage::initHostName(const QString& host)
{
    host_.clear();
    const QString h = host.trimmed();
    if (h.isEmpty())
        lever(QStringLiteral("mail/HoteInconnu"), QStringLiteral("Aucun serveur de mail n'est défini."));
    // The host comes from the database: it reaches libcurl only as an SMTP server, never as a
    // file, a command or another protocol.
    const QUrl url(hostUrl(h), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool controls = std::any_of(h.begin(), h.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    if (controls || !url.isValid() || (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps")) || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        lever(QStringLiteral("mail/HoteInvalide"), QStringLiteral("Serveur de mail refusé : '%1' (smtp ou smtps seulement)").arg(h));
    // Kept as typed apart from outer spaces; send calls hostUrl again to add the scheme.
    host_ = h;
}

QString KVAMailMessage::hostUrl(const QString& host)
{
    return host.contains(QLatin1String("://")) ? host : QStringLiteral("smtp://") + host;
}

// Takes effect at the next send. For libcurl a total of 0 means no limit.
void KVAMailMessage::setTimeouts(int connectSeconds, int totalSeconds)
{
    connectTimeout_ = connectSeconds;
    totalTimeout_ = totalSeconds;
}

void KVAMailMessage::initMessageSimple(const QString& from, const QString& to, const QString& subject,
                                       const QString& body, const QString& filePath)
{
    message_.clear();
    from_.clear();
    to_.clear();
    // Both addresses go unencoded into the headers and the SMTP commands, so they are checked
    // before anything is built.
    for (const QString& a : {from, to})
        if (!isPlainAddress(a))
            lever(QStringLiteral("mail/AdresseInvalide"), QStringLiteral("Adresse de mail invalide : '%1'").arg(a));

    QFile file(filePath);
    if (filePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        lever(QStringLiteral("mail/FichierIllisible"), QStringLiteral("Fichier joint illisible : '%1'").arg(filePath));
    const QByteArray attachment = file.readAll();
    // readAll returns whatever it could read, so only error() tells a partial read from a complete
    // one.
    if (file.error() != QFileDevice::NoError)
        lever(QStringLiteral("mail/FichierIllisible"), QStringLiteral("Fichier joint illisible : '%1'").arg(filePath));

    // Both parts are sent as base64, which uses neither "-" nor "_", so no content line can be
    // mistaken for the boundary.
    const QByteArray boundary = "=_orvanel_" + randomHex(16);
    // isPlainAddress has ensured a single "@", so this is the whole domain.
    const QString domain = from.section(QLatin1Char('@'), 1);
    const QString fileName = QFileInfo(filePath).fileName();

    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    m += kCrlf;
    m += "From: " + from.toUtf8() + kCrlf;
    m += "To: " + to.toUtf8() + kCrlf;
    m += "Subject: " + headerText(subject) + kCrlf;
    m += "Message-ID: <" + randomHex(16) + '@' + domain.toUtf8() + '>' + kCrlf;
    m += "MIME-Version: 1.0" + kCrlf;
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrlf;
    // The empty line ends the message headers. In each part, the doubled CRLF after the last
    // header does the same.
    m += kCrlf;
    m += "--" + boundary + kCrlf;
    m += "Content-Type: text/plain; charset=UTF-8" + kCrlf;
    m += "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
    m += base64Lines(crlfLines(body));
    m += "--" + boundary + kCrlf;
    m += "Content-Type: " + contentTypeOf(filePath) + "; " + fileNameParameter(QStringLiteral("name"), fileName) + kCrlf;
    m += "Content-Transfer-Encoding: base64" + kCrlf;
    m += "Content-Disposition: attachment; " + fileNameParameter(QStringLiteral("filename"), fileName) + kCrlf + kCrlf;
    m += base64Lines(attachment);
    // The trailing "--" marks the end of the last part.
    m += "--" + boundary + "--" + kCrlf;

    // Stored only now that nothing further can raise, so the addresses and the message always
    // belong together.
    from_ = from;
    to_ = to;
    message_ = m;
}

void KVAMailMessage::send()
{
    if (host_.isEmpty())
        lever(QStringLiteral("mail/HoteInconnu"), QStringLiteral("Aucun serveur de mail n'est défini."));
    if (message_.isEmpty())
        lever(QStringLiteral("mail/MessageAbsent"), QStringLiteral("Aucun message n'est prêt à partir."));

    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
        lever(QStringLiteral("mail/EnvoiImpossible"), QStringLiteral("Envoi impossible : libcurl indisponible"));
    const QByteArray url = hostUrl(host_).toUtf8();
    const QByteArray mailFrom = '<' + from_.toUtf8() + '>';
    const QByteArray rcpt = '<' + to_.toUtf8() + '>';
    curl_slist* recipients = curl_slist_append(nullptr, rcpt.constData());
    char errors[CURL_ERROR_SIZE] = {0};
    Upload upload{&message_};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // libcurl itself is also held to these two protocols, besides the check in initHostName.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    // libcurl keeps the pointer without copying the list, so the list is freed only after the
    // transfer.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeout_));
    // This limit includes the time taken to connect, so it should be the larger of the two.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(totalTimeout_));
    const CURLcode rc = curl_easy_perform(curl);
    // Released before the result is examined, because lever throws and would skip the cleanup.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        // The buffer stays empty when libcurl has no details to give; the general text for the
        // code is used then.
        const QString detail = errors[0] ? QString::fromUtf8(errors) : QString::fromUtf8(curl_easy_strerror(rc));
        lever(QStringLiteral("mail/EnvoiImpossible"),
              QStringLiteral("Envoi du mail impossible par %1 : %2").arg(host_, detail));
    }
}

} // namespace services
