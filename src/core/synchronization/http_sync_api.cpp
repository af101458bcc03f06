/*
 * Turns each call into one blocking libcurl transfer, and its outcome into a JSON object or an
 * exception. The public methods fill a Request; _send checks the address, sets up the handle, runs
 * it and sorts the result. While the transfer runs, the callbacks share one Exchange on _send's
 * stack: the header callback records the status, the body callback uses it to choose between the
 * sink and the buffer, and the progress callback measures the waits on the clocks kept there. A
 * failure inside a sink is held in the same place until libcurl has returned.
 */
#include "core/synchronization/http_sync_api.h"

#include "core/synchronization/server_address.h"

#include "core/i18n/translation.h"
#include "core/utils/curl_handles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrlQuery>

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

// _send takes the smaller of this and the request's wait: a 5 s wait gives up connecting after 5
// s, a 600 s transfer after 20 s.
constexpr std::chrono::milliseconds connectionWait = std::chrono::seconds(20);

// What one request gathers while libcurl runs it. The waits are checked by the progress
// callback, which libcurl calls often (at least once a second) while anything is under way.
struct Exchange {
    // Borrowed from the request, null for calls that want their answer as JSON.
    const SyncByteSink* sink = nullptr;
    qint64 waitMs = 0;
    int status = 0;
    bool headersDone = false;
    // Lets _send tell an abort by watchWaits from an abort for another reason, such as a file that
    // can't be read.
    bool timedOut = false;
    // The answer as far as it isn't streamed. A refused download lands here too, so that its JSON
    // error can be decoded.
    QByteArray body;
    QElapsedTimer started;
    QElapsedTimer sinceActivity;  // since the head ended, then since the last chunk (downloads)
    std::exception_ptr sinkFailure;

    // Needs the status, so it is meaningful once the status line has been read. The body of a 404
    // must not reach the sink as if it were the requested data.
    bool streaming() const { return sink != nullptr && status >= 200 && status <= 299; }
};

// Returning less than the offered size makes libcurl end the transfer with an error; that is how a
// throwing sink stops a download.
size_t receiveBody(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const qsizetype length = qsizetype(size * count);
    if (!exchange->streaming()) {
        exchange->body.append(data, length);
        return size * count;
    }
    // libcurl is C code that an exception must not unwind through, so it is caught here and
    // rethrown by _send after curl_easy_perform.
    try {
        (*exchange->sink)(QByteArray(data, length));
    } catch (...) {
        exchange->sinkFailure = std::current_exception();
        return 0;
    }
    // Restarted after the sink has returned, so the time it takes over a chunk doesn't count as a
    // pause of the server. The buffered branch leaves the clock alone: there the whole body shares
    // one wait.
    exchange->sinceActivity.start();
    return size * count;
}

// A status line opens a response (1xx ones included); the blank line after the headers of a
// final response ends the wait for the answer's head.
size_t receiveHeader(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const QByteArray line(data, qsizetype(size * count));
    if (line.startsWith("HTTP/")) {
        exchange->headersDone = false;
        const QList<QByteArray> parts = line.simplified().split(' ');
        // "HTTP/1.1 200 OK" and "HTTP/2 200" both give 200; a line without a readable number gives
        // 0, which is no success.
        exchange->status = parts.size() > 1 ? parts.at(1).toInt() : 0;
    } else if ((line == "\r\n" || line == "\n") && exchange->status >= 200) {
        exchange->headersDone = true;
        exchange->sinceActivity.start();
    }
    return size * count;
}

// A non-zero return makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK.
int watchWaits(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* exchange = static_cast<Exchange*>(user);
    // Two successive waits, not one total: with 60 s, a head after 50 s and a body complete at 100
    // s pass, since the second clock starts with the head. An upload's sending time falls under
    // the first wait.
    const qint64 waited = exchange->headersDone ? exchange->sinceActivity.elapsed() : exchange->started.elapsed();
    if (waited > exchange->waitMs) {
        exchange->timedOut = true;
        return 1;
    }
    return 0;
}

// Hands libcurl the next piece of an uploaded file.
size_t sendFile(char* buffer, size_t size, size_t count, void* user)
{
    auto* file = static_cast<QIODevice*>(user);
    const qint64 read = file->read(buffer, qint64(size * count));
    // A read error must not be returned as a size: 0 would mean the end of the data. The abort
    // leaves timedOut false, so _send reports it as a general network error.
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// Status 0 marks a failure that has no HTTP answer behind it, unlike the exceptions built by
// _error.
SyncApiException networkFailure(const QString& message)
{
    return SyncApiException(message, QStringLiteral("error"), 0);
}

SyncApiException timedOut()
{
    return networkFailure(tr(QStringLiteral("Le serveur OStrel ne répond pas (délai dépassé).")));
}

// Local causes count as well: a certificate file that libcurl can't load gives the same message as
// a server whose certificate is refused.
bool isTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return true;
    default:
        return false;
    }
}

// Send and receive errors are included, so a connection lost halfway through reads like one that
// was never made.
bool isSocketFailure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return true;
    default:
        return false;
    }
}

// Strings are taken out directly because dump() would keep their quotes. Other values become their
// JSON text, so the number 12 gives "12", and null gives none.
std::optional<QString> textOf(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return std::nullopt;
    return QString::fromStdString(value.dump());
}

} // namespace

HttpSyncApi::HttpSyncApi(const QString& serverUrl, SyncApiOptions options)
    : m_base(serverUrl.trimmed())
    , m_options(std::move(options))
{
    if (!m_base.path().endsWith(u'/'))
        m_base.setPath(m_base.path() + u'/');
}

QUrl HttpSyncApi::_uri(const QString& path, const SyncQuery& query) const
{
    QString relative = path;
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    QUrl reference;
    // setPath takes decoded text, so a "?" inside the path is encoded and doesn't open a query;
    // parameters have to come through the map.
    reference.setPath(QStringLiteral("api/v1/") + relative);
    QUrl url = m_base.resolved(reference);
    if (!query.isEmpty()) {
        // Encoded before QUrlQuery sees them, because it leaves "+" as it is and servers commonly
        // read that as a space: "a+b" leaves as "a%2Bb".
        QUrlQuery items;
        for (auto it = query.cbegin(); it != query.cend(); ++it)
            items.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(it.key())),
                               QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
        url.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

nlohmann::ordered_json HttpSyncApi::get(const QString& path, const SyncQuery& query, const std::optional<QString>& token)
{
    return _send({ .method = "GET", .url = _uri(path, query), .token = token });
}

nlohmann::ordered_json HttpSyncApi::post(const QString& path, const nlohmann::ordered_json& body,
                                         const std::optional<QString>& token)
{
    // The body is borrowed by address, which holds because _send returns only when the transfer is
    // over.
    return _send({ .method = "POST", .url = _uri(path), .json = &body, .token = token });
}

nlohmann::ordered_json HttpSyncApi::remove(const QString& path, const std::optional<QString>& token)
{
    return _send({ .method = "DELETE", .url = _uri(path), .token = token });
}

nlohmann::ordered_json HttpSyncApi::upload(const QString& path, const QByteArray& bytes, const SyncQuery& query,
                                           const std::optional<QString>& token)
{
    return _send({ .method = "POST", .url = _uri(path, query), .bytes = &bytes, .token = token, .wait = transferWait });
}

nlohmann::ordered_json HttpSyncApi::uploadFile(const QString& path, const QString& filePath, const SyncQuery& query,
                                               const std::optional<QString>& token)
{
    QFile file(filePath);
    // Opened before any connection is made; a failure here is a std::runtime_error, not a
    // SyncApiException.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(filePath).toStdString());
    return _send({ .method = "POST", .url = _uri(path, query), .file = &file, .token = token, .wait = transferWait });
}

void HttpSyncApi::download(const QString& path, const SyncByteSink& sink, const std::optional<QString>& token)
{
    // On success _send returns an empty object, the bytes having gone to the sink, so the result
    // is dropped. A refusal still throws.
    _send({ .method = "GET", .url = _uri(path), .sink = &sink, .token = token, .wait = transferWait });
}

SyncApiException HttpSyncApi::_error(int status, const std::optional<nlohmann::ordered_json>& answer)
{
    std::optional<QString> message;
    std::optional<QString> code;
    if (answer && answer->is_object()) {
        if (const auto it = answer->find("message"); it != answer->end() && it->is_string())
            message = textOf(*it);
        if (const auto it = answer->find("errors"); it != answer->end() && it->is_object() && !it->empty()) {
            // ordered_json keeps the server's order, so this is the first entry as sent, not the
            // first by name: {"errors":{"name":["Missing"],"email":["Taken"]}} gives "Missing".
            const nlohmann::ordered_json& first = it->begin().value();
            if (first.is_array() && !first.empty())
                if (const std::optional<QString> complaint = textOf(first.front()))
                    message = complaint;
        }
        if (const auto it = answer->find("code"); it != answer->end() && it->is_string())
            code = textOf(*it);
    }
    // Empty texts count as absent, so that the fallbacks below apply.
    if (message && message->isEmpty())
        message.reset();
    if (code && code->isEmpty())
        code.reset();

    // Code and message fall back separately: a 422 with a message but no code keeps its message
    // and gets "validation".
    if (!code) {
        switch (status) {
        case 401: code = QStringLiteral("unauthenticated"); break;
        case 422: code = QStringLiteral("validation"); break;
        case 429: code = QStringLiteral("too_many_attempts"); break;
        default: code = QStringLiteral("http_%1").arg(status); break;
        }
    }
    // These sentences stay French whatever the interface language, like the server's own.
    if (!message) {
        if (status == 401)
            message = QStringLiteral("Ce poste n'est plus autorisé sur le compte. Reconnectez-le.");
        else if (status == 404)
            message = QStringLiteral("Adresse du serveur OStrel incorrecte.");
        else if (status == 429)
            message = QStringLiteral("Trop de tentatives. Réessayez dans quelques minutes.");
        else if (status < 500)
            message = QStringLiteral("Réponse inattendue du serveur (%1).").arg(status);
        else
            message = QStringLiteral("Le serveur OStrel a rencontré une erreur (%1). Réessayez plus tard.").arg(status);
    }
    return SyncApiException(*message, *code, status);
}

nlohmann::ordered_json HttpSyncApi::_send(const Request& request)
{
    // Checked before the handle exists, so nothing of the request, token included, has left when
    // it throws.
    if (!isEncryptedOrLoopback(request.url))
        throw networkFailure(
            tr(QStringLiteral("Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://.")));

    const std::chrono::milliseconds wait = request.wait.value_or(m_options.timeout);

    CurlHandle handle = startCurlTransfer();
    CURL* curl = handle.get();

    // libcurl holds this address for three callbacks, so it must stay in place until
    // curl_easy_perform has returned.
    Exchange exchange;
    exchange.sink = request.sink;
    exchange.waitMs = wait.count();

    const QByteArray address = request.url.toEncoded();
    setCurlOption(curl, CURLOPT_URL, address.constData());
    setCurlOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    setCurlOption(curl, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its time-outs, which are process-wide and would break
    // calls running on several threads.
    setCurlOption(curl, CURLOPT_NOSIGNAL, 1L);
    const QByteArray caFile = m_options.caCertificatesFile.toLocal8Bit();
    verifyServerCertificate(curl, caFile.constData());
    setCurlOption(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(connectionWait, wait).count()));
    setCurlOption(curl, CURLOPT_WRITEFUNCTION, &receiveBody);
    setCurlOption(curl, CURLOPT_WRITEDATA, &exchange);
    setCurlOption(curl, CURLOPT_HEADERFUNCTION, &receiveHeader);
    setCurlOption(curl, CURLOPT_HEADERDATA, &exchange);
    // Progress reports are off by default. Without this line watchWaits would never run and no
    // wait would apply after the connection.
    setCurlOption(curl, CURLOPT_NOPROGRESS, 0L);
    setCurlOption(curl, CURLOPT_XFERINFOFUNCTION, &watchWaits);
    setCurlOption(curl, CURLOPT_XFERINFODATA, &exchange);

    // The token travels only in this header; libcurl's error texts never quote headers.
    curl_slist* headers = curl_slist_append(nullptr, "accept: application/json");
    headers = curl_slist_append(headers, "user-agent: OStrel-Desktop");
    // A name without a value removes the header. libcurl could otherwise announce a large body
    // with "Expect: 100-continue" and hold it back for a moment.
    headers = curl_slist_append(headers, "Expect:");
    QByteArray authorization;
    if (request.token) {
        authorization = "authorization: Bearer " + request.token->toUtf8();
        headers = curl_slist_append(headers, authorization.constData());
    }
    // Declared at this level because CURLOPT_POSTFIELDS keeps the pointer and doesn't copy: the
    // bytes must outlive the transfer.
    QByteArray payload;
    if (request.json) {
        headers = curl_slist_append(headers, "content-type: application/json; charset=utf-8");
        payload = QByteArray::fromStdString(request.json->dump());
    } else if (request.bytes) {
        headers = curl_slist_append(headers, "content-type: application/octet-stream");
        payload = *request.bytes;
    } else if (request.file) {
        headers = curl_slist_append(headers, "content-type: application/octet-stream");
    }
    // libcurl keeps only a pointer to the list too, so its owner has to live beyond
    // curl_easy_perform.
    CurlList headerList(headers);
    setCurlOption(curl, CURLOPT_HTTPHEADER, headerList.get());

    if (request.method == "GET") {
        setCurlOption(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST" && request.file) {
        setCurlOption(curl, CURLOPT_POST, 1L);
        setCurlOption(curl, CURLOPT_READFUNCTION, &sendFile);
        setCurlOption(curl, CURLOPT_READDATA, request.file);
        // With the size known libcurl sends a content-length; without it the body would go out in
        // chunked encoding.
        setCurlOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.file->size()));
    } else if (request.method == "POST") {
        setCurlOption(curl, CURLOPT_POST, 1L);
        setCurlOption(curl, CURLOPT_POSTFIELDS, payload.constData());
        // Given explicitly because libcurl would otherwise measure the body with strlen and cut
        // raw bytes at their first zero.
        setCurlOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
    } else {
        setCurlOption(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
        if (request.json || request.bytes) {
            setCurlOption(curl, CURLOPT_POSTFIELDS, payload.constData());
            setCurlOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
        }
    }

    // watchWaits reads this clock from its first call, so it has to run before the transfer
    // starts.
    exchange.started.start();
    const CURLcode result = curl_easy_perform(curl);
    // Comes before the result is examined: libcurl reports a stopped sink as a write error, which
    // would hide the real cause behind the general network message.
    if (exchange.sinkFailure)
        std::rethrow_exception(exchange.sinkFailure);
    if (result != CURLE_OK) {
        // The first code is libcurl's own time-out, for the connection; the second is the abort by
        // watchWaits. An abort without the flag falls through to the last message.
        if (result == CURLE_OPERATION_TIMEDOUT || (result == CURLE_ABORTED_BY_CALLBACK && exchange.timedOut))
            throw timedOut();
        if (isTlsFailure(result))
            throw networkFailure(tr(QStringLiteral("Connexion sécurisée impossible avec le serveur (certificat).")));
        if (isSocketFailure(result))
            throw networkFailure(tr(
                QStringLiteral("Pas de connexion au serveur OStrel. Vérifiez Internet et l'adresse du serveur.")));
        if (result == CURLE_OUT_OF_MEMORY)
            throw std::bad_alloc();
        // The library's own English sentence never reaches the screen: its code says enough.
        if (result == CURLE_PARTIAL_FILE || result == CURLE_GOT_NOTHING)
            throw networkFailure(tr(QStringLiteral("La réponse du serveur OStrel a été coupée en route. Réessayez.")));
        throw networkFailure(tr(QStringLiteral("Erreur réseau (code {a}). Réessayez."), { { QStringLiteral("a"), QString::number(int(result)) } }));
    }

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The raw pointer curl is invalid from here on; anything wanted from the handle must be read
    // before.
    handle.reset();

    const bool success = status >= 200 && status <= 299;
    if (request.sink && success)
        return nlohmann::ordered_json::object();

    std::optional<nlohmann::ordered_json> answer;
    if (!exchange.body.isEmpty()) {
        // Text that isn't JSON, such as a proxy's HTML page, is discarded without an exception. It
        // then counts as no answer, like an array does, and _error goes by the status.
        nlohmann::ordered_json decoded =
            nlohmann::ordered_json::parse(exchange.body.toStdString(), nullptr, /*allow_exceptions=*/false);
        if (!decoded.is_discarded() && decoded.is_object())
            answer = std::move(decoded);
    }
    if (success && answer)
        return *answer;
    // Successful statuses get here as well when there is no object to return: a 204 without a body
    // gives the code "http_204".
    throw _error(int(status), answer);
}

SyncApiFactory httpSyncApiFactory(SyncApiOptions options)
{
    // Captures the options by copy, so the factory can outlive the caller's object and each client
    // gets the same settings.
    return [options](const QString& serverUrl) -> std::unique_ptr<SyncApi> {
        return std::make_unique<HttpSyncApi>(serverUrl, options);
    };
}
