#pragma once

// The one entry through which the whole system writes the stock ledger, and the reads every
// stock-moving caller needs (the cached balance of a key, the establishment's default warehouse).
//
// Contract
//   - `applyMovement` checks no permission (its caller has checked its own) and opens no
//     transaction: it must run inside the caller's, so that the movement, its lot rows and the
//     balance change commit or roll back with the caller's other writes. Called outside one it
//     throws std::logic_error before reading or writing anything.
//   - A movement row is immutable; corrections are further movements. It is queued for
//     synchronisation ("stock_movement"); the balance cache `stock_balances` is local to each
//     computer and never queued.
//   - The no-negative rule refuses exits only: an entry (goods that physically arrived) is always
//     recorded, even when the balance stays below zero afterwards.
//   - No audit entry: each calling operation records its own business event.

#include "features/inventory/data/batch_ledger.h"

#include "core/database/app_database.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QString>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// What the stock lists show of a product (read the product itself for more): a list of the whole
// catalogue then holds these few columns per product instead of all of them.
struct StockProduct {
    QString id;
    QString establishmentId;
    QString name;
    qint64 minStock = 0;       // thousandths
    qint64 purchasePrice = 0;  // minor units per unit
};

// One line of the stock list: the product, its quantity summed over every warehouse and variant
// (thousandths, 0 without any balance) and its category's name.
struct StockRow {
    StockProduct product;
    qint64 quantity = 0;
    std::optional<QString> categoryName;
};

// The named parameters of one movement; exactly one of the two quantities (thousandths) is
// above zero. Codes come from features/inventory/domain/stock_movement_types.h.
struct MovementInput {
    QString warehouseId;
    QString productId;
    QString movementType;
    QString referenceType;
    std::optional<QString> referenceId {};
    qint64 quantityIn = 0;
    qint64 quantityOut = 0;
    // Minor units per unit; absent means the product's purchase price (0 stays 0).
    std::optional<qint64> unitCost {};
    // Absent counts under the empty variant id in the balance and stays null in the movement.
    std::optional<QString> variantId {};
    std::optional<QString> notes {};
    // A lot to take the whole outgoing quantity from (the destruction of a lot).
    std::optional<QString> batchId {};
    bool allowNegative = false;
};

class InventoryService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit InventoryService(AppDatabase& database, SystemClock clock = {});

    // Writes one movement for the session's establishment, user and computer, lets the lot
    // ledger consume or restore lots, adds in − out to the balance of (warehouse, product,
    // variant) and returns the movement as stored. Refuses, writing nothing once the caller
    // rolls back:
    //   - not exactly one positive quantity, or a negative one: ValidationException
    //     "Un mouvement est soit une entrée, soit une sortie.";
    //   - an exit that would leave the balance below 0 without allowNegative: BusinessException
    //     "Stock insuffisant pour « {a} » : {b} disponible(s)." ({b} the balance before);
    //   - the lot ledger's refusals (BatchLedger::record).
    StockMovement applyMovement(const AppSession& session, const MovementInput& input);

    // BusinessException "Stock insuffisant pour « {a} » : {b} disponible(s)." when `quantity` is
    // more than `available` ({b}): the exit rule's own sentence, for a trade that takes a product
    // before it leaves stock (a dish ordered at a table or charged to a room).
    static void requireInStock(const QString& productName, qint64 available, qint64 quantity);

    // The cached quantity of the key in thousandths, 0 when it never moved; a null variant
    // reads the empty variant id.
    qint64 balanceOf(const QString& warehouseId, const QString& productId,
                     const std::optional<QString>& variantId = std::nullopt);

    // The active, not deleted warehouse of the establishment marked default, else another active
    // one; BusinessException "Aucun entrepôt actif." when there is none.
    Warehouse defaultWarehouse(const QString& establishmentId);

    // The stock keeper's operations, each in one transaction of its own in the session's default
    // warehouse and with its audit entry; a refusal writes nothing.
    //   receive: permission "inventory.create"; an "initial" manual entry of `quantity` (> 0,
    //     else ValidationException "La quantité doit être positive.") at `unitCost`.
    //   recordLoss: permission "inventory.create"; a "loss" exit of `quantity` (> 0) with a
    //     non-blank reason ("Le motif est obligatoire."), refused above the balance.
    //   adjustToCount: permission "inventory.validate"; brings the variant-less balance to
    //     `counted` (>= 0, else "Quantité comptée invalide.") through a stock adjustment and its
    //     "adjustment" movement and returns counted − previous; an equal count writes nothing.
    void receive(const AppSession& session, const QString& productId, qint64 quantity, qint64 unitCost,
                 const QString& notes);
    void recordLoss(const AppSession& session, const QString& productId, qint64 quantity, const QString& reason);
    qint64 adjustToCount(const AppSession& session, qint64 counted, const QString& productId, const QString& reason);

    // The establishment's stockable, not deleted products (active or not) by name, with their
    // summed balance and category; re-runs after any change to products, balances or categories.
    // Its rows hold only the columns StockRow reads.
    WatchedQuery* watchStock(const QString& establishmentId, QObject* parent);
    static std::vector<StockRow> stockRowsOf(const WatchedQuery& query);

    // The establishment's last 200 movements, newest first.
    WatchedQuery* watchMovements(const QString& establishmentId, QObject* parent);
    static std::vector<StockMovement> movementsOf(const WatchedQuery& query);

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    BatchLedger m_ledger;
};
