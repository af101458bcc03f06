#pragma once

// Writes the changes pulled from the account server into the synchronised tables.
//
// Design notes
//   - Generic: the applier names no table. The entity name leads to a table and the payload to
//     that table's values in stored forms through the synchronised tables' lookup
//     (synced_tables.h), which the rules, the conflict resolver and the screens read alike.
//   - One page, one transaction, one savepoint per change: each change is written in a savepoint
//     of its own with its references checked as it is written, so a change that cannot be
//     written is undone alone and never keeps the page (and its cursor) from committing. A
//     change refused for a reference not yet here waits for the end of the page and is tried
//     again while the others make progress, so the rows of a page may come in any order.
//   - A change that cannot be written becomes an error text of the report and an "open" row of
//     `sync_conflicts` that keeps both versions and the French reason (apply_refusal.h). A
//     change that needs a refused row becomes a conflict naming it ("_depends_on"), which the
//     resolution of that row writes again. Only a failure of the file itself (busy, full,
//     corrupt…) ends the page, rolled back whole.
//   - The rules of the synchronisation (rules/sync_rules.h: merges, take-backs, the kitchen's
//     tickets, the service rules, the stored totals) are asked in their one order around each
//     page and each row; the applier names none of them. A rule whose breach keeps the row (a
//     second open session of one cashier) writes the change and records the conflict beside it.
//   - Values meet the bounds of typed ones before they are converted (synced_tables.h): outside
//     them, "Valeur hors limites : {champ}.".
//   - Versions decide (_applyOne): a change that is not forced, carries a version and is not
//     above the local row's is skipped; otherwise only the columns that differ from the stored
//     ones are written (sameValue), and a change that alters nothing is skipped. Date-times are
//     compared as instants: the same moment written at another offset is no difference, so an
//     echoed stock movement never touches its immutable columns.
//   - Stock balances never travel: a stock movement written here moves its balance once, by the
//     registry's rule of the stock balances (rules/stock_balances.h), in the change's savepoint.
//   - A rule that writes a row itself writes it here (writeRow, writeCopy): whole, a new row or
//     in place of the one here, then seen by the row hooks of the rules after it, as a pulled row.
//   - Watched queries re-run once, after the commit: the connection announces every table the
//     page wrote when the transaction ends, and nothing when it is rolled back.
//
// Cost per change: one SELECT and at most one INSERT or UPDATE (plus what the rules write after
// it: the balance upsert of a new movement); statement texts and the table map are built once and
// reused.

#include "core/database/sql_value.h"
#include "core/synchronization/apply_report.h"
#include "core/synchronization/remote_change.h"
#include "core/synchronization/row_writer.h"
#include "core/synchronization/rules/apply_refusal.h"
#include "core/synchronization/rules/sync_rules.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class AppDatabase;
class Table;
struct ApplyRefusal;
struct TableColumn;

class SyncApplier final : public RowWriter
{
public:
    explicit SyncApplier(AppDatabase& database, SystemClock clock = {});

    // Applies the page in one transaction (nothing at all for an empty page). With `force`, a
    // change overwrites the local row whatever the versions say (the server's copies after a
    // push conflict). Changes of no synchronised table are skipped. `unreadable` are the page's
    // elements that could not be read as a change: each becomes a conflict "Modification
    // illisible.". Throws the database's error only when the file itself fails (the page is then
    // rolled back whole).
    // With `awaitingLinks`, a change whose linked row is still absent once the page is done is
    // put there in place of a conflict (a copy the pull of the same run may bring the row of).
    ApplyReport apply(const std::vector<RemoteChange>& changes, bool force = false,
                      const std::vector<nlohmann::ordered_json>& unreadable = {},
                      std::vector<RemoteChange>* awaitingLinks = nullptr);

    // The lookup of tables and payloads the applier reads with (synced_tables.h), and its
    // questions as the applier's own.
    SyncedTables& tables() { return m_tables; }
    Table* tableFor(const QString& entityName) { return m_tables.tableFor(entityName); }
    ColumnValues sqlValues(const Table& table, const nlohmann::ordered_json& payload) const
    {
        return m_tables.sqlValues(table, payload);
    }
    ColumnValues pulledValues(const RemoteChange& change) { return m_tables.pulledValues(change); }

    // The rules asked around every page and row, also by the push and the conflict resolver.
    SyncRules& rules() { return m_rules; }

    // The one way a rule writes a row itself (a take-back's movement, a received line that
    // follows the account's product), in the page it works in: `values` (stored forms; a column
    // not given takes its default) become the whole row `entityId` of the entity's table, a new
    // row or in place of the one here, and the row hooks of the rules after `writer` then see it
    // as a row written (the service rules, the bookings, the stored totals, the stock balances,
    // the shortfall notices); a rule's breach that keeps the row is recorded beside it. A row in
    // place of another keeps the rules of a new row (its checks, its references, what an insert
    // sets off) and steps over those of an update and a removal: a stock movement is never
    // updated in what it moved. Returns false, writing nothing, when the whole row would take
    // away what the table keeps: a table whose removals keep something up to date (a search
    // index), or another row here that holds one of the row's unique keys. Throws the
    // database's error as a pulled row's write does (a row it names not here yet).
    bool writeRow(PulledPage& page, const SyncRule& writer, const QString& entityType, const QString& entityId,
                  ColumnValues values) override;
    // The same for the account's copy of a push `writer` settled (SyncRule::takeAccountCopy),
    // outside any page and in the push's transaction, whose references wait for its end: the
    // copy also returns false, writing nothing, when it names a row not here. Written, it is a
    // page of its own one row, ended by the page hooks of the rules that saw it (its stored
    // totals recounted).
    bool writeCopy(const SyncRule& writer, const RemoteChange& copy, ColumnValues values) override;

    static QVariant variableFor(const QVariant& value) { return SyncedTables::variableFor(value); }
    static bool sameValue(const TableColumn& column, const QVariant& stored, const QVariant& value)
    {
        return SyncedTables::sameValue(column, stored, value);
    }

private:
    enum class Outcome { inserted, updated, skipped };

    // One change in its savepoint, counted in the report or recorded as a conflict. A change
    // refused for a missing link is put in `waiting` instead, unless this is its last try.
    void _applyChange(PulledPage& page, const RemoteChange& change, bool lastTry, ApplyReport& report,
                      std::vector<const RemoteChange*>& waiting);
    Outcome _applyOne(PulledPage& page, PulledRow& row);
    bool _writeWhole(PulledPage& page, const SyncRule& writer, Table& table, const RemoteChange& change, ColumnValues values,
                     bool checkReferences);
    // Whether a replacement would lose what the table keeps on a removal (an AFTER DELETE
    // trigger), read once per table.
    bool keepsOnRemoval(const QString& table);
    // The unique keys of a table, read from the schema once.
    const std::vector<UniqueKey>& uniqueKeysOf(const QString& table);
    // Keeps the local row (the key's holder for a unique key; or nothing) and the change's
    // payload as an open conflict with the reason. A row refused again while its conflict is
    // open updates that conflict instead (conflict_records.h): false, unless the person has
    // something new to read.
    bool _recordConflict(Table* table, const RemoteChange& change, const ApplyRefusal& refusal);

    AppDatabase& m_database;
    SystemClock m_clock;
    SyncedTables m_tables;
    SyncRules m_rules;
    std::vector<RemoteChange>* m_awaitingLinks = nullptr;  // during apply(), when given
    QHash<QString, bool> m_keepsOnRemoval;            // per table, as read
    QHash<QString, std::vector<UniqueKey>> m_uniqueKeys;  // per table, as read
};
