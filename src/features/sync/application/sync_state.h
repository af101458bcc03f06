#pragma once

// What the synchronisation screens show of this computer's link: the settings as last read, the
// waiting count, whether a run started from the controller is under way, and its last outcome.

#include "core/synchronization/sync_config.h"
#include "core/synchronization/sync_result.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct SyncState {
    SyncConfig config;
    int pending = 0;     // SyncService::pendingCount as last read
    bool running = false;
    // The outcome of the last successful run started from the controller (by a person or by the
    // timer), when it ended and whether the timer started it.
    std::optional<SyncResult> lastResult;
    std::optional<QDateTime> lastResultAt;
    bool lastResultAutomatic = false;
    // The text to show: the run's summary (with the online storage's suffix) or a failure's message.
    std::optional<QString> message;

    // The fields to change in copyWith; each absent one keeps its value.
    struct Changes {
        std::optional<SyncConfig> config;
        std::optional<int> pending;
        std::optional<bool> running;
        std::optional<SyncResult> lastResult;
        std::optional<QDateTime> lastResultAt;
        std::optional<bool> lastResultAutomatic;
        std::optional<QString> message;
        // Empties the message whatever `message` says.
        bool clearMessage = false;
    };
    SyncState copyWith(const Changes& changes) const;

    bool operator==(const SyncState&) const = default;
};
