#include "core/synchronization/rules/take_back_rows.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_codec.h"
#include "core/database/row_json.h"
#include "core/synchronization/stock_balances.h"
#include "core/utils/ids.h"

void writeTakeBackMovement(AppDatabase& database, const QVariant& at, const TakeBackMovement& movement)
{
    database.customStatement(
        QStringLiteral("INSERT INTO stock_movements (id, created_at, updated_at, version, sync_status, establishment_id, "
                       "warehouse_id, product_id, variant_id, movement_type, reference_type, reference_id, quantity_in, "
                       "quantity_out, unit_cost, movement_date, user_id, notes) VALUES (?1, ?2, ?2, 1, 'pending', ?3, ?4, ?5, "
                       "?6, 'adjustment', ?7, ?8, ?9, ?10, ?11, ?14, ?12, ?13)"),
        { movement.id, at, movement.establishmentId, movement.warehouseId, movement.productId, movement.variantId,
          movement.referenceType, movement.referenceId, movement.quantityIn, movement.quantityOut, movement.unitCost,
          movement.userId, movement.notes, movement.movementDate.isNull() ? at : movement.movementDate });
    addToStockBalance(database, movement.warehouseId, movement.productId,
                      movement.variantId.isNull() ? QStringLiteral("") : movement.variantId.toString(),
                      movement.quantityIn - movement.quantityOut, at);
}

NoticeSides noticeSides(const SqlRow& row, const QString& reason, const QString& pairKey, const QString& other)
{
    const auto text = [](const nlohmann::ordered_json& json) {
        return QString::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    };
    nlohmann::ordered_json local = storedRowJson(row);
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
    const SqlRows notices = database.customSelect(
        QStringLiteral("SELECT id, entity_type, entity_id, json_extract(local_payload, ?1) FROM sync_conflicts "
                       "WHERE resolution_status = 'open' AND json_valid(local_payload) "
                       "AND json_type(local_payload, ?1) = 'text'"),
        { path });
    int settled = 0;
    for (const SqlRow& notice : notices) {
        if (stillMeet(notice.at(1).toString(), notice.at(2).toString(), notice.at(3).toString()))
            continue;
        database.customStatement(
            QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'resolved_remote', resolved_at = ? WHERE id = ?"),
            { row_codec::toSql(now), notice.at(0) });
        ++settled;
    }
    return settled;
}
