#pragma once

// The two versions of a conflicting row compared field by field: what the conflict screen offers
// a person to choose, and what the rules ask of a push the account refused (is what differs only
// a circumstance?). Below the registry of rules, which builds one and hands it to the rules that
// ask; the conflict resolver asks the same one.
//
// The two versions come from the conflict's payloads as their writers left them:
//   this computer   `local_payload` without its "_error", "_holder_id" and "_depends_on" keys (the
//                   push writes the queued row with lowerCamelCase keys; the applier the stored
//                   row under its column names);
//   other computer  the "payload" object of `remote_payload` when that holds "version" and an
//                   object "payload" (the server's answer to a push), else the whole object.
// Both are read with SyncedTables::sqlValues, so a column a payload does not hold is absent,
// which differs from one that holds null. Never compared: id, version, created_at, updated_at,
// sync_status; deleted_at only as whether the row is removed (« Supprimé le »: removed on one
// side and live on the other is a choice, two removals at other moments are none).

#include "core/database/sql_value.h"
#include "core/synchronization/field_diff.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

class SyncedTables;
class Table;
struct SyncConflict;
struct TableColumn;

// A state that one of two versions of a row alone reached and that no choice undoes (a session
// closed on one computer): the columns it covers, the reaching version's values of them, and
// whether that version is this computer's. The rules say which (SyncRule::reachedState).
struct ReachedState {
    QStringList columns;
    ColumnValues values;
    bool here = false;
    bool covers(const QString& column) const { return columns.contains(column); }
};

class ConflictDiff final
{
public:
    // Whether two display texts of a column are no difference for a person to choose (two counts
    // of one ledger, which the recount settles on every computer): the rules' answer.
    using SettlesDifference =
        std::function<bool(const QString& table, const QString& column, const QString& local, const QString& remote)>;
    // The state one version alone reached, whose columns are no choice: the rules' answer.
    using ReachesState =
        std::function<std::optional<ReachedState>(const QString& table, const ColumnValues& local, const ColumnValues& remote)>;

    ConflictDiff(SyncedTables& tables, SettlesDifference settles, ReachesState reaches);

    // The differing fields in the table's column order, compared by their display texts, so
    // two values that display alike (1 and true in a boolean column, two date-times of the same
    // minute) are no difference. Reads nothing from the database.
    // Refusals: BusinessException "Type de fiche inconnu : résolution manuelle impossible." when
    // the entity type names no synchronised table; ValidationException when a payload value
    // cannot take its column's type.
    std::vector<FieldDiff> diff(const SyncConflict& conflict) const;
    // The same, of two versions read in stored forms.
    std::vector<FieldDiff> diff(const Table& table, const ColumnValues& local, const ColumnValues& remote) const;
    // Whether the two versions leave a person nothing to settle: no differing field (a state one
    // version alone reached is kept by its rule whichever version is applied). The refusals of
    // diff apply.
    bool nothingToSettle(const SyncConflict& conflict) const;

    // The conflict's table; BusinessException "Type de fiche inconnu : résolution manuelle
    // impossible." when its entity type names no synchronised table.
    Table& table(const SyncConflict& conflict) const;
    // This computer's and the other computer's versions, as read above.
    static nlohmann::ordered_json local(const SyncConflict& conflict);
    static nlohmann::ordered_json remote(const SyncConflict& conflict);

    // A conflict that is not recorded: this computer's version `local` and the other computer's
    // `remote` of the row `entityId` (texts as sync_conflicts keeps them), as a push the account
    // refused asks diff and nothingToSettle about it.
    static SyncConflict unrecorded(const QString& entityType, const QString& entityId, const QString& local,
                                   const QString& remote);

    // The display text of a value in its stored form: "—" for null, "Oui"/"Non" for a boolean,
    // "dd/MM/yyyy HH:mm" in local time for a date-time, "(fichier)" for bytes, else the value.
    static QString display(const TableColumn& column, const QVariant& value);
    // The columns never compared: id, version, created_at, updated_at, sync_status.
    static bool neverCompared(const QString& column);
    // A payload text of sync_conflicts as a JSON object; an empty object for anything else.
    static nlohmann::ordered_json decodedObject(const QString& text);

private:
    SyncedTables& m_tables;
    SettlesDifference m_settles;
    ReachesState m_reaches;
};
