/*
 * Derives what the workshop screens and the work-order document need from plain records: status
 * groups, tidied asset texts, the lines and deposits that count, and French labels with colours.
 * The only lasting data are constant tables built on first use. In WorkOrderDetail, parts() and
 * labour() split what activeItems() keeps, and both delivery amounts compare depositsHeld() with a
 * total that was priced beforehand and is taken as given.
 */
#include "features/workshop/domain/workshop_models.h"

#include "core/utils/text.h"

#include <QSet>

#include <algorithm>

namespace WorkOrderStatus {

const QStringList& openStatuses()
{
    static const QStringList statuses { open, quoted, inProgress, completed };
    return statuses;
}

bool isOpen(const QString& status) { return openStatuses().contains(status); }

std::optional<QStringList> statusesOfFilter(const QString& filter)
{
    if (filter == QStringLiteral("active"))
        return openStatuses();
    // An absent result means no restriction, which is different from an empty list that no status
    // would match.
    if (filter == QStringLiteral("all"))
        return std::nullopt;
    return QStringList { filter };
}

} // namespace WorkOrderStatus

namespace TaskStatus {

bool isKnown(const QString& status)
{
    return status == todo || status == inProgress || status == done || status == cancelled;
}

} // namespace TaskStatus

namespace AssetKind {

const std::vector<std::pair<QString, QString>>& kinds()
{
    static const std::vector<std::pair<QString, QString>> table {
        { vehicle, QStringLiteral("Véhicule") },
        { equipment, QStringLiteral("Équipement") },
    };
    return table;
}

bool isKnown(const QString& kind)
{
    // Both calls to kinds() refer to the same static vector, so the two iterators belong together;
    // returning the table by value would break this search.
    return std::any_of(kinds().begin(), kinds().end(), [&](const auto& entry) { return entry.first == kind; });
}

} // namespace AssetKind

namespace {

std::optional<QString> upperOrAbsent(const QString& text)
{
    const std::optional<QString> trimmed = trimmedOrAbsent(text);
    if (!trimmed)
        return std::nullopt;
    return trimmed->toUpper();
}

} // namespace

NormalisedAsset normaliseAsset(const AssetDraft& draft)
{
    // Only the label stays a plain string, so a blank one comes out empty rather than absent, and
    // the caller has to judge it. Owner, kind and year are not carried over.
    return { .label = draft.label.trimmed(),
             .identifier = upperOrAbsent(draft.identifier),
             .serialNumber = upperOrAbsent(draft.serialNumber),
             .notes = trimmedOrAbsent(draft.notes) };
}

QString assetDisplay(const WorkshopAsset& asset)
{
    if (!asset.identifier)
        return asset.label;
    return asset.label + QStringLiteral(" — ") + *asset.identifier;
}

QString assetReference(const WorkshopAsset& asset)
{
    if (asset.identifier)
        return *asset.identifier;
    if (asset.serialNumber)
        return *asset.serialNumber;
    return QStringLiteral("—");
}

bool isActive(const WorkOrderItem& item) { return item.status == QStringLiteral("active"); }

CartLine toCartLine(const WorkOrderItem& item)
{
    return { .productId = item.productId,
             .name = item.description,
             .quantity = item.quantity,
             .unitPrice = item.unitPrice,
             .discount = item.discount,
             .taxRateBp = item.taxRateBp,
             .isStockable = false,
             .unitCost = item.unitCost };
}

bool WorkOrderView::isLate(const QString& today) const
{
    const QString& status = order.status;
    // Completed orders are left out although isOpen() counts them: their work is done, so a passed
    // day no longer makes them late.
    const bool running = status == WorkOrderStatus::open || status == WorkOrderStatus::quoted
        || status == WorkOrderStatus::inProgress;
    // Text order equals calendar order for this day format. The test is strict: work promised for
    // the 10th is late from the 11th on.
    return running && order.expectedEndDate && *order.expectedEndDate < today;
}

std::vector<WorkOrderItem> WorkOrderDetail::activeItems() const
{
    std::vector<WorkOrderItem> active;
    // Keeps the order of items, which pricedLines() relies on to match lines with prices by
    // position.
    std::copy_if(items.begin(), items.end(), std::back_inserter(active), [](const WorkOrderItem& item) { return isActive(item); });
    return active;
}

std::vector<WorkOrderItem> WorkOrderDetail::parts() const
{
    std::vector<WorkOrderItem> result;
    for (const WorkOrderItem& item : activeItems())
        if (item.isStockable)
            result.push_back(item);
    return result;
}

std::vector<WorkOrderItem> WorkOrderDetail::labour() const
{
    std::vector<WorkOrderItem> result;
    for (const WorkOrderItem& item : activeItems())
        if (!item.isStockable)
            result.push_back(item);
    return result;
}

qint64 WorkOrderDetail::depositsHeld() const
{
    qint64 held = 0;
    // Applied and refunded deposits drop out, so the two delivery amounts describe an order whose
    // deposits are still held.
    for (const DepositView& view : deposits)
        if (view.deposit.status == DepositStatus::held)
            held += view.deposit.amount;
    return held;
}

bool WorkOrderDetail::invoiceCancelled() const
{
    return sale && (sale->status == SaleStatus::cancelled || sale->status == SaleStatus::refunded);
}

qint64 WorkOrderDetail::timeSpentMinutes() const
{
    qint64 minutes = 0;
    for (const TaskView& view : tasks)
        if (view.task.status != TaskStatus::cancelled)
            minutes += view.task.timeSpentMinutes;
    return minutes;
}

qint64 WorkOrderDetail::dueAtDelivery() const
{
    // With a total of 50000 and 20000 held, 30000 is due; with 60000 held the deduction is capped
    // at 50000 and 0 is due, while handedBackAtDelivery() gives 10000.
    return totals.total - std::min(totals.total, depositsHeld());
}

qint64 WorkOrderDetail::handedBackAtDelivery() const
{
    return std::max<qint64>(0, depositsHeld() - totals.total);
}

QString formatMinutes(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + QStringLiteral(" h");
    // For 125 minutes, 125 / 60 gives 2 and the remainder 5 is padded to two digits: "2 h 05".
    return QStringLiteral("%1 h %2").arg(hours).arg(rest, 2, 10, QLatin1Char('0'));
}

StatusLook workOrderLook(const QString& status)
{
    static const std::vector<std::pair<QString, StatusLook>> looks {
        { WorkOrderStatus::open, { QStringLiteral("Reçu"), 0xFF607D8B } },
        { WorkOrderStatus::quoted, { QStringLiteral("Devis remis"), 0xFF9C27B0 } },
        { WorkOrderStatus::inProgress, { QStringLiteral("En cours"), 0xFFFF8A00 } },
        { WorkOrderStatus::completed, { QStringLiteral("Terminé"), 0xFF3CB80F } },
        { WorkOrderStatus::delivered, { QStringLiteral("Livré"), 0xFF0A7CFF } },
        { WorkOrderStatus::cancelled, { QStringLiteral("Annulé"), 0xFFF2231F } },
    };
    for (const auto& [code, look] : looks)
        if (code == status)
            return look;
    return { status, 0xFFF2231F };
}

quint32 workOrderColor(const QString& status) { return workOrderLook(status).color; }

StatusLook taskLook(const QString& status)
{
    // The codes for in progress and cancelled are spelled as in WorkOrderStatus, but a cancelled
    // task is grey and takes the feminine label, so the two tables are not interchangeable.
    static const std::vector<std::pair<QString, StatusLook>> looks {
        { TaskStatus::todo, { QStringLiteral("À faire"), 0xFF607D8B } },
        { TaskStatus::inProgress, { QStringLiteral("En cours"), 0xFFFF8A00 } },
        { TaskStatus::done, { QStringLiteral("Terminée"), 0xFF3CB80F } },
        { TaskStatus::cancelled, { QStringLiteral("Annulée"), 0xFF9E9E9E } },
    };
    for (const auto& [code, look] : looks)
        if (code == status)
            return look;
    return { status, 0xFF607D8B };
}
