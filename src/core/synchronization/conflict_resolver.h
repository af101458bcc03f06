#pragma once

// Settles a conflict of `sync_conflicts`: compares this computer's and the other computer's
// versions of the row field by field (diff) and writes the version the user chose as a new
// local version of the row, queued for every computer, then closes the conflict (resolve).
//
// The two versions come from the conflict's payloads as their writers left them:
//   this computer   `local_payload` without its "_error" key (the push writes the queued row
//                   with lowerCamelCase keys; the applier the stored row under its column names);
//   other computer  the "payload" object of `remote_payload` when that holds "version" and an
//                   object "payload" (the server's answer to a push), else the whole object.
// Both are read with SyncApplier::sqlValues, so a column a payload does not hold is absent,
// which differs from one that holds null. Never compared: id, version, created_at, updated_at,
// sync_status; deleted_at only as whether the row is removed (« Supprimé le »: removed on one
// side and live on the other is a choice, two removals at other moments are none).

#include "core/synchronization/field_diff.h"
#include "core/synchronization/sync_applier.h"
#include "core/synchronization/sync_queue_writer.h"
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

    // The differing fields in the table's column order, compared by their display texts, so
    // two values that display alike (1 and true in a boolean column, two date-times of the same
    // minute) are no difference. Reads nothing from the database.
    // Refusals: BusinessException "Type de fiche inconnu : résolution manuelle impossible." when
    // the entity type names no synchronised table; ValidationException when a payload value
    // cannot take its column's type.
    std::vector<FieldDiff> diff(const SyncConflict& conflict);
    // Whether the two versions leave a person nothing to settle: no differing field. A state that
    // one version alone reached (a session closed here) is no field to settle: its rule keeps it
    // whichever version is applied (rules/closed_sessions.h). The refusals of diff apply.
    bool nothingToSettle(const SyncConflict& conflict);

    // Keeps this computer's value for the columns of `keepLocal` and the other computer's for
    // every other differing column. In one transaction (undone as a whole on any failure, the
    // conflict then staying open):
    //   1. the row must still exist, else BusinessException "La fiche a été supprimée entre-temps.";
    //      a pulled row that could not be written here (an applier conflict without its row) is
    //      written now as it came, or refused with its reason and the advice to use « Vu »;
    //   2. with at least one differing column: the chosen values written with version + 1,
    //      updated_at now and sync_status "pending", then the row read back and queued as an
    //      "update" under the session's computer; values the database refuses give
    //      BusinessException "Ce choix est refusé sur ce poste …" with the reason or the fields;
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

    // A conflict that is not recorded: this computer's version `local` and the other computer's
    // `remote` of the row `entityId` (texts as sync_conflicts keeps them), as a push the account
    // refused asks diff and nothingToSettle about it.
    static SyncConflict unrecorded(const QString& entityType, const QString& entityId, const QString& local,
                                   const QString& remote);

    // The name shown for a column: its French label (column_labels.h), else, for a column no
    // synchronised table holds, the name with "_" as blanks and its first character upper-cased.
    // Not translated.
    static QString label(const QString& column);
    // The name shown for an entity: "sale_item" → "Sale item". Not translated.
    static QString entityLabel(const QString& entityName);

private:
    // diff() of the two versions read in stored forms.
    std::vector<FieldDiff> _diff(const Table& table, const ColumnValues& local, const ColumnValues& remote);
    // The id of the local row that holds the key a refused change needed; empty for any other
    // conflict.
    static QString holderOf(const SyncConflict& conflict);
    // Whether the conflict is a pulled change this computer refused (its local version holds
    // "_error"), rather than a push the server refused.
    static bool isApplierConflict(const SyncConflict& conflict);
    // Writes the refused pulled row as it came; BusinessException with the French reason, and
    // the advice to dismiss it with « Vu », when it still cannot be written.
    void _writeRefused(const SyncConflict& conflict);
    // Turns the database's refusal of the chosen values into the French sentence of the screen:
    // the applier's reason for a key, a bound or a missing value; the chosen fields for a rule
    // of the schema (whose own wording is for developers). Always throws BusinessException.
    [[noreturn]] void refuseChoice(const Table& table, const ColumnValues& chosen, const QString& rowId,
                                   const DatabaseError& error);
    void _applyDependants(const AppSession& session, const SyncConflict& conflict, const QString& holderId);
    // Closes the conflict `conflictId` as `status`, by the session's user, now.
    void _close(const AppSession& session, const QString& conflictId, const QString& status);
    Table& _table(const SyncConflict& conflict);
    static nlohmann::ordered_json _local(const SyncConflict& conflict);
    static nlohmann::ordered_json _remote(const SyncConflict& conflict);
    // The display text of a value in its stored form: "—" for null, "Oui"/"Non" for a boolean,
    // "dd/MM/yyyy HH:mm" in local time for a date-time, "(fichier)" for bytes, else the value.
    static QString _display(const TableColumn& column, const QVariant& value);

    AppDatabase& m_database;
    SystemClock m_clock;
    SyncApplier m_applier;
    SyncQueueWriter m_queue;
};
