#pragma once

// What the workshop works with: the codes of work orders, tasks, deposits and asset kinds, the
// drafts typed at the reception desk, and the read models every workshop screen and the
// work-order document share. Quantities are thousandths (1000 = one unit, or one hour of
// labour); amounts are minor units of the organisation's currency, tax included; calendar days
// are "YYYY-MM-DD" text.
//
// Work-order states and the operation behind each arrow (WorkshopService):
//
//   createOrder ──► open ──issueQuote──► quoted ──issueQuote──► quoted
//                    │                     │
//                    └──────start──────────┴──► in_progress ──complete──► completed
//                                                    ▲                        │
//                                                    └─────────reopen─────────┤
//                                                                             ▼
//                                    deliver: completed, or delivered with a cancelled sale ──► delivered
//   cancelOrder: the four open states, or delivered with a cancelled, refunded or missing sale
//   ──► cancelled (final)

#include "features/sales/domain/sale_values.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/workshop_tables.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace WorkOrderStatus {
inline const QString open = QStringLiteral("open");
inline const QString quoted = QStringLiteral("quoted");
inline const QString inProgress = QStringLiteral("in_progress");
inline const QString completed = QStringLiteral("completed");
inline const QString delivered = QStringLiteral("delivered");
inline const QString cancelled = QStringLiteral("cancelled");
// "open", "quoted", "in_progress", "completed": the asset's one open order, still editable.
const QStringList& openStatuses();
bool isOpen(const QString& status);
// The statuses a list filter key stands for: "active" the four open ones, "all" none (every
// status), any other key that single status.
std::optional<QStringList> statusesOfFilter(const QString& filter);
} // namespace WorkOrderStatus

namespace TaskStatus {
inline const QString todo = QStringLiteral("todo");
inline const QString inProgress = QStringLiteral("in_progress");
inline const QString done = QStringLiteral("done");
inline const QString cancelled = QStringLiteral("cancelled");
bool isKnown(const QString& status);
} // namespace TaskStatus

namespace DepositStatus {
inline const QString held = QStringLiteral("held");
inline const QString applied = QStringLiteral("applied");
inline const QString refunded = QStringLiteral("refunded");
} // namespace DepositStatus

namespace AssetKind {
inline const QString vehicle = QStringLiteral("vehicle");
inline const QString equipment = QStringLiteral("equipment");
// Key and French name, in the order the asset dialog offers them.
const std::vector<std::pair<QString, QString>>& kinds();
bool isKnown(const QString& kind);
} // namespace AssetKind

// Limits of the time spent on a task, in whole minutes.
namespace TaskTime {
inline constexpr qint64 maxPeriod = 1440;  // one working period adds at most a day
inline constexpr qint64 maxTotal = 60000;  // a total typed by hand
} // namespace TaskTime

// Days a quote stays valid after its issue.
inline constexpr int quoteValidityDays = 15;

// An asset as typed in the asset dialog; the service trims and upper-cases it.
struct AssetDraft {
    std::optional<QString> customerId;  // the owner, a customers row
    QString kind = AssetKind::vehicle;
    QString label;
    QString identifier;                 // plate or reference
    QString serialNumber;               // VIN or serial number
    std::optional<qint64> year;         // the dialog sends -1 for text that is no whole number
    QString notes;
};

// The asset draft as stored: label and notes trimmed, identifier and serial number trimmed and
// in capitals, blank texts absent.
struct NormalisedAsset {
    QString label;
    std::optional<QString> identifier;
    std::optional<QString> serialNumber;
    std::optional<QString> notes;

    bool operator==(const NormalisedAsset&) const = default;
};
NormalisedAsset normaliseAsset(const AssetDraft& draft);

// A reception as typed in the work-order dialog.
struct WorkOrderDraft {
    QString customerId;
    std::optional<QString> assetId;
    QString description;                // the customer's request
    std::optional<QString> diagnosis;
    std::optional<qint64> mileage;      // kilometres; the dialog sends -1 for unreadable text
    std::optional<QString> promisedDay; // "YYYY-MM-DD"
    std::optional<QString> notes;
};

// The one-line name of an asset: its label, then " — " and its identifier when it has one.
QString assetDisplay(const WorkshopAsset& asset);

// A line is active until it is cancelled.
bool isActive(const WorkOrderItem& item);
// The line as the sale calculator and the sale engine take it: never stockable (parts leave
// stock through the order's own movements), no SKU, no components.
CartLine toCartLine(const WorkOrderItem& item);

// One task with its technician and, in the technicians' task list, its order, customer and asset.
struct TaskView {
    WorkOrderTask task;
    std::optional<User> assignee;
    std::optional<WorkOrder> order;
    std::optional<Customer> customer;
    std::optional<WorkshopAsset> asset;
};

// One work order as the board and the list show it.
struct WorkOrderView {
    WorkOrder order;
    Customer customer;
    std::optional<WorkshopAsset> asset;
    int tasksDone = 0;       // "done" among the tasks that are not cancelled
    int tasksTotal = 0;      // tasks that are not cancelled
    QStringList technicians; // distinct names of their assignees, by character code
    std::optional<Sale> sale;

    // Promised before `today` ("YYYY-MM-DD") and still open, quoted or in progress.
    bool isLate(const QString& today) const;
};

// One line of the asset list: the asset, its owner, the number of orders naming it (whatever
// their status or establishment) and the reception of the last of them.
struct AssetEntry {
    WorkshopAsset asset;
    Customer owner;
    qint64 visits = 0;
    std::optional<QDateTime> lastVisit;
};
// The list's first column: the identifier, else the serial number, else "—".
QString assetReference(const WorkshopAsset& asset);

// A deposit with the payment that carried it and that payment's method.
struct DepositView {
    WorkOrderDeposit deposit;
    Payment payment;
    PaymentMethod method;
};

// Everything known about one order.
struct WorkOrderDetail {
    WorkOrder order;
    Customer customer;
    std::optional<WorkshopAsset> asset;
    std::vector<WorkOrderItem> items;  // active and cancelled, by creation
    std::vector<TaskView> tasks;       // cancelled ones included, by position
    SaleTotals totals;                 // over the active lines; all zero without any
    std::optional<Sale> sale;
    Establishment establishment;
    Organization organization;
    std::optional<User> user;          // who received the order
    std::vector<DepositView> deposits; // by creation

    std::vector<WorkOrderItem> activeItems() const;
    std::vector<WorkOrderItem> parts() const;   // active and stockable
    std::vector<WorkOrderItem> labour() const;  // active and not stockable
    qint64 depositsHeld() const;
    // The order's sale exists and was cancelled or refunded.
    bool invoiceCancelled() const;
    qint64 timeSpentMinutes() const;            // over the tasks that are not cancelled
    // What the customer still pays at delivery: the total less the held deposits, never below 0.
    qint64 dueAtDelivery() const;
    // What the held deposits exceed the total by: handed back to the customer at delivery.
    qint64 handedBackAtDelivery() const;
};

// "45 min", "2 h", "1 h 05"; the units are the same in both languages.
QString formatMinutes(qint64 minutes);

// The French label and ARGB colour of a status.
struct StatusLook {
    QString label;
    quint32 color = 0;

    bool operator==(const StatusLook&) const = default;
};
// "Reçu", "Devis remis", "En cours", "Terminé", "Livré", "Annulé"; any other code its own
// label in red.
StatusLook workOrderLook(const QString& status);
quint32 workOrderColor(const QString& status);
// "À faire", "En cours", "Terminée", "Annulée"; any other code its own label in blue grey.
StatusLook taskLook(const QString& status);
