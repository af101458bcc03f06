#pragma once

// Copies of the computer's encrypted database in the `backups` folder, each registered with its
// SHA-256 in the local `backups` table: made on demand, checked, imported from another computer
// (re-keyed to this one's key) and restored at the next start.
//
// Invariants
//   (1) A file under a backup name ("ostrel-….sqlite") is always complete: copies are written as
//       "<name>.partiel" and renamed once whole; the next `create` removes such leftovers.
//   (2) Every copy written here is encrypted under this computer's key, is of mode 0600 in a
//       folder of mode 0700, and has its `backups` row (written with its audit entry in one
//       transaction) only once it is complete.
//   (3) A restore is two-phase: `scheduleRestore` writes the marker "restore.pending" (replaced
//       whole by a rename, never left truncated); start-up applies it before any connection to
//       the database is opened (`applyPendingRestore`).
//   (4) Nothing deletes copies; the rows follow the folder (BackupIndex): a copy is listed
//       even when a restore brought back an older table or a crash fell before its row.
//   (5) Every rename into place is preceded by a sync of the file and followed by one of its
//       folder (BackupFiles::renameOver): a power cut leaves the old file or the whole new one.
//
// Threads. `create` copies the live database through the application's one connection in bounded
// steps of pages (DatabaseConnection::copyInto), the connection free between steps, so the screens
// go on meanwhile (a single "VACUUM INTO" statement would hold the connection for the whole copy:
// some 15 s for a 1.2 GB database, the interface frozen). The digests and the import's checks
// run on the calling thread on files of their own. Screens call the long operations through the
// background runner. Two copies never run at once (one lock per service).
//
// Two operations run at start-up, before the application's database object exists, and take only
// the folders and the key: `applyPendingRestore` and `backupBeforeMigration`.

#include "features/backup/data/import_checks.h"

#include "core/database/generated/sync_tables.h"
#include "core/security/audit_logger.h"
#include "core/startup/app_directories.h"
#include "core/utils/clock.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

class AppDatabase;
class DatabaseConnection;
class QObject;
class WatchedQuery;
struct AppSession;

class BackupService final
{
public:
    // `databaseKey`: the live database's key (64 lower-case hexadecimal characters), absent when
    // the database is not encrypted. The database must outlive the service.
    BackupService(AppDatabase& database, AppDirectories directories, std::optional<QString> databaseKey,
                  SystemClock clock = {});

    BackupService(const BackupService&) = delete;
    BackupService& operator=(const BackupService&) = delete;

    // A copy of the live database: "ostrel-<time stamp>.sqlite" in the backups folder (see
    // BackupFiles::timeStamp; the microseconds tell apart two copies of one millisecond), copied
    // page by page through the connection (see Threads), registered with `kind`. With a session: needs
    // "backup.create" and audits "backup" on the entity "backup" with the row's id; without one
    // (the automatic online backup) neither. Leftover ".partiel" files go first.
    // Refuses with PermissionDeniedException, copying nothing; a failed copy (a full disk) passes
    // the engine's error on and leaves no file under a backup name and no row.
    Backup create(const AppSession* session, const QString& kind = QStringLiteral("manual"));

    // Registers the complete file at `path`: its SHA-256 read as a stream, its size, the session's
    // establishment and computer (null without a session), `kind`, status "completed".
    Backup _register(const AppSession* session, const QString& path, const QString& kind);

    // True when the file of `row` exists and its SHA-256 equals the row's checksum (never for a row
    // without one).
    bool verify(const Backup& row) const;

    // Imports a backup file made here or elsewhere as "ostrel-import-<time stamp>.sqlite", the
    // source untouched: a plain database is encrypted under this computer's key (any recovery key
    // ignored); an encrypted one is opened with the recovery key (this computer's key when none is
    // given) and re-keyed to this computer's key. Then it must be a database of this program: a
    // schema version from 1 to Schema::currentVersion holding every table and column declared
    // for that version, passing "PRAGMA integrity_check" (every page, row and index entry), and
    // holding the triggers, views and indexes of this program's own database (the same ones, as
    // written, for a copy of the current version; none unknown for an older one). Registered as
    // "import" (with its card, see BackupIndex), audited "backup_import" with {"source": the
    // source's file name}.
    // What the file says of itself is read in place first (ImportChecks::probe), then its size is
    // held against a bound and the free space, all before anything is copied. Refuses, leaving no
    // copy and no row, with sentences that never name the engine or a file of the program's own:
    //   - the session lacks "backup.validate": PermissionDeniedException;
    //   - no database key: "Base non chiffrée : import impossible.";
    //   - no file at the source: "Fichier introuvable.";
    //   - an encrypted file that is not whole pages: "Ce fichier n'est pas une base OStrel.";
    //   - a plain database's header, then what no database holds: "Ce fichier commence comme une
    //     base de données, mais la suite est illisible.";
    //   - a recovery key that is not 64 hexadecimal digits once blanks and "-" are removed:
    //     ValidationException "Clé de secours invalide : 64 caractères (0-9, A-F).";
    //   - the recovery key typed does not open the file: "Cette clé de secours n'ouvre pas la
    //     sauvegarde."; with no key typed, this computer's key does not: "Cette sauvegarde ne
    //     s'ouvre pas avec la clé de cet ordinateur : si elle vient d'un autre ordinateur,
    //     saisissez sa clé de secours.";
    //   - the first page opens but announces more pages than the file holds: "Sauvegarde
    //     incomplète : le fichier s'arrête avant la fin de la base (copie interrompue).";
    //   - above 32 GB: "Ce fichier est trop volumineux pour une sauvegarde OStrel (…)."; less free
    //     space than twice its size and a margin: "Espace disque insuffisant pour importer …";
    //   - the copy cannot be written: "Impossible de copier cette sauvegarde dans le dossier des
    //     sauvegardes : vérifiez le fichier et l'espace disque.";
    //   - a schema version above this program's: "Cette sauvegarde vient d'une version plus
    //     récente d'OStrel.";
    //   - version 0, or a declared table or column missing: "Ce fichier n'est pas une base OStrel.";
    //   - a page, row or index entry that does not hold, or a copy that no longer converts:
    //     "Sauvegarde endommagée.";
    //   - a trigger, view or index that the program does not make (or one of its own missing or
    //     changed): "Cette sauvegarde contient des déclencheurs, vues ou index que ce programme ne
    //     crée pas : elle a été modifiée hors d'OStrel.".
    // Leftover ".partiel" files of an import or a copy cut short go at the next import or copy and
    // at every start (BackupIndex::settle).
    Backup importFile(const AppSession& session, const QString& sourcePath, const std::optional<QString>& recoveryKey);

    // Writes the row's path as the content of "restore.pending", replacing an earlier marker,
    // followed by a line "remplace" when `takesOver`: this computer then takes over the identity
    // and numbering of the copy's computer (see RestoreIdentity). The restore happens at the next
    // start, which first takes the "pre_restore" safety copy (see applyPendingRestore), so that
    // what is recorded between now and then is kept in it.
    // Refuses, writing no marker:
    //   - the session lacks "backup.validate", then "backup.create" (the safety copy):
    //     PermissionDeniedException;
    //   - the row does not verify: BusinessException "Sauvegarde introuvable ou altérée." (no
    //     safety copy made).
    void scheduleRestore(const AppSession& session, const Backup& row, bool takesOver = false);

    // The name of the computer whose current row the copy of `row` holds, when that is not this
    // computer (the choice of the restore question); nothing for a copy of this computer, one
    // without a computer row, or one that cannot be read.
    std::optional<QString> otherComputerOf(const Backup& row);

    // The key as people note it (16 groups of four joined by "-"), absent without a key.
    std::optional<QString> recoveryKey() const;

    // Every `backups` row, newest first; re-run after every committed change of the table. Owned
    // by `parent`; read its rows with `rowsOf`, which names each copy in this run's backups folder.
    WatchedQuery* watchBackups(QObject* parent) const;
    std::vector<Backup> rowsOf(const WatchedQuery& query) const;

    // The copy that `row` names, in this run's backups folder (the table keeps file names; see
    // BackupIndex). Every row this service returns has its filePath so resolved.
    QString fileOf(const Backup& row) const;

    const AppDirectories& directories() const { return m_directories; }

    // The copy that a restore chosen in this run or an earlier one will bring back at the next
    // start (the first line of "restore.pending"), or nothing when none waits.
    static std::optional<QString> pendingRestore(const AppDirectories& directories);

    // Applies a restore chosen at the previous run: when "restore.pending" in the data folder
    // names an existing file, the identity of this computer is noted first when `keyText` (the
    // live file's key statement text) is given; then the live database, its committed changes
    // folded in, is copied as a "pre_restore" copy of the backups folder (listed from its card
    // at this start), and "restore.done" notes which copy came back and where that safety copy
    // is (a start interrupted after it copies nothing again); then that file replaces the
    // database (its "-wal" and "-shm" companions removed); the marker is removed in every case,
    // once the restored file and its folder are synced to the disk. The live file is replaced only by renaming a complete,
    // synced copy over it, so a failed copy or a power cut leaves the database as it was.
    // Throws FileSystemError when the marker cannot be read or a file cannot be copied, replaced
    // or removed.
    static void applyPendingRestore(const AppDirectories& directories, const std::optional<QString>& keyText = std::nullopt);

    // Once the database is open and upgraded: finishes a restore applied at this start
    // (RestoreIdentity::finish), else brings the backups list in line with the folder
    // (BackupIndex::settle). Cards that could not be read are set aside, the sentence saying so
    // kept under setAsideKey until the backups screen has shown it once.
    // A start that applied a restore keeps the names of the copy brought back and of the safety
    // copy under restoredKey (JSON), until the first screen's line, which says so
    // (restoredNoticeOf), is dismissed.
    struct StartSettling {
        bool restored = false;
        QStringList setAside;
        // The file name of the copy brought back and the full path of the safety copy; empty
        // when this start applied no restore.
        QString restoredCopy;
        QString safetyCopy;
    };
    static StartSettling settleAtStart(AppDatabase& database, const AppDirectories& directories);
    static inline const QString setAsideKey = QStringLiteral("backup.cards_set_aside");
    static inline const QString restoredKey = QStringLiteral("backup.restored_notice");
    // "Sauvegarde « <copy> » restaurée. L'état d'avant la restauration est gardé dans la copie de
    // sécurité « <path> »." (the second sentence only when a safety copy was made).
    static QString restoredNotice(const QString& restoredCopy, const QString& safetyCopy);
    // That sentence for what restoredKey keeps in `database`; nothing when it keeps nothing.
    static std::optional<QString> restoredNoticeOf(AppDatabase& database);

    // The marker's second line when the computer takes over the copy's identity.
    static QString takeOverWord() { return QStringLiteral("remplace"); }

    // Before a schema upgrade: a database of schema version 1 to Schema::currentVersion − 1 is
    // copied, with every committed change folded into its main file, to the backups folder as
    // "ostrel-avant-migration-v<version>-vers-v<current version>.sqlite" (replacing a file of
    // that name). Returns the copy, or nothing when no database exists or its version is 0 or
    // the current one and above.
    // The version is read through `connection`, which is open on the folders' database and keyed
    // (start-up calls this from the connection's opening, before the upgrade, so that the file is
    // opened and keyed once).
    // Throws WrongDatabaseKey when the key does not open the file, DatabaseFileError or
    // FileSystemError when it cannot be read or copied.
    static std::optional<QString> backupBeforeMigration(const AppDirectories& directories, DatabaseConnection& connection);
    // The same over a connection of its own with `key`; nothing when no database file exists.
    static std::optional<QString> backupBeforeMigration(const AppDirectories& directories, const QString& key);

    // "restore.pending" in the data folder.
    static QString restoreMarker(const AppDirectories& directories);

private:
    // The file of the application's database, as its connection opened it.
    QString liveFile();
    // The key statement's text that opens the file at `path` in place (empty for a plain file),
    // from the recovery key typed or, without one, this computer's; throws the refusals of what
    // the file says of itself (see importFile).
    QString keyOpening(const QString& path, const std::optional<QString>& recoveryKey) const;
    // Brings the private copy at `path`, opened by `sourceKey`, under this computer's key and
    // checks it (steps of importFile); throws its refusals.
    void adoptCopy(const QString& path, const QString& sourceKey) const;
    // The triggers, views and indexes of this program's own database.
    ImportChecks::SchemaObjects ownObjects() const;
    // The key statement's text of this computer's files: its key in the form its key store
    // records (empty without a key).
    QString ownKeyText() const;
    // The row of the complete copy at `path`: its digest and size read now, stamped now.
    Backup copyRow(const AppSession* session, const QString& path, const QString& kind) const;
    static BackupsCompanion companionOf(const Backup& row);
    Backup resolved(Backup row) const;
    // Inserts the row of a copy whose card is written, with its audit entry, in one transaction;
    // when that fails, the copy and its card go.
    Backup registerAudited(const AppSession* session, const Backup& copy, const QString& action,
                           const std::optional<nlohmann::ordered_json>& newValues);

    AppDatabase& m_database;
    AppDirectories m_directories;
    std::optional<QString> m_key;
    SystemClock m_clock;
    AuditLogger m_logger;
    std::mutex m_copying;
};
