/*
 * Turns the account server's JSON answer into typed values, with present, numberOf and textOf
 * reading each field. An absent or null field takes a default, except an entry's id, which is
 * required; a field of the wrong type throws through refuse. One bad entry therefore rejects the
 * whole list.
 */
#include "features/backup/domain/cloud_backup_info.h"

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void refuse(const char* key)
{
    throw std::invalid_argument(std::string("réponse de sauvegarde invalide : ") + key);
}

const Json* present(const Json& json, const char* key)
{
    // The pointer looks into json itself and is valid only while that object lives unchanged.
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

std::optional<qint64> numberOf(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    // The fraction is cut, not rounded: 1536.9 gives 1536.
    if (value->is_number_float())
        return qint64(value->get<double>());
    refuse(key);
}

std::optional<QString> textOf(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        refuse(key);
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

CloudBackupInfo CloudBackupInfo::fromJson(const Json& json, const QDateTime& now)
{
    if (!json.is_object())
        refuse("backup");
    const std::optional<qint64> id = numberOf(json, "id");
    if (!id)
        refuse("id");
    CloudBackupInfo info;
    info.id = *id;
    info.size = numberOf(json, "size").value_or(0);
    info.sha256 = textOf(json, "sha256").value_or(QString());
    const std::optional<QString> created = textOf(json, "created_at");
    // Text that does not parse falls back to now, as a missing date does; a valid 12:00 in UTC
    // becomes 13:00 on a computer at UTC+1.
    const QDateTime parsed = created ? QDateTime::fromString(*created, Qt::ISODateWithMs) : QDateTime();
    info.createdAt = parsed.isValid() ? parsed.toLocalTime() : now;
    info.deviceName = textOf(json, "device_name");
    info.appVersion = textOf(json, "app_version");
    return info;
}

CloudBackups CloudBackups::fromJson(const Json& json, const QDateTime& now)
{
    // find on an array finds nothing, so without this test an array would pass for an account with
    // no backups.
    if (!json.is_object())
        refuse("backups");
    CloudBackups result;
    if (const Json* list = present(json, "backups")) {
        if (!list->is_array())
            refuse("backups");
        for (const Json& entry : *list)
            result.backups.push_back(CloudBackupInfo::fromJson(entry, now));
    }
    result.usage = numberOf(json, "usage").value_or(0);
    result.quota = numberOf(json, "quota").value_or(0);
    return result;
}
