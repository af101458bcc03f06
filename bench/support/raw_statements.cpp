/*
 * Runs hand-written SQL on a raw connection and copies the queueing of a tracked write. Statements
 * are prepared once and reused: each call binds, steps and resets. tracked() also turns the
 * returned row into JSON and adds it to sync_queue through run(); begin() and commit() let a
 * caller group several calls in one transaction.
 */
#include "bench/support/raw_statements.h"

#include "bench/support/bench_database.h"
#include "bench/support/raw_row_json.h"

#include "core/utils/ids.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

RawStatements::RawStatements(const QString& path)
    : m_db(openRawConnection(path))
{
    m_queue = prepare("INSERT INTO sync_queue (id, device_id, entity_type, entity_id, operation, payload, created_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)");
}

RawStatements::~RawStatements()
{
    // Finalized before the close, because sqlite3_close refuses to close a connection that still
    // has statements.
    for (sqlite3_stmt* statement : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

sqlite3_stmt* RawStatements::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("raw statement refused: ") + sqlite3_errmsg(m_db));
    m_statements.push_back(statement);
    return statement;
}

void RawStatements::bind(sqlite3_stmt* statement, const std::vector<Arg>& args)
{
    // SQLite numbers parameters from 1. Bindings survive a reset, so pass every argument on each
    // call or the previous value stays.
    for (int i = 0; i < int(args.size()); ++i) {
        if (args[std::size_t(i)].isText)
            sqlite3_bind_text(statement, i + 1, args[std::size_t(i)].text.data(), int(args[std::size_t(i)].text.size()),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(statement, i + 1, args[std::size_t(i)].integer);
    }
}

int RawStatements::run(sqlite3_stmt* statement, const std::vector<Arg>& args)
{
    bind(statement, args);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Every column is read, as a caller building its values would.
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            sqlite3_column_text(statement, i);
        ++rows;
    }
    sqlite3_reset(statement);
    return rows;
}

// The first column of the first row, or 0 when there is none.
qint64 RawStatements::value(sqlite3_stmt* statement, const std::vector<Arg>& args)
{
    bind(statement, args);
    const qint64 result = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
    return result;
}

// The statement needs a RETURNING clause giving id and updated_at: they fill entity_id and
// created_at of the queue entry, which otherwise get empty strings.
void RawStatements::tracked(sqlite3_stmt* statement, const std::vector<Arg>& args, const std::string& device,
                            const char* entity, const char* operation)
{
    bind(statement, args);
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (sqlite3_step(statement) == SQLITE_ROW)
        json = rawRowJson(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
    const std::string id = json.contains("id") ? json["id"].get<std::string>() : std::string();
    const std::string at = json.contains("updated_at") && json["updated_at"].is_string()
        ? json["updated_at"].get<std::string>()
        : std::string();
    run(m_queue, { newId().toStdString(), device, entity, id, operation, json.dump(), at });
}

// IMMEDIATE takes the write lock here instead of at the first write.
void RawStatements::begin() { sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }

void RawStatements::commit() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }
