/*
 * Merges the reasons typed for one cancellation on two computers into a single text, the account's
 * lines first. settlesPush accepts a refused push only if both sides reached the cancelled status,
 * this computer has a line the account lacks, and no other column differs. takeAccountCopy then
 * merges the texts into the stored row and queues that row again. Both look up the document in
 * reasonColumns, so a type without an entry there is left alone.
 */
#include "core/synchronization/rules/typed_reasons.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_json.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/synced_tables.h"

#include <QStringList>

#include <algorithm>

namespace {

// The documents whose cancellation writes the reason typed into a column, and that column.
struct ReasonColumn {
    const char* entity;
    const char* table;
    // Used both as a payload key and as an SQL column name, so an entry needs a column spelled the
    // same in both.
    const char* column;
    const char* status;  // the status the cancellation reaches
};
constexpr ReasonColumn reasonColumns[] = {
    { "purchase", "purchases", "notes", "cancelled" },
};

const ReasonColumn* reasonColumnOf(const QString& entityType)
{
    const auto found = std::find_if(std::begin(reasonColumns), std::end(reasonColumns),
                                    [&](const ReasonColumn& entry) { return entityType == QLatin1String(entry.entity); });
    // Null means that the type has no reason column; both callers then return false.
    return found == std::end(reasonColumns) ? nullptr : found;
}

// The account's text with each line of this computer's that it lacks added below, in order.
QString joined(const QString& theirs, const QString& ours)
{
    // "a, b" joined with "b, c", one letter a line, gives "a, b, c". Lines are compared exactly,
    // spaces included; trimming serves only to skip blank ones. Joining the same text again adds
    // nothing, which settlesPush relies on.
    QStringList lines = theirs.split(u'\n');
    for (const QString& line : ours.split(u'\n')) {
        if (!line.trimmed().isEmpty() && !lines.contains(line))
            lines.append(line);
    }
    return lines.join(u'\n');
}

} // namespace

TypedReasons::TypedReasons(AppDatabase& database, const ConflictDiff& diff, SystemClock clock)
    : m_database(database)
    , m_diff(diff)
    , m_clock(clock)
{
}

bool TypedReasons::settlesPush(SyncedTables&, const QString& entityType, const nlohmann::ordered_json& pushed,
                               const nlohmann::ordered_json& server) const
{
    const ReasonColumn* reason = reasonColumnOf(entityType);
    if (!reason)
        return false;
    const auto payload = server.is_object() ? server.find("payload") : server.end();
    if (payload == server.end() || !payload->is_object())
        return false;
    if (payloadText(pushed, "status") != QLatin1String(reason->status)
        || payloadText(*payload, "status") != QLatin1String(reason->status))
        return false;
    const QString ours = payloadText(pushed, reason->column);
    const QString theirs = payloadText(*payload, reason->column);
    // When the account already has each line typed here there is nothing to add, and sending the
    // row again would be pointless.
    if (ours == theirs || joined(theirs, ours) == theirs)
        return false;
    const SyncConflict conflict = ConflictDiff::unrecorded(entityType, payloadText(pushed, "id"), QString::fromStdString(pushed.dump()),
                                                               QString::fromStdString(server.dump()));
    try {
        const std::vector<FieldDiff> differences = m_diff.diff(conflict);
        // One difference in any other column refuses the merge, because takeAccountCopy writes
        // only the reason and would leave that difference in place.
        return std::all_of(differences.begin(), differences.end(),
                           [&](const FieldDiff& difference) { return difference.column == QLatin1String(reason->column); });
    } catch (const std::exception&) {
        return false;  // a version that cannot be read is shown as it is
    }
}

bool TypedReasons::takeAccountCopy(SyncedTables& tables, RowWriter&, const RemoteChange& copy, const nlohmann::ordered_json& pushed)
{
    const ReasonColumn* reason = reasonColumnOf(copy.entityType);
    const Table* table = tables.tableFor(copy.entityType);
    if (!reason || !table)
        return false;
    const QString name = table->actualTableName();
    const QString column = QString::fromLatin1(reason->column);
    const SqlRows stored = m_database.customSelect(
        QStringLiteral("SELECT \"%1\", version FROM \"%2\" WHERE id = ?").arg(column, name), { copy.entityId });
    if (stored.empty())
        return false;
    // The row here holds its own reason, or a later text of it: both go below the account's.
    const QString ours = joined(payloadText(pushed, reason->column), stored.front().at(0).toString());
    // With "A" from the account, "B" pushed and "B, C" stored, one letter a line, the result is
    // "A, B, C".
    const QString merged = joined(payloadText(copy.payload, reason->column), ours);
    // Above both versions: 3 stored here and 5 at the account give 6.
    const qint64 version = std::max(stored.front().at(1).toLongLong(), copy.version) + 1;
    m_database.customStatement(
        QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?, version = ?, sync_status = 'pending' WHERE id = ?").arg(name, column),
        { merged, version, copy.entityId });
    SyncQueueWriter queue(m_database, m_clock);
    // Older waiting entries are superseded before the merged row is queued, so that the new entry
    // is not among them.
    queue.supersedeWaiting(copy.entityType, copy.entityId);
    queue.enqueueStoredHere(name, copy.entityType, copy.entityId, SyncOperation::update);
    return true;
}
