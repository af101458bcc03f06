#include "core/database/schema_migration.h"

#include "core/database/database_connection.h"
#include "core/database/schema.h"

namespace SchemaMigration {

namespace {

void runAll(DatabaseConnection& connection, const std::vector<std::string>& statements)
{
    for (const std::string& sql : statements)
        connection.execute(QString::fromStdString(sql));
}

} // namespace

void run(DatabaseConnection& connection)
{
    run(connection, Schema::current(), Schema::currentVersion);
}

void run(DatabaseConnection& connection, const Schema& schema, int targetVersion)
{
    const int found = connection.selectValue(QStringLiteral("PRAGMA user_version")).toInt();
    if (found != targetVersion) {
        connection.transaction([&] {
            if (found == 0) {
                runAll(connection, schema.creationStatements());
            } else {
                for (int step = found + 1; step <= targetVersion; ++step)
                    runAll(connection, schema.upgradeStatements(step, found));
            }
            connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(targetVersion));
        });
    } else {
        // Outside a transaction: an index that is already there costs a schema read, no write
        // lock; one that is missing is built by its own statement, and the next opening retries
        // any that failed.
        runAll(connection, schema.ensuredStatements(targetVersion));
    }
    connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

void createAsOf(DatabaseConnection& connection, int version)
{
    connection.transaction([&] {
        runAll(connection, Schema::current().creationStatementsAsOf(version));
        connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    });
}

} // namespace SchemaMigration
