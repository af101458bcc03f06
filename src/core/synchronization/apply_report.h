#pragma once

// What one SyncApplier::apply did with a page of changes.

#include <QStringList>

struct ApplyReport {
    int inserted = 0;    // changes written as new rows
    int updated = 0;     // changes that altered at least one column of an existing row
    int skipped = 0;     // changes of no table, not newer than the local row, or altering nothing
    QStringList errors;  // "<entity name> <entity id> : <message>", one per change recorded as a conflict

    bool operator==(const ApplyReport&) const = default;
};
