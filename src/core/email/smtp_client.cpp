#include "core/email/smtp_client.h"

#include "core/email/smtp_failure.h"
#include "core/utils/clock.h"
#include "core/utils/curl_handles.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// One transfer's state shared with libcurl's callbacks.
struct Exchange {
    QByteArray message;
    qsizetype sent = 0;
    // The server's last reply before QUIT, its lines joined by blanks; a multi-line reply
    // ("250-…") is complete with its last line ("250 …").
    QByteArray reply;
    bool replyComplete = true;
    // Set once libcurl says goodbye: the reply to QUIT must not hide the one that failed.
    bool quitting = false;

    // The last reply when it was an error (4xx or 5xx), else empty.
    QByteArray errorReply() const
    {
        if (!replyComplete || reply.size() < 3 || (reply.at(0) != '4' && reply.at(0) != '5'))
            return {};
        return reply;
    }
};

size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const size_t room = size * count;
    const size_t left = size_t(exchange->message.size() - exchange->sent);
    const size_t length = std::min(room, left);
    std::memcpy(buffer, exchange->message.constData() + exchange->sent, length);
    exchange->sent += qsizetype(length);
    return length;
}

// libcurl's trace, read only for the server's replies (CURLINFO_HEADER_IN). Of the commands
// sent, only whether one is QUIT is looked at: AUTH and its credentials are never stored.
int readTrace(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        if (size >= 4 && std::memcmp(data, "QUIT", 4) == 0)
            exchange->quitting = true;
        return 0;
    }
    if (type != CURLINFO_HEADER_IN || exchange->quitting)
        return 0;
    const QList<QByteArray> lines = QByteArray(data, qsizetype(size)).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (exchange->replyComplete) {
            exchange->reply.clear();
            exchange->replyComplete = false;
        } else {
            exchange->reply += ' ';
        }
        exchange->reply += line;
        if (line.size() < 4 || line.at(3) != '-')
            exchange->replyComplete = true;
    }
    return 0;
}

bool isMailbox(const QString& address)
{
    if (!address.contains(u'@'))
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control || QStringView(u"<>,;").contains(c))
            return false;
    }
    return true;
}

// The address as it may be shown in a message: controls made visible as "?".
QString shown(const QString& address)
{
    QString text = address;
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return text;
}

void requireMailboxes(const MailSender& from, const OutgoingEmail& email)
{
    if (email.to.isEmpty())
        throw SmtpFailure(SmtpFailure::Kind::refused, QStringLiteral("aucun destinataire"));
    if (!isMailbox(from.address))
        throw SmtpFailure(SmtpFailure::Kind::refused, QStringLiteral("adresse d'expédition invalide « %1 »").arg(shown(from.address)));
    for (const QString& address : email.to) {
        if (!isMailbox(address))
            throw SmtpFailure(SmtpFailure::Kind::refused, QStringLiteral("adresse invalide « %1 »").arg(shown(address)));
    }
}

// The name this computer gives in EHLO: its host name when it is a valid one.
QString heloName()
{
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    const QString name = QSysInfo::machineHostName();
    return hostName.match(name).hasMatch() ? name : QStringLiteral("localhost");
}

QByteArray serverUrl(const SmtpServer& server)
{
    const QString address = QStringLiteral("%1:%2").arg(server.host).arg(server.port);
    if (server.port < 1 || server.port > 65535)
        throw SmtpFailure(SmtpFailure::Kind::unreachable, QStringLiteral("port invalide (%1)").arg(address));
    QUrl url;
    url.setScheme(server.security == SmtpSecurity::ssl ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(server.host, QUrl::StrictMode);
    url.setPort(server.port);
    // libcurl reads the EHLO name from the path.
    url.setPath(u'/' + heloName());
    if (server.host.isEmpty() || !url.isValid() || url.host().isEmpty())
        throw SmtpFailure(SmtpFailure::Kind::unreachable, QStringLiteral("nom de serveur invalide (%1)").arg(address));
    return url.toEncoded();
}

// The kind of a failed transfer, or nothing when it is not a failure of the mail exchange.
std::optional<SmtpFailure::Kind> kindOf(CURLcode code, bool serverAnsweredError)
{
    switch (code) {
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return SmtpFailure::Kind::authenticationRefused;
    case CURLE_USE_SSL_FAILED:
        return SmtpFailure::Kind::notSecure;
    default:
        break;
    }
    // libcurl reports a refused MAIL, RCPT or DATA as a send error: the server's error reply
    // tells it apart from a broken connection.
    if (serverAnsweredError || code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_REMOTE_ACCESS_DENIED)
        return SmtpFailure::Kind::refused;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return SmtpFailure::Kind::unreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return SmtpFailure::Kind::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
        return SmtpFailure::Kind::tlsFailed;
    default:
        return std::nullopt;
    }
}

// Sets one option; a refusal means this libcurl cannot do what the exchange needs.
template <typename Value>
void set(CURL* handle, CURLoption option, Value value)
{
    const CURLcode code = curl_easy_setopt(handle, option, value);
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("libcurl refused an SMTP option: ") + curl_easy_strerror(code));
}

} // namespace

SmtpClient::SmtpClient(SmtpClientOptions options)
    : m_options(std::move(options))
{
}

void SmtpClient::send(const SmtpServer& server, const MailSender& from, const OutgoingEmail& email) const
{
    requireMailboxes(from, email);
    const QByteArray url = serverUrl(server);
    CurlHandle handle = startCurlTransfer();
    CURL* curl = handle.get();

    Exchange exchange;
    exchange.message = composeMimeMessage(from, email, SystemClock().now());
    char errorText[CURL_ERROR_SIZE] = {};

    set(curl, CURLOPT_URL, url.constData());
    set(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Straight to the server: a proxy set in the environment is for the web, not for mail.
    set(curl, CURLOPT_PROXY, "");
    set(curl, CURLOPT_NOSIGNAL, 1L);
    set(curl, CURLOPT_ERRORBUFFER, errorText);
    set(curl, CURLOPT_VERBOSE, 1L);
    set(curl, CURLOPT_DEBUGFUNCTION, &readTrace);
    set(curl, CURLOPT_DEBUGDATA, &exchange);

    set(curl, CURLOPT_USE_SSL, server.security == SmtpSecurity::none ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    const QByteArray caFile = m_options.caCertificatesFile.toLocal8Bit();
    verifyServerCertificate(curl, caFile.constData());

    const QByteArray username = server.username.value_or(QString()).toUtf8();
    const QByteArray password = server.password.value_or(QString()).toUtf8();
    if (!username.isEmpty() && !password.isEmpty()) {
        set(curl, CURLOPT_USERNAME, username.constData());
        set(curl, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray envelopeFrom = '<' + from.address.toUtf8() + '>';
    set(curl, CURLOPT_MAIL_FROM, envelopeFrom.constData());
    CurlList recipients;
    for (const QString& address : email.to) {
        const QByteArray recipient = '<' + address.toUtf8() + '>';
        curl_slist* grown = curl_slist_append(recipients.get(), recipient.constData());
        if (!grown)
            throw std::runtime_error("libcurl could not list the recipients");
        (void)recipients.release();
        recipients.reset(grown);
    }
    set(curl, CURLOPT_MAIL_RCPT, recipients.get());

    set(curl, CURLOPT_UPLOAD, 1L);
    set(curl, CURLOPT_READFUNCTION, &readMessage);
    set(curl, CURLOPT_READDATA, &exchange);
    set(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(exchange.message.size()));

    set(curl, CURLOPT_CONNECTTIMEOUT, long(m_options.connectTimeout.count()));
    set(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_options.responseTimeout.count()));
    // An upload that stops moving for the response time-out is given up too.
    set(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(curl, CURLOPT_LOW_SPEED_TIME, long(m_options.responseTimeout.count()));

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        return;

    const QByteArray errorReply = exchange.errorReply();
    QString detail;
    if (!errorReply.isEmpty())
        detail = QString::fromUtf8(errorReply);
    else if (errorText[0] != '\0')
        detail = QString::fromUtf8(errorText);
    else
        detail = QString::fromUtf8(curl_easy_strerror(code));

    const std::optional<SmtpFailure::Kind> kind = kindOf(code, !errorReply.isEmpty());
    if (!kind)
        throw std::runtime_error(detail.toStdString());
    throw SmtpFailure(*kind, detail);
}
