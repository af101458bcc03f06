/*
 * Undoes a document's stock movements with mirrored ones, and writes and closes notices kept as
 * rows of sync_conflicts. A reversal goes through the page's row writer first and into the sync
 * queue second. A notice starts from the stored row: writeTakeBackNotice reads it, noticeSides
 * turns it into two JSON texts, and the pair is inserted as an open conflict. settlePairNotices
 * later finds the pair notices by the key noticeSides put into the local text, so both must be
 * given the same key.
 */
#include "core/synchronization/rules/take_back_rows.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_codec.h"
#include "core/database/row_json.h"
#include "core/database/sync_queue_writer.h"
#include "core/synchronization/row_writer.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/ids.h"

QStringList reverseMovements(AppDatabase& database, SystemClock clock, PulledPage& page, const SyncRule& writer,
                             const DocumentMovements& document, const std::function<bool(const QString&)>& reverses)
{
    // Read once, so that all the reversals of one call carry the same created_at and updated_at.
    const QVariant now = row_codec::toSql(clock.now());
    // `which` becomes part of the SQL text, so it must be a complete condition; the parentheses
    // keep an OR inside it from escaping the two reference tests. The reversals carry the same
    // reference type and id, so a later call selects them too unless `which` or `reverses` leaves
    // them out. The at(n) indexes below follow this column order.
    const SqlRows movements = database.customSelect(
        QStringLiteral("SELECT id, establishment_id, warehouse_id, product_id, variant_id, quantity_in, quantity_out, unit_cost, "
                       "user_id, notes, movement_date FROM stock_movements WHERE reference_type = ? AND reference_id = ? "
                       "AND (%1) ORDER BY id")
            .arg(document.which),
        { document.referenceType, document.referenceId });
    QStringList written;
    for (const SqlRow& movement : movements) {
        const QString reversed = movement.at(0).toString();
        // An empty std::function tests false, so without a filter each selected movement is
        // reversed.
        if (reverses && !reverses(reversed))
            continue;
        const QString id = stableId(document.scope, reversed);
        if (!database.customSelect(QStringLiteral("SELECT 1 FROM stock_movements WHERE id = ?"), { id }).empty())
            continue;
        const QVariant date = movement.at(10);
        // The two quantities are swapped: column 6 (out) feeds quantity_in and column 5 (in) feeds
        // quantity_out, so a movement of 0 in and 5 out gives 5 in and 0 out. A null quantity
        // becomes 0.
        const ColumnValues values {
            { QStringLiteral("created_at"), now },
            { QStringLiteral("updated_at"), now },
            { QStringLiteral("version"), qint64(1) },
            { QStringLiteral("sync_status"), QStringLiteral("pending") },
            { QStringLiteral("establishment_id"), movement.at(1) },
            { QStringLiteral("warehouse_id"), movement.at(2) },
            { QStringLiteral("product_id"), movement.at(3) },
            { QStringLiteral("variant_id"), movement.at(4) },
            { QStringLiteral("movement_type"), QStringLiteral("adjustment") },
            { QStringLiteral("reference_type"), document.referenceType },
            { QStringLiteral("reference_id"), document.referenceId },
            { QStringLiteral("quantity_in"), movement.at(6).toLongLong() },
            { QStringLiteral("quantity_out"), movement.at(5).toLongLong() },
            { QStringLiteral("unit_cost"), movement.at(7) },
            { QStringLiteral("movement_date"), date.isNull() ? now : date },
            { QStringLiteral("user_id"), movement.at(8) },
            { QStringLiteral("notes"), movement.at(9) },
        };
        // A reversal the writer does not take is neither queued nor returned.
        if (!page.rows.writeRow(page, writer, QStringLiteral("stock_movement"), id, values))
            continue;
        SyncQueueWriter(database, clock)
            .enqueueStoredHere(QStringLiteral("stock_movements"), QStringLiteral("stock_movement"), id, SyncOperation::create);
        written.append(id);
    }
    return written;
}

NoticeSides noticeSides(const SqlRow& row, const QString& reason, const QString& pairKey, const QString& other)
{
    // With the replace handler, invalid UTF-8 becomes a replacement character instead of making
    // dump() throw.
    const auto text = [](const nlohmann::ordered_json& json) {
        return QString::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    };
    nlohmann::ordered_json local = storedRowJson(row);
    // Copied before the extra keys are added, so the two sides differ in nothing but those keys.
    const nlohmann::ordered_json remote = local;
    local["_error"] = reason.toStdString();
    if (!pairKey.isEmpty())
        local[pairKey.toStdString()] = other.toStdString();
    return { text(local), text(remote) };
}

QString writeTakeBackNotice(AppDatabase& database, const QDateTime& now, const QString& table, const QString& entityType,
                         const QString& id, const QString& reason, const QString& noticeId, const QString& pairKey,
                         const QString& other)
{
    if (!noticeId.isEmpty()
        && !database.customSelect(QStringLiteral("SELECT 1 FROM sync_conflicts WHERE id = ?"), { noticeId }).empty())
        return {};
    const SqlRows row = database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(table), { id });
    if (row.empty())
        return {};
    const NoticeSides sides = noticeSides(row.front(), reason, pairKey, other);
    // Without `noticeId` a new id is made, so repeated calls write one notice each.
    SyncConflictsCompanion notice =
        SyncConflictsCompanion::insert(noticeId.isEmpty() ? newId() : noticeId, entityType, id, sides.local, sides.remote);
    notice.createdAt = now;
    database.syncConflicts().insert(notice);
    return notice.id.value();
}

int settlePairNotices(AppDatabase& database, const QDateTime& now, const QString& pairKey,
                      const std::function<bool(const QString&, const QString&, const QString&)>& stillMeet)
{
    const QString path = QStringLiteral("$.") + pairKey;
    // json_type keeps only the notices whose key holds a string, which leaves out those written
    // without a pair. ?1 is bound once and used twice.
    const SqlRows notices = database.customSelect(
        QStringLiteral("SELECT id, entity_type, entity_id, json_extract(local_payload, ?1) FROM sync_conflicts "
                       "WHERE resolution_status = 'open' AND json_valid(local_payload) "
                       "AND json_type(local_payload, ?1) = 'text'"),
        { path });
    int settled = 0;
    for (const SqlRow& notice : notices) {
        // Called with the entity type, the row's id and the other row's id; true leaves the notice
        // open.
        if (stillMeet(notice.at(1).toString(), notice.at(2).toString(), notice.at(3).toString()))
            continue;
        database.customStatement(
            QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'resolved_remote', resolved_at = ? WHERE id = ?"),
            { row_codec::toSql(now), notice.at(0) });
        ++settled;
    }
    return settled;
}
