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

    // Draws the next number of `documentType` in the establishment's `scope` as the numbering
    // does (the last one read, then the counter written).
    qint64 nextNumber(const std::string& establishment, const std::string& documentType, const std::string& scope)
    {
        if (!m_lastNumber) {
            m_lastNumber = prepare("SELECT last_number FROM document_sequences WHERE establishment_id = ? AND document_type = ? "
                                   "AND scope = ?");
            m_number = prepare("INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) "
                               "VALUES (?, ?, ?, ?) ON CONFLICT (establishment_id, document_type, scope) "
                               "DO UPDATE SET last_number = excluded.last_number");
        }
        bind(m_lastNumber, { establishment, documentType, scope });
        const qint64 last = sqlite3_step(m_lastNumber) == SQLITE_ROW ? sqlite3_column_int64(m_lastNumber, 0) : 0;
        sqlite3_reset(m_lastNumber);
        run(m_number, { establishment, documentType, scope, last + 1 });
        return last + 1;
    }

    // One audit entry: organisation, establishment, user, action, entity type, entity id, new
    // values (JSON), device, time.
    void audit(const std::vector<Arg>& values)
    {
        if (!m_audit)
            m_audit = prepare("INSERT INTO audit_logs (id, organization_id, establishment_id, user_id, action, entity_type, "
                              "entity_id, new_values, device_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        std::vector<Arg> row { newId().toStdString() };
        row.insert(row.end(), values.begin(), values.end());
        run(m_audit, row);
    }

    sqlite3* db = nullptr;

private:
    sqlite3_stmt* m_lastNumber = nullptr;
    sqlite3_stmt* m_number = nullptr;
    sqlite3_stmt* m_audit = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
    sqlite3_stmt* m_queue = nullptr;
};
