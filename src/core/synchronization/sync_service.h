#pragma once

// The synchronisation engine: one object for the whole run of the program, over the one
// database. It keeps the computer's link to its online account in the "sync." settings
// (SyncConfig), pushes the queue of local changes, pulls and applies the other computers'
// changes, links and unlinks this computer, and sets up a new computer from an account.
//
// Threads. Every operation is synchronous; a run (syncNow) may go on a worker thread through the
// shared background runner while the screens go on: the running flag is an atomic test-and-set,
// so two runs never overlap whoever starts them, and each pushed batch and each pulled page is a
// transaction of its own, so the interface thread never waits longer than one batch.
//
// Secrets. The password and the token travel only to the account server (HTTPS, or plain HTTP to
// this computer), the token only in the authorization header; neither is logged, audited, queued
// or put in an error text.
//
// A run, step by step (syncNow):
//   1. refused while another run is going, or while the computer has no token;
//   2. push (_pushAll): batches of 500 waiting queue rows, oldest first, each verdict recorded,
//      each row sent at most once a run;
//   3. pull (_pullAll): pages of 500 changes after "sync.cursor", each applied in one transaction,
//      at most 200 pages a run;
//   4. "sync.last_at" and the computer row's last_sync_at set to now, "sync.last_error" to the
//      run's first error or removed.
// A failure ends the run: "sync.last_error" holds a French message (a request's own message; a
// sentence of its own for a database failure or an unexpected one, never the engine's text), the
// code "device_revoked" removes the token, and the failure reaches the caller as a
// BusinessException with the same message; "sync.last_at" stays. Batches and pages done before
// keep their effect.

#include "core/synchronization/http_sync_api.h"
#include "core/synchronization/remote_change.h"
#include "core/synchronization/sync_api.h"
#include "core/synchronization/sync_config.h"
#include "core/synchronization/sync_result.h"

#include "core/utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class SyncApplier;
class Table;

// The computer row: the `devices` row marked current.
struct CurrentDevice {
    QString id;
    QString name;
    QString shortCode;
};

class SyncService final
{
public:
    // The database must outlive the service. The factory makes one client per operation from the
    // server address; the application gives HttpSyncApi with its 60 s time-out.
    explicit SyncService(AppDatabase& database, SyncApiFactory clientFactory = httpSyncApiFactory(),
                         SystemClock clock = {});
    ~SyncService();

    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    static constexpr int batchSize = 500;
    // Pushed rows that failed this many times are no longer sent.
    static constexpr int maxRetries = 20;
    static constexpr int maxPushPasses = 1000;
    // Pages pulled in one run (the rest comes with the next), and by an account join.
    static constexpr int maxPullPages = 200;
    static constexpr int maxJoinPages = 100000;
    // Changes written in one transaction: a larger page is written in slices of this size.
    static constexpr size_t maxApplySlice = 1000;

    // The settings as they stand (read at every call).
    SyncConfig config() const;
    // Queue rows "pending", "failed" or "processing", the retry limit not applied.
    int pendingCount() const;
    // True while a run (or the pull of an account join) is under way.
    bool isRunning() const { return m_running.load(); }

    // One run (see above). Refuses with BusinessException:
    //   "Une synchronisation est déjà en cours."            another run is going;
    //   "Ce poste n'est pas connecté à un compte OStrel."    no token.
    SyncResult syncNow();

    // Links this computer to the account: registers its id, name and short code at the
    // normalised address; an answered "short_code" different from the computer's replaces it.
    // Refuses, changing nothing:
    //   - BusinessException "Poste local introuvable : terminez la configuration de OStrel."
    //     without a computer row;
    //   - the refusals of normalizeUrl, then of _register.
    void connect(const QString& email, const QString& password, const QString& address);

    // Unlinks this computer: tells the server when there is a token (a refusal or an unreachable
    // server is ignored), then removes the token only.
    void disconnect();

    // Sets up a computer that has no organisation yet from the account's data: registers under
    // "sync.join_device_id" (a new id stored there first), pulls everything, then writes the
    // computer row (platform of this system, the answered short code or "P02", the first
    // establishment received, current, synced now), removes "sync.join_device_id" and stores
    // "sync.last_at". Nothing is pushed. Refuses:
    //   - BusinessException "OStrel est déjà configuré sur ce poste." with an organisation and a
    //     computer row;
    //   - ValidationException "Donnez un nom à ce poste (ex. Caisse 2)." for a blank name;
    //   - the refusals of normalizeUrl and _register;
    //   - BusinessException "Les données de l'entreprise n'ont pas pu être reçues. Réessayez."
    //     when no establishment arrived (the join may be repeated under the same id);
    //   - a failed pull, as a BusinessException with its message;
    //   - "Une synchronisation est déjà en cours." while a run is going: the join's pull holds
    //     the running flag as a run does, so the two never write the cursor at once.
    void joinAccount(const QString& name, const QString& email, const QString& password, const QString& address);

    // The cleaned server address: trimmed, "https://" put in front unless it has a scheme, every
    // trailing "/" removed. Refuses with ValidationException:
    //   "Indiquez l'adresse du serveur OStrel."   a blank text;
    //   "Adresse du serveur invalide."            no URL with a host;
    //   "Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://."
    //                                             plain HTTP to another computer than this one
    //                                             (127.0.0.0/8, ::1, localhost).
    static QString normalizeUrl(const QString& address);

    // The run's two halves, adding to `result`; used by syncNow and joinAccount (and measured
    // alone by the benchmarks). A request failure throws SyncApiException.
    //
    // _pushAll: at most 1000 passes of at most 500 rows ("pending", "failed" or "processing",
    // fewer than 20 retries, by created_at then insertion), each row at most once a run. Each answer's verdicts are recorded
    // by id in one transaction: "applied" marks the queue row synced (and the business row, when
    // still at the pushed version); any other status makes a conflict, and the server's row,
    // when it sent one, is applied at once (forced, its own transaction); rows left unanswered
    // become "failed" "Sans réponse du serveur.". A 422 refusal marks the whole batch failed with
    // its message and the next pass goes on; any other failure leaves the batch untouched.
    void _pushAll(SyncResult& result);
    // _pullAll: pages of "sync/pull" from the cursor, each applied in one transaction (in slices
    // of 1,000 changes when larger), the cursor stored with it only when it grew; until
    // "has_more" is not true. An element that cannot be read as a change becomes a conflict.
    // Stops, saying so in `errors` and returning false, after `pageLimit` pages or when the
    // server announces more without moving the cursor; true when everything was received.
    bool _pullAll(SyncResult& result, int pageLimit = maxPullPages);

private:
    // Holds the running flag from its test-and-set to the end of its scope. Refuses with
    // BusinessException "Une synchronisation est déjà en cours." while another holds it.
    class RunClaim final
    {
    public:
        explicit RunClaim(std::atomic<bool>& flag);
        ~RunClaim() { m_flag.store(false); }

        RunClaim(const RunClaim&) = delete;
        RunClaim& operator=(const RunClaim&) = delete;

    private:
        std::atomic<bool>& m_flag;
    };

    std::optional<QString> _get(const QString& key) const;
    // No value: removes the row.
    void _set(const QString& key, const std::optional<QString>& value);

    std::optional<CurrentDevice> _currentDevice() const;
    static void requireCredentials(const QString& email, const QString& password);
    // POST "devices/register"; stores the address, the token and the account, removes
    // "sync.last_error", returns the answer. Refuses with ValidationException "Saisissez l'e-mail
    // et le mot de passe de votre compte OStrel." for a blank e-mail or password, and turns the
    // server's refusal into a BusinessException with its message.
    nlohmann::ordered_json _register(const QString& deviceId, const QString& deviceName, const QString& email,
                                          const QString& password, const QString& address, bool join,
                                          const std::optional<QString>& shortCode);

    // Marks each queue row "failed" with the message: retries + 1, processed now.
    void _markBatch(const std::vector<QString>& queueIds, const QString& message, const QDateTime& at);
    // Whether a push conflict leaves nothing for a person to choose (conflict_diff.h).
    bool nothingToSettle(const QString& entityType, const QString& entityId, const QString& localText,
                         const QString& serverText);
    // Marks the business row synced while it still is the pushed version; nothing for an entity
    // of no synchronised table or a payload without a numeric "version".
    void _markRowSynced(const QString& entityType, const QString& entityId, std::optional<qint64> pushedVersion);
    // Where a run's push has got to in the queue's order: the last row sent.
    struct PushPosition {
        double day = -1;  // julianday(created_at)
        qint64 rowid = 0;
    };
    // One pass of the push, over the waiting rows after `after`, which it moves on; false when
    // there was nothing left to send.
    bool pushBatch(SyncApi& client, const std::optional<QString>& token, PushPosition& after, SyncResult& result);
    // The account's copies of refused pushes that named a row this computer did not hold yet,
    // applied once the run's pull is done (the row it brought with them): what still cannot be
    // written is a conflict then, and a copy older than the row the pull wrote is left.
    void applyAwaitingLinks(SyncResult& result);

    AppDatabase& m_database;
    SyncApiFactory m_clientFactory;
    SystemClock m_clock;
    std::unique_ptr<SyncApplier> m_applier;
    std::vector<RemoteChange> m_awaitingLinks;  // see applyAwaitingLinks
    // The statement of _markRowSynced per table, built once.
    QHash<const Table*, QString> m_markSyncedSql;
    std::atomic<bool> m_running { false };
};
