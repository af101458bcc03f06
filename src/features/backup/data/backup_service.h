#pragma once

// Copies of the computer's encrypted database. For now the two operations that start-up runs
// before the application's database object exists: the restore, on the folders alone, and the
// copy before an upgrade, through the connection start-up is opening.

#include "core/startup/app_directories.h"

#include <QString>

#include <optional>

class DatabaseConnection;

class BackupService final
{
public:
    // Applies a restore chosen at the previous run: when "restore.pending" in the data folder
    // names an existing file, that file replaces the database (its "-wal" and "-shm" companions
    // removed); the marker is removed in every case. The live file is replaced only by renaming a
    // complete copy over it, so a failed copy leaves the database as it was.
    // Throws FileSystemError when the marker cannot be read or a file cannot be copied, replaced
    // or removed.
    static void applyPendingRestore(const AppDirectories& directories);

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
};
