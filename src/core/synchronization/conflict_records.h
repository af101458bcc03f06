#pragma once

// The open conflicts as their writers record them: one per disagreement of a row, whichever
// writer refuses it again (the push the account refused, the applier that could not write the
// account's copy or a later pulled change), and a rule's settling of some of its fields. Below
// the registry: the applier, the push and the rules record through it.

#include <QDateTime>
#include <QSet>
#include <QString>

class AppDatabase;
class SyncedTables;
struct SyncConflict;

namespace conflict_records {

struct Recorded {
    QString id;
    bool told = true;  // whether the person has something new to read
};

// One disagreement, one conflict: records the refusal of the row `entityId` with this computer's
// version `local` and the other computer's `remote` (texts as sync_conflicts keeps them) as an
// open conflict, created at `at`. When one of the same row is open already (a change refused
// here, a push the account refused; a pair kept on both computers for a pair kept), that conflict
// takes the new versions instead, keeping as this computer's value of each field the earlier one
// differed on the value this computer had then, where it has since taken the other computer's and
// not changed it (a choice not made yet is not lost). A notice is never replaced. `told` is true
// for a new conflict, or a push refused that now also could not be written here.
Recorded record(AppDatabase& database, SyncedTables& tables, const QString& entityType, const QString& entityId,
                const QString& local, const QString& remote, const QDateTime& at);

// A rule settled the columns `columns` of the conflict's row: this computer's side takes the
// other computer's values for them, so that the conflict offers only its other differences.
void yieldColumns(AppDatabase& database, const SyncConflict& conflict, const QSet<QString>& columns);

} // namespace conflict_records
