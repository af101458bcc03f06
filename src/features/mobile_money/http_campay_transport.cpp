/*
 * Carries one CamPay call through libcurl and sorts the outcome into a JSON object, a message for
 * the user or a technical error. While the transfer runs, three callbacks share one Exchange: it
 * gathers the body, notes the end of the headers and enforces the response time limit. Afterwards
 * transport errors are handled first, then the body is decoded, and the HTTP status comes last.
 */
#include "features/mobile_money/http_campay_transport.h"

#include "features/mobile_money/mobile_money_service.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/utils/curl_handles.h"
#include "core/utils/loopback_address.h"

#include <QElapsedTimer>
#include <QStringDecoder>

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

namespace {

// What one call gathers while libcurl runs it.
struct Exchange {
    QByteArray body;
    // Once true, the response limit no longer applies, so a body that has started may take longer.
    bool headersDone = false;
    // Tells a stop for lateness from another abort by callback, since libcurl reports both with
    // the same code.
    bool timedOut = false;
    QElapsedTimer started;
    qint64 responseLimitMs = 0;
};

// libcurl delivers the body in pieces without a terminating zero. Returning any other count than
// the one received would make it fail the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<Exchange*>(user)->body.append(data, qsizetype(size * count));
    return size * count;
}

// The blank line after the headers of a final (non-1xx) response ends the wait for the answer.
size_t readHeader(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const QByteArray line(data, qsizetype(size * count));
    // A new status line reopens the wait: after "100 Continue" and its blank line the flag is
    // true, and "HTTP/1.1 200 OK" sets it back until its own headers end.
    if (line.startsWith("HTTP/"))
        exchange->headersDone = false;
    else if (line == "\r\n" || line == "\n")
        exchange->headersDone = true;
    return size * count;
}

// libcurl calls this regularly even when no data moves, about once a second, so the limit can be
// overrun by roughly that much. A non-zero result aborts the transfer.
int watchProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* exchange = static_cast<Exchange*>(user);
    if (!exchange->headersDone && exchange->started.elapsed() > exchange->responseLimitMs) {
        exchange->timedOut = true;
        return 1;
    }
    return 0;
}

// curl_easy_setopt is variadic and converts nothing, so callers must pass the exact type the
// option expects, such as 1L or a curl_off_t.
template <typename Value>
void set(CURL* curl, CURLoption option, Value value)
{
    if (curl_easy_setopt(curl, option, value) != CURLE_OK)
        throw std::runtime_error("libcurl refused an option");
}

[[noreturn]] void noConnection()
{
    throw BusinessException(tr(QStringLiteral("Pas de connexion Internet : impossible de joindre CamPay.")));
}

[[noreturn]] void noAnswer()
{
    throw BusinessException(tr(QStringLiteral("CamPay ne répond pas (délai dépassé).")));
}

[[noreturn]] void unexpectedAnswer()
{
    throw BusinessException(tr(QStringLiteral("Réponse inattendue de CamPay.")));
}

} // namespace

HttpCamPayTransport::HttpCamPayTransport(CamPayTimeouts timeouts)
    : m_timeouts(timeouts)
{
}

nlohmann::ordered_json HttpCamPayTransport::send(const QString& method, const QUrl& url, const QString& token,
                                                 const std::optional<nlohmann::ordered_json>& body)
{
    // The token must never travel in clear: plain HTTP only to this computer (the tests' stand-in).
    if (!isEncryptedOrLoopback(url))
        throw std::runtime_error("CamPay is reached over HTTPS only");

    CurlHandle handle = startCurlTransfer();
    CURL* curl = handle.get();

    Exchange exchange;
    exchange.responseLimitMs = m_timeouts.response.count();
    char errorText[CURL_ERROR_SIZE] = {};

    const QByteArray address = url.toEncoded();
    set(curl, CURLOPT_URL, address.constData());
    set(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    set(curl, CURLOPT_PROXY, "");
    set(curl, CURLOPT_NOSIGNAL, 1L);
    set(curl, CURLOPT_ERRORBUFFER, errorText);
    verifyServerCertificate(curl);
    set(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.connect.count()));
    set(curl, CURLOPT_WRITEFUNCTION, &collectBody);
    set(curl, CURLOPT_WRITEDATA, &exchange);
    set(curl, CURLOPT_HEADERFUNCTION, &readHeader);
    set(curl, CURLOPT_HEADERDATA, &exchange);
    set(curl, CURLOPT_NOPROGRESS, 0L);
    set(curl, CURLOPT_XFERINFOFUNCTION, &watchProgress);
    set(curl, CURLOPT_XFERINFODATA, &exchange);

    // The token travels only in this header; libcurl's error texts never quote headers.
    const QByteArray authorization = "authorization: Token " + token.toUtf8();
    curl_slist* headers = curl_slist_append(nullptr, "accept: application/json");
    headers = curl_slist_append(headers, authorization.constData());
    // The empty value removes the header with which libcurl may ask for "100 Continue" before
    // sending a larger body.
    headers = curl_slist_append(headers, "Expect:");
    // Declared outside the block because CURLOPT_POSTFIELDS keeps a pointer to these bytes without
    // copying them; they must live until the transfer ends.
    QByteArray payload;
    if (body) {
        headers = curl_slist_append(headers, "content-type: application/json; charset=utf-8");
        payload = QByteArray::fromStdString(body->dump());
    }
    // Owns the list from here on. libcurl does not copy it, so it too must outlive the transfer.
    CurlList headerList(headers);
    set(curl, CURLOPT_HTTPHEADER, headerList.get());

    if (method == QLatin1String("POST")) {
        set(curl, CURLOPT_POST, 1L);
        set(curl, CURLOPT_POSTFIELDS, payload.constData());
        set(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
    } else {
        set(curl, CURLOPT_CUSTOMREQUEST, method.toLatin1().constData());
        // Setting the post fields gives the request a body while the custom verb stays as asked.
        if (!payload.isEmpty()) {
            set(curl, CURLOPT_POSTFIELDS, payload.constData());
            set(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
        } else {
            set(curl, CURLOPT_HTTPGET, 1L);
        }
    }

    // The clock starts before name lookup and connection, so the response limit covers them too.
    exchange.started.start();
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        curl_off_t connectedAfter = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectedAfter);
        switch (result) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            noConnection();
        case CURLE_OPERATION_TIMEDOUT:
            // A connect time of 0 means no connection was ever made, so the time-out counts as
            // being offline rather than as a silent server.
            if (connectedAfter == 0)
                noConnection();
            noAnswer();
        case CURLE_ABORTED_BY_CALLBACK:
            if (exchange.timedOut)
                noAnswer();
            break;
        default:
            break;
        }
        // The error buffer holds the more precise text but may be empty; the generic text for the
        // code then stands in.
        const QString detail = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(result));
        throw std::runtime_error(detail.toStdString());
    }

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    if (!exchange.body.isEmpty()) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder works only when its result becomes a QString, so hasError() must come after
        // this line. Stateless mode also counts a sequence cut off at the end as an error.
        const QString text = decoder(exchange.body);
        if (decoder.hasError())
            unexpectedAnswer();
        // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
        const auto decoded = nlohmann::ordered_json::parse(exchange.body.toStdString(), nullptr, false);
        if (decoded.is_discarded())
            unexpectedAnswer();
        // Valid JSON of another type, such as "[1]", leaves the answer an empty object.
        if (decoded.is_object())
            answer = decoded;
    }

    // The status is judged after the body, so a 502 with an HTML page has already ended as an
    // unexpected answer, while a 401 with an empty body gets here.
    if (status == 401 || status == 403)
        throw BusinessException(
            tr(QStringLiteral("CamPay a refusé le jeton : vérifiez-le dans Paramètres → Mobile Money.")));
    if (status >= 400)
        throw BusinessException(MobileMoneyService::errorMessage(answer, int(status)));
    return answer;
}
