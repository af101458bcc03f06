#pragma once

// The current row of a raw statement as the JSON object a tracked write queues: integers as
// numbers, texts as strings, anything else as null, keyed by column name.

#include <nlohmann/json.hpp>
#include <sqlite3.h>

inline nlohmann::ordered_json rawRowJson(sqlite3_stmt* statement)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const char* name = sqlite3_column_name(statement, i);
        switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER:
            json[name] = sqlite3_column_int64(statement, i);
            break;
        case SQLITE_TEXT:
            json[name] = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            break;
        default:
            json[name] = nullptr;
        }
    }
    return json;
}
