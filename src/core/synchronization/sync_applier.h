#pragma once

// Writes the changes pulled from the account server into the synchronised tables.
//
// Design notes
//   - Generic: the applier names no table. The entity name leads to a table (tableFor), the
//     payload's keys are matched to that table's columns ignoring case and underscores, and each
//     value is converted by the column's declared type (sqlValues). The conflict resolver uses
//     the same three helpers, so both read payloads alike.
//   - One page, one transaction: apply runs the whole page in one transaction under
//     "PRAGMA defer_foreign_keys = ON", so the rows of a page may arrive in any order and their
//     references are checked at the commit. A commit refused (a reference still unresolved)
//     rolls the page back as a whole, conflicts recorded for it included, and apply throws: the
//     caller keeps its cursor and asks for the page again.
//   - A change that cannot be written does not stop the page: its own writes are undone, the
//     failure becomes an error text of the report and an "open" row of `sync_conflicts` that
//     keeps both versions (_recordConflict), and the next change goes on.
//   - Versions decide (_applyOne): a change that is not forced, carries a version and is not
//     above the local row's is skipped; otherwise only the columns that differ from the stored
//     ones are written (_same), and a change that alters nothing is skipped. Date-times are
//     compared as instants: the same moment written at another offset is no difference, so an
//     echoed stock movement never touches its immutable columns.
//   - Stock balances never travel: a stock movement inserted here adds its quantity to its
//     balance row once (_applyStock); an update of a known movement never does.
//   - Watched queries re-run once, after the commit: the connection announces every table the
//     page wrote when the transaction ends, and nothing when it is rolled back.
//
// Cost per change: one SELECT and at most one INSERT or UPDATE (plus the balance upsert of a new
// movement); statement texts and the table map are built once and reused.

#include "core/database/sql_value.h"
#include "core/synchronization/apply_report.h"
#include "core/synchronization/remote_change.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class AppDatabase;
class Table;
struct TableColumn;

class SyncApplier final
{
public:
    explicit SyncApplier(AppDatabase& database, SystemClock clock = {});

    // Applies the page in one transaction (nothing at all for an empty page). With `force`, a
    // change overwrites the local row whatever the versions say (the server's copies after a
    // push conflict). Changes of no synchronised table are skipped. Throws the database's error
    // when the page cannot commit, and ValidationException for a payload of an unknown shape;
    // the database is then as it was before the call.
    ApplyReport apply(const std::vector<RemoteChange>& changes, bool force = false);

    // The synchronised table of an entity name: the name followed by "s", by "es", with a final
    // "y" turned into "ies", or the name itself, the first that names a table having `id`,
    // `version` and `sync_status` and not kept on this computer only; nullptr when none does.
    Table* tableFor(const QString& entityName);

    // The payload's values for the table's columns, in the table's column order, each in its
    // stored form (date-times as stored text, booleans as 1 and 0, bytes as bytes). A column the
    // payload does not mention is absent; a key that matches no column is ignored. Throws
    // ValidationException naming the column for a value its type cannot take (a text that is
    // no ISO-8601 date-time, no integer).
    ColumnValues sqlValues(const Table& table, const nlohmann::ordered_json& payload) const;

    // The value as a bound parameter: null, integer (bool as 1 or 0), real, text, blob; a list
    // of numbers as a blob of those bytes; anything else as its text form.
    static QVariant variableFor(const QVariant& value);

private:
    enum class Outcome { inserted, updated, skipped };

    Outcome _applyOne(Table& table, const RemoteChange& change, bool force);
    // Whether a stored value and a new value (stored forms) are the same for the column.
    static bool _same(const TableColumn& column, const QVariant& stored, const QVariant& value);
    // Adds a newly inserted movement's quantity in minus quantity out to its balance row.
    void _applyStock(const ColumnValues& values);
    // Keeps the local row (or nothing) and the change's payload as an open conflict.
    void _recordConflict(Table* table, const RemoteChange& change, const QString& message);

    void buildTables();
    const std::vector<QString>& normalizedColumns(const Table& table) const;

    AppDatabase& m_database;
    SystemClock m_clock;
    bool m_tablesBuilt = false;
    QHash<QString, Table*> m_tables;        // SQL name → table, every table of the database
    QHash<QString, Table*> m_byEntityName;  // entity name → its table (nullptr: none), as found
    // Column names without "_", lower-cased, in column order; per table, built on first use.
    mutable QHash<const Table*, std::vector<QString>> m_normalizedColumns;
};
