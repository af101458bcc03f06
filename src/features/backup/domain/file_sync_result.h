#pragma once

#include <QStringList>

// The outcome of one exchange of attachment files with the account server.
struct FileSyncResult {
    int sent = 0;      // files uploaded
    int received = 0;  // files written from the server
    int deleted = 0;   // local removals sent plus remote removals applied
    // One line per file that failed: its name, " : " and the failure's message.
    QStringList errors;

    bool operator==(const FileSyncResult&) const = default;
};
