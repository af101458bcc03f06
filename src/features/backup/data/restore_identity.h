#pragma once

// What a restore keeps of the computer it happens on. A copy brings back its own computer row,
// short code, link to the account and document counters; restored as they stand, a copy of this
// computer would draw again the numbers issued since it was made, and a copy of another computer
// would make this one a second copy of it. So, before the copy replaces the database, start-up
// notes this computer's identity in "restore.identity" (data folder, written durably); once the
// restored database is open and upgraded, `finish` puts it back:
//
//   - unless this computer takes over the copy's (the person chose that it replaces the other,
//     or this computer had no computer row of its own yet): its `devices` row stays the current
//     one and its counters replace the copy's;
//   - its link to the account (token, address, account) stays when it had one; otherwise the
//     copy's link stays only when this computer takes over the copy's identity;
//   - the copy's pull position stays (so that the next run brings everything the account got
//     since the copy), the first synchronisation is flagged due (firstSyncKey);
//   - the backups list is rebuilt from the backups folder (see BackupIndex);
//   - every counter of the computer's code moves past the numbers its documents hold;
//   - a computer that takes over the copy's identity and is linked to the account numbers
//     nothing until its first completed synchronisation (DocumentNumbering::holdUntilSynced).
// All in one transaction; the note is removed after it, so an interruption repeats `finish`.

#include "core/startup/app_directories.h"

#include <QString>
#include <QStringList>

class AppDatabase;

namespace RestoreIdentity {

// The setting that says a synchronisation is due before the till opens: "1" after a restore of
// a computer linked to an account, removed once that run succeeded or the cashier chose to work
// offline.
inline const QString firstSyncKey = QStringLiteral("restore.first_sync");

QString noteOf(const AppDirectories& directories);

// Notes the identity of the database file of `directories` (opened read-only with `keyText`),
// unless a note is already there (an interrupted restore: the live file may be the copy by now).
// A database that is missing or does not open notes no computer.
void capture(const AppDirectories& directories, const QString& keyText, bool takesOverCopy);

// Applies the note to the restored database (see above); does nothing without a note. True when
// a restore was finished. The backup cards set aside while the list is rebuilt go to `setAside`.
bool finish(AppDatabase& database, const AppDirectories& directories, QStringList* setAside = nullptr);

// True while the first synchronisation after a restore is due (firstSyncKey).
bool firstSyncDue(AppDatabase& database);

// Ends that wait: after a run that succeeded (`synced`), the counters of the computer's code move
// past the numbers it brought and the numbering's hold is lifted; either way the flag goes
// (working offline is the cashier's choice, though a computer that took over another's still
// numbers nothing until a run completes).
void endFirstSync(AppDatabase& database, bool synced);

} // namespace RestoreIdentity
