/*
 * Takes ownership of the connection and creates the watched queries that run on it.
 */
#include "core/database/app_database.h"

#include "core/database/watched_query.h"

AppDatabase::AppDatabase(std::unique_ptr<DatabaseConnection> connection)
    : AppDatabaseTables(*this)
    , m_connection(std::move(connection))
{
}

AppDatabase::~AppDatabase() = default;

WatchedQuery* AppDatabase::watch(const QString& sql, const SqlParams& params, QObject* parent)
{
    return new WatchedQuery(*m_connection, sql, params, parent);
}

WatchedQuery* AppDatabase::watchTables(const QStringList& tables, QObject* parent)
{
    auto* query = new WatchedQuery(*m_connection, QString(), {}, parent);
    // The query has no SQL to derive its tables from, so they are named explicitly.
    query->watchAlso(tables);
    return query;
}
