#pragma once

// The one database object of the run: every service reads and writes through it.
//
// The table accessors (organizations(), syncQueue(), …) come from the generated base class,
// one per declared table, each built on first use and then kept. That base only declares the
// table classes: a file that uses a table includes its domain's header,
// core/database/generated/<domain>_tables.h, so that a change to one domain's declarations
// rebuilds only the files that use that domain. This class adds the connection, transactions,
// custom statements and watched queries.

#include "core/database/database_connection.h"
#include "core/database/generated/app_database_tables.h"

#include <memory>

class WatchedQuery;
class QObject;

class AppDatabase final : public AppDatabaseTables
{
public:
    explicit AppDatabase(std::unique_ptr<DatabaseConnection> connection);
    ~AppDatabase();

    DatabaseConnection& connection() { return *m_connection; }

    // Runs `body` in one transaction; an operation already inside one joins it (savepoint).
    template <typename Body>
    auto transaction(Body&& body) -> decltype(body())
    {
        return m_connection->transaction(std::forward<Body>(body));
    }

    int customStatement(const QString& sql, const SqlParams& params = {}) { return m_connection->execute(sql, params); }
    SqlRows customSelect(const QString& sql, const SqlParams& params = {}) { return m_connection->select(sql, params); }

    // A query that re-runs after every committed write to a table it reads (see WatchedQuery).
    WatchedQuery* watch(const QString& sql, const SqlParams& params, QObject* parent);
    // A watch that reads nothing: it "runs" (emits resultsChanged) after every committed change
    // to one of `tables`, for a screen that builds its result from reads of its own.
    WatchedQuery* watchTables(const QStringList& tables, QObject* parent);

private:
    std::unique_ptr<DatabaseConnection> m_connection;
};
