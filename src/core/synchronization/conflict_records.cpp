// The open conflicts as their writers record them: one per disagreement of a row, whichever
// writer refuses it again (the push the account refused, the applier that could not write the
// account's copy or a later pulled change), and a rule's settling of some of its fields.

#include "core/synchronization/conflict_resolver.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/table.h"
#include "core/synchronization/rules/pulled_rules.h"
#include "core/utils/ids.h"

#include <optional>

namespace {

nlohmann::ordered_json decodedObject(const QString& text)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    return json.is_object() ? json : nlohmann::ordered_json::object();
}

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

const QVariant* valueOf(const ColumnValues& values, const QString& name)
{
    for (const auto& [column, value] : values) {
        if (column == name)
            return &value;
    }
    return nullptr;
}

bool neverCompared(const QString& column)
{
    return column == u"id" || column == u"version" || column == u"created_at" || column == u"updated_at"
        || column == u"sync_status";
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

ConflictResolver::Recorded ConflictResolver::record(AppDatabase& database, SyncApplier& applier, const QString& entityType,
                                                    const QString& entityId, const QString& local, const QString& remote,
                                                    const QDateTime& at)
{
    nlohmann::ordered_json mine = decodedObject(local);
    const Kind kind = kindOf(mine, decodedObject(remote));
    if (kind != Kind::notice) {
        for (const SyncConflict& open :
             database.syncConflicts().select(QStringLiteral("resolution_status = 'open' AND entity_type = ? AND entity_id = ?"),
                                             { entityType, entityId }, QStringLiteral("rowid"))) {
            const nlohmann::ordered_json earlier = decodedObject(open.localPayload);
            if (kindOf(earlier, decodedObject(open.remotePayload)) != kind)
                continue;
            bool patched = false;
            // This computer's own value of a field the earlier conflict offered, which it has since
            // replaced by the other computer's and not changed: still its side of the choice.
            if (const Table* table = applier.tableFor(entityType); table && kind == Kind::disagreement) {
                try {
                    const ColumnValues before = applier.sqlValues(*table, _local(open));
                    const ColumnValues offered = applier.sqlValues(*table, _remote(open));
                    SyncConflict newer;
                    newer.localPayload = local;
                    const ColumnValues now = applier.sqlValues(*table, _local(newer));
                    const nlohmann::ordered_json earlierRow = _local(open);
                    for (const TableColumn& column : table->columns()) {
                        const QVariant* own = valueOf(before, column.name);
                        if (neverCompared(column.name) || !own)
                            continue;
                        const QVariant* theirs = valueOf(offered, column.name);
                        const QVariant* current = valueOf(now, column.name);
                        const QString offeredText = _display(column, theirs ? *theirs : QVariant());
                        if (_display(column, *own) == offeredText
                            || _display(column, current ? *current : QVariant()) != offeredText)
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

void ConflictResolver::yieldColumns(const SyncConflict& conflict, const QSet<QString>& columns)
{
    nlohmann::ordered_json mine = decodedObject(conflict.localPayload);
    const nlohmann::ordered_json theirs = _remote(conflict);
    for (const QString& column : columns) {
        const std::optional<std::string> from = keyOf(theirs, column);
        const std::string to = keyOf(mine, column).value_or(column.toStdString());
        if (from)
            mine[to] = theirs.at(*from);
        else
            mine.erase(to);
    }
    m_database.customStatement(QStringLiteral("UPDATE sync_conflicts SET local_payload = ? WHERE id = ?"),
                               { textOf(mine), conflict.id });
}
