#pragma once

// Customer returns: goods of a validated sale brought back, recorded as a credit note
// ("AV-<year>-<computer>-NNNNNN") against that sale.
//
// Invariants kept by createReturn:
//   1. per sale line, the quantities returned over all returns never pass the quantity sold, and
//      each return takes its share of what is left of the line's value (and tax): no part is ever
//      negative, and the parts add up exactly to the line (see valueOfReturn);
//   2. total_amount = Σ line amount = credited_amount + refunded_amount, tax_amount = Σ line tax;
//   3. the credit goes first against the sale's balance due (which only goes down; a sale whose
//      balance is cleared becomes "paid" with its invoice), the rest is paid back: one "out"
//      payment with a negative sale-payment link, and a cash movement when the method affects
//      cash;
//   4. a restocked line comes back at the average cost at which the sale took it out;
//   5. one return is one transaction: a refusal leaves every table, the document counter and the
//      synchronisation queue as they were. Returns are never updated or deleted.
//
// No statement text is built from input: every value is a bound parameter.

#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/loyalty/loyalty_service.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// One line of a sale as the return dialog offers it.
struct ReturnableItem {
    SaleItem item;
    // Thousandths already returned by earlier returns of the line; 0 when none.
    qint64 alreadyReturned = 0;
    // Value and tax (minor units) already paid back or credited for the line by earlier returns.
    qint64 returnedAmount = 0;
    qint64 returnedTax = 0;
    // The sale took this line's own product out of stock, so a return can put it back.
    bool restockable = false;

    bool operator==(const ReturnableItem&) const = default;
};

// What a return of part of a line is worth: its amount and its tax, in minor units.
struct ReturnValue {
    qint64 amount = 0;
    qint64 tax = 0;

    bool operator==(const ReturnValue&) const = default;
};

// One line the cashier asks back: the sale line, the quantity in thousandths (0 lines are
// ignored) and whether the goods go back into stock (false for damaged or out-of-date goods).
struct ReturnLineInput {
    QString saleItemId;
    qint64 quantity = 0;
    bool restock = true;
};

// One line of the returns list.
struct ReturnView {
    SaleReturn saleReturn;
    Sale sale;
    // Full name of the user who recorded the return.
    QString userName;
    // Full name of the sale's customer; none for a counter sale.
    std::optional<QString> customerName;
};

// What left stock for a sale line: quantity in thousandths and its average unit cost (minor
// units, rounded half away from zero).
struct StockOut {
    qint64 quantity = 0;
    qint64 averageCost = 0;
};

class ReturnService final
{
public:
    // The database is borrowed and must outlive the service; the collaborators are its own.
    explicit ReturnService(AppDatabase& database, SystemClock clock = {});

    // The sale of the establishment whose invoice number is `typed` (trimmed), else the only
    // one whose number ends with it (letters in any case); none when the text is blank, or when
    // no sale or several sales end with it. The status is not looked at.
    std::optional<Sale> findSale(const QString& establishmentId, const QString& typed);

    // The sale, none for an unknown id.
    std::optional<Sale> sale(const QString& saleId);
    // The sale's lines in stored order.
    std::vector<SaleItem> saleItems(const QString& saleId);

    // Every line of the sale in stored order, with what was already returned of it.
    std::vector<ReturnableItem> returnableItems(const QString& saleId);

    // What returning `quantity` thousandths of the line is worth: the share quantity / remaining
    // quantity of the value (and tax) still left on it, rounded half away from zero, so that each
    // part lies between 0 and what is left and the part that takes the last unit takes exactly the
    // rest. Rounding each part against the whole line instead would let the last part go below 0.
    // A quantity outside 0..remaining is worth nothing. The dialog's preview uses the same rule.
    static ReturnValue valueOfReturn(const ReturnableItem& line, qint64 quantity);

    // Permission "retail.validate". Records the return of `lines` against the sale and returns
    // the credit note. Refuses, in this order, writing nothing:
    //   ValidationException "Indiquez le motif du retour." (blank reason);
    //   ValidationException "Indiquez au moins un article à retourner." (no quantity above 0);
    //   ValidationException "Un article figure deux fois dans le retour.";
    //   BusinessException "Vente d'un autre établissement.";
    //   BusinessException "Seule une vente validée peut faire l'objet d'un retour." (neither
    //     "validated", "partially_paid" nor "paid");
    //   ValidationException "Article absent de la vente.";
    //   ValidationException "{a} : on ne peut rendre plus que la quantité vendue restante." ({a}
    //     the product name of the line);
    //   ValidationException "Choisissez le mode de remboursement." (a refund without a method);
    //   ValidationException "Moyen de paiement invalide." (a method that is not an active one of
    //     the shop);
    //   BusinessException "Ouvrez une session de caisse pour rembourser des espèces.";
    //   InventoryService::defaultWarehouse's refusal for a sale without warehouse.
    // An unknown sale id is a state error. Then writes the refund payment and its link, the
    // return and its lines, the "return_in" movements of restocked lines, the credit on the sale,
    // the cash movement "Retour <AV> (<FAC>)", the loyalty reversal and the audit "sale_return".
    SaleReturn createReturn(const AppSession& session, const std::vector<ReturnLineInput>& lines, const QString& reason,
                            const std::optional<QString>& refundMethodId, const QString& saleId);

    // The establishment's returns since `since` (all without it), newest first, at most 300;
    // re-runs after any change of returns, sales, users or customers.
    WatchedQuery* watchReturns(const QString& establishmentId, const std::optional<QDateTime>& since, QObject* parent);
    static std::vector<ReturnView> returnsOf(const WatchedQuery& query);

    // The lines of one return, in stored order.
    std::vector<SaleReturnItem> returnItems(const QString& returnId);

    // Thousandths already returned per sale line of the sale.
    QHash<QString, qint64> returnedBySaleItem(const QString& saleId);
    // What the sale's own movements took out of stock per sale line (its components excluded);
    // lines that left less than one thousandth are absent.
    QHash<QString, StockOut> stockMovementsByItem(const QString& saleId);

    static constexpr int listLimit = 300;

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_audit;
    InventoryService m_inventory;
    CashService m_cash;
    DocumentNumbering m_numbering;
    LoyaltyService m_loyalty;
};
