/*
 * Writes a page of pulled changes in one transaction, each in a nested one, so that a failing
 * change is undone alone. Control goes from apply to _applyChange, which sorts failures into
 * waiting, handed back or recorded, and to _applyOne, which asks the rules and then inserts or
 * updates. Rules that write rows themselves come back through writeRow or writeCopy, which share
 * _writeWhole. The shared state is the table lookup, the rules, two schema caches and a pointer to
 * the caller's list, set only while apply runs.
 */
#include "core/synchronization/sync_applier.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_json.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/conflict_records.h"
#include "core/synchronization/rules/apply_refusal.h"
#include "core/synchronization/rules/pulled_rules.h"
#include "core/utils/ids.h"
#include "core/utils/json_fields.h"

#include <algorithm>

namespace {

// A line of the report's errors: the change, then why it was not written.
QString errorLine(const RemoteChange& change, const QString& reason)
{
    return change.entityType + u' ' + change.entityId + QStringLiteral(" : ") + reason;
}

bool isNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

// Sets `name` to `value`, in its column's place when the values do not hold it yet.
void assign(ColumnValues& values, const Table& table, const QString& name, const QVariant& value)
{
    // The insertion below relies on the values already being in column order. With columns id,
    // name, version and values name, version, setting id stops at the first column and inserts at
    // the front.
    for (auto& [column, current] : values) {
        if (column == name) {
            current = value;
            return;
        }
    }
    const std::vector<TableColumn>& columns = table.columns();
    auto position = values.begin();
    for (const TableColumn& column : columns) {
        if (column.name == name)
            break;
        if (position != values.end() && position->first == column.name)
            ++position;
    }
    values.insert(position, { name, value });
}

// Errors after which SQLite may have rolled the whole transaction back (or the file is not
// usable): the page cannot go on as if only one change had failed.
bool endsThePage(const DatabaseError& error)
{
    // The low byte is SQLite's primary code: the extended code 266 (a failed read) gives 10 and
    // ends the page, while 2067 (a unique key) gives 19 and concerns its own change only.
    switch (error.extendedCode() & 0xff) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
    case 7:   // SQLITE_NOMEM
    case 9:   // SQLITE_INTERRUPT
    case 10:  // SQLITE_IOERR
    case 11:  // SQLITE_CORRUPT
    case 13:  // SQLITE_FULL
    case 26:  // SQLITE_NOTADB
        return true;
    default:
        return false;
    }
}

} // namespace

SyncApplier::SyncApplier(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_tables(database)
    , m_rules(database, m_tables, clock)
{
}

ApplyReport SyncApplier::apply(const std::vector<RemoteChange>& changes, bool force,
                               const std::vector<nlohmann::ordered_json>& unreadable,
                               std::vector<RemoteChange>* awaitingLinks)
{
    ApplyReport report;
    if (changes.empty() && unreadable.empty())
        return report;
    m_awaitingLinks = awaitingLinks;
    // Clears the member on every way out, an exception included, so that no later call pushes into
    // a list its caller has already destroyed.
    struct Forget {
        std::vector<RemoteChange>*& awaiting;
        ~Forget() { awaiting = nullptr; }
    } forget { m_awaitingLinks };
    m_database.transaction([&] {
        PulledPage page { .tables = m_tables, .rows = *this, .changes = changes, .force = force };
        // An unreadable element has no table, so its conflict holds only the reason on the local
        // side and the raw element on the other.
        for (const nlohmann::ordered_json& element : unreadable) {
            RemoteChange change { jsonText(element, "entity_type").value_or(QString()),
                                  jsonText(element, "entity_id").value_or(QString()), 0, element };
            const QString message = tr(QStringLiteral("Modification illisible."));
            report.errors.append(errorLine(change, message));
            _recordConflict(nullptr, change, ApplyRefusal { message, {}, {} });
        }
        m_rules.preparePage(page);
        // A document that breaks a rule here is refused whole before any of its rows is written.
        std::vector<bool> refused(changes.size(), false);
        // The lead's conflict is recorded first because each member's conflict names it by id.
        // Only the lead can add an error line; the members are recorded without one, and none of
        // these changes reaches _applyChange.
        for (const RefusedDocument& document : page.refused) {
            const RemoteChange& lead = changes[document.lead];
            refused[document.lead] = true;
            if (_recordConflict(tableFor(lead.entityType), lead, ApplyRefusal { document.reason, {}, {} }))
                report.errors.append(errorLine(lead, document.reason));
            // _recordConflict says only whether there is something to tell, so the id is read back
            // here. With no open conflict found, the id is empty and the members carry no
            // "_depends_on".
            const SqlRows conflict = m_database.customSelect(
                QStringLiteral("SELECT id FROM sync_conflicts WHERE entity_type = ? AND entity_id = ? AND resolution_status = "
                               "'open' ORDER BY rowid DESC LIMIT 1"),
                { lead.entityType, lead.entityId });
            const QString leadConflict = conflict.empty() ? QString() : conflict.front().at(0).toString();
            for (const size_t member : document.members) {
                refused[member] = true;
                _recordConflict(tableFor(changes[member].entityType), changes[member],
                                ApplyRefusal { document.reason, {}, leadConflict });
            }
        }
        std::vector<const RemoteChange*> waiting;
        for (size_t i = 0; i < changes.size(); ++i) {
            if (!refused[i])
                _applyChange(page, changes[i], /*lastTry=*/false, report, waiting);
        }
        // Changes whose linked row was still to come: again while some of them get written.
        while (!waiting.empty()) {
            std::vector<const RemoteChange*> still;
            for (const RemoteChange* change : waiting)
                _applyChange(page, *change, /*lastTry=*/false, report, still);
            if (still.size() == waiting.size()) {
                // Stays empty: on the last try a missing link is handed to the caller's list or
                // recorded, not queued again.
                std::vector<const RemoteChange*> none;
                for (const RemoteChange* change : still)
                    _applyChange(page, *change, /*lastTry=*/true, report, none);
                break;
            }
            waiting = std::move(still);
        }
        // Still inside the transaction, so what the rules write at the end commits with the rows
        // or is rolled back with them.
        m_rules.finishPage(page);
    });
    // The connection announces every table the page wrote once the commit is done.
    return report;
}

void SyncApplier::_applyChange(PulledPage& page, const RemoteChange& change, bool lastTry, ApplyReport& report,
                               std::vector<const RemoteChange*>& waiting)
{
    Table* table = tableFor(change.entityType);
    if (!table) {
        ++report.skipped;
        return;
    }
    try {
        // Its own savepoint: a refused change leaves nothing of itself behind.
        PulledRow row { .table = *table, .change = change };
        // The savepoint closes before any conflict is recorded: a record made inside it would
        // vanish with the refused change. Afterwards only row.kept may be read, as row.stored and
        // row.changed point at locals of _applyOne.
        const Outcome outcome = m_database.transaction([&] { return _applyOne(page, row); });
        if (row.kept) {
            // Written, and a conflict beside it until the person settles the breach.
            ApplyRefusal refusal { row.kept->message(), row.kept->holderId(), {} };
            refusal.rowKept = true;
            if (_recordConflict(table, change, refusal))
                report.errors.append(errorLine(change, refusal.message));
        }
        switch (outcome) {
        case Outcome::inserted:
            ++report.inserted;
            break;
        case Outcome::updated:
            ++report.updated;
            break;
        case Outcome::skipped:
            ++report.skipped;
            break;
        }
    } catch (const std::exception& failure) {
        // Rethrown through the page's transaction, so nothing of the page stays and no report is
        // returned. This test comes first, before the failure can be taken for a refusal of one
        // change.
        if (const auto* database = dynamic_cast<const DatabaseError*>(&failure); database && endsThePage(*database))
            throw;
        if (!lastTry && isMissingLink(failure)) {
            waiting.push_back(&change);
            return;
        }
        // Reached on the last try: the caller keeps a copy of the change, and no conflict is
        // recorded for it.
        if (m_awaitingLinks && isMissingLink(failure)) {
            m_awaitingLinks->push_back(change);
            ++report.skipped;
            return;
        }
        // The row of the try block is gone here, so the payload is converted again for refusalOf.
        // The values stay empty when that conversion is what failed.
        ColumnValues values;
        try {
            values = sqlValues(*table, change.payload);
        } catch (const std::exception&) {
            // The conversion itself failed: the refusal's own text says why.
        }
        const ApplyRefusal refusal = refusalOf(m_database, *table, values, change.entityId, failure);
        // A repeated refusal with nothing new to read counts as skipped and adds no error line.
        if (_recordConflict(table, change, refusal))
            report.errors.append(errorLine(change, refusal.message));
        else
            ++report.skipped;
    }
}

SyncApplier::Outcome SyncApplier::_applyOne(PulledPage& page, PulledRow& row)
{
    Table& table = row.table;
    const RemoteChange& change = row.change;
    row.values = sqlValues(table, change.payload);
    ColumnValues& values = row.values;
    // The id of the change and the status "synced" replace whatever the payload holds. The status
    // is compared like the other columns below, so a row equal in all else but stored under
    // another status is still updated, in that column alone.
    assign(values, table, QStringLiteral("id"), change.entityId);
    assign(values, table, QStringLiteral("sync_status"), QStringLiteral("synced"));

    const SqlRows local = m_database.customSelect(
        QStringLiteral("SELECT * FROM \"%1\" WHERE \"id\" = ?").arg(table.actualTableName()), { change.entityId });
    row.stored = local.empty() ? nullptr : &local.front();
    // The rules get the whole row before anything is written, and `values` refers to row.values,
    // so what they alter there is what gets written. No version is compared in this function:
    // page.force and the change reach the rules through this call. A rule answering "done" is
    // counted as an update.
    switch (m_rules.beforeWrite(page, row)) {
    case RowStep::skip:
        return Outcome::skipped;
    case RowStep::done:
        return Outcome::updated;
    case RowStep::write:
        break;
    }

    if (!row.stored) {
        SqlParams params;
        params.reserve(static_cast<qsizetype>(values.size()));
        for (const auto& [name, value] : values)
            params.append(variableFor(value));
        // The row and what the rules write after it (a movement's balance) together, or neither:
        // all in the change's savepoint.
        m_database.customStatement(table.insertSql(values, false), params);
        m_rules.afterWrite(page, row);
        return Outcome::inserted;
    }

    ColumnValues changed;
    for (const auto& [name, value] : values) {
        if (name == u"id")
            continue;
        // The lookup is used unchecked, so each name in the values, including one added by a rule,
        // has to be a column of this table.
        const TableColumn* column = table.columnBySqlName(name);
        if (!sameValue(*column, row.stored->value(name), value))
            changed.emplace_back(name, value);
    }
    if (changed.empty())
        return Outcome::skipped;
    SqlParams params;
    params.reserve(static_cast<qsizetype>(changed.size()) + 1);
    for (const auto& [name, value] : changed)
        params.append(variableFor(value));
    // The id goes last, since its placeholder is in the WHERE clause, after those of the columns
    // set.
    params.append(change.entityId);
    m_database.customStatement(table.updateSql(changed, QStringLiteral("\"id\" = ?")), params);
    row.changed = &changed;
    m_rules.afterWrite(page, row);
    return Outcome::updated;
}

bool SyncApplier::writeRow(PulledPage& page, const SyncRule& writer, const QString& entityType, const QString& entityId,
                           ColumnValues values)
{
    Table* table = tableFor(entityType);
    if (!table)
        return false;
    // This change stands in for a pulled one: the version comes from the values, and the payload
    // is an empty object, which is also what a conflict recorded beside the row will show as the
    // remote side.
    const RemoteChange change { .entityType = entityType,
                                .entityId = entityId,
                                .version = valueIn(values, QStringLiteral("version")).toLongLong(),
                                .payload = nlohmann::ordered_json::object() };
    return _writeWhole(page, writer, *table, change, std::move(values), /*checkReferences=*/false);
}

bool SyncApplier::writeCopy(const SyncRule& writer, const RemoteChange& copy, ColumnValues values)
{
    Table* table = tableFor(copy.entityType);
    if (!table)
        return false;
    const std::vector<RemoteChange> changes { copy };
    PulledPage page { .tables = m_tables, .rows = *this, .changes = changes, .force = true };
    if (!_writeWhole(page, writer, *table, changes.front(), std::move(values), /*checkReferences=*/true))
        return false;
    // Only a written copy gets here, so a refused one starts none of the closing work.
    m_rules.finishWrite(page, *table, writer);
    return true;
}

// Every refusal comes before the statement, so false means the table is untouched. The order after
// that matters too: read the old row, replace it, then show both to the rules.
bool SyncApplier::_writeWhole(PulledPage& page, const SyncRule& writer, Table& table, const RemoteChange& change,
                              ColumnValues values, bool checkReferences)
{
    const QString name = table.actualTableName();
    // A replacement removes the row here without running what follows a removal.
    if (keepsOnRemoval(name))
        return false;
    // In column order, the id the row's own.
    ColumnValues ordered;
    ordered.reserve(values.size() + 1);
    // Names that are not columns are dropped. A column not given is left out of the statement and
    // takes its default even if the stored row held a value, because a replacement builds the row
    // anew.
    for (const TableColumn& column : table.columns()) {
        if (column.name == u"id") {
            ordered.emplace_back(column.name, change.entityId);
            continue;
        }
        const auto given = std::find_if(values.begin(), values.end(), [&](const auto& entry) { return entry.first == column.name; });
        if (given != values.end())
            ordered.emplace_back(column.name, std::move(given->second));
    }
    // A replacement would remove another row that holds one of the row's keys.
    for (const UniqueKey& key : uniqueKeysOf(name)) {
        if (!keyHolder(m_database, table, key.columns, ordered, change.entityId, key.where).isEmpty())
            return false;
    }
    QStringList columns;
    QStringList marks;
    SqlParams params;
    for (const auto& [column, value] : ordered) {
        // A null reference passes. The others are looked up by hand because a check that waits for
        // the end of the transaction would fail there, too late to return false.
        if (checkReferences && !isNull(value)) {
            const std::string& referenced = table.columnBySqlName(column)->declaration->references;
            if (!referenced.empty()
                && m_database
                       .customSelect(QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ?").arg(QString::fromStdString(referenced)),
                                     { value })
                       .empty())
                return false;
        }
        columns << u'"' + column + u'"';
        marks << QStringLiteral("?");
        params << variableFor(value);
    }
    // Read before the replacement, which destroys the old row; afterWrite needs it to tell a new
    // row from a replaced one.
    const SqlRows stored =
        m_database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE \"id\" = ?").arg(name), { change.entityId });
    // A replacement runs the rules of an insert, none of an update or a removal.
    m_database.customStatement(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                               params);
    PulledRow row { .table = table, .change = change, .values = std::move(ordered) };
    row.stored = stored.empty() ? nullptr : &stored.front();
    row.writtenBy = &writer;
    m_rules.afterWrite(page, row);
    if (row.kept) {
        // No report exists on this path, so whether the conflict is news is not passed on.
        ApplyRefusal refusal { row.kept->message(), row.kept->holderId(), {} };
        refusal.rowKept = true;
        _recordConflict(&table, change, refusal);
    }
    return true;
}

bool SyncApplier::keepsOnRemoval(const QString& table)
{
    // The answer is kept as long as the applier lives, so a trigger created after the first
    // question goes unnoticed.
    auto found = m_keepsOnRemoval.find(table);
    if (found == m_keepsOnRemoval.end())
        found = m_keepsOnRemoval.insert(
            table, !m_database
                        .customSelect(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? "
                                                     "AND sql LIKE '%AFTER DELETE%' LIMIT 1"),
                                      { table })
                        .empty());
    return found.value();
}

const std::vector<UniqueKey>& SyncApplier::uniqueKeysOf(const QString& table)
{
    auto found = m_uniqueKeys.find(table);
    if (found == m_uniqueKeys.end())
        found = m_uniqueKeys.insert(table, uniqueKeys(m_database, table));
    // The reference points into the hash, and a later insertion may move its contents: finish with
    // it before asking for another table.
    return found.value();
}

bool SyncApplier::_recordConflict(Table* table, const RemoteChange& change, const ApplyRefusal& refusal)
{
    // The local side starts as an empty object and stays so when no row is found; the underscore
    // keys are then added beside the row's own columns. For a unique key held by row B, a refused
    // change to row A stores B's columns with "_holder_id" B, while the conflict itself is filed
    // under A.
    nlohmann::ordered_json local = nlohmann::ordered_json::object();
    if (table) {
        // A unique key: this computer's version is the row that holds it.
        const QString localId = refusal.holderId.isEmpty() ? change.entityId : refusal.holderId;
        const SqlRows rows = m_database.customSelect(
            QStringLiteral("SELECT * FROM \"%1\" WHERE \"id\" = ?").arg(table->actualTableName()), { localId });
        if (!rows.empty())
            local = storedRowJson(rows.front());
    }
    local["_error"] = refusal.message.toStdString();
    if (!refusal.holderId.isEmpty())
        local["_holder_id"] = refusal.holderId.toStdString();
    if (!refusal.dependsOn.isEmpty())
        local["_depends_on"] = refusal.dependsOn.toStdString();
    if (refusal.rowKept)
        local[keptRowKey] = true;
    // Invalid UTF-8 is replaced rather than thrown on. An exception here would often leave from
    // the handler of a refused change, and so undo the whole page.
    const QString localText = QString::fromStdString(local.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    const QString remoteText =
        QString::fromStdString(change.payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // A later refusal of a row whose conflict is open: one conflict, holding the latest.
    return conflict_records::record(m_database, m_tables, change.entityType, change.entityId, localText, remoteText, m_clock.now())
        .told;
}
