// The default downloader of UpdateService: one libcurl transfer straight to the file, so that an
// installer of any size never sits in memory.

#include "features/updates/data/update_service.h"

#include "features/updates/domain/update_exception.h"

#include "core/i18n/translation.h"
#include "core/utils/curl_handles.h"

#include <QFile>

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

// A transfer that receives nothing for this long is given up.
constexpr long stalledSeconds = 60;

// Shared by both callbacks and _httpDownload() during one transfer. The callbacks can only tell
// libcurl to stop, so the two failure fields keep the real cause until curl_easy_perform() has
// returned.
struct Transfer {
    CURL* curl = nullptr;
    QFile* file = nullptr;
    const UpdateProgress* progress = nullptr;
    int status = 0;
    qint64 received = 0;
    std::optional<QString> writeFailure;
    std::exception_ptr progressFailure;
};

// Each response's status line (redirections included) sets the status; only a 200's body is
// written.
size_t receiveHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const QByteArray line(data, qsizetype(size * count));
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.1 302 Found" gives 302, and the 200 of the redirection's target then replaces
        // it, so the status left at the end is that of the last response. A line without a
        // readable number gives 0.
        const QList<QByteArray> parts = line.simplified().split(' ');
        transfer->status = parts.size() > 1 ? parts.at(1).toInt() : 0;
    }
    // Any other count would make libcurl abort the transfer.
    return size * count;
}

size_t receiveBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const qint64 length = qint64(size * count);
    if (transfer->status != 200)
        return size * count;  // a refusal's own page: read and dropped
    // Opened at the first chunk of a 200, not earlier, so a refusal leaves a file already there
    // untouched.
    if (!transfer->file->isOpen()
        && !transfer->file->open(QIODevice::WriteOnly | QIODevice::Truncate,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        transfer->writeFailure = transfer->file->errorString();
        return 0;
    }
    // A short write, on a full disk for instance, counts as a failure; returning 0 for a non-empty
    // chunk stops the transfer.
    if (transfer->file->write(data, length) != length) {
        transfer->writeFailure = transfer->file->errorString();
        return 0;
    }
    transfer->received += length;
    if (*transfer->progress) {
        // Stays -1 when the server gives no length. With 12,000,000 bytes announced and 3,000,000
        // received the share is 0.25; the cap keeps it at 1 if more arrives than announced.
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        try {
            if (announced > 0)
                (*transfer->progress)(std::min(1.0, double(transfer->received) / double(announced)));
            else
                (*transfer->progress)(std::nullopt);
        } catch (...) {
            // A C++ exception must not unwind through libcurl's C frames, so it is kept here and
            // rethrown after the transfer.
            transfer->progressFailure = std::current_exception();
            return 0;
        }
    }
    return size * count;
}

} // namespace

void UpdateService::_httpDownload(const QUrl& address, const QString& file, const UpdateProgress& progress,
                                  const QString& caCertificatesFile)
{
    CurlHandle handle = startCurlTransfer();
    CURL* curl = handle.get();
    QFile output(file);
    // Lives on this stack frame and is handed to libcurl by address, so it must stay in place
    // until the transfer ends.
    Transfer transfer { .curl = curl, .file = &output, .progress = &progress };
    char errorText[CURL_ERROR_SIZE] = {};

    const QByteArray url = address.toEncoded();
    setCurlOption(curl, CURLOPT_URL, url.constData());
    // Limits the first address to https; the redirection option below does the same for each hop,
    // of which five at most are followed.
    setCurlOption(curl, CURLOPT_PROTOCOLS_STR, "https");
    setCurlOption(curl, CURLOPT_FOLLOWLOCATION, 1L);
    setCurlOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    setCurlOption(curl, CURLOPT_MAXREDIRS, 5L);
    // An empty string turns proxies off, including those named by environment variables.
    setCurlOption(curl, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    setCurlOption(curl, CURLOPT_NOSIGNAL, 1L);
    setCurlOption(curl, CURLOPT_ERRORBUFFER, errorText);
    const QByteArray caFile = caCertificatesFile.toLocal8Bit();
    verifyServerCertificate(curl, caFile.constData());
    setCurlOption(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::chrono::milliseconds(timeout).count()));
    // Together with the next option: under 1 byte per second for 60 s ends the transfer. No total
    // duration is set, so a slow but steady download can finish.
    setCurlOption(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    setCurlOption(curl, CURLOPT_LOW_SPEED_TIME, stalledSeconds);
    setCurlOption(curl, CURLOPT_USERAGENT, "OStrel-Desktop");
    setCurlOption(curl, CURLOPT_HTTPGET, 1L);
    setCurlOption(curl, CURLOPT_HEADERFUNCTION, &receiveHeader);
    setCurlOption(curl, CURLOPT_HEADERDATA, &transfer);
    setCurlOption(curl, CURLOPT_WRITEFUNCTION, &receiveBody);
    setCurlOption(curl, CURLOPT_WRITEDATA, &transfer);

    const CURLcode result = curl_easy_perform(curl);
    // The file is closed before the handle, and both before any failure goes up.
    output.close();
    handle.reset();
    // The order matters: a callback that stopped the transfer also makes `result` an error, and
    // its stored cause says more than libcurl's general text. The status comes next, so a 404 is
    // reported as a server answer; status 0 means no usable status line came and leaves the matter
    // to `result`.
    if (transfer.progressFailure)
        std::rethrow_exception(transfer.progressFailure);
    if (transfer.writeFailure)
        throw std::runtime_error(transfer.writeFailure->toStdString());
    if (transfer.status != 0 && transfer.status != 200)
        throw UpdateException(tr(QStringLiteral("Le serveur a répondu {a}."),
                                 { { QStringLiteral("a"), QString::number(transfer.status) } }));
    // Also reached when a 200 breaks off midway, with the partial file left on disk. The buffer
    // may be empty, in which case the code's standard text serves.
    if (result != CURLE_OK)
        throw std::runtime_error(errorText[0] ? errorText : curl_easy_strerror(result));
    // A 200 without a body: an empty installer, which its digest then refuses.
    if (transfer.received == 0 && !output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(output.errorString().toStdString());
}
