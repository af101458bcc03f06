#pragma once

// The raw side of the writing benchmarks: statements prepared once on a raw connection (the
// application connection's settings, bench_database.h), values bound by hand, and the queued
// change a tracked write adds, so that the engine is measured against the rows alone. It checks
// nothing and reads nothing but what the writes return.

#include "bench/support/bench_database.h"
#include "bench/support/raw_row_json.h"

#include "core/utils/ids.h"

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

class RawWriter
{
public:
    explicit RawWriter(const QString& path)
        : db(openRawConnection(path))
    {
        m_queue = prepare("INSERT INTO sync_queue (id, device_id, entity_type, entity_id, operation, payload, created_at) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)");
    }
    ~RawWriter()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    RawWriter(const RawWriter&) = delete;
    RawWriter& operator=(const RawWriter&) = delete;

    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        m_statements.push_back(statement);
        return statement;
    }

    // One bound value: text or integer.
    struct Arg {
        std::string text;
        qint64 integer = 0;
        bool isText = true;
        Arg(std::string value) : text(std::move(value)) {}  // NOLINT
        Arg(const char* value) : text(value) {}  // NOLINT
        Arg(qint64 value) : integer(value), isText(false) {}  // NOLINT
        Arg(int value) : integer(value), isText(false) {}  // NOLINT
    };
    static void bind(sqlite3_stmt* s, const std::vector<Arg>& args)
    {
        for (int i = 0; i < int(args.size()); ++i) {
            if (args[i].isText)
                sqlite3_bind_text(s, i + 1, args[i].text.data(), int(args[i].text.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(s, i + 1, args[i].integer);
        }
    }
    // Binds the values in order and steps the statement to its end.
    static void run(sqlite3_stmt* s, const std::vector<Arg>& args)
    {
        bind(s, args);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_reset(s);
    }
    // Runs a RETURNING statement and queues its row as JSON, as a tracked write does.
    void tracked(sqlite3_stmt* s, const std::vector<Arg>& args, const std::string& device, const char* entity,
                 const char* operation = "create")
    {
        bind(s, args);
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        std::string id;
        if (sqlite3_step(s) == SQLITE_ROW) {
            json = rawRowJson(s);
            id = json["id"].get<std::string>();
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_reset(s);
        run(m_queue, { newId().toStdString(), device, entity, id, operation, json.dump(), json["updated_at"].get<std::string>() });
    }

    sqlite3* db = nullptr;

private:
    std::vector<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_queue = nullptr;
};
