// The work order's status flow: reception, quote, start of works with the issue of parts,
// completion and reopening, with the private steps the line, deposit and task operations share.

#include "features/workshop/data/workshop_service.h"

#include "features/inventory/domain/stock_movement_types.h"
#include "features/sales/data/prescription_rule.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"
#include "shared/inputs/typed_days.h"

namespace {

// Names the order in writes and log entries, and also selects the number series for its reference;
// quotes draw theirs from "work_order_quote".
const QString orderEntity = QStringLiteral("work_order");
const QString itemEntity = QStringLiteral("work_order_item");

const QString closedMessage = QStringLiteral("Cet ordre de travail est clôturé.");

} // namespace

// An order of another establishment gets the same answer as a missing one, so the message does not
// reveal that it exists. The operations below call this inside their transaction and check the
// status on the row it returns.
WorkOrder WorkshopService::order(const AppSession& session, const QString& orderId)
{
    const std::optional<WorkOrder> found = m_database.workOrders().findById(orderId);
    if (!found || found->establishmentId != session.establishment.id)
        throw BusinessException(tr(QStringLiteral("Ordre de travail introuvable.")));
    return *found;
}

// The message is thrown as given, so a caller that wants it translated does that beforehand.
void WorkshopService::requireStatus(const WorkOrder& order, const QStringList& allowed, const QString& message)
{
    if (!allowed.contains(order.status))
        throw BusinessException(message);
}

// The lines that count: cancelled and deleted ones are left out. The quote check, the issue of
// parts and the total all read this list, so a change to the condition reaches the three. Lines
// come in the order they were added, with rowid settling equal times.
std::vector<WorkOrderItem> WorkshopService::activeItems(const QString& orderId)
{
    return m_database.workOrderItems().select(
        QStringLiteral("work_order_id = ? AND status = 'active' AND deleted_at IS NULL"), { orderId },
        QStringLiteral("julianday(created_at), rowid"));
}

// Shared by creation and editing, which differ in the intake they pass: the present moment for a
// new order, the stored reception for an existing one. An order received on 3 March and promised
// for the 5th can therefore still be edited on the 10th, since the 5th is compared with the 3rd
// and not with today.
void WorkshopService::validateDraft(const AppSession& session, const WorkOrderDraft& draft, const QDateTime& receivedAt)
{
    if (draft.description.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Décrivez le problème signalé ou les travaux demandés.")));
    if (draft.promisedDay && !CalendarDay::isValid(*draft.promisedDay))
        throw ValidationException(tr(QStringLiteral("Date promise invalide.")));
    // A plan before the intake would show the order late from its first day.
    requireDaysInOrder(CalendarDay::of(receivedAt), draft.promisedDay, tr(QStringLiteral("Date de réception")),
                       tr(QStringLiteral("Prévu pour le")));
    // The mileage is optional and 0 is accepted.
    if (draft.mileage && *draft.mileage < 0)
        throw ValidationException(tr(QStringLiteral("Kilométrage invalide.")));
    checkCustomer(session, draft.customerId);
    // An order may go without an asset. When one is given it must belong to the customer of the
    // same draft, so changing the customer while keeping the former one's asset is refused.
    if (draft.assetId) {
        const std::optional<WorkshopAsset> asset = m_database.workshopAssets().findById(*draft.assetId);
        if (!asset || asset->customerId != draft.customerId)
            throw ValidationException(tr(QStringLiteral("Ce véhicule ou équipement n'appartient pas au client.")));
    }
}

// Keeps one running order per asset. A completed order still counts as running, because it can be
// reopened. updateOrder passes the order's own id so that the order is not taken for its own
// rival.
void WorkshopService::refuseSecondOpenOrder(const QString& assetId, const std::optional<QString>& exceptOrderId)
{
    const std::optional<WorkOrder> running = m_database.workOrders().selectOne(
        QStringLiteral("asset_id = ? AND status IN ('open', 'quoted', 'in_progress', 'completed') AND id <> ?"),
        { assetId, exceptOrderId.value_or(QString()) });
    if (running)
        throw BusinessException(QStringLiteral("Ce véhicule a déjà un ordre de travail ouvert : ") + running->reference
                                + QStringLiteral("."));
}

// Checks, numbering, insert and log entry share one transaction. The order starts without lines;
// addItem brings them and sets the total.
WorkOrder WorkshopService::createOrder(const AppSession& session, const WorkOrderDraft& draft)
{
    session.require(QStringLiteral("workshop.create"));
    return m_database.transaction([&] {
        // Read once, so that the date check, the reference and the stored times agree on the same
        // instant.
        const QDateTime now = m_clock.now();
        validateDraft(session, draft, now);
        if (draft.assetId)
            refuseSecondOpenOrder(*draft.assetId, std::nullopt);
        // Drawn after both checks, so a refused draft does not use up a reference.
        const QString reference =
            m_numbering.next(now, session.deviceShortCode, orderEntity, session.establishment.id);
        WorkOrdersCompanion values =
            WorkOrdersCompanion::insert(newId(), session.establishment.id, reference, draft.customerId,
                                        draft.description.trimmed(), now, session.user.id);
        values.assetId = draft.assetId;
        values.diagnosis = trimmedOrAbsent(draft.diagnosis);
        values.mileage = draft.mileage;
        values.expectedEndDate = draft.promisedDay;
        values.notes = trimmedOrAbsent(draft.notes);
        values.createdAt = now;
        values.updatedAt = now;
        const WorkOrder created = m_writes.insert(m_database.workOrders(), values, session.deviceId, orderEntity);
        m_logger.log(session, QStringLiteral("create"), orderEntity, { .entityId = created.id, .newValues = created.toJson() });
        return created;
    });
}

// Works on orders in any of the open statuses and leaves the status, the reference and the total
// as they are.
WorkOrder WorkshopService::updateOrder(const AppSession& session, const QString& orderId, const WorkOrderDraft& draft)
{
    session.require(QStringLiteral("workshop.create"));
    return m_database.transaction([&] {
        const WorkOrder before = order(session, orderId);
        requireStatus(before, WorkOrderStatus::openStatuses(), closedMessage);
        // Judged against the stored reception and not the present time, as an edit does not move
        // the intake.
        validateDraft(session, draft, before.receivedAt);
        // Moving the order to another asset must keep that asset's one open order.
        if (draft.assetId && draft.assetId != before.assetId)
            refuseSecondOpenOrder(*draft.assetId, orderId);
        // The draft's fields are assigned whether they changed or not, so the caller must hand
        // over a complete draft and not just the edited values.
        WorkOrdersCompanion changes;
        changes.customerId = draft.customerId;
        changes.assetId = draft.assetId;
        changes.description = draft.description.trimmed();
        changes.diagnosis = trimmedOrAbsent(draft.diagnosis);
        changes.mileage = draft.mileage;
        changes.expectedEndDate = draft.promisedDay;
        changes.notes = trimmedOrAbsent(draft.notes);
        const WorkOrder after = m_writes.update(m_database.workOrders(), orderId, changes, session.deviceId, orderEntity);
        m_logger.log(session, QStringLiteral("update"), orderEntity,
                     { .entityId = orderId, .oldValues = before.toJson(), .newValues = after.toJson() });
        return after;
    });
}

// Can be repeated until works start. A second issue keeps the quote number but renews the quote
// date and the validity: quoted on 1 June and again on 20 June, the order bears the same number,
// valid for quoteValidityDays counted from the 20th.
WorkOrder WorkshopService::issueQuote(const AppSession& session, const QString& orderId)
{
    session.require(QStringLiteral("workshop.create"));
    return m_database.transaction([&] {
        const WorkOrder current = order(session, orderId);
        requireStatus(current, { WorkOrderStatus::open, WorkOrderStatus::quoted },
                      QStringLiteral("Le devis se fait avant le début des travaux."));
        // Cancelled lines do not count here, so an order whose lines were all cancelled cannot be
        // quoted either.
        if (activeItems(orderId).empty())
            throw BusinessException(tr(QStringLiteral("Ajoutez les pièces et la main-d'œuvre au devis.")));
        const QDateTime now = m_clock.now();
        // A new number is drawn just for the first quote; drawing on a repeat would leave the
        // customer with two numbers for one order.
        const QString number = current.quoteNumber && !current.quoteNumber->isEmpty()
            ? *current.quoteNumber
            : m_numbering.next(now, session.deviceShortCode, QStringLiteral("work_order_quote"), session.establishment.id);
        WorkOrdersCompanion changes;
        changes.status = WorkOrderStatus::quoted;
        changes.quoteNumber = std::optional<QString>(number);
        changes.quotedAt = std::optional<QDateTime>(now);
        changes.quoteValidUntil = std::optional<QString>(CalendarDay::add(CalendarDay::of(now.date()), quoteValidityDays));
        const WorkOrder quoted = m_writes.update(m_database.workOrders(), orderId, changes, session.deviceId, orderEntity);
        // The total is taken from the row as stored. It is current because the line operations
        // refresh it in their own transactions.
        m_logger.log(session, QStringLiteral("quote"), orderEntity,
                     { .entityId = orderId,
                       .newValues = nlohmann::ordered_json { { "quote", number.toStdString() },
                                                             { "total", quoted.totalAmount } } });
        return quoted;
    });
}

namespace {

// A work order's parts issued once, as works start: one set of its rows on every computer that makes it, under
// ids derived from it.
const OneTimeChangeKind workOrderStart { "work_order_start", "work order", "the parts issued from stock as works start" };

} // namespace

// The quote is optional: an open order can start directly. Parts are issued before the status
// changes, so when an issue throws, the order is not marked as started.
WorkOrder WorkshopService::start(const AppSession& session, const QString& orderId)
{
    session.require(QStringLiteral("workshop.validate"));
    return m_database.transaction([&] {
        const WorkOrder current = order(session, orderId);
        requireStatus(current, { WorkOrderStatus::open, WorkOrderStatus::quoted },
                      QStringLiteral("Les travaux ont déjà commencé."));
        {
            // Started on two computers apart, the order issues its parts from stock once.
            const OneTimeChange once(workOrderStart, current.id);
            // Labour lines and lines already fully issued pass through issue without a stock
            // movement.
            for (const WorkOrderItem& line : activeItems(orderId))
                issue(session, current, line);
        }
        // The one-time change ended with the block above, so it spans the issue of parts and not
        // the status write below.
        const QDateTime now = m_clock.now();
        WorkOrdersCompanion changes;
        changes.status = WorkOrderStatus::inProgress;
        changes.startDate = std::optional<QDateTime>(now);
        // Starting a quoted order stands for the customer's approval. From open there was no quote
        // to approve, and approvedAt is left alone.
        if (current.status == WorkOrderStatus::quoted)
            changes.approvedAt = std::optional<QDateTime>(now);
        const WorkOrder started = m_writes.update(m_database.workOrders(), orderId, changes, session.deviceId, orderEntity);
        // The quote number is logged as null when the order started without a quote.
        m_logger.log(session, QStringLiteral("start"), orderEntity,
                     { .entityId = orderId,
                       .newValues = nlohmann::ordered_json {
                           { "quote_approved",
                             current.quoteNumber ? nlohmann::ordered_json(current.quoteNumber->toStdString())
                                                 : nlohmann::ordered_json(nullptr) } } });
        return started;
    });
}

// Only an order in progress can be completed, and no task may be left to do or under way. Stock is
// not touched: the parts went out when works started or when a line was added later.
WorkOrder WorkshopService::complete(const AppSession& session, const QString& orderId)
{
    session.require(QStringLiteral("workshop.validate"));
    return m_database.transaction([&] {
        const WorkOrder current = order(session, orderId);
        requireStatus(current, { WorkOrderStatus::inProgress }, QStringLiteral("Les travaux ne sont pas en cours."));
        const std::vector<WorkOrderTask> open = m_database.workOrderTasks().select(
            QStringLiteral("work_order_id = ? AND status IN ('todo', 'in_progress')"), { orderId }, QStringLiteral("rowid"));
        // The open tasks are gathered into one message, so the user sees what remains at once: two
        // tasks "Vidange" and "Freins" give "Tâches non terminées : Vidange, Freins."
        if (!open.empty()) {
            QStringList descriptions;
            for (const WorkOrderTask& task : open)
                descriptions << task.description;
            throw BusinessException(tr(QStringLiteral("Tâches non terminées : {a}."),
                                       { { QStringLiteral("a"), descriptions.join(QStringLiteral(", ")) } }));
        }
        WorkOrdersCompanion changes;
        changes.status = WorkOrderStatus::completed;
        changes.completedAt = std::optional<QDateTime>(m_clock.now());
        const WorkOrder done = m_writes.update(m_database.workOrders(), orderId, changes, session.deviceId, orderEntity);
        m_logger.log(session, QStringLiteral("complete"), orderEntity, { .entityId = orderId });
        return done;
    });
}

// Takes a completed order back to in progress. Issued parts stay issued and the start date is
// kept, so going through start again is neither needed nor possible from here.
WorkOrder WorkshopService::reopen(const AppSession& session, const QString& orderId)
{
    session.require(QStringLiteral("workshop.validate"));
    return m_database.transaction([&] {
        const WorkOrder current = order(session, orderId);
        requireStatus(current, { WorkOrderStatus::completed }, QStringLiteral("Seul un ordre terminé peut être repris."));
        WorkOrdersCompanion changes;
        changes.status = WorkOrderStatus::inProgress;
        // An empty value is assigned on purpose: a field left out of the changes keeps its stored
        // value, and the order in progress would still show an end date.
        changes.completedAt = std::optional<QDateTime>();
        const WorkOrder reopened = m_writes.update(m_database.workOrders(), orderId, changes, session.deviceId, orderEntity);
        m_logger.log(session, QStringLiteral("reopen"), orderEntity, { .entityId = orderId });
        return reopened;
    });
}

// Takes out what the line still lacks and returns the line as stored afterwards. With a quantity
// of 3000 and 1000 already issued, 2000 leaves stock and issuedQuantity becomes 3000; called again
// with the returned line, it does nothing. The caller must pass a freshly read line, since the
// difference is worked out from the object and not from the table.
WorkOrderItem WorkshopService::issue(const AppSession& session, const WorkOrder& order, const WorkOrderItem& line)
{
    const qint64 missing = line.quantity - line.issuedQuantity;
    if (!line.isStockable || missing <= 0)
        return line;
    // A line written before the rule, or by another computer, leaves stock under it all the same.
    requirePrescriptions(m_database, { { .productId = line.productId, .name = line.description } });
    const Warehouse warehouse = m_inventory.defaultWarehouse(session.establishment.id);
    // The reference names the order, so the note carries the line's id to tell which line the
    // movement belongs to. The cost is the one kept on the line, and restock uses the same figure
    // for the return.
    m_inventory.applyMovement(session, { .warehouseId = warehouse.id, .productId = line.productId,
                                         .movementType = MovementType::workshopOut,
                                         .referenceType = ReferenceType::workOrder, .referenceId = order.id,
                                         .quantityOut = missing, .unitCost = line.unitCost, .notes = line.id });
    WorkOrderItemsCompanion changes;
    // Set to the full quantity and not to the part just moved, as this field holds the running
    // total issued.
    changes.issuedQuantity = line.quantity;
    return m_writes.update(m_database.workOrderItems(), line.id, changes, session.deviceId, itemEntity);
}

// Brings back what was issued, which can differ from the line's quantity. It leaves the line
// itself unchanged, so the caller must reset issuedQuantity in the same transaction, as cancelItem
// does; otherwise a second call would return the same parts again.
void WorkshopService::restock(const AppSession& session, const WorkOrder& order, const WorkOrderItem& line,
                              const QString& reason)
{
    // Labour, and parts whose works have not started, have nothing to bring back.
    if (line.issuedQuantity <= 0)
        return;
    const Warehouse warehouse = m_inventory.defaultWarehouse(session.establishment.id);
    // The note opens with the line's id, as in issue, followed by the reason.
    m_inventory.applyMovement(session, { .warehouseId = warehouse.id, .productId = line.productId,
                                         .movementType = MovementType::workshopReturn,
                                         .referenceType = ReferenceType::workOrder, .referenceId = order.id,
                                         .quantityIn = line.issuedQuantity, .unitCost = line.unitCost,
                                         .notes = line.id + QStringLiteral(" — ") + reason });
}
