// A small program that runs one synchronisation of the database of a support folder, so that a
// test can kill it with SIGKILL in the middle of a push or a pull.
//
// Usage: sync_run_child <support folder> <key>
// Prints "synchronisation terminée" and exits 0 once the run has ended.

#include "core/database/app_database.h"
#include "core/database/open_database_connection.h"
#include "core/startup/app_directories.h"
#include "core/synchronization/sync_service.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const AppDirectories directories(QString::fromLocal8Bit(argv[1]));
    AppDatabase database(openDatabaseConnection(directories, QString::fromLatin1(argv[2])));
    SyncService(database).syncNow();
    std::puts("synchronisation terminée");
    return 0;
}
