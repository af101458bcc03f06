// A small program that does one backup operation on the database of a support folder, so that a
// test can kill it with SIGKILL in the middle (at a chosen system call, through strace).
//
// Usage: backup_copy_child <support folder> <key> [copy | restore]
//   copy     makes one copy (the default);
//   restore  starts as the program does: applies the pending restore, opens the database and
//            settles the backups list.
// Prints "terminé" and exits 0 once done.

#include "features/backup/data/backup_service.h"

#include "core/database/app_database.h"
#include "core/database/database_key_store.h"
#include "core/database/open_database_connection.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const AppDirectories directories(QString::fromLocal8Bit(argv[1]));
    const QString key = QString::fromLatin1(argv[2]);
    const char* mode = argc > 3 ? argv[3] : "copy";
    if (std::strcmp(mode, "restore") == 0) {
        BackupService::applyPendingRestore(directories, DatabaseKeyStore(directories).keyTextFor(key));
        AppDatabase database(openDatabaseConnection(directories, key));
        BackupService::settleAtStart(database, directories);
    } else {
        AppDatabase database(openDatabaseConnection(directories, key));
        BackupService(database, directories, key).create(nullptr);
    }
    std::puts("terminé");
    return 0;
}
