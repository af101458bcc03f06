#pragma once

// One change read from the account server's pull answer: which row, at which version, with the
// row's values as the other computer serialised them (lowerCamelCase keys, ISO-8601 date-times).
// A deletion travels as an ordinary change whose payload has "deletedAt" set.

#include <QString>

#include <nlohmann/json.hpp>

struct RemoteChange {
    QString entityType;  // entity name: the singular snake_case of the table ("product")
    QString entityId;    // the row's `id`
    qint64 version = 0;  // the row's version on the server; 0 when the change carries none
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();  // always an object

    // Reads one element of "changes": "entity_type" and "entity_id" must be texts (else
    // ValidationException, which fails the whole page); "version" is read as an integer (0 when
    // absent or not a number); "payload" is kept when it is an object, else an empty object.
    // "seq" and "deleted" are not used.
    static RemoteChange fromJson(const nlohmann::ordered_json& change);

    bool operator==(const RemoteChange&) const = default;
};
