#pragma once

// The values every purchase screen and the purchase service share: the input of an order line,
// one line of the purchases list, a purchase read in full, the status codes, and the amounts
// derived from a purchase and its lines (computed where needed, never stored).
//
// Money is in minor units, quantities in thousandths (1000 = one unit).

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/purchase_tables.h"

#include <QString>

#include <utility>
#include <vector>

namespace PurchaseStatus {
inline const QString ordered = QStringLiteral("ordered");
inline const QString partiallyReceived = QStringLiteral("partially_received");
inline const QString received = QStringLiteral("received");
inline const QString cancelled = QStringLiteral("cancelled");
} // namespace PurchaseStatus

// One line of a new order as a screen hands it over.
struct PurchaseLineInput {
    QString productId;
    qint64 quantity = 0;  // thousandths
    qint64 unitCost = 0;  // minor units per whole unit
};

struct PurchaseListRow {
    Purchase purchase;
    QString supplierName;
};

struct PurchaseDetail {
    Purchase purchase;
    Supplier supplier;
    std::vector<PurchaseItem> items;
    std::vector<std::pair<Payment, PaymentMethod>> payments;
};

bool canReceive(const Purchase& purchase);
qint64 remainingToReceive(const PurchaseItem& item);
qint64 returnable(const PurchaseItem& item);
// received − returned − paid; below zero the supplier holds an advance.
qint64 balanceDue(const Purchase& purchase);
// total − returned − paid: the most that may still be paid.
qint64 payableRemainder(const Purchase& purchase);
// What the supplier holds beyond the goods kept (−balance due when negative), 0 for a cancelled
// purchase.
qint64 refundable(const Purchase& purchase);
