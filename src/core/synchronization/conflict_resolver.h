#pragma once

// Settles a conflict of `sync_conflicts`: compares this computer's and the other computer's
// versions of the row field by field (diff) and writes the version the user chose as a new
// local version of the row, queued for every computer, then closes the conflict (resolve).
//
// The two versions are read and compared as conflict_diff.h says.

#include "core/database/sync_queue_writer.h"
#include "core/synchronization/column_labels.h"
#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/field_diff.h"
#include "core/synchronization/sync_applier.h"
#include "core/utils/clock.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <vector>

class AppDatabase;
class DatabaseError;
class Table;
struct AppSession;
struct SyncConflict;
struct TableColumn;

class ConflictResolver final
{
public:
    explicit ConflictResolver(AppDatabase& database, SystemClock clock = {});

    // The differing fields, and whether the two versions leave a person nothing to settle, as
    // the rules' comparison says (conflict_diff.h; its refusals apply).
    std::vector<FieldDiff> diff(const SyncConflict& conflict);
    bool nothingToSettle(const SyncConflict& conflict);

    // Keeps this computer's value for the columns of `keepLocal` and the other computer's for
    // every other differing column. In one transaction (undone as a whole on any failure, the
    // conflict then staying open):
    //   1. the row must still exist, else BusinessException "La fiche a été supprimée entre-temps.";
    //      a pulled row that could not be written here (an applier conflict without its row) is
    //      written now as it came, or refused with its reason and what settles it;
    //   2. with at least one differing column: the chosen values written with version + 1,
    //      updated_at now and sync_status "pending", then the row read back and queued as an
    //      "update" under the session's computer; values the database refuses give
    //      BusinessException "Ce choix est refusé sur ce poste …" with the reason or the fields,
    //      and the side to keep instead (« Vu » only where it keeps both computers alike);
    //   3. the conflict closed as "resolved_remote" (keepLocal empty), "resolved_local" (every
    //      differing column kept) or "resolved_merged", by the session's user, now.
    // Two identical versions only close the conflict. The refusals of diff apply too.
    // A rule's breach whose rows are both kept (two open sessions of one cashier) is settled by
    // closing one session, never here: BusinessException saying so, and that « Vu » dismisses it.
    // A change refused for a unique key is settled on the local row that holds the key. The
    // open conflicts of the changes that needed the refused row are then written again (their
    // link to it led to the key's holder) and closed; one that still cannot be written becomes
    // a conflict of its own. A lot that so receives the refused lot's ledger entries holds their
    // sum afterwards.
    void resolve(const AppSession& session, const SyncConflict& conflict, const QSet<QString>& keepLocal);

    // Whether « Vu » leaves both computers holding the same row: it writes and sends nothing, so
    // it is offered only where they already agree. They do on a row changed on two computers (the
    // other computer's version is written here over this one's), on a conflict whose two versions
    // are alike (a notice, a pair kept on both computers), and where the row this computer holds
    // now is the other computer's version. They do not on a change refused here whose version
    // differs from this computer's: « Comparer » settles it, the version kept reaching every
    // computer. An entity type of no table, or a payload that cannot be read, is closed by « Vu ».
    bool seenKeepsAlike(const SyncConflict& conflict);
    // « Vu » refused: why, and what to do instead (not translated here; the caller's tr applies).
    static QString seenRefusal();

    // A conflict that is not recorded (conflict_diff.h).
    static SyncConflict unrecorded(const QString& entityType, const QString& entityId, const QString& local,
                                   const QString& remote);

    // The names shown for a column and an entity (column_labels.h).
    static QString label(const QString& column) { return shownColumnLabel(column); }
    static QString entityLabel(const QString& entityName) { return shownEntityLabel(entityName); }

private:
    // The id of the local row that holds the key a refused change needed; empty for any other
    // conflict.
    static QString holderOf(const SyncConflict& conflict);
    // Whether the conflict is a pulled change this computer refused (its local version holds
    // "_error"), rather than a push the server refused.
    static bool isApplierConflict(const SyncConflict& conflict);
    // Writes the refused pulled row as it came; BusinessException with the French reason, and
    // what settles it, when it still cannot be written.
    void _writeRefused(const SyncConflict& conflict);
    // Turns the database's refusal of the chosen values into the French sentence of the screen:
    // the applier's reason for a key, a bound or a missing value; the chosen fields for a rule
    // of the schema (whose own wording is for developers). Always throws BusinessException.
    // `fromLocal`: the chosen columns that hold this computer's value.
    [[noreturn]] void refuseChoice(const SyncConflict& conflict, const Table& table, const ColumnValues& chosen,
                                   const QSet<QString>& fromLocal, const QString& rowId, const DatabaseError& error);
    void _applyDependants(const AppSession& session, const SyncConflict& conflict, const QString& holderId);
    // Closes the conflict `conflictId` as `status`, by the session's user, now.
    void _close(const AppSession& session, const QString& conflictId, const QString& status);

    AppDatabase& m_database;
    SystemClock m_clock;
    SyncApplier m_applier;
    SyncQueueWriter m_queue;
};
