#include "core/database/open_database_connection.h"

#include "core/database/schema_migration.h"
#include "core/startup/app_directories.h"

std::unique_ptr<DatabaseConnection> openDatabaseConnection(const AppDirectories& directories, const QString& key)
{
    return std::make_unique<DatabaseConnection>([directories] { return directories.databaseFile(); }, key,
                                                [](DatabaseConnection& connection) { SchemaMigration::run(connection); });
}
