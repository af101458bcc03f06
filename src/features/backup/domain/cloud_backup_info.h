#pragma once

// The account's online backups as the account server lists them.

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// One online backup.
struct CloudBackupInfo {
    qint64 id = 0;                       // the server's id ("id", required)
    qint64 size = 0;                     // bytes ("size"; 0 when absent)
    QString sha256;                      // "sha256" as sent; "" when absent
    QDateTime createdAt;                 // "created_at" in local time; now when absent or unreadable
    std::optional<QString> deviceName;   // "device_name"
    std::optional<QString> appVersion;   // "app_version"

    // Numbers may be integers or decimals (truncated). "file_name" and "schema_version" are
    // accepted and not kept; a null counts as absent. Throws std::invalid_argument for an answer
    // that is not an object, without a numeric "id", or with a kept key of the wrong kind.
    // `now` stands in for a missing creation time.
    static CloudBackupInfo fromJson(const nlohmann::ordered_json& json, const QDateTime& now);

    bool operator==(const CloudBackupInfo&) const = default;
};

// The list answer: the backups in the order of the answer, the bytes used and allowed (0 when
// absent).
struct CloudBackups {
    std::vector<CloudBackupInfo> backups;
    qint64 usage = 0;
    qint64 quota = 0;

    // Throws as CloudBackupInfo::fromJson for any entry, and for "backups" that is not a list.
    static CloudBackups fromJson(const nlohmann::ordered_json& json, const QDateTime& now);

    bool operator==(const CloudBackups&) const = default;
};
