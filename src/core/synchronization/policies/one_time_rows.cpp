/*
 * Tells whether two versions of a row under one id are the same event, and can put the account's
 * version in place of the local one. madeTwice compares the two versions column by column and lets
 * only circumstances differ. takeAccountCopy does the writing: it runs its refusal tests first and
 * returns false before its single INSERT, so a refusal leaves the row as it was. Both find the
 * table through the SyncApplier and answer false for an entity type it has no table for.
 */
#include "core/synchronization/policies/one_time_rows.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/table.h"
#include "core/synchronization/conflict_resolver.h"
#include "core/synchronization/rules/ledger_totals.h"
#include "core/synchronization/sync_applier.h"

#include <QStringList>

namespace one_time_rows {

// The length is tested first, so at(14) never reads past the end. Index 14 follows two groups of 8
// and 4 digits and their two hyphens; an id written without hyphens has 32 characters and gives
// false.
bool isDerivedId(const QString& id)
{
    // xxxxxxxx-xxxx-Vxxx-…: the version digit of a name-based id is 5.
    return id.size() == 36 && id.at(14) == u'5';
}

bool isCircumstance(const QString& column, bool dateTime)
{
    // Date-times are recognised by their type, whatever their name; the rest goes by name, so
    // "created_by" and "return_number" pass while "quantity" does not.
    return dateTime || column.endsWith(QLatin1String("_by")) || column.endsWith(QLatin1String("_number"))
        || column == QLatin1String("user_id") || column == QLatin1String("cash_session_id")
        || column == QLatin1String("notes");
}

bool madeTwice(AppDatabase& database, SyncApplier& applier, const QString& entityType, const QString& entityId,
               const QString& pushed, const QString& server)
{
    if (!isDerivedId(entityId))
        return false;
    const Table* table = applier.tableFor(entityType);
    if (!table)
        return false;
    SyncConflict conflict;
    conflict.entityType = entityType;
    conflict.entityId = entityId;
    conflict.localPayload = pushed;
    conflict.remotePayload = server;
    try {
        // The first column that is no circumstance ends the comparison. Versions differing in a
        // date-time and in "notes" give true, and so do versions with no difference; one more
        // difference in a quantity gives false.
        for (const FieldDiff& difference : ConflictResolver(database).diff(conflict)) {
            // A difference on a column the table does not declare cannot be classed, so it counts
            // as a real one.
            const TableColumn* column = table->columnBySqlName(difference.column);
            if (!column || !isCircumstance(column->name, column->type == ColumnType::DateTime))
                return false;
        }
    } catch (const std::exception&) {
        return false;  // a version that cannot be read is shown as it is
    }
    return true;
}

bool takeAccountCopy(AppDatabase& database, SyncApplier& applier, const QString& entityType, const QString& entityId,
                     qint64 version, const nlohmann::ordered_json& payload)
{
    const Table* table = applier.tableFor(entityType);
    if (!table)
        return false;
    const QString name = table->actualTableName();
    // A replacement removes the row without running what follows a removal.
    if (!database.customSelect(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? "
                                              "AND sql LIKE '%AFTER DELETE%' LIMIT 1"),
                               { name })
             .empty())
        return false;
    // A payload that cannot be converted throws from here to the caller, before anything is
    // written.
    ColumnValues values = applier.sqlValues(*table, payload);
    // The totals the row counts in, before and after (a refund in another till session).
    LedgerTotalsToRecount totals;
    // The old values must be read now: the INSERT OR REPLACE below removes the row that holds
    // them.
    const SqlRows stored = database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(name), { entityId });
    if (!stored.empty()) {
        ColumnValues before;
        for (const TableColumn& column : table->columns())
            before.emplace_back(column.name, stored.front().value(column.name));
        totals.note(name, entityId, before);
    }
    totals.note(name, entityId, values);
    QStringList columns;
    QStringList marks;
    SqlParams params;
    for (auto& [column, value] : values) {
        // These three are bound after the loop from entityId, "synced" and `version`; what the
        // payload says of them is ignored.
        if (column == u"id" || column == u"sync_status" || column == u"version")
            continue;
        const TableColumn* declared = table->columnBySqlName(column);
        const std::string& referenced = declared->declaration->references;
        // A null reference needs no parent row. A missing parent ends the method here, still
        // before the write.
        if (!referenced.empty() && !value.isNull()
            && database.customSelect(QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ?").arg(QString::fromStdString(referenced)),
                                     { value })
                   .empty())
            return false;
        columns << u'"' + column + u'"';
        marks << QStringLiteral("?");
        params << SyncApplier::variableFor(value);
    }
    columns << QStringLiteral("\"id\"") << QStringLiteral("\"sync_status\"") << QStringLiteral("\"version\"");
    marks << QStringLiteral("?") << QStringLiteral("?") << QStringLiteral("?");
    params << entityId << QStringLiteral("synced") << version;
    // The old row is deleted, not updated: a column left out of this list takes its schema
    // default, not its former value.
    database.customStatement(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
                                 .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             params);
    // Recounted after the write, so that the sums are taken over the new row.
    totals.recount(database);
    return true;
}

} // namespace one_time_rows
