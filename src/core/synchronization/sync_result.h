#pragma once

// The counts of one synchronisation run, started empty by the run, filled by the push and then
// the pull.

#include <QString>
#include <QStringList>

struct SyncResult {
    int sent = 0;       // queue rows the server applied
    int conflicts = 0;  // queue rows refused as conflicts, plus pulled changes not applied
    int failed = 0;     // queue rows marked failed in this run (refused batch, or no answer)
    int received = 0;   // pulled changes inserted or updated here
    // Messages in the order they arose; the first becomes "sync.last_error".
    QStringList errors;

    // "3 envoyées · 2 reçues · 1 conflit · 4 en échec": sent and received always, conflicts and
    // failures only when there are some; the same words in both interface languages.
    QString summary() const;

    bool operator==(const SyncResult&) const = default;
};
