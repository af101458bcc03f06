/*
 * Wraps path lookup, key text and opening steps into one connection object.
 */
#include "core/database/open_database_connection.h"

#include "core/database/database_key_store.h"
#include "core/database/schema_migration.h"
#include "core/startup/app_directories.h"

std::unique_ptr<DatabaseConnection> openDatabaseConnection(const AppDirectories& directories, const QString& key,
                                                           DatabaseConnection::OpeningHook beforeUpgrade)
{
    // The folders are copied into the lambda because it runs after this function has returned.
    return std::make_unique<DatabaseConnection>(
        [directories] { return directories.databaseFile(); }, DatabaseKeyStore(directories).keyTextFor(key),
        [beforeUpgrade = std::move(beforeUpgrade)](DatabaseConnection& connection) {
            // The default hook is empty, hence the test.
            if (beforeUpgrade)
                beforeUpgrade(connection);
            SchemaMigration::run(connection);
        });
}
