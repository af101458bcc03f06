#include "core/synchronization/conflict_records.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/table.h"
#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/synced_tables.h"
#include "core/synchronization/rules/pulled_rules.h"
#include "core/utils/ids.h"

#include <optional>

namespace {

QString textOf(const nlohmann::ordered_json& json)
{
    return QString::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString normalizedKey(const std::string& name)
{
    QString key;
    for (const QChar c : QString::fromStdString(name)) {
        if (c != u'_')
            key.append(c.toLower());
    }
    return key;
}

// The key of `payload` that names `column` (case and underscores aside); none when it holds none.
std::optional<std::string> keyOf(const nlohmann::ordered_json& payload, const QString& column)
{
    const QString wanted = normalizedKey(column.toStdString());
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        if (!it.key().empty() && it.key().front() != '_' && normalizedKey(it.key()) == wanted)
            return it.key();
    }
    return std::nullopt;
}

// What an open conflict is, for a new refusal of its row.
enum class Kind {
    disagreement,  // a push the account refused, or a change refused here: the two versions differ
    keptPair,      // a row written beside one it clashes with
    notice,        // a sentence about a row both computers hold alike
};

Kind kindOf(const nlohmann::ordered_json& local, const nlohmann::ordered_json& remote)
{
    if (!local.contains("_error"))
        return Kind::disagreement;
    if (local.contains(keptRowKey))
        return Kind::keptPair;
    // The row's values without the keys its writer added ("_error", "_holder_id" …).
    const auto rowPart = [](nlohmann::ordered_json json) {
        for (auto it = json.begin(); it != json.end();) {
            if (!it.key().empty() && it.key().front() == '_')
                it = json.erase(it);
            else
                ++it;
        }
        return json;
    };
    return rowPart(local) == rowPart(remote) ? Kind::notice : Kind::disagreement;
}

} // namespace

namespace conflict_records {

Recorded record(AppDatabase& database, SyncedTables& tables, const QString& entityType, const QString& entityId,
                const QString& local, const QString& remote, const QDateTime& at)
{
    nlohmann::ordered_json mine = ConflictDiff::decodedObject(local);
    const Kind kind = kindOf(mine, ConflictDiff::decodedObject(remote));
    if (kind != Kind::notice) {
        for (const SyncConflict& open :
             database.syncConflicts().select(QStringLiteral("resolution_status = 'open' AND entity_type = ? AND entity_id = ?"),
                                             { entityType, entityId }, QStringLiteral("rowid"))) {
            const nlohmann::ordered_json earlier = ConflictDiff::decodedObject(open.localPayload);
            if (kindOf(earlier, ConflictDiff::decodedObject(open.remotePayload)) != kind)
                continue;
            bool patched = false;
            // This computer's own value of a field the earlier conflict offered, which it has since
            // replaced by the other computer's and not changed: still its side of the choice.
            if (const Table* table = tables.tableFor(entityType); table && kind == Kind::disagreement) {
                try {
                    const ColumnValues before = tables.sqlValues(*table, ConflictDiff::local(open));
                    const ColumnValues offered = tables.sqlValues(*table, ConflictDiff::remote(open));
                    SyncConflict newer;
                    newer.localPayload = local;
                    const ColumnValues now = tables.sqlValues(*table, ConflictDiff::local(newer));
                    const nlohmann::ordered_json earlierRow = ConflictDiff::local(open);
                    for (const TableColumn& column : table->columns()) {
                        const QVariant* own = valueOf(before, column.name);
                        if (ConflictDiff::neverCompared(column.name) || !own)
                            continue;
                        const QVariant* theirs = valueOf(offered, column.name);
                        const QVariant* current = valueOf(now, column.name);
                        const QString offeredText = ConflictDiff::display(column, theirs ? *theirs : QVariant());
                        if (ConflictDiff::display(column, *own) == offeredText
                            || ConflictDiff::display(column, current ? *current : QVariant()) != offeredText)
                            continue;
                        const std::optional<std::string> from = keyOf(earlierRow, column.name);
                        if (!from)
                            continue;
                        mine[keyOf(mine, column.name).value_or(column.name.toStdString())] = earlierRow.at(*from);
                        patched = true;
                    }
                } catch (const std::exception&) {
                    // A version that cannot be read: the new versions stand as they are.
                }
            }
            database.customStatement(QStringLiteral("UPDATE sync_conflicts SET local_payload = ?, remote_payload = ? WHERE id = ?"),
                                     { patched ? textOf(mine) : local, remote, open.id });
            // A push refused whose copy could not be written here either: the reason is news.
            return { open.id, mine.contains("_error") && !earlier.contains("_error") };
        }
    }
    SyncConflictsCompanion conflict = SyncConflictsCompanion::insert(newId(), entityType, entityId, local, remote);
    conflict.createdAt = at;
    database.syncConflicts().insert(conflict);
    return { conflict.id.value(), true };
}

void yieldColumns(AppDatabase& database, const SyncConflict& conflict, const QSet<QString>& columns)
{
    nlohmann::ordered_json mine = ConflictDiff::decodedObject(conflict.localPayload);
    const nlohmann::ordered_json theirs = ConflictDiff::remote(conflict);
    for (const QString& column : columns) {
        const std::optional<std::string> from = keyOf(theirs, column);
        const std::string to = keyOf(mine, column).value_or(column.toStdString());
        if (from)
            mine[to] = theirs.at(*from);
        else
            mine.erase(to);
    }
    database.customStatement(QStringLiteral("UPDATE sync_conflicts SET local_payload = ? WHERE id = ?"),
                             { textOf(mine), conflict.id });
}

} // namespace conflict_records
