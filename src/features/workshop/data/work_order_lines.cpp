// The part and labour lines of a work order and the order's total.

#include "features/workshop/data/workshop_service.h"

#include "features/catalog/data/product_offer_sql.h"
#include "features/sales/data/prescription_rule.h"
#include "features/sales/domain/sale_calculator.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

namespace {

const QString orderEntity = QStringLiteral("work_order");
const QString itemEntity = QStringLiteral("work_order_item");

const QString closedMessage = QStringLiteral("Cet ordre de travail est clôturé.");

// The line amount the discount is checked against: truncated toward zero, so that an accepted
// discount never exceeds the rounded amount the calculator gives.
qint64 truncatedAmount(qint64 quantity, qint64 unitPrice)
{
    // The product of two 64-bit values can overflow 64 bits before the division, hence the wider
    // type. __extension__ keeps pedantic compilers from warning about it.
    __extension__ typedef __int128 Wide;
    // Quantities count thousandths of a unit. 1500 at a price of 333 gives 499500 / 1000 = 499, so
    // a discount of 499 is accepted and 500 is refused.
    return static_cast<qint64>((static_cast<Wide>(quantity) * unitPrice) / 1000);
}

} // namespace

// The products that can be put on an order. The offer condition is appended after "AND" and must
// name its columns through the table name passed to it.
std::vector<Product> WorkshopService::products(const QString& establishmentId)
{
    return m_database.products().select(QStringLiteral("establishment_id = ? AND is_active = 1 AND deleted_at IS NULL AND ")
                                            + productOfferCondition(ProductList::workshopLines, QStringLiteral("products")),
                                        { establishmentId }, QStringLiteral("name, rowid"));
}

// The establishment is checked through the order that owns the line. A missing line, a missing
// order and a foreign one give the same message.
WorkOrderItem WorkshopService::item(const AppSession& session, const QString& itemId)
{
    const std::optional<WorkOrderItem> found = m_database.workOrderItems().findById(itemId);
    if (!found)
        throw BusinessException(tr(QStringLiteral("Ligne introuvable.")));
    const std::optional<WorkOrder> owner = m_database.workOrders().findById(found->workOrderId);
    if (!owner || owner->establishmentId != session.establishment.id)
        throw BusinessException(tr(QStringLiteral("Ligne introuvable.")));
    return *found;
}

// Computes the total afresh from the active lines instead of adding a difference, so it must run
// after the line has been written and within the same transaction. The order row is written even
// when the total comes out the same.
void WorkshopService::refreshTotal(const AppSession& session, const QString& orderId)
{
    std::vector<CartLine> lines;
    for (const WorkOrderItem& line : activeItems(orderId))
        lines.push_back(toCartLine(line));
    WorkOrdersCompanion changes;
    // With the last line cancelled the total is 0, without asking the calculator about an empty
    // cart.
    changes.totalAmount = lines.empty() ? 0 : saleCalculator.compute(lines).total;
    m_writes.update(m_database.workOrders(), orderId, changes, session.deviceId, orderEntity);
}

// Adds a line at any open stage. Before works start the part is just planned; afterwards it leaves
// stock in the same transaction, as start will not run again for this order.
WorkOrderItem WorkshopService::addItem(const AppSession& session, const QString& orderId, const QString& productId,
                                       qint64 quantity, std::optional<qint64> unitPrice, qint64 discount)
{
    session.require(QStringLiteral("workshop.create"));
    if (quantity <= 0)
        throw ValidationException(tr(QStringLiteral("La quantité doit être positive.")));
    return m_database.transaction([&] {
        const WorkOrder current = order(session, orderId);
        requireStatus(current, WorkOrderStatus::openStatuses(), closedMessage);
        const std::optional<Product> product = m_database.products().selectOne(
            QStringLiteral("id = ? AND establishment_id = ?"), { productId, session.establishment.id });
        if (!product)
            throw ValidationException(tr(QStringLiteral("Choisissez la pièce ou la prestation.")));
        // A part leaves stock when the work starts, where no prescription can be shown: a medicine
        // sold only on prescription is refused when it is put on the order, as at the till.
        requirePrescriptions(m_database, { { .productId = product->id, .name = product->name } });
        // A price typed by the user wins, then the promotional price, then the sale price: with
        // 12000 for sale and 10000 in promotion the line takes 10000, unless 9000 was typed. A
        // typed 0 is a price too and does not fall back to the catalogue.
        const qint64 price = unitPrice ? *unitPrice : product->promoPrice.value_or(product->salePrice);
        if (price < 0 || discount < 0)
            throw ValidationException(tr(QStringLiteral("Prix ou remise invalide.")));
        // Negative values are refused above, so the limit compared here is zero or more. A free
        // line therefore accepts no discount other than 0.
        if (discount > truncatedAmount(quantity, price))
            throw ValidationException(tr(QStringLiteral("La remise dépasse le montant de la ligne.")));

        const QDateTime now = m_clock.now();
        // Name, price, tax rate, cost and stock flag are copied from the product, so later changes
        // in the catalogue do not alter the line or the order's total.
        WorkOrderItemsCompanion values =
            WorkOrderItemsCompanion::insert(newId(), orderId, product->id, product->name, quantity, price);
        values.discount = discount;
        values.taxRateBp = product->taxRateBp;
        values.unitCost = product->purchasePrice;
        values.isStockable = product->isStockable;
        values.createdAt = now;
        values.updatedAt = now;
        WorkOrderItem line = m_writes.insert(m_database.workOrderItems(), values, session.deviceId, itemEntity);
        // The returned line replaces the inserted one, so that the log entry and the caller see
        // the issued quantity.
        if (current.status == WorkOrderStatus::inProgress || current.status == WorkOrderStatus::completed)
            line = issue(session, current, line);
        refreshTotal(session, orderId);
        m_logger.log(session, QStringLiteral("add_item"), orderEntity,
                     { .entityId = orderId,
                       .newValues = nlohmann::ordered_json { { "product", line.description.toStdString() },
                                                             { "quantity", line.quantity },
                                                             { "price", line.unitPrice },
                                                             { "issued", line.issuedQuantity } } });
        return line;
    });
}

// Changes the quantity, price and discount of an active line; without a new price the line keeps
// its own and does not go back to the catalogue's.
WorkOrderItem WorkshopService::updateItem(const AppSession& session, const QString& itemId, qint64 quantity,
                                          std::optional<qint64> unitPrice, qint64 discount)
{
    session.require(QStringLiteral("workshop.create"));
    return m_database.transaction([&] {
        const WorkOrderItem before = item(session, itemId);
        const WorkOrder current = order(session, before.workOrderId);
        requireStatus(current, WorkOrderStatus::openStatuses(), closedMessage);
        if (!isActive(before))
            throw BusinessException(tr(QStringLiteral("Cette ligne est annulée.")));
        // No stock is moved in this method, so a new quantity would no longer match what was
        // issued. Price and discount stay editable: a line of 2000 already issued can get a new
        // price, but not become 3000.
        if (before.issuedQuantity >= 1 && quantity != before.quantity)
            throw BusinessException(
                tr(QStringLiteral("Cette pièce est sortie du stock : annulez la ligne puis ajoutez la bonne quantité.")));
        const qint64 price = unitPrice.value_or(before.unitPrice);
        if (quantity <= 0 || price < 0 || discount < 0)
            throw ValidationException(tr(QStringLiteral("Quantité, prix ou remise invalide.")));
        // Checked against the new quantity and price together, so lowering a price can make a
        // discount that was accepted before too large. 2000 at 5000 allows up to 10000.
        if (discount > truncatedAmount(quantity, price))
            throw ValidationException(tr(QStringLiteral("La remise dépasse le montant de la ligne.")));

        WorkOrderItemsCompanion changes;
        changes.quantity = quantity;
        changes.unitPrice = price;
        changes.discount = discount;
        const WorkOrderItem after = m_writes.update(m_database.workOrderItems(), itemId, changes, session.deviceId, itemEntity);
        // Comes after the line's update, because the total is read back from the table.
        refreshTotal(session, current.id);
        m_logger.log(session, QStringLiteral("update_item"), orderEntity,
                     { .entityId = current.id,
                       .oldValues = nlohmann::ordered_json { { "quantity", before.quantity },
                                                             { "price", before.unitPrice },
                                                             { "discount", before.discount } },
                       .newValues = nlohmann::ordered_json { { "item", after.description.toStdString() },
                                                             { "quantity", after.quantity },
                                                             { "price", after.unitPrice },
                                                             { "discount", after.discount } } });
        return after;
    });
}

// The line is kept and marked as cancelled, which takes it out of activeItems and so out of the
// total. A reason is required when parts went out, and optional otherwise.
void WorkshopService::cancelItem(const AppSession& session, const QString& itemId, const QString& reason)
{
    session.require(QStringLiteral("workshop.create"));
    const QString trimmed = reason.trimmed();
    m_database.transaction([&] {
        const WorkOrderItem line = item(session, itemId);
        const WorkOrder current = order(session, line.workOrderId);
        requireStatus(current, WorkOrderStatus::openStatuses(), closedMessage);
        // Cancelling twice ends quietly here, without a second return to stock or log entry.
        if (!isActive(line))
            return;
        if (line.issuedQuantity > 0 && trimmed.isEmpty())
            throw ValidationException(tr(QStringLiteral("Pièce sortie du stock : indiquez le motif (pièce non montée, erreur…).")));
        // Done while the line still holds its issued quantity, which is the amount brought back.
        restock(session, current, line, trimmed);
        WorkOrderItemsCompanion changes;
        // Nothing is out of stock for this line any more, so the count goes back to zero along
        // with the movement above.
        changes.issuedQuantity = 0;
        changes.status = QStringLiteral("cancelled");
        changes.cancelReason = trimmed.isEmpty() ? std::optional<QString>() : std::optional<QString>(trimmed);
        m_writes.update(m_database.workOrderItems(), itemId, changes, session.deviceId, itemEntity);
        refreshTotal(session, current.id);
        // `line` was read before the update, so "restocked" still gives the amount returned
        // although the stored row now says 0.
        nlohmann::ordered_json values { { "item", line.description.toStdString() },
                                        { "quantity", line.quantity },
                                        { "restocked", line.issuedQuantity } };
        if (!trimmed.isEmpty())
            values["reason"] = trimmed.toStdString();
        m_logger.log(session, QStringLiteral("cancel_item"), orderEntity, { .entityId = current.id, .newValues = values });
    });
}
