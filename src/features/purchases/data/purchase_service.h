#pragma once

// Purchase orders of an establishment: creation with its number, receipts in as many parts as
// needed, payments to the supplier, refunds from it, returns of goods and cancellation, the
// full read of one purchase and the watched list.
//
// Contract
//   - Every writing operation checks its permission first, then runs one transaction (joining
//     the caller's when there is one, as a savepoint); a refusal writes nothing.
//   - A purchase of another establishment is refused exactly like an unknown one
//     ("Achat introuvable."), by every operation and by `detail`.
//   - Goods move only through InventoryService::applyMovement: a receipt is a "purchase" entry,
//     a return a "return_out" exit, both in the purchase's own warehouse.
//   - `paid_amount` is always the sum of the purchase's supplier-payment links; received and
//     returned amounts are recomputed from the lines' cumulative quantities.
//   - `receive` is also the entry of the pharmacy's lot receipt, which calls it inside its own
//     transaction and records the lots after it: the receipt then commits or rolls back with
//     the lots.

#include "features/purchases/domain/purchase_values.h"

#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// Line id → quantity in thousandths, in the order the caller gives them.
using PurchaseQuantities = std::vector<std::pair<QString, qint64>>;

struct PurchaseOrderOptions {
    std::optional<QDateTime> dueDate {};
    std::optional<QString> supplierInvoiceRef {};
    bool receiveNow = false;
};

class PurchaseService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit PurchaseService(AppDatabase& database, SystemClock clock = {});

    // "purchases.create" (and "purchases.validate" with receiveNow). Numbers the order
    // "ACH-<year>-<computer>-NNNNNN" in the establishment's default warehouse; with receiveNow
    // every line is received in full in the same transaction.
    Purchase createOrder(const AppSession& session, const std::vector<PurchaseLineInput>& lines, const QString& notes,
                         const QString& supplierId, const PurchaseOrderOptions& options = {});
    // "purchases.validate". Entries at 0 are dropped; the rest must be lines of the purchase,
    // at least 0 and at most what is still expected.
    Purchase receive(const AppSession& session, const QString& purchaseId, const PurchaseQuantities& quantities);

    // "purchases.update". Up to the payable remainder; a method that moves cash takes the money
    // out of the user's open cash session, which must hold it.
    Purchase pay(const AppSession& session, const QString& purchaseId, qint64 amount, const QString& paymentMethodId,
                 const QString& reference);
    // "purchases.update". Up to what the supplier holds beyond the goods kept.
    Purchase refund(const AppSession& session, const QString& purchaseId, qint64 amount,
                    const QString& paymentMethodId, const QString& reference);
    // "purchases.update". Up to each line's received and not yet returned quantity; a reason is
    // required.
    Purchase returnItems(const AppSession& session, const QString& purchaseId, const PurchaseQuantities& quantities,
                         const QString& reason);
    // "purchases.cancel". Only an "ordered" purchase with nothing received and nothing paid.
    void cancel(const AppSession& session, const QString& purchaseId, const QString& reason);

    // The purchase with its supplier, its lines by product name and its payments by date.
    PurchaseDetail detail(const AppSession& session, const QString& purchaseId);

    // The establishment's 300 newest purchases with their supplier's name, narrowed by a
    // non-blank search (number, supplier name, invoice reference), a status and a supplier.
    WatchedQuery* watchPurchases(const QString& establishmentId, const QString& search,
                                 const std::optional<QString>& status, const std::optional<QString>& supplierId,
                                 QObject* parent);
    static std::vector<PurchaseListRow> rowsOf(const WatchedQuery& query);

    // The establishment's active payment methods by name.
    std::vector<PaymentMethod> activePaymentMethods(const QString& establishmentId);

private:
    Purchase load(const AppSession& session, const QString& purchaseId);
    Purchase receiveInside(const AppSession& session, const Purchase& purchase, const PurchaseQuantities& quantities);
    Purchase recompute(const AppSession& session, const QString& purchaseId);
    QString warehouseOf(const Purchase& purchase);
    PaymentMethod paymentMethod(const AppSession& session, const QString& paymentMethodId);
    Purchase settle(const AppSession& session, const Purchase& purchase, qint64 amount, const PaymentMethod& method,
                    const QString& reference, bool isRefund);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    InventoryService m_inventory;
    CashService m_cash;
    DocumentNumbering m_numbering;
};
