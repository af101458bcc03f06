/*
 * Keeps the bills of materials of manufactured products and carries production orders from
 * planning to completion or cancellation. Saving a bill replaces the product's active one; an
 * order copies the bill's lines, scaled to its quantity, and works from that copy afterwards.
 * Completing an order is the one step here that moves stock: materials go out, the product comes
 * in, and its purchase price becomes the computed unit cost. The writing methods check the
 * session's permission first, then read and write in one transaction. Rows of a watch method must
 * go to its matching converter, which relies on the same column aliases.
 */
#include "features/production/data/production_service.h"

#include "features/inventory/data/product_units.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/keyed_id.h"
#include "core/utils/calendar_day.h"
#include "core/utils/input_bounds.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"
#include "core/utils/text.h"

#include <QHash>

#include <algorithm>

namespace {

// These names accompany the writes and log entries of each table; orderEntity is also what the
// numbering receives when an order asks for its reference.
const QString bomEntity = QStringLiteral("production_bom");
const QString bomItemEntity = QStringLiteral("production_bom_item");
const QString orderEntity = QStringLiteral("production_order");
const QString orderItemEntity = QStringLiteral("production_order_item");

} // namespace

// The helpers are built on the same database as the service, so what they write inside one of its
// transaction blocks belongs to that block.
ProductionService::ProductionService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_numbering(database)
    , m_inventory(database, clock)
{
}

// ---- Bills of materials ----

ProductionBom ProductionService::saveBom(const AppSession& session, const BomDraft& draft)
{
    session.require(QStringLiteral("production.update"));
    // createOrder() divides by this quantity to scale costs and materials, so a bill with zero
    // output must never be stored.
    if (draft.outputQuantity < 1)
        throw ValidationException(tr(QStringLiteral("Quantité produite par lot invalide.")));
    if (draft.laborCost < 0 || draft.overheadCost < 0)
        throw ValidationException(tr(QStringLiteral("Coûts invalides.")));
    if (draft.lines.empty())
        throw ValidationException(tr(QStringLiteral("Ajoutez au moins une matière.")));
    // Besides catching duplicates, the set gives the number of distinct materials, which the row
    // count is compared with further down.
    QSet<QString> materialIds;
    for (const BomLineInput& line : draft.lines) {
        if (line.quantity < 1)
            throw ValidationException(tr(QStringLiteral("Quantité de matière invalide.")));
        if (materialIds.contains(line.componentId))
            throw ValidationException(tr(QStringLiteral("Une matière figure deux fois.")));
        // Catches only the direct case; a loop through another product's bill is found by
        // checkCycle(), which needs the database.
        if (line.componentId == draft.productId)
            throw ValidationException(tr(QStringLiteral("Un produit ne peut pas entrer dans sa propre fabrication.")));
        materialIds.insert(line.componentId);
    }

    return m_database.transaction([&] {
        const std::optional<Product> product = m_database.products().findById(draft.productId);
        if (!product || product->establishmentId != session.establishment.id)
            throw ValidationException(tr(QStringLiteral("Produit inconnu.")));
        if (!product->isStockable)
            throw ValidationException(tr(QStringLiteral("Seul un article stocké peut être fabriqué.")));

        const QStringList ids(materialIds.begin(), materialIds.end());
        SqlParams params;
        for (const QString& id : ids)
            params << id;
        // One query loads all the materials. An unknown id brings back no row, so three ids with
        // two rows fail the size comparison even though both rows are valid.
        const std::vector<Product> materials =
            m_database.products().select(QStringLiteral("id IN (%1)").arg(boundMarkers(ids.size())), params);
        bool materialsValid = materials.size() == static_cast<std::size_t>(ids.size());
        for (const Product& material : materials)
            materialsValid = materialsValid && material.isStockable && material.establishmentId == session.establishment.id;
        if (!materialsValid)
            throw ValidationException(tr(QStringLiteral("Les matières doivent être des articles stockés.")));

        // Runs before anything is written, on the new materials rather than on stored lines, since
        // the new bill does not exist yet.
        checkCycle(draft.productId, materialIds);

        const QDateTime now = m_clock.now();
        const std::optional<ProductionBom> previous = activeBom(draft.productId);
        // The former bill is retired, not rewritten: its row and lines stay for the orders that
        // refer to it by bomId. Retiring comes before the insert so that activeBom() is left with
        // a single row to find.
        if (previous) {
            ProductionBomsCompanion retire;
            retire.deletedAt = std::optional<QDateTime>(now);
            retire.isActive = false;
            m_writes.update(m_database.productionBoms(), previous->id, retire, session.deviceId, bomEntity);
        }

        // The id is derived through keyedId() from the table and the product, unlike the lines
        // below, which take a fresh newId().
        ProductionBomsCompanion values =
            ProductionBomsCompanion::insert(keyedId(m_database, QStringLiteral("production_boms"), { QStringLiteral("product_id") },
                                                    { draft.productId }),
                                            session.establishment.id, draft.productId, draft.outputQuantity);
        values.laborCost = draft.laborCost;
        values.overheadCost = draft.overheadCost;
        values.notes = trimmedOrAbsent(draft.notes);
        values.createdAt = now;
        values.updatedAt = now;
        const ProductionBom bom = m_writes.insert(m_database.productionBoms(), values, session.deviceId, bomEntity);
        for (const BomLineInput& line : draft.lines) {
            ProductionBomItemsCompanion item =
                ProductionBomItemsCompanion::insert(newId(), bom.id, line.componentId, line.quantity);
            item.createdAt = now;
            item.updatedAt = now;
            m_writes.insert(m_database.productionBomItems(), item, session.deviceId, bomItemEntity);
        }

        // Whether a bill was active before this save decides the action logged: replacing one is
        // an update, while saving again after removeBom() counts as a creation.
        m_logger.log(session, previous ? QStringLiteral("bom_updated") : QStringLiteral("bom_created"), bomEntity,
                     { .entityId = bom.id,
                       .newValues = nlohmann::ordered_json { { "product", product->name.toStdString() },
                                                             { "output", draft.outputQuantity },
                                                             { "lines", static_cast<qint64>(draft.lines.size()) } } });
        return bom;
    });
}

void ProductionService::removeBom(const AppSession& session, const QString& bomId)
{
    // Removal needs its own permission, distinct from the one that lets a user replace a bill
    // through saveBom().
    session.require(QStringLiteral("production.delete"));
    m_database.transaction([&] {
        const std::optional<ProductionBom> bom = m_database.productionBoms().findById(bomId);
        if (!bom || bom->establishmentId != session.establishment.id)
            throw BusinessException(tr(QStringLiteral("Nomenclature introuvable.")));
        // Sets both marks that activeBom() and watchBoms() filter on. The bill's lines are left
        // alone, and open orders can still be completed because complete() reads the order's own
        // lines.
        ProductionBomsCompanion retire;
        retire.deletedAt = std::optional<QDateTime>(m_clock.now());
        retire.isActive = false;
        m_writes.update(m_database.productionBoms(), bomId, retire, session.deviceId, bomEntity);
    });
}

std::optional<ProductionBom> ProductionService::activeBom(const QString& productId)
{
    // There is no establishment filter here, so a caller acting for a session has to compare the
    // bill's establishment itself, as createOrder() does.
    return m_database.productionBoms().selectOne(
        QStringLiteral("product_id = ? AND is_active = 1 AND deleted_at IS NULL"), { productId });
}

void ProductionService::checkCycle(const QString& productId, const QSet<QString>& materialIds)
{
    // Walks down through the materials' own active bills with an explicit stack, without
    // recursion. For example, if A is to contain B and B's bill contains C, whose bill contains A,
    // the stack goes B, C, A and the last one throws.
    std::vector<QString> stack(materialIds.begin(), materialIds.end());
    QSet<QString> visited;
    while (!stack.empty()) {
        const QString id = stack.back();
        stack.pop_back();
        // Tested before the visited check and before any bill is read, so the product's own
        // current bill, about to be replaced, is never followed.
        if (id == productId)
            throw ValidationException(
                tr(QStringLiteral("Nomenclature circulaire : une matière est fabriquée à partir de ce produit.")));
        // A material shared by several bills is expanded once. This also ends the walk if the
        // stored bills hold a loop that does not include this product.
        if (visited.contains(id))
            continue;
        visited.insert(id);
        const std::optional<ProductionBom> bom = activeBom(id);
        // A material without an active bill is bought rather than made, as far as this walk goes:
        // nothing lies below it.
        if (!bom)
            continue;
        for (const ProductionBomItem& item :
             m_database.productionBomItems().select(QStringLiteral("bom_id = ? AND deleted_at IS NULL"), { bom->id }))
            stack.push_back(item.componentId);
    }
}

WatchedQuery* ProductionService::watchBoms(const QString& establishmentId, QObject* parent)
{
    // The aliases b and p are what bomViewsOf() passes to fromRow(), so change them in both
    // places. The material lines are not in this query; they are read when the rows are converted.
    const QString sql =
        QStringLiteral("SELECT %1, %2 FROM production_boms b JOIN products p ON p.id = b.product_id "
                       "WHERE b.establishment_id = ? AND b.is_active = 1 AND b.deleted_at IS NULL "
                       "ORDER BY p.name, b.rowid")
            .arg(m_database.productionBoms().prefixedColumns(QStringLiteral("b")),
                 m_database.products().prefixedColumns(QStringLiteral("p")));
    return m_database.watch(sql, { establishmentId }, parent);
}

std::vector<BomView> ProductionService::bomViewsOf(const WatchedQuery& query)
{
    std::vector<std::pair<ProductionBom, Product>> pairs;
    for (const SqlRow& row : query.rows())
        pairs.emplace_back(ProductionBom::fromRow(row, QStringLiteral("b")), Product::fromRow(row, QStringLiteral("p")));
    // The pairs keep the order of the query, by product name, and views() adds the lines to all of
    // them with one more query.
    return views(pairs);
}

std::optional<BomView> ProductionService::bomOf(const QString& productId)
{
    const std::optional<ProductionBom> bom = activeBom(productId);
    if (!bom)
        return std::nullopt;
    // The product is loaded only once a bill is found; a product without an active bill yields an
    // empty result, which createOrder() turns into its own message.
    const Product product = m_database.products().existingById(bom->productId);
    // views() returns one entry per pair, so a list of one pair always has a front element.
    return views({ { *bom, product } }).front();
}

std::vector<BomView> ProductionService::views(const std::vector<std::pair<ProductionBom, Product>>& pairs)
{
    // Without bills the IN list below would have no markers, so the query is skipped.
    if (pairs.empty())
        return {};
    SqlParams params;
    for (const auto& pair : pairs)
        params << pair.first.id;
    const QString sql = QStringLiteral("SELECT %1, %2 FROM production_bom_items i JOIN products m ON m.id = i.component_id "
                                       "WHERE i.bom_id IN (%3) AND i.deleted_at IS NULL ORDER BY m.name, i.rowid")
                            .arg(m_database.productionBomItems().prefixedColumns(QStringLiteral("i")),
                                 m_database.products().prefixedColumns(QStringLiteral("m")), boundMarkers(params.size()));
    // Lines of all the bills arrive mixed, sorted by material name; grouping them by bill id keeps
    // that order within each bill.
    QHash<QString, std::vector<std::pair<ProductionBomItem, Product>>> linesByBom;
    for (const SqlRow& row : m_database.customSelect(sql, params)) {
        ProductionBomItem item = ProductionBomItem::fromRow(row, QStringLiteral("i"));
        linesByBom[item.bomId].emplace_back(item, Product::fromRow(row, QStringLiteral("m")));
    }
    std::vector<BomView> result;
    result.reserve(pairs.size());
    // Follows the order of the pairs, not that of the hash. A bill with no remaining line gets an
    // empty list instead of being dropped.
    for (const auto& [bom, product] : pairs)
        result.push_back({ bom, product, linesByBom.value(bom.id) });
    return result;
}

// ---- Production orders ----

ProductionOrder ProductionService::order(const AppSession& session, const QString& orderId)
{
    // A missing order and one of another establishment give the same error. start(), cancel() and
    // complete() call this inside their transaction, so the status they test and the update that
    // follows belong together.
    const std::optional<ProductionOrder> found = m_database.productionOrders().findById(orderId);
    if (!found || found->establishmentId != session.establishment.id)
        throw BusinessException(tr(QStringLiteral("Ordre de fabrication introuvable.")));
    return *found;
}

ProductionOrder ProductionService::createOrder(const AppSession& session, const QString& notes,
                                               const QString& plannedDay, const QString& productId, qint64 quantity)
{
    session.require(QStringLiteral("production.create"));
    if (quantity < 1 || !Bounds::isQuantity(quantity))
        throw ValidationException(tr(QStringLiteral("Quantité à produire invalide.")));
    if (!CalendarDay::isValid(plannedDay))
        throw ValidationException(tr(QStringLiteral("Date invalide.")));

    // The bill, the reference number, the order and its lines are handled in one transaction, so
    // an order is not stored without its materials.
    return m_database.transaction([&] {
        const std::optional<BomView> view = bomOf(productId);
        // Another establishment's product has no bill here.
        if (!view || view->bom.establishmentId != session.establishment.id)
            throw BusinessException(
                tr(QStringLiteral("Ce produit n'a pas de nomenclature : définissez ses matières d'abord.")));
        requireQuantityOfProduct(m_database, productId, quantity);
        // The warehouse is fixed on the order now; complete() and detail() use the stored one even
        // if the default changes later.
        const Warehouse warehouse = m_inventory.defaultWarehouse(session.establishment.id);
        const QDateTime now = m_clock.now();
        const QString number = m_numbering.next(now, session.deviceShortCode, orderEntity, session.establishment.id);
        const ProductionBom& bom = view->bom;

        ProductionOrdersCompanion values =
            ProductionOrdersCompanion::insert(newId(), session.establishment.id, number, productId, warehouse.id,
                                              quantity, plannedDay, session.user.id);
        // Only a reference to the bill used. Costs and lines are copied below, so replacing or
        // removing the bill later does not alter this order.
        values.bomId = std::optional<QString>(bom.id);
        // The bill's costs are for one batch of outputQuantity, so they are scaled by proportion.
        // With a labor cost of 500 for an output of 2000, an order of 3000 gets 500 * 3000 / 2000
        // = 750. Multiplying before dividing means rounding happens once.
        values.laborCost = divRoundHalfUp(bom.laborCost * quantity, bom.outputQuantity);
        values.overheadCost = divRoundHalfUp(quantity * bom.overheadCost, bom.outputQuantity);
        values.notes = trimmedOrAbsent(notes);
        values.createdAt = now;
        values.updatedAt = now;
        const ProductionOrder created =
            m_writes.insert(m_database.productionOrders(), values, session.deviceId, orderEntity);

        // Each material is scaled like the costs: a line of 400 for an output of 2000 becomes 600
        // in an order of 3000. The price noted is today's purchase price; complete() replaces it
        // with the one in force then.
        for (const auto& [line, material] : view->lines) {
            ProductionOrderItemsCompanion item = ProductionOrderItemsCompanion::insert(
                newId(), created.id, material.id, divRoundHalfUp(quantity * line.quantity, bom.outputQuantity));
            item.unitCost = material.purchasePrice;
            item.createdAt = now;
            item.updatedAt = now;
            m_writes.insert(m_database.productionOrderItems(), item, session.deviceId, orderItemEntity);
        }

        m_logger.log(session, QStringLiteral("production_planned"), orderEntity,
                     { .entityId = created.id,
                       .newValues = nlohmann::ordered_json { { "reference", number.toStdString() },
                                                             { "product", view->product.name.toStdString() },
                                                             { "quantity", quantity } } });
        return created;
    });
}

void ProductionService::start(const AppSession& session, const QString& orderId)
{
    session.require(QStringLiteral("production.update"));
    m_database.transaction([&] {
        const ProductionOrder current = order(session, orderId);
        // Stricter than the test in cancel() and complete(): an order already in progress cannot
        // be started again, which would overwrite its start time.
        if (current.status != ProductionStatus::planned)
            throw BusinessException(tr(QStringLiteral("Cet ordre n'est plus planifié.")));
        ProductionOrdersCompanion changes;
        changes.status = ProductionStatus::inProgress;
        changes.startedAt = std::optional<QDateTime>(m_clock.now());
        m_writes.update(m_database.productionOrders(), orderId, changes, session.deviceId, orderEntity);
    });
}

void ProductionService::cancel(const AppSession& session, const QString& orderId, const QString& reason)
{
    session.require(QStringLiteral("production.cancel"));
    // Trimmed before the test, so a reason made only of spaces is refused, and the trimmed text is
    // what gets stored and logged.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    m_database.transaction([&] {
        const ProductionOrder current = order(session, orderId);
        // No stock has to be given back here, because materials leave only in complete(), which
        // also closes the order.
        if (!ProductionStatus::isOpen(current.status))
            throw BusinessException(tr(QStringLiteral("Cet ordre est clôturé.")));
        ProductionOrdersCompanion changes;
        changes.status = ProductionStatus::cancelled;
        changes.cancelReason = std::optional<QString>(trimmed);
        m_writes.update(m_database.productionOrders(), orderId, changes, session.deviceId, orderEntity);
        m_logger.log(session, QStringLiteral("production_cancelled"), orderEntity,
                     { .entityId = orderId, .newValues = nlohmann::ordered_json { { "reason", trimmed.toStdString() } } });
    });
}

ProductionOrder ProductionService::complete(const AppSession& session, const QString& orderId,
                                            const std::vector<ConsumptionInput>& consumption, qint64 laborCost,
                                            qint64 overheadCost, qint64 producedQuantity)
{
    session.require(QStringLiteral("production.validate"));
    // The produced quantity is the divisor of the unit cost below, so zero has to be stopped here.
    // It may differ from the planned quantity.
    if (producedQuantity < 1)
        throw ValidationException(tr(QStringLiteral("Quantité produite invalide.")));
    if (laborCost < 0 || overheadCost < 0)
        throw ValidationException(tr(QStringLiteral("Coûts invalides.")));

    return m_database.transaction([&] {
        const ProductionOrder current = order(session, orderId);
        if (!ProductionStatus::isOpen(current.status))
            throw BusinessException(tr(QStringLiteral("Cet ordre est clôturé.")));
        requireQuantityOfProduct(m_database, current.productId, producedQuantity);
        // Another computer's output already came in, its order's row still to come: it is done.
        if (!m_database
                 .customSelect(QStringLiteral("SELECT 1 FROM stock_movements WHERE reference_type = ? AND reference_id = ? "
                                              "AND movement_type = ? LIMIT 1"),
                               { ReferenceType::productionOrder, orderId, MovementType::productionIn })
                 .empty())
            throw BusinessException(tr(QStringLiteral("Cet ordre a déjà été terminé sur un autre poste.")));
        const std::vector<ProductionOrderItem> items = m_database.productionOrderItems().select(
            QStringLiteral("order_id = ? AND deleted_at IS NULL"), { orderId }, QStringLiteral("rowid"));

        // Holds only the lines the caller mentioned. With planned quantities of 600 and 200 and a
        // single entry of 650 for the first line, the second is consumed at its planned 200.
        QHash<QString, qint64> consumed;
        for (const ConsumptionInput& entry : consumption)
            consumed.insert(entry.itemId, entry.quantity); // a later entry for the same line wins
        // All the entries are checked before the first movement. An id that is not a line of this
        // order is rejected instead of being silently ignored.
        for (auto it = consumed.cbegin(); it != consumed.cend(); ++it) {
            const bool known = std::any_of(items.begin(), items.end(),
                                           [&](const ProductionOrderItem& item) { return item.id == it.key(); });
            if (it.value() < 0 || !known)
                throw ValidationException(tr(QStringLiteral("Consommation invalide.")));
        }

        qint64 materialCost = 0;
        // Materials go out before the product comes in, because the cost of the incoming stock
        // depends on their total.
        for (const ProductionOrderItem& item : items) {
            const Product material = m_database.products().existingById(item.componentId);
            const qint64 quantity = consumed.value(item.id, item.plannedQuantity);
            // The price is read at completion, not taken from the line, so the cost follows any
            // change since the order was planned.
            const qint64 price = material.purchasePrice;
            // An explicit zero means the material was not used: no movement is made, but the line
            // still records a consumption of 0 and adds nothing to the cost.
            if (quantity > 0)
                m_inventory.applyMovement(session, { .warehouseId = current.warehouseId, .productId = material.id,
                                                     .movementType = MovementType::productionOut,
                                                     .referenceType = ReferenceType::productionOrder,
                                                     .referenceId = orderId, .quantityOut = quantity,
                                                     .unitCost = price, .notes = current.reference });
            ProductionOrderItemsCompanion line;
            line.consumedQuantity = quantity;
            line.unitCost = price;
            m_writes.update(m_database.productionOrderItems(), item.id, line, session.deviceId, orderItemEntity);
            materialCost += lineValue(quantity, price);
        }

        // Quantities are counted in thousandths of a unit, hence the factor 1000, which gives a
        // cost per whole unit. Materials 4000, labor 700 and overhead 300 make 5000; for a
        // produced quantity of 2000 the unit cost is 5000 * 1000 / 2000 = 2500.
        const qint64 unitCost = divRoundHalfUp((materialCost + laborCost + overheadCost) * 1000, producedQuantity);
        m_inventory.applyMovement(session, { .warehouseId = current.warehouseId, .productId = current.productId,
                                             .movementType = MovementType::productionIn,
                                             .referenceType = ReferenceType::productionOrder, .referenceId = orderId,
                                             .quantityIn = producedQuantity, .unitCost = unitCost,
                                             .notes = current.reference });

        // The product takes this run's cost as its purchase price, without averaging it with
        // earlier ones. If it is itself a material elsewhere, later orders are costed with this
        // value.
        ProductsCompanion price;
        price.purchasePrice = unitCost;
        m_writes.update(m_database.products(), current.productId, price, session.deviceId, QStringLiteral("product"));

        const QDateTime now = m_clock.now();
        ProductionOrdersCompanion changes;
        changes.producedQuantity = producedQuantity;
        changes.status = ProductionStatus::done;
        // An order may be completed without passing through start(); it then gets the same instant
        // as start and end. A recorded start time is kept.
        if (!current.startedAt)
            changes.startedAt = std::optional<QDateTime>(now);
        changes.completedAt = std::optional<QDateTime>(now);
        changes.materialCost = materialCost;
        // The labor and overhead given at completion replace the amounts scaled from the bill when
        // the order was created.
        changes.laborCost = laborCost;
        changes.overheadCost = overheadCost;
        changes.unitCost = unitCost;
        const ProductionOrder completed =
            m_writes.update(m_database.productionOrders(), orderId, changes, session.deviceId, orderEntity);

        m_logger.log(session, QStringLiteral("production_completed"), orderEntity,
                     { .entityId = orderId,
                       .newValues = nlohmann::ordered_json { { "reference", current.reference.toStdString() },
                                                             { "planned", current.plannedQuantity },
                                                             { "produced", producedQuantity },
                                                             { "material", materialCost },
                                                             { "unit_cost", unitCost } } });
        return completed;
    });
}

ProductionOrderView ProductionService::detail(const AppSession& session, const QString& orderId)
{
    const ProductionOrder current = order(session, orderId);
    const Product product = m_database.products().existingById(current.productId);
    const QString sql = QStringLiteral("SELECT %1, %2 FROM production_order_items i JOIN products m ON m.id = i.component_id "
                                       "WHERE i.order_id = ? AND i.deleted_at IS NULL ORDER BY m.name, i.rowid")
                            .arg(m_database.productionOrderItems().prefixedColumns(QStringLiteral("i")),
                                 m_database.products().prefixedColumns(QStringLiteral("m")));
    // Starts with no lines; the loop adds them in order of material name.
    ProductionOrderView view { current, product, {} };
    for (const SqlRow& row : m_database.customSelect(sql, { orderId })) {
        OrderLine line { ProductionOrderItem::fromRow(row, QStringLiteral("i")), Product::fromRow(row, QStringLiteral("m")) };
        // This is the balance at the time of the call, in the order's own warehouse. For a
        // completed order it therefore already reflects what that order consumed.
        line.available = m_inventory.balanceOf(current.warehouseId, line.component.id);
        view.lines.push_back(std::move(line));
    }
    return view;
}

std::vector<ShortageEntry> ProductionService::shortages(const QString& establishmentId)
{
    // Adds up each material over all open orders, since they draw on the same stock. Two orders
    // needing 3000 and 4000 with 5000 on hand are each covered alone, yet together they need 7000
    // and make a shortage.
    const SqlRows needs = m_database.customSelect(
        QStringLiteral("SELECT i.component_id AS component_id, SUM(i.planned_quantity) AS needed "
                       "FROM production_order_items i JOIN production_orders o ON o.id = i.order_id "
                       "WHERE o.establishment_id = ? AND o.status IN ('planned', 'in_progress') "
                       "AND i.deleted_at IS NULL GROUP BY i.component_id"),
        { establishmentId });
    if (needs.empty())
        return {};
    const Warehouse warehouse = m_inventory.defaultWarehouse(establishmentId);

    // Every needed material with its balance in that warehouse (none held: 0), in one query.
    SqlParams params { warehouse.id };
    // The warehouse id is bound first because its marker, in the join, comes before those of the
    // IN list in the SQL text.
    for (const SqlRow& row : needs)
        params << row.value(QStringLiteral("component_id"));
    const QString sql = QStringLiteral("SELECT %1, COALESCE(b.quantity, 0) AS available FROM products p "
                                       "LEFT JOIN stock_balances b ON b.product_id = p.id AND b.warehouse_id = ? "
                                       "AND b.variant_id = '' WHERE p.id IN (%2)")
                            .arg(m_database.products().prefixedColumns(QStringLiteral("p")), boundMarkers(needs.size()));
    QHash<QString, std::pair<Product, qint64>> stocked;
    for (const SqlRow& row : m_database.customSelect(sql, params)) {
        Product component = Product::fromRow(row, QStringLiteral("p"));
        // The id is copied before the product is moved into the pair, as a moved-from product can
        // no longer be relied on for its key.
        const QString id = component.id;
        stocked.insert(id, { std::move(component), row.value(QStringLiteral("available")).toLongLong() });
    }

    std::vector<ShortageEntry> entries;
    for (const SqlRow& row : needs) {
        const auto found = stocked.constFind(row.value(QStringLiteral("component_id")).toString());
        // A needed id with no product row has nothing to show, so it is left out of the list.
        if (found == stocked.cend())
            continue;
        const auto& [component, available] = *found;
        const qint64 needed = row.value(QStringLiteral("needed")).toLongLong();
        // A material whose balance exactly equals the need is not short.
        if (needed > available)
            entries.push_back({ component, needed, available });
    }
    std::sort(entries.begin(), entries.end(),
              [](const ShortageEntry& a, const ShortageEntry& b) { return a.component.name < b.component.name; });
    return entries;
}

WatchedQuery* ProductionService::watchOrders(const QString& establishmentId, const QStringList& statuses,
                                             QObject* parent)
{
    // Binding order matters: the establishment's marker comes first in the SQL, then one marker
    // per status.
    SqlParams params { establishmentId };
    for (const QString& status : statuses)
        params << status;
    // The limit applies after sorting, so the 300 rows kept are those with the latest planned day.
    // Creation time and then rowid settle ties, which keeps the order stable between two readings.
    const QString sql =
        QStringLiteral("SELECT %1, %2 FROM production_orders o JOIN products p ON p.id = o.product_id "
                       "WHERE o.establishment_id = ? AND o.status IN (%3) "
                       "ORDER BY o.planned_day DESC, o.created_at DESC, o.rowid DESC LIMIT 300")
            .arg(m_database.productionOrders().prefixedColumns(QStringLiteral("o")),
                 m_database.products().prefixedColumns(QStringLiteral("p")),
                 statuses.isEmpty() ? QStringLiteral("NULL") : boundMarkers(statuses.size()));
    // With no status given the list reads IN (NULL), which matches no row: the caller gets an
    // empty result, not every order.
    return m_database.watch(sql, params, parent);
}

std::vector<OrderListRow> ProductionService::orderRowsOf(const WatchedQuery& query)
{
    std::vector<OrderListRow> rows;
    rows.reserve(query.rows().size());
    // The prefixes o and p have to match the aliases in watchOrders(); rows keep the order of that
    // query.
    for (const SqlRow& row : query.rows())
        rows.emplace_back(ProductionOrder::fromRow(row, QStringLiteral("o")), Product::fromRow(row, QStringLiteral("p")));
    return rows;
}
