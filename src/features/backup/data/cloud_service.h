#pragma once

// The part of the online account that carries files rather than rows: the exchange of
// attachment files, online backups (upload, list, restore) and the automatic daily backup.
//
// Settings (installation-wide `app_settings` rows, kept on this computer only):
//   "cloud.auto_backup"   "true"/"false": the automatic daily backup; any value but "false" is on
//   "cloud.last_backup"   local ISO-8601 time of the last successful upload from this computer
//   "cloud.files_cursor"  decimal position in the server's list of files read so far; 0 when absent
//
// Memory. A backup is sent from its file and a downloaded one written to its temporary file as it
// arrives, its digest computed on the way: a database of any size is never held whole in memory.
// Attachments (at most 5 MiB) are handled whole, one at a time.
//
// Threads. Every operation is synchronous; screens run the long ones through the background
// runner, the synchronisation controller after a successful run.
//
// Refusals. Every operation that reaches the server first needs a token, else BusinessException
// "Connectez d'abord ce poste à votre compte OStrel (Paramètres → Synchronisation)." (`_client`).
// `backupNow`, `list` and `restore` run under `_guard`: a SyncApiException becomes a
// BusinessException with the same message.

#include "features/backup/domain/cloud_backup_info.h"
#include "features/backup/domain/file_sync_result.h"

#include "core/errors/failures.h"
#include "core/synchronization/sync_api.h"
#include "core/synchronization/sync_api_exception.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <utility>

class AppDatabase;
class BackupService;
class SyncService;
struct AppSession;

class CloudService final
{
public:
    // The settings' keys.
    static inline const QString autoBackupKey = QStringLiteral("cloud.auto_backup");
    static inline const QString lastBackupKey = QStringLiteral("cloud.last_backup");
    static inline const QString filesCursorKey = QStringLiteral("cloud.files_cursor");
    // Files read per page of the server's list.
    static constexpr int filesPageSize = 100;
    // The automatic backup is due once the last upload is this old.
    static constexpr qint64 autoBackupIntervalMs = 24LL * 60 * 60 * 1000;

    CloudService(AppDatabase& database, SyncService& sync, BackupService& backups, SyncApiFactory clientFactory,
                 SystemClock clock = {});

    // A new client for the linked server and the token. Refuses without a token (see above).
    std::pair<std::unique_ptr<SyncApi>, QString> _client() const;

    // Runs `action`; a SyncApiException escaping it becomes a BusinessException with its message.
    template <typename Action>
    auto _guard(Action&& action) -> decltype(action());

    // The installation-wide value of the setting, or nothing.
    std::optional<QString> _get(const QString& key) const;

    // Sends the pending attachments (uploads, then removals), then reads the server's changed
    // files from "cloud.files_cursor" in pages of 100 and applies each (`_applyRemote`), saving
    // the cursor after each page read to its end. One failed file is one error line and the
    // exchange goes on; an unreachable server (status 0) stops it at once with its line. Refuses
    // without a token; a failed list request fails the exchange.
    FileSyncResult syncFiles();

    // Applies one entry of the server's list: a removal marks the local row removed (counted once),
    // a present file whose bytes differ from the local row is fetched, checked against its digest
    // ("fichier incomplet", status 1, when it differs) and written "synced". A file of an
    // establishment unknown here, or with no user to file it under, is passed over.
    void _applyRemote(SyncApi& client, const QString& token, const nlohmann::ordered_json& entry, FileSyncResult& result);

    // A local copy (`BackupService::create` with the session and kind: "backup.create" needed with
    // a session), sent from its file with its digest, schema version 13 and application version;
    // "cloud.last_backup" becomes now. Without a token nothing is copied. A failed upload keeps the
    // local copy and its row and leaves "cloud.last_backup" as it was.
    CloudBackupInfo backupNow(const AppSession* session, const QString& kind = QStringLiteral("cloud"));

    // With a token, the automatic backup on, and no upload in the last 24 hours (a last upload in
    // the future counts as recent): `backupNow` without a session as "auto_cloud", then true.
    // Otherwise false. A failed backup reaches the caller.
    bool autoBackupIfDue();

    // The account's online backups with the storage used and allowed.
    CloudBackups list();

    // Downloads the backup into a new private temporary file "ostrel-cloud-<id>.sqlite", checks
    // its digest against `backup.sha256` (any case), imports it (`BackupService::importFile`, the
    // recovery key trimmed, none when blank) and schedules its restore (this computer taking over
    // the copy's identity when `takesOver`, see BackupService::scheduleRestore); the temporary
    // file is removed in every case.
    // Refuses, scheduling nothing: the session lacks "backup.validate" (PermissionDeniedException);
    // no token; BusinessException "Téléchargement incomplet (empreinte différente). Réessayez.";
    // the import's and the restore's refusals.
    void restore(const AppSession& session, const CloudBackupInfo& backup, const QString& recoveryKey, bool takesOver = false);

    bool autoBackupEnabled() const;
    // Writes "cloud.auto_backup" as "true" or "false". Needs no permission.
    void setAutoBackup(bool enabled);
    // "cloud.last_backup" as a local time, or nothing when absent or unreadable.
    std::optional<QDateTime> lastBackupAt() const;

    // The folder, private to the user, under the system's temporary folder that holds downloaded
    // backups while they are imported.
    static QString downloadFolder();

private:
    void write(const QString& key, const QString& value);
    void sendPending(SyncApi& client, const QString& token, FileSyncResult& result, bool& reachable);

    AppDatabase& m_database;
    SyncService& m_sync;
    BackupService& m_backups;
    SyncApiFactory m_clientFactory;
    SystemClock m_clock;
};

template <typename Action>
auto CloudService::_guard(Action&& action) -> decltype(action())
{
    try {
        return action();
    } catch (const SyncApiException& failure) {
        throw BusinessException(failure.message());
    }
}
