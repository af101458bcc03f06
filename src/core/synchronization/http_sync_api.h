#pragma once

// SyncApi over libcurl: JSON requests and raw transfers to the account server.
//
//   address   the server address as a URL, always ending with "/"; a path of its own (a server
//             under a sub-folder) is kept before "api/v1/".
//   TLS       peer and host are always verified, against the system's trusted certificates or
//             the PEM file the options name (the tests' loopback server); plain HTTP is refused
//             except to this computer, so the token and the password never travel in clear.
//   waits     a connection time-out of 20 s (or the wait, when shorter); then each step of the
//             exchange — until the answer's head has come, then until its body has been read —
//             within the wait: the client's time-out (60 s by default) for JSON requests, 600 s
//             for transfers, where a download's wait applies to each pause between two chunks.
//   headers   "accept: application/json", "user-agent: OStrel-Desktop", the bearer token when
//             given; JSON bodies as UTF-8 "application/json; charset=utf-8", raw bytes as
//             "application/octet-stream" with their exact length.
//
// Every call makes its own libcurl handle and closes it at once when it ends or fails, so calls
// share nothing and may run on any thread at the same time. Nothing is logged.
//
// Failures (SyncApiException; message, code, status):
//   refused answer (not 2xx, or 2xx without a JSON object)   see _error
//   time-out of any step          "Le serveur OStrel ne répond pas (délai dépassé)."              error 0
//   failed TLS handshake          "Connexion sécurisée impossible avec le serveur (certificat)."  error 0
//   socket failure                "Pas de connexion au serveur OStrel. Vérifiez Internet et
//                                  l'adresse du serveur."                                         error 0
//   answer cut short, or none     "La réponse du serveur OStrel a été coupée en route. Réessayez."
//                                                                                                 error 0
//   other protocol failure        "Erreur réseau (code {a}). Réessayez." ({a} libcurl's number)  error 0
//   a plain-HTTP address that is not this computer                                            error 0
//     "Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://."
// libcurl running out of memory throws std::bad_alloc, and a libcurl that cannot make a transfer
// at all std::runtime_error; a sink that throws stops the download with its own exception.

#include "core/synchronization/sync_api.h"
#include "core/synchronization/sync_api_exception.h"

#include <QUrl>

class QIODevice;

#include <chrono>

struct SyncApiOptions {
    // The wait of each step of a JSON request.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    // A PEM file of the certificates to trust in place of the system's. Empty: the system's store.
    QString caCertificatesFile;
};

class HttpSyncApi final : public SyncApi
{
public:
    explicit HttpSyncApi(const QString& serverUrl, SyncApiOptions options = {});

    // The wait of each step of an upload or a download.
    static constexpr std::chrono::milliseconds transferWait = std::chrono::seconds(600);

    const QUrl& baseUrl() const { return m_base; }
    // "api/v1/" + path (a leading "/" dropped), resolved against the base address; a query map,
    // when given, replaces the URL's query.
    QUrl _uri(const QString& path, const SyncQuery& query = {}) const;

    nlohmann::ordered_json get(const QString& path, const SyncQuery& query = {},
                               const std::optional<QString>& token = std::nullopt) override;
    nlohmann::ordered_json post(const QString& path, const nlohmann::ordered_json& body,
                                const std::optional<QString>& token = std::nullopt) override;
    nlohmann::ordered_json remove(const QString& path, const std::optional<QString>& token = std::nullopt) override;
    nlohmann::ordered_json upload(const QString& path, const QByteArray& bytes, const SyncQuery& query = {},
                                  const std::optional<QString>& token = std::nullopt) override;
    nlohmann::ordered_json uploadFile(const QString& path, const QString& filePath, const SyncQuery& query = {},
                                      const std::optional<QString>& token = std::nullopt) override;
    using SyncApi::download;
    void download(const QString& path, const SyncByteSink& sink,
                  const std::optional<QString>& token = std::nullopt) override;

    // The exception of a refused answer (status, decoded object or none):
    //   message  the object's "message", replaced by the first text of the first list of a
    //            non-empty "errors" map; without one, by status: 401 "Ce poste n'est plus autorisé
    //            sur le compte. Reconnectez-le.", 404 "Adresse du serveur OStrel incorrecte.",
    //            429 "Trop de tentatives. Réessayez dans quelques minutes.", other below 500
    //            "Réponse inattendue du serveur (<status>).", from 500 "Le serveur OStrel a
    //            rencontré une erreur (<status>). Réessayez plus tard." (French in both languages);
    //   code     the object's "code", else "unauthenticated" (401), "validation" (422),
    //            "too_many_attempts" (429), "http_<status>".
    static SyncApiException _error(int status, const std::optional<nlohmann::ordered_json>& answer);

private:
    // What one request sends; send is the routine behind every call.
    struct Request {
        QByteArray method;
        QUrl url;
        const nlohmann::ordered_json* json = nullptr;
        const QByteArray* bytes = nullptr;
        const SyncByteSink* sink = nullptr;
        // Raw bytes read from this open file as libcurl sends them, in place of `bytes`.
        QIODevice* file = nullptr;
        std::optional<QString> token;
        std::optional<std::chrono::milliseconds> wait;
    };
    nlohmann::ordered_json _send(const Request& request);

    QUrl m_base;
    SyncApiOptions m_options;
};

// The engine's and the online storage's factory: HttpSyncApi with these options.
SyncApiFactory httpSyncApiFactory(SyncApiOptions options = {});
