#pragma once

// The computer's link to its online account, as the "sync." settings hold it
// (sync_setting_keys.h), read together by SyncService::config.

#include "core/database/sync_setting_keys.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct SyncConfig {
    QString serverUrl;  // never empty
    std::optional<QString> token;
    std::optional<QString> email;
    std::optional<QString> company;
    qint64 cursor = 0;
    std::optional<QDateTime> lastAt;
    std::optional<QString> lastError;

    // The one test of whether this computer is linked to an account: a token that is not empty.
    bool connected() const { return token && !token->isEmpty(); }

    bool operator==(const SyncConfig&) const = default;
};
