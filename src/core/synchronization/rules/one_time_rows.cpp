#include "core/synchronization/rules/one_time_rows.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/table.h"
#include "core/synchronization/conflict_resolver.h"
#include "core/synchronization/rules/apply_refusal.h"
#include "core/synchronization/rules/ledger_totals.h"
#include "core/synchronization/sync_applier.h"

#include <QStringList>

namespace {

// Whether `id` is derived (a name-based id, the same on every computer), not drawn at random.
bool isDerivedId(const QString& id)
{
    // xxxxxxxx-xxxx-Vxxx-…: the version digit of a name-based id is 5.
    return id.size() == 36 && id.at(14) == u'5';
}

// Whether `column` only says when, where or by whom a row was written (`dateTime`: its type is a
// date-time). A payment's reference is one: a cancellation's names the document by this
// computer's own number (« Annulation DEP-… »). A removal is none: the row removed on one
// computer and live on the other is two events.
bool isCircumstance(const QString& column, bool dateTime)
{
    if (column == QLatin1String("deleted_at"))
        return false;
    return dateTime || column.endsWith(QLatin1String("_by")) || column.endsWith(QLatin1String("_number"))
        || column == QLatin1String("user_id") || column == QLatin1String("cash_session_id")
        || column == QLatin1String("notes") || column == QLatin1String("transaction_reference");
}

QString idIn(const nlohmann::ordered_json& payload)
{
    const auto id = payload.is_object() ? payload.find("id") : payload.end();
    return id != payload.end() && id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString();
}

} // namespace

OneTimeRows::OneTimeRows(AppDatabase& database)
    : m_database(database)
{
}

bool OneTimeRows::settlesPush(SyncApplier& applier, const QString& entityType, const nlohmann::ordered_json& pushed,
                              const nlohmann::ordered_json& server) const
{
    return madeTwice(applier, entityType, idIn(pushed), pushed, server);
}

bool OneTimeRows::madeTwice(SyncApplier& applier, const QString& entityType, const QString& entityId,
                            const nlohmann::ordered_json& pushed, const nlohmann::ordered_json& server) const
{
    if (!isDerivedId(entityId))
        return false;
    const Table* table = applier.tableFor(entityType);
    if (!table)
        return false;
    const SyncConflict conflict = ConflictResolver::unrecorded(entityType, entityId, QString::fromStdString(pushed.dump()),
                                                               QString::fromStdString(server.dump()));
    try {
        for (const FieldDiff& difference : ConflictResolver(m_database).diff(conflict)) {
            const TableColumn* column = table->columnBySqlName(difference.column);
            if (!column || !isCircumstance(column->name, column->type == ColumnType::DateTime))
                return false;
        }
    } catch (const std::exception&) {
        return false;  // a version that cannot be read is shown as it is
    }
    return true;
}

const std::vector<UniqueKey>& OneTimeRows::uniqueKeys(const QString& table)
{
    auto found = m_keys.find(table);
    if (found == m_keys.end())
        found = m_keys.insert(table, ::uniqueKeys(m_database, table));
    return found.value();
}

bool OneTimeRows::takeAccountCopy(SyncApplier& applier, const RemoteChange& copy)
{
    const QString& entityId = copy.entityId;
    const Table* table = applier.tableFor(copy.entityType);
    if (!table)
        return false;
    const QString name = table->actualTableName();
    // A replacement removes the row without running what follows a removal.
    if (!m_database.customSelect(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? "
                                                "AND sql LIKE '%AFTER DELETE%' LIMIT 1"),
                                 { name })
             .empty())
        return false;
    ColumnValues values = applier.sqlValues(*table, copy.payload);
    // A replacement would remove another row that holds one of the copy's keys.
    for (const UniqueKey& key : uniqueKeys(name)) {
        if (!keyHolder(m_database, *table, key.columns, values, entityId, key.where).isEmpty())
            return false;
    }
    // The totals the row counts in, before and after (a refund in another till session).
    LedgerTotalsToRecount totals;
    const SqlRows stored = m_database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(name), { entityId });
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
        if (column == u"id" || column == u"sync_status" || column == u"version")
            continue;
        const TableColumn* declared = table->columnBySqlName(column);
        const std::string& referenced = declared->declaration->references;
        if (!referenced.empty() && !value.isNull()
            && m_database
                   .customSelect(QStringLiteral("SELECT 1 FROM \"%1\" WHERE id = ?").arg(QString::fromStdString(referenced)),
                                 { value })
                   .empty())
            return false;
        columns << u'"' + column + u'"';
        marks << QStringLiteral("?");
        params << SyncApplier::variableFor(value);
    }
    columns << QStringLiteral("\"id\"") << QStringLiteral("\"sync_status\"") << QStringLiteral("\"version\"");
    marks << QStringLiteral("?") << QStringLiteral("?") << QStringLiteral("?");
    params << entityId << QStringLiteral("synced") << copy.version;
    m_database.customStatement(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                               params);
    totals.recount(m_database);
    return true;
}
