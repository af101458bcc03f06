/*
 * Replaces the database file with a chosen copy when a marker file asks for it, and copies the
 * file aside before a schema upgrade. Both paths write a temporary file next to the target with
 * copyBeside() and then put it in place with renameOver(). The restore deletes SQLite's journal
 * files, so it must run while no connection has the database open. Failures are thrown as file or
 * database errors carrying the path concerned.
 */
#include "features/settings/data/backup_service.h"

#include "core/database/app_database.h"
#include "core/database/encrypted_file.h"
#include "core/errors/file_system_error.h"
#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A file that is already absent counts as removed; only one that exists and cannot be deleted
// throws.
void removeIfPresent(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw FileSystemError(QStringLiteral("Impossible de supprimer le fichier « %1 ».").arg(shown(path)), path);
}

// Copies `source` to `temporary`, a file beside `target` that is renamed over it afterwards, so
// that the target is always either as it was or the whole copy. The copy is the owner's alone,
// whatever the source's mode, before it takes the target's name.
void copyBeside(const QString& source, const QString& temporary, const QString& target)
{
    // QFile::copy() refuses to overwrite, so a temporary file left by an interrupted run would
    // otherwise block every later attempt.
    removeIfPresent(temporary);
    if (!QFile::copy(source, temporary) || !PrivateFiles::restrictToOwner(temporary)) {
        QFile::remove(temporary);
        throw FileSystemError(QStringLiteral("Impossible de copier « %1 » vers « %2 ».").arg(shown(source), shown(target)),
                              target);
    }
}

void renameOver(const QString& temporary, const QString& target)
{
    // std::filesystem::rename replaces an existing target, which QFile::rename() refuses to do.
    // The UTF-16 conversion keeps accented characters in the paths intact.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()), std::filesystem::path(target.toStdU16String()),
                            error);
    if (error) {
        QFile::remove(temporary);
        throw FileSystemError(QStringLiteral("Impossible de remplacer le fichier « %1 ».").arg(shown(target)), target);
    }
}

int userVersion(const SqliteHandle& handle, const QString& path)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle.get(), "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK
        || sqlite3_step(statement) != SQLITE_ROW) {
        // The message is copied before the statement is finalised, as later SQLite calls may
        // change it. When preparing failed the statement is null, which sqlite3_finalize()
        // accepts.
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle.get()));
        sqlite3_finalize(statement);
        throw DatabaseFileError(QStringLiteral("Impossible de lire la version de la base : %1").arg(message), path);
    }
    const int version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

} // namespace

QString BackupService::restoreMarker(const AppDirectories& directories)
{
    return QDir(directories.data()).filePath(QStringLiteral("restore.pending"));
}

void BackupService::applyPendingRestore(const AppDirectories& directories)
{
    const QString marker = restoreMarker(directories);
    QFile file(marker);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(shown(marker)), marker);
    // The marker's whole content is taken as the path of the copy, untrimmed, so whatever writes
    // it must add no newline.
    const QString copy = QString::fromUtf8(file.readAll());
    file.close();

    // A marker that is empty or names no existing file changes nothing in the database; it is
    // simply removed below.
    if (!copy.isEmpty() && QFileInfo(copy).isFile()) {
        const QString database = directories.databaseFile();
        // The copy goes in beside the live file first; the old journal files go before the
        // rename so that they are never read against the restored file.
        const QString incoming = database + QStringLiteral(".restauration");
        copyBeside(copy, incoming, database);
        removeIfPresent(database + QStringLiteral("-wal"));
        removeIfPresent(database + QStringLiteral("-shm"));
        renameOver(incoming, database);
    }
    // The marker goes last: if a step above throws or the program stops, it is still there and the
    // next call starts the restore again from the copy.
    removeIfPresent(marker);
}

std::optional<QString> BackupService::backupBeforeMigration(const AppDirectories& directories, const QString& key)
{
    const QString database = directories.databaseFile();
    if (!QFileInfo(database).isFile())
        return std::nullopt;

    int version = 0;
    {
        const SqliteHandle handle = openEncrypted(database, key, true);
        version = userVersion(handle, database);
    }
    // A copy is made only for an older, versioned file. With a schema version of 12, a file at 9
    // is copied, while one at 0, 12 or 13 is not.
    if (version <= 0 || version >= AppDatabase::schemaVersion)
        return std::nullopt;

    {
        // Only the main file is copied, whereas in WAL mode committed pages can still sit in the
        // "-wal" file, hence the checkpoint first. The block ends the handle's life before the
        // copy begins.
        const SqliteHandle handle = openEncrypted(database, key, false);
        char* message = nullptr;
        if (sqlite3_exec(handle.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : "");
            sqlite3_free(message);
            throw DatabaseFileError(QStringLiteral("Impossible de préparer la copie de la base : %1").arg(text), database);
        }
    }

    if (!QDir().mkpath(directories.backups()) || !PrivateFiles::restrictToOwner(directories.backups()))
        throw FileSystemError(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(shown(directories.backups())),
                              directories.backups());
    // The name depends on the two versions alone, for example v9 to v12, so a repeated attempt at
    // the same upgrade replaces its earlier copy. The bytes are copied as they are and stay
    // encrypted under the same key.
    const QString target = QDir(directories.backups())
                               .filePath(QStringLiteral("ostrel-avant-migration-v%1-vers-v%2.sqlite")
                                             .arg(version)
                                             .arg(AppDatabase::schemaVersion));
    const QString temporary = target + QStringLiteral(".copie");
    copyBeside(database, temporary, target);
    renameOver(temporary, target);
    return target;
}
