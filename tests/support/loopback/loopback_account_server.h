#pragma once

// The stand-in account server on 127.0.0.1 (account_server.py, on the system's Python), started
// as a child process on a port of the system's choice and driven through its standard input. It
// speaks the whole account-server protocol over real HTTP, or HTTPS with a certificate of
// test_certificate.h; see the script for what it keeps and the commands it takes.

#include "support/loopback/loopback_script.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

struct AccountServerRequest {
    QString method;
    QString path;
    // Query items and header names (in lower case), as received.
    nlohmann::json query;
    nlohmann::json headers;
    // JSON bodies as text; raw uploads as "<n bytes>".
    QString body;
};

// The next answer(s) of one route. Status 0 keeps the normal answer (after the delay), the push's
// results shaped by `drop`, `reverse` and `extra`; any other status answers it with `body`.
struct PlannedAnswer {
    int status = 0;
    QString body;
    QString contentType = QStringLiteral("application/json");
    int delayMs = 0;
    std::vector<int> drop;           // operation indexes left without a result
    bool dropAll = false;            // every operation left without a result
    bool reverse = false;            // results in the reverse order
    nlohmann::json extra = nlohmann::json::array();  // results appended
    int times = 1;
    // With status 0: the normal answer announces its whole length but stops after this many
    // bytes of its body and closes the connection (a cut transfer); -1 sends it whole.
    qint64 cutAfter = -1;
    // A pull's page holds up to this many changes whatever was asked (0: as asked).
    int limit = 0;
};

struct AccountServerTls {
    QString certificateFile;
    QString keyFile;
};

// How GET /downloads/<name> serves an installer file of the test.
struct ServedInstaller {
    QString file;                    // on disk, read as it is served
    int status = 200;                // any other status: answered with an empty body
    bool announceLength = true;      // a Content-Length header, else the end is the connection's
    int chunkBytes = 65536;
    int delayMs = 0;                 // pause after each chunk
    std::optional<qint64> cutAfter;  // the connection is closed after this many bytes
};

class LoopbackAccountServer final
{
public:
    // Starts the server and waits until it listens; with `tls`, it speaks HTTPS only. Throws
    // std::runtime_error with the server's own output when it does not start.
    explicit LoopbackAccountServer(const std::optional<AccountServerTls>& tls = std::nullopt);

    int port() const { return m_script.port(); }
    // "http://127.0.0.1:<port>" (or "https://") followed by `prefix` ("", "/ostrel" …).
    QString origin(const QString& prefix = {}) const;

    void addAccount(const QString& email, const QString& password, const QString& company);
    // `route`: register, unregister, push, pull, file_upload, file_delete, files,
    // file_download, backup_upload, backups, backup_download, latest.
    void planAnswer(const QString& route, const PlannedAnswer& answer);
    void revokeDevice(const QString& deviceId);
    void setQuota(const QString& email, qint64 bytes);
    void setLatest(const nlohmann::json& latest);
    // Serves `installer` at installerUrl(name), outside the protocol's paths.
    void serveInstaller(const QString& name, const ServedInstaller& installer);
    QString installerUrl(const QString& name) const;
    // The server's copy of a row ({"version", "deleted", "payload"}), or null.
    nlohmann::json row(const QString& email, const QString& entityType, const QString& entityId);
    // The organisation's change log, in sequence order.
    nlohmann::json log(const QString& email);
    // Appends the elements to the change log as they are, each given the next sequence number.
    void inject(const QString& email, const nlohmann::json& changes);
    // Every request received so far, in order.
    std::vector<AccountServerRequest> requests();

private:
    nlohmann::json command(const nlohmann::json& command);

    LoopbackScript m_script;
    bool m_https = false;
};
