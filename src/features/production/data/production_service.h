#pragma once

// Bills of materials and production orders of an establishment.
//
// Contract
//   - Every writing operation checks its permission first, then runs one transaction (joining
//     the caller's as a savepoint); a refusal writes nothing.
//   - A bill or an order of another establishment is refused exactly like an unknown one
//     ("Nomenclature introuvable.", "Ordre de fabrication introuvable."), by every operation
//     that names one by id, reads included.
//   - A product has at most one bill in force; saving replaces it (the old row is stamped
//     deleted and inactive, its lines are kept for the orders planned from it).
//   - Only completion moves stock, through InventoryService::applyMovement in the order's own
//     warehouse: "production_out" per material at its purchase price, then one "production_in"
//     at the computed unit cost, which becomes the product's purchase price.
//   - Updates name only the columns they change: the database freezes the costs of a finished
//     order on the columns an update names.

#include "features/production/domain/production_values.h"

#include "features/inventory/data/inventory_service.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

using OrderListRow = std::pair<ProductionOrder, Product>;

class ProductionService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit ProductionService(AppDatabase& database, SystemClock clock = {});

    // "production.update". Checks the draft, then its product and materials (stockable, of the
    // session's establishment) and that no chain of bills leads back to the product; retires the
    // bill in force and writes the new one with its lines.
    ProductionBom saveBom(const AppSession& session, const BomDraft& draft);
    // "production.delete". Retires the bill; its lines and the orders planned from it stay.
    void removeBom(const AppSession& session, const QString& bomId);

    // The establishment's bills in force by product name; re-runs when bills or products change.
    WatchedQuery* watchBoms(const QString& establishmentId, QObject* parent);
    std::vector<BomView> bomViewsOf(const WatchedQuery& query);
    // The product's bill in force, or nothing.
    std::optional<BomView> bomOf(const QString& productId);

    // "production.create". Plans `quantity` of the product from its bill in force, in the
    // establishment's default warehouse, with labour, overhead and material lines scaled.
    ProductionOrder createOrder(const AppSession& session, const QString& notes, const QString& plannedDay,
                                const QString& productId, qint64 quantity);
    // "production.update". A planned order becomes in progress.
    void start(const AppSession& session, const QString& orderId);
    // "production.cancel". An open order becomes cancelled with its trimmed reason.
    void cancel(const AppSession& session, const QString& orderId, const QString& reason);
    // "production.validate". Lines not given consume their planned quantity.
    ProductionOrder complete(const AppSession& session, const QString& orderId,
                             const std::vector<ConsumptionInput>& consumption, qint64 laborCost, qint64 overheadCost,
                             qint64 producedQuantity);

    // The order with its product and its lines by material name, each with the material's stock
    // in the order's warehouse.
    ProductionOrderView detail(const AppSession& session, const QString& orderId);
    // The materials whose planned quantity over all open orders exceeds the default warehouse's
    // stock, by product name in code-unit order.
    std::vector<ShortageEntry> shortages(const QString& establishmentId);

    // The establishment's 300 latest orders with one of `statuses`, latest planned day first.
    WatchedQuery* watchOrders(const QString& establishmentId, const QStringList& statuses, QObject* parent);
    static std::vector<OrderListRow> orderRowsOf(const WatchedQuery& query);

private:
    std::optional<ProductionBom> activeBom(const QString& productId);
    void checkCycle(const QString& productId, const QSet<QString>& materialIds);
    std::vector<BomView> views(const std::vector<std::pair<ProductionBom, Product>>& pairs);
    ProductionOrder order(const AppSession& session, const QString& orderId);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    DocumentNumbering m_numbering;
    InventoryService m_inventory;
};
