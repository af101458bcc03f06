#pragma once

// The keys of the installation-wide "sync." settings: the computer's link to its online account,
// read together by SyncService::config (sync_config.h; nothing is cached: each call reads the
// settings anew), and the state of its last run, which the numbering of documents also reads.
//
//   key                   field       value
//   "sync.server_url"     serverUrl   normalised address; the product's server when absent
//   "sync.token"          token       bearer token of this computer
//   "sync.account"        email,      JSON object {"email", "company"}; an absent or unreadable
//                         company     value reads as an empty object
//   "sync.cursor"         cursor      highest server sequence received; 0 when absent or no number
//   "sync.last_at"        lastAt      ISO-8601 time of the last completed run; absent if unreadable
//   "sync.last_error"     lastError   first error of the last run
//   "sync.join_device_id" —           the id chosen during an unfinished account join
//   "sync.unreachable"    —           "1" while the last run ended without any answer of the
//                                     account (no network, server down); absent otherwise
//
// All are kept on this computer only and never synchronised.

#include <QString>

namespace SyncSettingKeys {
inline const QString serverUrl = QStringLiteral("sync.server_url");
inline const QString token = QStringLiteral("sync.token");
inline const QString account = QStringLiteral("sync.account");
inline const QString cursor = QStringLiteral("sync.cursor");
inline const QString lastAt = QStringLiteral("sync.last_at");
inline const QString lastError = QStringLiteral("sync.last_error");
inline const QString joinDeviceId = QStringLiteral("sync.join_device_id");
inline const QString unreachable = QStringLiteral("sync.unreachable");
} // namespace SyncSettingKeys
