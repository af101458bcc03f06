#include "core/database/schema_migration.h"

#include "core/database/database_connection.h"
#include "core/database/schema.h"

#include <map>
#include <optional>
#include <utility>

namespace SchemaMigration {

namespace {

void runAll(DatabaseConnection& connection, const std::vector<std::string>& statements)
{
    for (const std::string& sql : statements)
        connection.execute(QString::fromStdString(sql));
}

// An ensured statement's object as the file records it: its name, and its statement as
// sqlite_master keeps it (without IF NOT EXISTS and the final semicolon).
struct Definition {
    std::string name;
    std::string stored;
};

std::optional<Definition> definitionOf(const std::string& sql)
{
    static const std::string guard = " IF NOT EXISTS ";
    const std::size_t at = sql.find(guard);
    if (sql.rfind("CREATE ", 0) != 0 || at == std::string::npos)
        return std::nullopt;
    std::string rest = sql.substr(at + guard.size());
    while (!rest.empty() && (rest.back() == ';' || rest.back() == ' '))
        rest.pop_back();
    const std::size_t end = rest.find_first_of(" (");
    return Definition { rest.substr(0, end), sql.substr(0, at) + " " + rest };
}

// What the file holds of `statements`' objects under another definition: name and type.
std::vector<std::pair<std::string, std::string>> changedObjects(DatabaseConnection& connection,
                                                                const std::vector<std::string>& statements)
{
    std::map<std::string, std::pair<std::string, std::string>> stored;  // name → type, statement
    for (const SqlRow& row : connection.select(QStringLiteral("SELECT name, type, sql FROM sqlite_master WHERE sql IS NOT NULL")))
        stored[row.at(0).toString().toStdString()] = { row.at(1).toString().toStdString(), row.at(2).toString().toStdString() };
    std::vector<std::pair<std::string, std::string>> changed;
    for (const std::string& sql : statements) {
        const std::optional<Definition> definition = definitionOf(sql);
        if (!definition)
            continue;
        const auto it = stored.find(definition->name);
        if (it != stored.end() && it->second.second != definition->stored)
            changed.emplace_back(definition->name, it->second.first);
    }
    return changed;
}

// Drops what the file holds of the ensured statements' objects under an older definition: the
// ensured statements that follow create them again as declared.
void dropChanged(DatabaseConnection& connection, const std::vector<std::string>& statements)
{
    for (const auto& [name, type] : changedObjects(connection, statements)) {
        const QString kind = type == "index"     ? QStringLiteral("INDEX")
                             : type == "trigger" ? QStringLiteral("TRIGGER")
                             : type == "view"    ? QStringLiteral("VIEW")
                                                 : QStringLiteral("TABLE");
        connection.execute(QStringLiteral("DROP %1 IF EXISTS \"%2\"").arg(kind, QString::fromStdString(name)));
    }
}

} // namespace

std::vector<std::string> changedEnsuredDefinitions(DatabaseConnection& connection, int version)
{
    std::vector<std::string> names;
    for (const auto& changed : changedObjects(connection, Schema::current().ensuredStatements(version)))
        names.push_back(changed.first);
    return names;
}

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
        const std::vector<std::string> ensured = schema.ensuredStatements(targetVersion);
        dropChanged(connection, ensured);
        runAll(connection, ensured);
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
