#pragma once

// The account-server client as the engine, the online storage and the update check see it.
// Every path is relative to "api/v1/" under the server address; a token, when given, travels as
// "authorization: Bearer <token>". Each call either returns the answer's JSON object (or the
// bytes of a download) or throws SyncApiException. Nothing is retried here.
//
// A client is cheap and holds no connection: callers make a fresh one per operation through a
// factory (SyncApiFactory), so tests put a stand-in behind the same calls.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

using SyncQuery = QMap<QString, QString>;
// Receives the body of a successful download chunk by chunk, as it arrives.
using SyncByteSink = std::function<void(const QByteArray& chunk)>;

class SyncApi
{
public:
    virtual ~SyncApi() = default;

    virtual nlohmann::ordered_json get(const QString& path, const SyncQuery& query = {},
                                       const std::optional<QString>& token = std::nullopt) = 0;
    virtual nlohmann::ordered_json post(const QString& path, const nlohmann::ordered_json& body,
                                        const std::optional<QString>& token = std::nullopt) = 0;
    // DELETE (the name of the HTTP method is a keyword of the language).
    virtual nlohmann::ordered_json remove(const QString& path, const std::optional<QString>& token = std::nullopt) = 0;
    // POST of raw bytes (a file, a backup), with the long transfer wait.
    virtual nlohmann::ordered_json upload(const QString& path, const QByteArray& bytes, const SyncQuery& query = {},
                                          const std::optional<QString>& token = std::nullopt) = 0;
    // POST of the bytes of the file at `filePath`, as `upload` sends them. This default reads
    // the file whole; HttpSyncApi sends it from the disk a piece at a time, never holding it in
    // memory. Throws std::runtime_error when the file cannot be read.
    virtual nlohmann::ordered_json uploadFile(const QString& path, const QString& filePath, const SyncQuery& query = {},
                                              const std::optional<QString>& token = std::nullopt);
    // GET of raw bytes, handed to `sink` as they arrive; the long wait applies to each pause
    // between two chunks. A refused answer writes nothing to the sink.
    virtual void download(const QString& path, const SyncByteSink& sink,
                          const std::optional<QString>& token = std::nullopt) = 0;

    // The whole download in memory.
    QByteArray download(const QString& path, const std::optional<QString>& token = std::nullopt);
};

// Makes a client for a server address (as stored in "sync.server_url").
using SyncApiFactory = std::function<std::unique_ptr<SyncApi>(const QString& serverUrl)>;
