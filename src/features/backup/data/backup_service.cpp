#include "features/backup/data/backup_service.h"

#include "core/database/database_connection.h"
#include "core/database/database_error.h"
#include "core/database/encrypted_file.h"
#include "core/database/schema.h"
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
    removeIfPresent(temporary);
    if (!QFile::copy(source, temporary) || !PrivateFiles::restrictToOwner(temporary)) {
        QFile::remove(temporary);
        throw FileSystemError(QStringLiteral("Impossible de copier « %1 » vers « %2 ».").arg(shown(source), shown(target)),
                              target);
    }
}

void renameOver(const QString& temporary, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()), std::filesystem::path(target.toStdU16String()),
                            error);
    if (error) {
        QFile::remove(temporary);
        throw FileSystemError(QStringLiteral("Impossible de remplacer le fichier « %1 ».").arg(shown(target)), target);
    }
}

// The file's schema version, read through `connection`: the first read decrypts page 1, so a key
// that does not fit shows here.
int userVersion(DatabaseConnection& connection, const QString& path)
{
    try {
        return connection.selectValue(QStringLiteral("PRAGMA user_version")).toInt();
    } catch (const DatabaseError& error) {
        if ((error.extendedCode() & 0xff) == SQLITE_NOTADB)
            throw WrongDatabaseKey();
        throw DatabaseFileError(QStringLiteral("Impossible de lire la version de la base : %1").arg(error.message()), path);
    }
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
    const QString copy = QString::fromUtf8(file.readAll());
    file.close();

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
    removeIfPresent(marker);
}

std::optional<QString> BackupService::backupBeforeMigration(const AppDirectories& directories, const QString& key)
{
    const QString database = directories.databaseFile();
    if (!QFileInfo(database).isFile())
        return std::nullopt;
    DatabaseConnection connection([database] { return database; }, key);
    return backupBeforeMigration(directories, connection);
}

std::optional<QString> BackupService::backupBeforeMigration(const AppDirectories& directories, DatabaseConnection& connection)
{
    const QString database = directories.databaseFile();
    const int version = userVersion(connection, database);
    if (version <= 0 || version >= Schema::currentVersion)
        return std::nullopt;

    // Every committed change folded into the main file, which is then copied as it stands.
    try {
        connection.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DatabaseError& error) {
        throw DatabaseFileError(QStringLiteral("Impossible de préparer la copie de la base : %1").arg(error.message()), database);
    }

    if (!QDir().mkpath(directories.backups()) || !PrivateFiles::restrictToOwner(directories.backups()))
        throw FileSystemError(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(shown(directories.backups())),
                              directories.backups());
    const QString target = QDir(directories.backups())
                               .filePath(QStringLiteral("ostrel-avant-migration-v%1-vers-v%2.sqlite")
                                             .arg(version)
                                             .arg(Schema::currentVersion));
    const QString temporary = target + QStringLiteral(".copie");
    copyBeside(database, temporary, target);
    renameOver(temporary, target);
    return target;
}
