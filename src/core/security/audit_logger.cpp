/*
 * Writes audit events as single rows, with their old and new values turned into JSON text. log
 * passes both values through storedValues to valuesText, which refuses anything but an object and
 * serialises a copy stripped by withoutSecrets. Only then is the row filled, from the session or
 * from the details when there is none, and inserted. The caller's JSON is never modified.
 */
#include "core/security/audit_logger.h"

#include "core/database/generated/security_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <stdexcept>
#include <string>

namespace {

bool isSecretKey(const std::string& key)
{
    return key == "passwordHash" || key == "password_hash";
}

// A copy of `value` without the secret keys, at any depth, every other key in its place.
nlohmann::ordered_json withoutSecrets(const nlohmann::ordered_json& value)
{
    if (value.is_object()) {
        // Starts as an explicit empty object, so one holding nothing but secret keys is stored as
        // "{}" and not as "null". The array below does the same for "[]".
        nlohmann::ordered_json kept = nlohmann::ordered_json::object();
        for (const auto& [key, item] : value.items()) {
            // The key goes together with its value: {"name":"A","passwordHash":"x"} becomes
            // {"name":"A"}.
            if (!isSecretKey(key))
                kept[key] = withoutSecrets(item);
        }
        return kept;
    }
    if (value.is_array()) {
        nlohmann::ordered_json kept = nlohmann::ordered_json::array();
        for (const auto& item : value)
            kept.push_back(withoutSecrets(item));
        return kept;
    }
    return value;
}

std::optional<QString> storedValues(const std::optional<nlohmann::ordered_json>& values)
{
    // Absent values stay absent and are stored as NULL; a JSON null that is given goes on to
    // valuesText, which throws.
    if (!values)
        return std::nullopt;
    return AuditLogger::valuesText(*values);
}

} // namespace

AuditLogger::AuditLogger(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

QString AuditLogger::valuesText(const nlohmann::ordered_json& values)
{
    // Only the outermost value must be an object; lists and plain values are accepted inside it.
    if (!values.is_object())
        throw std::invalid_argument("audit values must be a JSON object");
    return QString::fromStdString(withoutSecrets(values).dump());
}

void AuditLogger::log(const AppSession* session, const QString& action, const QString& entityType,
                      const AuditDetails& details) const
{
    // Both texts are made before the insert, so a refused value writes nothing.
    const std::optional<QString> oldValues = storedValues(details.oldValues);
    const std::optional<QString> newValues = storedValues(details.newValues);

    AuditLogsCompanion row;
    row.id = newId();
    if (session) {
        // The four identifiers come from the same session, so the row describes one user at one
        // establishment and computer.
        row.organizationId = session->organization.id;
        row.establishmentId = session->establishment.id;
        row.userId = session->user.id;
        row.deviceId = session->deviceId;
    } else {
        // Left absent without an organisation id: the layer then refuses the required column.
        if (details.organizationId)
            row.organizationId = *details.organizationId;
        row.establishmentId = std::nullopt;
        row.userId = std::nullopt;
        row.deviceId = std::nullopt;
    }
    row.action = action;
    row.entityType = entityType;
    row.entityId = details.entityId;
    row.oldValues = oldValues;
    row.newValues = newValues;
    row.createdAt = m_clock.now();
    m_database.auditLogs().insert(row);
}
