/*
 * Writes stock movements, keeps the cached balances in step with them, and reads both back for
 * lists. The stock keeper's operations check permission and input first, then open a transaction,
 * check the product, pick the warehouse, go through applyMovement and finish with an audit entry.
 * applyMovement inserts the movement row, hands it to the lot ledger and then adds the signed
 * quantity to stock_balances, in that order. The watch methods return live queries, and their
 * static counterparts turn the current rows into structs. Quantities are whole thousandths, so
 * 2500 means 2.5 units.
 */
#include "features/inventory/data/inventory_service.h"

#include "features/inventory/data/product_ownership.h"
#include "features/inventory/data/product_units.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/input_bounds.h"
#include "core/utils/quantity.h"

#include <mutex>
#include <stdexcept>

namespace {

// Gives a zero or negative quantity its own message; without this check applyMovement would refuse
// it with the entry-or-exit sentence instead.
void requirePositive(qint64 quantity)
{
    if (quantity <= 0)
        throw ValidationException(tr(QStringLiteral("La quantité doit être positive.")));
    Bounds::requireQuantity(quantity);
}

void requireReason(const QString& reason)
{
    // Trimming serves the test alone: a reason of three spaces is refused, while one with outer
    // spaces is stored as typed.
    if (reason.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
}


} // namespace

// The helpers share the service's database and clock, so that their writes fall inside the
// caller's transaction.
InventoryService::InventoryService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_ledger(database, clock)
{
}

// Taking exactly what is left passes: with 5000 available, 5000 is accepted and 5001 throws.
void InventoryService::requireInStock(const QString& productName, qint64 available, qint64 quantity)
{
    if (quantity > available)
        throw BusinessException(tr(QStringLiteral("Stock insuffisant pour « {a} » : {b} disponible(s)."),
                                   { { QStringLiteral("a"), productName }, { QStringLiteral("b"), Qty::format(available) } }));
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
    // The first test is true when both quantities are positive or neither is, so 0/0 and 2000/500
    // are refused. The sign tests catch what it lets through, such as 2000 in with -1 out.
    if ((in > 0) == (out > 0) || in < 0 || out < 0)
        throw ValidationException(tr(QStringLiteral("Un mouvement est soit une entrée, soit une sortie.")));
    Bounds::requireQuantity(in);
    Bounds::requireQuantity(out);

    // One reading of the clock dates the movement, its created and updated columns and the balance
    // row, so they all agree.
    const QDateTime now = m_clock.now();
    // An explicit cost of 0 is used as it is; the product is looked up only when no cost was
    // given.
    const qint64 unitCost = input.unitCost ? *input.unitCost : m_database.products().existingById(input.productId).purchasePrice;
    Bounds::requireAmount(unitCost);

    // The balance after the movement stays within the quantity bound too, so that no valuation
    // or report over it can wrap.
    const qint64 balance = balanceOf(input.warehouseId, input.productId, input.variantId);
    // The difference is positive for an entry and negative for an exit: a balance of 5000 with
    // 2000 out gives 5000 + (-2000) = 3000.
    const qint64 after = addQuantities(balance, in - out);
    Bounds::requireQuantity(after);
    // With an exit, a negative result means that out exceeds the balance, so requireInStock throws
    // whenever it is reached: balance 1000 and out 3000 give -2000, and the message quotes the
    // 1000. The product name is read for that message alone.
    if (out > 0 && after < 0 && !input.allowNegative)
        requireInStock(m_database.products().existingById(input.productId).name, balance, out);

    // Establishment and user come from the session, since MovementInput carries neither.
    StockMovementsCompanion values =
        StockMovementsCompanion::insert(newId(), session.establishment.id, input.warehouseId, input.productId,
                                        input.movementType, input.referenceType, now, session.user.id);
    values.createdAt = now;
    values.updatedAt = now;
    // A missing variant stays null here, whereas the balance row stores an empty string. SQLite
    // treats nulls in a unique key as distinct, so a null there would never meet the ON CONFLICT
    // clause and each movement would add another balance row.
    values.variantId = input.variantId;
    values.referenceId = input.referenceId;
    values.quantityIn = in;
    values.quantityOut = out;
    values.unitCost = unitCost;
    values.notes = input.notes;
    // The tracked insert queues the row for synchronisation under this entity name. The balance
    // statement further down bypasses it because that cache stays local.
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
    // The balance now includes this movement: the first one for a key inserts its signed quantity,
    // a later one adds to it (3000, then -1000, leaves 2000).
    return movement;
}

qint64 InventoryService::balanceOf(const QString& warehouseId, const QString& productId,
                                   const std::optional<QString>& variantId)
{
    // The empty string must match what applyMovement stores for a missing variant, or the lookup
    // would miss the row. Without a row the value converts to 0.
    return m_database.connection()
        .selectValue(QStringLiteral("SELECT quantity FROM stock_balances "
                                    "WHERE warehouse_id = ? AND product_id = ? AND variant_id = ?"),
                     { warehouseId, productId, variantId.value_or(QString()) })
        .toLongLong();
}

Warehouse InventoryService::defaultWarehouse(const QString& establishmentId)
{
    // Sorting the flag in descending order puts a default warehouse (1) before the others (0), so
    // the first row is another active one when none is marked.
    const std::vector<Warehouse> warehouses = m_database.warehouses().select(
        QStringLiteral("establishment_id = ? AND is_active = 1 AND deleted_at IS NULL"), { establishmentId },
        QStringLiteral("is_default DESC"));
    if (warehouses.empty())
        throw BusinessException(tr(QStringLiteral("Aucun entrepôt actif.")));
    return warehouses.front();
}

void InventoryService::receive(const AppSession& session, const QString& productId, qint64 quantity,
                               qint64 unitCost, const QString& notes)
{
    session.require(QStringLiteral("inventory.create"));
    requirePositive(quantity);

    // Provides the transaction applyMovement insists on. An exception thrown inside undoes the
    // movement, the balance change and the audit entry together.
    m_database.transaction([&] {
        // Comes before the unit check, which treats an unknown product as one without a unit and
        // so would not report it.
        ownProduct(m_database, session.establishment.id, productId);
        requireQuantityOfProduct(m_database, productId, quantity);
        const Warehouse warehouse = defaultWarehouse(session.establishment.id);
        const StockMovement movement =
            applyMovement(session, { .warehouseId = warehouse.id, .productId = productId,
                                     .movementType = MovementType::initial, .referenceType = ReferenceType::manual,
                                     .quantityIn = quantity, .unitCost = unitCost, .notes = notes });
        m_logger.log(session, QStringLiteral("stock_in"), QStringLiteral("stock_movement"),
                     { .entityId = movement.id,
                       .newValues = nlohmann::ordered_json { { "product_id", productId.toStdString() },
                                                             { "quantity", quantity },
                                                             { "type", MovementType::initial.toStdString() } } });
    });
}

void InventoryService::recordLoss(const AppSession& session, const QString& productId, qint64 quantity,
                                  const QString& reason)
{
    session.require(QStringLiteral("inventory.create"));
    requirePositive(quantity);
    requireReason(reason);

    m_database.transaction([&] {
        ownProduct(m_database, session.establishment.id, productId);
        requireQuantityOfProduct(m_database, productId, quantity);
        const Warehouse warehouse = defaultWarehouse(session.establishment.id);
        // No unit cost is passed, so the loss is valued at the product's purchase price.
        // allowNegative stays false, so a loss above the balance throws and rolls everything back.
        const StockMovement movement =
            applyMovement(session, { .warehouseId = warehouse.id, .productId = productId,
                                     .movementType = MovementType::loss, .referenceType = ReferenceType::manual,
                                     .quantityOut = quantity, .notes = reason });
        m_logger.log(session, QStringLiteral("stock_loss"), QStringLiteral("stock_movement"),
                     { .entityId = movement.id,
                       .newValues = nlohmann::ordered_json { { "product_id", productId.toStdString() },
                                                             { "quantity", quantity },
                                                             { "reason", reason.toStdString() } } });
    });
}

qint64 InventoryService::adjustToCount(const AppSession& session, qint64 counted, const QString& productId,
                                       const QString& reason)
{
    session.require(QStringLiteral("inventory.validate"));
    // Zero is a valid count, so requirePositive does not fit here.
    if (counted < 0 || !Bounds::isQuantity(counted))
        throw ValidationException(tr(QStringLiteral("Quantité comptée invalide.")));
    requireReason(reason);

    return m_database.transaction([&]() -> qint64 {
        ownProduct(m_database, session.establishment.id, productId);
        requireQuantityOfProduct(m_database, productId, counted);
        const Warehouse warehouse = defaultWarehouse(session.establishment.id);
        // Reads the variant-less key, the same one the movement below changes.
        const qint64 previous = balanceOf(warehouse.id, productId);
        // Counting 3000 against a cached 5000 gives -2000, written as an exit of 2000; counting
        // 7000 gives an entry of 2000. Either way the balance ends on the counted figure.
        const qint64 difference = subtractQuantities(counted, previous);
        // Must return before applyMovement, which refuses a movement whose two quantities are both
        // 0.
        if (difference == 0)
            return 0;

        const QDateTime now = m_clock.now();
        StockAdjustmentsCompanion values = StockAdjustmentsCompanion::insert(
            newId(), warehouse.id, session.user.id, reason, QStringLiteral("validated"), now);
        values.createdAt = now;
        values.updatedAt = now;
        // The adjustment is stored first because its id becomes the movement's referenceId.
        const StockAdjustment adjustment = m_writes.insert(m_database.stockAdjustments(), values, session.deviceId,
                                                           QStringLiteral("stock_adjustment"));

        applyMovement(session, { .warehouseId = warehouse.id, .productId = productId,
                                 .movementType = MovementType::adjustment,
                                 .referenceType = ReferenceType::stockAdjustment, .referenceId = adjustment.id,
                                 .quantityIn = difference > 0 ? difference : 0,
                                 .quantityOut = difference < 0 ? -difference : 0, .notes = reason,
                                 .allowNegative = true });
        // The entry points to the adjustment, not to the movement as in receive and recordLoss,
        // and keeps the quantity before and after.
        m_logger.log(session, QStringLiteral("stock_adjust"), QStringLiteral("stock_adjustment"),
                     { .entityId = adjustment.id,
                       .oldValues = nlohmann::ordered_json { { "quantity", previous } },
                       .newValues = nlohmann::ordered_json { { "quantity", counted },
                                                             { "reason", reason.toStdString() } } });
        return difference;
    });
}

WatchedQuery* InventoryService::watchStock(const QString& establishmentId, QObject* parent)
{
    // The LEFT JOIN keeps products without a category, and rowid fixes the order of products
    // sharing a name.
    const QString sql =
        // Each product's balances over every warehouse and variant are summed from the index led by
        // product_id, which holds the quantities: one seek per product, no balance row read.
        QStringLiteral("SELECT p.id, p.establishment_id, p.name, p.min_stock, p.purchase_price, "
                       "c.name AS category_name, "
                       "COALESCE((SELECT SUM(b.quantity) FROM stock_balances b WHERE b.product_id = p.id), 0) "
                       "AS stock_quantity "
                       "FROM products p "
                       "LEFT JOIN categories c ON c.id = p.category_id "
                       "WHERE p.establishment_id = ?1 AND p.is_stockable = 1 AND p.deleted_at IS NULL "
                       "ORDER BY p.name, p.rowid");
    return m_database.watch(sql, { establishmentId }, parent);
}

std::vector<StockRow> InventoryService::stockRowsOf(const WatchedQuery& query)
{
    // The columns in the order watchStock selects them.
    enum Column { id, establishment, name, minStock, purchasePrice, category, quantity };
    std::vector<StockRow> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows()) {
        // Cells are read by position through the enum above, so a column added or moved in
        // watchStock needs the same change there, or values land in the wrong fields.
        StockRow item { .product = {}, .quantity = row.at(quantity).toLongLong(), .categoryName = std::nullopt };
        item.product.id = row.at(id).toString();
        item.product.establishmentId = row.at(establishment).toString();
        item.product.name = row.at(name).toString();
        item.product.minStock = row.at(minStock).toLongLong();
        item.product.purchasePrice = row.at(purchasePrice).toLongLong();
        // A null means the join found no category; converting it directly would give an empty name
        // instead of an absent one.
        if (const QVariant& categoryName = row.at(category); !categoryName.isNull())
            item.categoryName = categoryName.toString();
        rows.push_back(std::move(item));
    }
    return rows;
}

WatchedQuery* InventoryService::watchMovements(const QString& establishmentId, QObject* parent)
{
    // Among movements with the same date, rowid puts the later inserted one first.
    return m_database.watch(QStringLiteral("SELECT * FROM stock_movements WHERE establishment_id = ? "
                                           "ORDER BY movement_date DESC, rowid DESC LIMIT 200"),
                            { establishmentId }, parent);
}

std::vector<StockMovement> InventoryService::movementsOf(const WatchedQuery& query)
{
    std::vector<StockMovement> movements;
    movements.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        movements.push_back(StockMovement::fromRow(row));
    return movements;
}
