#include "features/establishments/shop_transfer_service.h"

#include "features/establishments/catalog_copy.h"

#include "features/inventory/data/product_ownership.h"
#include "features/inventory/data/product_units.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/organization_tables.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/keyed_id.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/ids.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <utility>

namespace {

const QString createRight = QStringLiteral("inventory.create");
const QString noShopName = QStringLiteral("—");

// Trimmed and case-blind equality of an optional code, a blank local value never matching.
bool sameText(const std::optional<QString>& local, const std::optional<QString>& other)
{
    if (!local || !other)
        return false;
    const QString mine = local->trimmed();
    return !mine.isEmpty() && mine.toLower() == other->trimmed().toLower();
}

// The first of `candidates` (the shop's live products) with the same barcode, else SKU, else name.
std::optional<Product> firstMatching(const Product& product, const std::vector<Product>& candidates)
{
    const auto first = [&](auto&& matches) -> std::optional<Product> {
        for (const Product& candidate : candidates)
            if (matches(candidate))
                return candidate;
        return std::nullopt;
    };
    if (auto found = first([&](const Product& c) { return sameText(c.barcode, product.barcode); }))
        return found;
    if (auto found = first([&](const Product& c) { return sameText(c.sku, product.sku); }))
        return found;
    return first([&](const Product& c) { return sameText(c.name, product.name); });
}

// The id of the copy of `product` in `shopId`: named by the shop and the code reception matches
// it by (its reference, else its barcode, else its name), not drawn. A computer that lacks the
// product copies it where another holds it already (an earlier transfer received there alone):
// drawn from the reception's own ids, the copy would shift every id after it on one computer
// alone, and the two would book the goods in twice, into two products.
QString copyIdOf(AppDatabase& database, const Product& product, const QString& shopId)
{
    const auto filled = [](const std::optional<QString>& code) { return code && !code->trimmed().isEmpty(); };
    std::pair<QString, QString> key { QStringLiteral("name"), product.name };
    if (filled(product.sku))
        key = { QStringLiteral("sku"), *product.sku };
    else if (filled(product.barcode))
        key = { QStringLiteral("barcode"), *product.barcode };
    return keyedId(database, QStringLiteral("products"), { QStringLiteral("establishment_id"), key.first },
                   { shopId, key.second });
}

} // namespace

ShopTransferService::ShopTransferService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_inventory(database, clock)
{
}

QString ShopTransferService::send(const AppSession& session, const TransferQuantities& quantities,
                                  const QString& toShopId)
{
    session.require(createRight);
    if (toShopId == session.establishment.id)
        throw ValidationException(tr(QStringLiteral("Choisissez une autre boutique.")));

    std::vector<std::pair<QString, qint64>> lines;
    for (const auto& [productId, quantity] : quantities)
        if (quantity > 0)
            lines.emplace_back(productId, quantity);
    if (lines.empty())
        throw ValidationException(tr(QStringLiteral("Ajoutez au moins un article.")));

    return m_database.transaction([&] {
        const std::optional<Establishment> destination = m_database.establishments().findById(toShopId);
        if (!destination || destination->organizationId != session.organization.id)
            throw BusinessException(tr(QStringLiteral("Boutique de destination introuvable.")));
        // Only the session's own live products leave its shelves; another shop's id would
        // otherwise book that shop's product out of this shop's warehouse.
        for (const auto& line : lines) {
            ownProduct(m_database, session.establishment.id, line.first);
            requireQuantityOfProduct(m_database, line.first, line.second);
        }
        const Warehouse source = defaultWarehouse(session.establishment.id);
        const Warehouse target = defaultWarehouse(destination->id);

        const QDateTime now = m_clock.now();
        StockTransfersCompanion values = StockTransfersCompanion::insert(
            newId(), source.id, target.id, TransferStatus::inTransit, now, session.user.id);
        values.createdAt = now;
        values.updatedAt = now;
        const StockTransfer transfer =
            m_writes.insert(m_database.stockTransfers(), values, session.deviceId, QStringLiteral("stock_transfer"));

        const QString notes = QStringLiteral("Vers ") + destination->name;
        for (const auto& [productId, quantity] : lines) {
            StockTransferItemsCompanion item =
                StockTransferItemsCompanion::insert(newId(), transfer.id, productId, quantity);
            item.createdAt = now;
            item.updatedAt = now;
            m_writes.insert(m_database.stockTransferItems(), item, session.deviceId,
                            QStringLiteral("stock_transfer_item"));
            m_inventory.applyMovement(session, { .warehouseId = source.id, .productId = productId,
                                                 .movementType = MovementType::transferOut,
                                                 .referenceType = ReferenceType::stockTransfer,
                                                 .referenceId = transfer.id, .quantityOut = quantity,
                                                 .notes = notes });
        }
        return transfer.id;
    });
}

namespace {

// A transfer received in its shop once: one set of its rows on every computer that makes it, under ids derived
// from it.
const OneTimeChangeKind transferReception { "transfer_reception", "stock transfer", "stock movements into the receiving shop" };

} // namespace

void ShopTransferService::receive(const AppSession& session, const QString& transferId)
{
    session.require(createRight);

    m_database.transaction([&] {
        // Read inside the transaction: a receipt that raced this one has already committed its
        // status, so the second one is refused here.
        const StockTransfer transfer = m_database.stockTransfers().existingById(transferId);
        if (transfer.status != TransferStatus::inTransit)
            throw BusinessException(tr(QStringLiteral("Ce transfert a déjà été réceptionné.")));
        const Warehouse destination = m_database.warehouses().existingById(transfer.destinationWarehouseId);
        if (destination.establishmentId != session.establishment.id)
            throw BusinessException(tr(QStringLiteral("Ce transfert n'est pas destiné à cette boutique.")));
        // Received on two computers of the shop apart, the goods come in once.
        const OneTimeChange once(transferReception, transfer.id);
        const Warehouse source = m_database.warehouses().existingById(transfer.sourceWarehouseId);
        const Establishment sender = m_database.establishments().existingById(source.establishmentId);
        const std::vector<StockTransferItem> items = m_database.stockTransferItems().select(
            QStringLiteral("transfer_id = ? AND deleted_at IS NULL"), { transfer.id }, QStringLiteral("rowid"));

        CatalogCopy copies(m_database, m_writes);
        const QString notes = QStringLiteral("De ") + sender.name;
        // Read once; a product copied for one line joins them, so a later line can match it.
        std::vector<Product> shopProducts = liveProductsOf(session.establishment.id);
        for (const StockTransferItem& item : items) {
            // Deleted since in the sending shop or not: the goods are on their way all the same.
            const Product sent = m_database.products().existingById(item.productId);
            std::optional<Product> local =
                sent.establishmentId == session.establishment.id ? sent : firstMatching(sent, shopProducts);
            if (!local) {
                local = copies.copyProduct(sent, session.establishment.id, session.deviceId, std::nullopt,
                                           copyIdOf(m_database, sent, session.establishment.id));
                shopProducts.push_back(*local);
            }
            m_inventory.applyMovement(session, { .warehouseId = destination.id, .productId = local->id,
                                                 .movementType = MovementType::transferIn,
                                                 .referenceType = ReferenceType::stockTransfer,
                                                 .referenceId = transfer.id, .quantityIn = item.quantity,
                                                 .unitCost = sent.purchasePrice, .notes = notes });
        }

        StockTransfersCompanion changes;
        changes.status = TransferStatus::received;
        m_writes.update(m_database.stockTransfers(), transfer.id, changes, session.deviceId,
                        QStringLiteral("stock_transfer"));
    });
}

std::optional<Product> ShopTransferService::localProductFor(const Product& product, const QString& shopId)
{
    if (product.establishmentId == shopId)
        return product;
    return firstMatching(product, liveProductsOf(shopId));
}

std::vector<Product> ShopTransferService::liveProductsOf(const QString& shopId)
{
    return m_database.products().select(QStringLiteral("establishment_id = ? AND deleted_at IS NULL"), { shopId });
}

Warehouse ShopTransferService::defaultWarehouse(const QString& shopId)
{
    const std::vector<Warehouse> warehouses =
        m_database.warehouses().select(QStringLiteral("establishment_id = ? AND is_active = 1 AND deleted_at IS NULL"),
                                       { shopId }, QStringLiteral("is_default DESC, code ASC LIMIT 1"));
    if (warehouses.empty())
        throw BusinessException(tr(QStringLiteral("La boutique n'a aucun entrepôt actif.")));
    return warehouses.front();
}

std::vector<ShopTransfer> ShopTransferService::transfers(const QString& shopId)
{
    QHash<QString, QString> shopOfWarehouse;
    QStringList ownWarehouses;
    for (const Warehouse& warehouse : m_database.warehouses().select()) {
        shopOfWarehouse.insert(warehouse.id, warehouse.establishmentId);
        if (warehouse.establishmentId == shopId)
            ownWarehouses << warehouse.id;
    }
    if (ownWarehouses.isEmpty())
        return {};
    QHash<QString, QString> shopNames;
    for (const Establishment& shop : m_database.establishments().select())
        shopNames.insert(shop.id, shop.name);

    // One bound parameter per warehouse: ids never reach the SQL text.
    const QString marks = boundMarkers(ownWarehouses.size());
    SqlParams params { TransferStatus::inTransit, TransferStatus::received };
    for (const QString& id : ownWarehouses)
        params.push_back(id);
    for (const QString& id : ownWarehouses)
        params.push_back(id);
    const std::vector<StockTransfer> rows = m_database.stockTransfers().select(
        QStringLiteral("deleted_at IS NULL AND status IN (?, ?) AND (source_warehouse_id IN (%1) "
                       "OR destination_warehouse_id IN (%1))")
            .arg(marks),
        params, QStringLiteral("julianday(transfer_date) DESC, rowid DESC LIMIT 100"));

    std::vector<ShopTransfer> result;
    for (const StockTransfer& row : rows) {
        const QString from = shopOfWarehouse.value(row.sourceWarehouseId);
        const QString to = shopOfWarehouse.value(row.destinationWarehouseId);
        if (from == to)
            continue;
        result.push_back({ .id = row.id, .transferDate = row.transferDate, .status = row.status,
                           .fromShopName = shopNames.value(from, noShopName),
                           .toShopName = shopNames.value(to, noShopName), .toEstablishmentId = to, .lines = {} });
    }
    if (result.empty())
        return result;

    // Every shown transfer's lines in one query, grouped by transfer.
    SqlParams transferIds;
    for (const ShopTransfer& transfer : result)
        transferIds.push_back(transfer.id);
    const QString lineSql =
        QStringLiteral("SELECT i.transfer_id, i.product_id, p.name, i.quantity FROM stock_transfer_items i "
                       "JOIN products p ON p.id = i.product_id "
                       "WHERE i.transfer_id IN (%1) AND i.deleted_at IS NULL ORDER BY i.rowid")
            .arg(boundMarkers(transferIds.size()));
    QHash<QString, std::vector<ShopTransferLine>> linesByTransfer;
    for (const SqlRow& line : m_database.customSelect(lineSql, transferIds))
        linesByTransfer[line.at(0).toString()].push_back({ .productId = line.at(1).toString(),
                                                           .productName = line.at(2).toString(),
                                                           .quantity = line.at(3).toLongLong() });
    for (ShopTransfer& transfer : result)
        transfer.lines = linesByTransfer.value(transfer.id);
    return result;
}
