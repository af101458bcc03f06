#pragma once

// The two JSON forms of a stored row read generically, by its table's columns:
//   payload form  what the queue sends: lowerCamelCase keys, integers as numbers, booleans as
//                 true/false, date-times as ISO-8601 text, bytes as Base64 (as the typed row
//                 classes write it for a queued change);
//   stored form   what a conflict keeps of the local row: the SQL column names and the values
//                 as stored, bytes as Base64 text since JSON cannot hold them.

#include <QString>

#include <nlohmann/json.hpp>

class SqlRow;
class Table;

nlohmann::ordered_json rowPayload(const Table& table, const SqlRow& row);
nlohmann::ordered_json storedRowJson(const SqlRow& row);

// The text of a payload's field, whichever spelling the payload uses (`snake`, when it differs);
// empty when the payload is no object or the field no text.
QString payloadText(const nlohmann::ordered_json& payload, const char* camel, const char* snake = nullptr);
