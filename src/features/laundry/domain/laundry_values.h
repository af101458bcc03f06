#pragma once

// The values the laundry screens exchange with LaundryService: the deposit to take, a deposit as
// shown, the list tabs and the list filter. Money in minor units of the organisation's currency,
// tax included; a promised day is a calendar day text "YYYY-MM-DD".
//
// Deposit states (laundry_orders.status) and the operation behind each move:
//
//   createOrder ──► received ◄──setItemStatus / setAllItems──► in_progress ◄──► ready
//   received | in_progress | ready ──cancel──► cancelled (final)
//   ready ──deliver──► delivered (final; every piece "delivered")
//
// A deposit's status follows its pieces: "ready" when all are ready, "received" when all are
// received, else "in_progress". The database refuses any change of a final status.

#include "features/sales/domain/sale_values.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/generated/services_tables.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace LaundryStatus {
inline const QString received = QStringLiteral("received");
inline const QString inProgress = QStringLiteral("in_progress");
inline const QString ready = QStringLiteral("ready");
inline const QString delivered = QStringLiteral("delivered");
inline const QString cancelled = QStringLiteral("cancelled");

// Received, in progress or ready: the deposit can still move.
bool isOpen(const QString& status);
// Open and promised before `today` (both day texts).
bool isLate(const QString& status, const QString& promisedDay, const QString& today);
} // namespace LaundryStatus

// The work steps a piece can be moved to; "delivered" is set by the handover only.
namespace LaundryStep {
inline const QString washing = QStringLiteral("washing");
inline const QString ironing = QStringLiteral("ironing");
// received, washing, ironing, ready, in that order.
const QStringList& all();
} // namespace LaundryStep

// The tag of the `number`th piece (from 1) of a deposit: the reference, a dash and the number on
// at least two digits ("PR-2026-P01-000001-07", then "-100" from the hundredth piece).
QString laundryTagCode(const QString& reference, qint64 number);
// The piece number printed in front of a piece: the part of its tag after the last dash.
QString laundryPieceNumber(const QString& tagCode);

namespace DeliveryMode {
inline const QString pickup = QStringLiteral("pickup");
inline const QString delivery = QStringLiteral("delivery");
} // namespace DeliveryMode

// One line of the drop-off form: `quantity` pieces of one service product.
struct LaundryItemInput {
    QString productId;
    qint64 quantity = 0;                 // pieces, at least 1
    QString color;                       // as typed; stored trimmed, blank as none
    QString remarks;                     // as typed; stored trimmed, blank as none
    std::optional<qint64> unitPrice {};  // absent: the product's sale price

    bool operator==(const LaundryItemInput&) const = default;
};

// The deposit createOrder records.
struct LaundryDraft {
    QString customerId;
    QString promisedDay;                       // "YYYY-MM-DD", today or later
    std::vector<LaundryItemInput> items;       // in the order entered; pieces are numbered in it
    QString deliveryMode = DeliveryMode::pickup;
    QString deliveryAddress;                   // required (trimmed) for a delivery only
    QString notes;
    std::vector<PaymentInput> payments;        // taken at drop-off, possibly none

    bool operator==(const LaundryDraft&) const = default;
};

// A deposit as the screens show it.
struct LaundryOrderView {
    LaundryOrder order;
    Customer customer;
    std::vector<LaundryItem> items;  // by sort_order
    std::optional<Sale> sale;        // none when the deposit has no sale

    // Pieces "ready" or "delivered".
    qint64 readyCount() const;
    // The sale's balance due, 0 without a sale.
    qint64 balanceDue() const { return sale ? sale->balanceDue : 0; }

    bool operator==(const LaundryOrderView&) const = default;
};

// The tabs of the deposit list, in their order on screen.
enum class LaundryTab { open, ready, delivered, cancelled };

// The tab's label, shown as it is (not translated).
QString laundryTabLabel(LaundryTab tab);
// The deposit statuses the tab lists.
QStringList laundryTabStatuses(LaundryTab tab);

// The list filter (tab, search text), kept for the whole run: leaving the laundry screen and
// coming back finds both as they were. Initially (open, "").
class LaundryFilter final : public QObject
{
    Q_OBJECT

public:
    LaundryTab tab() const { return m_tab; }
    const QString& search() const { return m_search; }
    // The statuses the list asks for: the tab's while the trimmed search is empty, none (every
    // status) as soon as something is typed.
    std::optional<QStringList> statuses() const;

    // Replace one half of the pair and keep the other; emit changed when it differs.
    void setTab(LaundryTab tab);
    void setSearch(const QString& text);

signals:
    void changed();

private:
    LaundryTab m_tab = LaundryTab::open;
    QString m_search;
};
