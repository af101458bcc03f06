// A small program that makes one backup copy of the database of a support folder, so that a test
// can kill it with SIGKILL in the middle of the copy.
//
// Usage: backup_copy_child <support folder> <key>
// Prints "copie terminée" and exits 0 once the copy is registered.

#include "features/backup/data/backup_service.h"

#include "core/database/app_database.h"
#include "core/database/open_database_connection.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const AppDirectories directories(QString::fromLocal8Bit(argv[1]));
    const QString key = QString::fromLatin1(argv[2]);
    AppDatabase database(openDatabaseConnection(directories, key));
    BackupService(database, directories, key).create(nullptr);
    std::puts("copie terminée");
    return 0;
}
