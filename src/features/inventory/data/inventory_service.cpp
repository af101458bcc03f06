#include "features/inventory/data/inventory_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/quantity.h"

#include <mutex>
#include <stdexcept>

namespace {

Product productOf(AppDatabase& database, const QString& productId)
{
    const std::optional<Product> product = database.products().findById(productId);
    if (!product)
        throw std::runtime_error(QStringLiteral("products %1 introuvable").arg(productId).toStdString());
    return *product;
}

} // namespace

InventoryService::InventoryService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_ledger(database, clock)
{
}

StockMovement InventoryService::applyMovement(const AppSession& session, const MovementInput& input)
{
    // Held for the whole call: the transaction seen open is this thread's, not another's.
    DatabaseConnection& connection = m_database.connection();
    const std::lock_guard guard(connection.lock());
    if (!connection.inTransaction())
        throw std::logic_error("InventoryService::applyMovement runs inside the caller's transaction");

    const qint64 in = input.quantityIn;
    const qint64 out = input.quantityOut;
    if ((in > 0) == (out > 0) || in < 0 || out < 0)
        throw ValidationException(tr(QStringLiteral("Un mouvement est soit une entrée, soit une sortie.")));

    const QDateTime now = m_clock.now();
    const qint64 unitCost = input.unitCost ? *input.unitCost : productOf(m_database, input.productId).purchasePrice;

    const qint64 balance = balanceOf(input.warehouseId, input.productId, input.variantId);
    if (out > 0 && balance + in - out < 0 && !input.allowNegative)
        throw BusinessException(tr(QStringLiteral("Stock insuffisant pour « {a} » : {b} disponible(s)."),
                                   { { QStringLiteral("a"), productOf(m_database, input.productId).name },
                                     { QStringLiteral("b"), Qty::format(balance) } }));

    StockMovementsCompanion values =
        StockMovementsCompanion::insert(newId(), session.establishment.id, input.warehouseId, input.productId,
                                        input.movementType, input.referenceType, now, session.user.id);
    values.createdAt = now;
    values.updatedAt = now;
    values.variantId = input.variantId;
    values.referenceId = input.referenceId;
    values.quantityIn = in;
    values.quantityOut = out;
    values.unitCost = unitCost;
    values.notes = input.notes;
    const StockMovement movement =
        m_writes.insert(m_database.stockMovements(), values, session.deviceId, QStringLiteral("stock_movement"));

    // Before the balance moves: the ledger reads the cache as it stood before this movement.
    m_ledger.record(session, movement, input.batchId);

    // The update hook records the write, so watchers of stock_balances re-run after the commit.
    m_database.customStatement(
        QStringLiteral("INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity, updated_at) "
                       "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (warehouse_id, product_id, variant_id) "
                       "DO UPDATE SET quantity = quantity + excluded.quantity, updated_at = excluded.updated_at"),
        { newId(), input.warehouseId, input.productId, input.variantId.value_or(QString()), in - out, now });
    return movement;
}

qint64 InventoryService::balanceOf(const QString& warehouseId, const QString& productId,
                                   const std::optional<QString>& variantId)
{
    return m_database.connection()
        .selectValue(QStringLiteral("SELECT quantity FROM stock_balances "
                                    "WHERE warehouse_id = ? AND product_id = ? AND variant_id = ?"),
                     { warehouseId, productId, variantId.value_or(QString()) })
        .toLongLong();
}

Warehouse InventoryService::defaultWarehouse(const QString& establishmentId)
{
    const std::vector<Warehouse> warehouses = m_database.warehouses().select(
        QStringLiteral("establishment_id = ? AND is_active = 1 AND deleted_at IS NULL"), { establishmentId },
        QStringLiteral("is_default DESC"));
    if (warehouses.empty())
        throw BusinessException(tr(QStringLiteral("Aucun entrepôt actif.")));
    return warehouses.front();
}
