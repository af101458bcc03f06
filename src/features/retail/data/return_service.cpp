/*
 * Values, records and lists the goods customers bring back from a sale. What was already returned
 * is summed from the return tables each time it is needed, and the sale line's id in the notes of
 * a stock movement ties each line to what it took out of stock. createReturn checks its plain
 * input first, then opens a transaction in which it reads the sale, its lines and both sums,
 * values every line, splits the total between the customer's debt and a refund, and only then
 * writes. The payment is written before the return that names it, and the return before its lines.
 * watchReturns and returnsOf form a pair: the second reads the column prefixes chosen by the
 * first.
 */
#include "features/retail/data/return_service.h"

#include "features/inventory/data/product_units.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/sales/domain/sale_values.h"

#include "core/database/date_time_conditions.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/input_bounds.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

// Given to the numbering only: the same text stands as a literal in the tracked write of the
// return and in the audit entry, which do not follow a change made here.
const QString documentType = QStringLiteral("sale_return");

// nlohmann::json expects UTF-8 strings, which toStdString yields, so accented product names and
// reasons can go into the audit record.
std::string utf8(const QString& text) { return text.toStdString(); }

// `part` of `whole` taken from `value`, rounded half away from zero; 0 ≤ `part` ≤ `whole`, so the
// share is at most `value`. The product is formed in 128 bits: a line of a billion units at a
// high price is still shared exactly.
qint64 share(qint64 value, qint64 part, qint64 whole)
{
    // __int128 is a GCC and Clang extension; __extension__ keeps pedantic builds from warning
    // about it.
    __extension__ typedef __int128 Wide;
    const Wide product = Wide(value) * Wide(part);
    // Integer division truncates towards zero, so half of `whole` is added to the magnitude and
    // the sign put back afterwards: 5 × 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3. `whole` must
    // not be 0; valueOfReturn makes sure of it.
    const Wide magnitude = product < 0 ? -product : product;
    const Wide quotient = (magnitude + whole / 2) / whole;
    return static_cast<qint64>(product < 0 ? -quotient : quotient);
}

// A LIKE pattern that matches `text` literally at the end of the value: "%" and "_" typed by
// the cashier are letters of a number, not wildcards.
QString endsWithPattern(const QString& text)
{
    QString escaped = text;
    // The backslash has to be doubled first. Done last, it would also double the ones added for
    // the wildcards: "5%" would become "5\\%", in which the percent sign is a wildcard again.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // This leading percent sign is the pattern's one wildcard. The escapes only work in a
    // statement that declares ESCAPE '\', as findSale does.
    return QLatin1Char('%') + escaped;
}

// Totals of one sale line over its earlier returns. The zero defaults matter: QHash::value hands
// them out for a line that has no entry.
struct Returned {
    qint64 quantity = 0;
    qint64 amount = 0;
    qint64 tax = 0;
};

// Grouped by sale line, not by product, so two lines of the same product keep separate totals.
// Lines without a return in standing_sale_returns are absent from the result.
QHash<QString, Returned> returnedSums(AppDatabase& database, const QString& saleId)
{
    QHash<QString, Returned> sums;
    const SqlRows rows = database.customSelect(
        QStringLiteral("SELECT ri.sale_item_id AS id, SUM(ri.quantity) AS q, SUM(ri.amount) AS a, "
                       "SUM(ri.tax_amount) AS t FROM sale_return_items ri JOIN standing_sale_returns r ON r.id = ri.return_id "
                       "WHERE r.sale_id = ? GROUP BY ri.sale_item_id"),
        { saleId });
    for (const SqlRow& row : rows)
        sums.insert(row.value(QStringLiteral("id")).toString(),
                    { .quantity = row.value(QStringLiteral("q")).toLongLong(),
                      .amount = row.value(QStringLiteral("a")).toLongLong(),
                      .tax = row.value(QStringLiteral("t")).toLongLong() });
    return sums;
}

// A checked and priced line, waiting to be written. createReturn fills the whole list before its
// first insert, because the split between credit and refund needs the total of all lines.
struct ValuedLine {
    const SaleItem* item;
    qint64 quantity;
    qint64 amount;
    qint64 tax;
    bool restocked;
    qint64 unitCost;
};

} // namespace

// Each part is taken from what the earlier ones left. A line of 3000 thousandths worth 1000,
// returned in three parts of 1000, gives 1000 × 1000 / 3000 = 333, then 667 × 1000 / 2000 = 334,
// then the remaining 333: exactly 1000 in all.
ReturnValue ReturnService::valueOfReturn(const ReturnableItem& line, qint64 quantity)
{
    const qint64 remaining = line.item.quantity - line.alreadyReturned;
    // Besides refusing impossible quantities, this keeps share from dividing by zero. createReturn
    // raises its own error for an excess before it calls, so there a zero value never hides one.
    if (quantity <= 0 || remaining <= 0 || quantity > remaining)
        return {};
    // Clamped so that a line whose earlier returns already used up its value gives 0, never a
    // negative amount.
    const qint64 amountLeft = std::max<qint64>(line.item.lineTotal - line.returnedAmount, 0);
    const qint64 taxLeft = std::max<qint64>(line.item.taxAmount - line.returnedTax, 0);
    // Amount and tax are shared independently, each with its own rounding; the tax is not
    // recomputed from the rounded amount.
    return { .amount = share(amountLeft, quantity, remaining), .tax = share(taxLeft, quantity, remaining) };
}

// The collaborators receive the same AppDatabase, so what they write during createReturn belongs
// to its transaction. The numbering takes no clock: createReturn passes it the time.
ReturnService::ReturnService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_audit(database, clock)
    , m_inventory(database, clock)
    , m_cash(database, clock)
    , m_numbering(database)
    , m_loyalty(database, clock)
{
}

// The exact match is tried first so that a full number still finds its sale when longer numbers
// end with it: with "12" and "A-12" stored, typing "12" returns the first, while "2" is ambiguous
// and returns none.
std::optional<Sale> ReturnService::findSale(const QString& establishmentId, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // standing_sales only supplies the rowids that qualify; the rows themselves are read from the
    // sales table, in the shape the Sale record needs.
    if (std::optional<Sale> exact = m_database.sales().selectOne(
            QStringLiteral("rowid IN (SELECT rowid FROM standing_sales WHERE establishment_id = ? AND invoice_number = ?)"),
            { establishmentId, text }))
        return exact;
    // Two rows are enough to tell a single match from an ambiguous one, so a short ending does not
    // load every sale that matches it.
    const std::vector<Sale> ending = m_database.sales().select(
        QStringLiteral("rowid IN (SELECT rowid FROM standing_sales WHERE establishment_id = ? AND invoice_number LIKE ? ESCAPE '\\')"),
        { establishmentId, endsWithPattern(text) },
        QStringLiteral("sale_date DESC, rowid DESC LIMIT 2"));
    if (ending.size() != 1)
        return std::nullopt;
    return ending.front();
}

// Lines never returned have no entry, so read the result with a default of 0.
QHash<QString, qint64> ReturnService::returnedBySaleItem(const QString& saleId)
{
    QHash<QString, qint64> quantities;
    const QHash<QString, Returned> sums = returnedSums(m_database, saleId);
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        quantities.insert(it.key(), it->quantity);
    return quantities;
}

// The average is weighted by quantity. For 2000 thousandths at 100 and 1000 at 130, the cost sum
// is 330000 and 330000 / 3000 = 110; the thousandths cancel out, leaving a cost per whole unit.
QHash<QString, StockOut> ReturnService::stockMovementsByItem(const QString& saleId)
{
    // The join on the product keeps the line's own product, not a recipe's ingredients.
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT m.notes AS item, SUM(m.quantity_out) AS q, SUM(m.quantity_out * m.unit_cost) AS c "
                       "FROM stock_movements m JOIN sale_items i ON i.id = m.notes AND i.product_id = m.product_id "
                       "WHERE m.reference_type = ? AND m.reference_id = ? AND m.movement_type = ? GROUP BY m.notes"),
        { ReferenceType::sale, saleId, MovementType::sale });
    QHash<QString, StockOut> out;
    for (const SqlRow& row : rows) {
        const qint64 quantity = row.value(QStringLiteral("q")).toLongLong();
        // Keeps the divisor below at 1 or more. The missing entry also has a meaning for callers:
        // it marks the line as one that cannot be restocked.
        if (quantity < 1)
            continue;
        out.insert(row.value(QStringLiteral("item")).toString(),
                   { .quantity = quantity,
                     .averageCost = divRoundHalfUp(row.value(QStringLiteral("c")).toLongLong(), quantity) });
    }
    return out;
}

// Looks up by id alone, whatever the establishment; createReturn compares the establishment
// itself.
std::optional<Sale> ReturnService::sale(const QString& saleId) { return m_database.sales().findById(saleId); }

std::vector<SaleItem> ReturnService::saleItems(const QString& saleId)
{
    return m_database.saleItems().select(QStringLiteral("sale_id = ?"), { saleId }, QStringLiteral("rowid"));
}

// A snapshot for display. createReturn does not take these figures back: it reads the same sources
// again within its transaction, so a return recorded in the meantime is counted.
std::vector<ReturnableItem> ReturnService::returnableItems(const QString& saleId)
{
    const std::vector<SaleItem> items = saleItems(saleId);
    const QHash<QString, Returned> returned = returnedSums(m_database, saleId);
    const QHash<QString, StockOut> movements = stockMovementsByItem(saleId);
    std::vector<ReturnableItem> result;
    result.reserve(items.size());
    for (const SaleItem& item : items) {
        const Returned before = returned.value(item.id);
        result.push_back({ .item = item, .alreadyReturned = before.quantity, .returnedAmount = before.amount,
                           .returnedTax = before.tax, .restockable = movements.contains(item.id) });
    }
    return result;
}

// Works in two stages: checks that need only the arguments, then one transaction that reads,
// values, decides and writes. An exception thrown in the second stage must leave the lambda, since
// that is what makes the transaction fail as a whole.
SaleReturn ReturnService::createReturn(const AppSession& session, const std::vector<ReturnLineInput>& lines,
                                       const QString& reason, const std::optional<QString>& refundMethodId,
                                       const QString& saleId)
{
    session.require(QStringLiteral("retail.validate"));
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw ValidationException(tr(QStringLiteral("Indiquez le motif du retour.")));
    // Lines with no quantity are dropped before the duplicate check, so an article listed once
    // with 0 and once with a quantity is accepted.
    std::vector<ReturnLineInput> kept;
    QSet<QString> seen;
    for (const ReturnLineInput& line : lines) {
        if (line.quantity <= 0)
            continue;
        Bounds::requireQuantity(line.quantity);
        // The valuing loop compares each input with the same sums of earlier returns and does not
        // add the current one. Two entries of 2000 for a line of 3000 would each pass there and
        // return 4000 together.
        if (seen.contains(line.saleItemId))
            throw ValidationException(tr(QStringLiteral("Un article figure deux fois dans le retour.")));
        seen.insert(line.saleItemId);
        kept.push_back(line);
    }
    if (kept.empty())
        throw ValidationException(tr(QStringLiteral("Indiquez au moins un article à retourner.")));

    // Remaining quantities and the balance are read in the transaction that changes them, so the
    // figures checked are those the writes build on.
    return m_database.transaction([&] {
        const std::optional<Sale> found = m_database.sales().findById(saleId);
        if (!found)
            throw std::runtime_error(QStringLiteral("sales %1 introuvable").arg(saleId).toStdString());
        const Sale& sale = *found;
        if (sale.establishmentId != session.establishment.id)
            throw BusinessException(tr(QStringLiteral("Vente d'un autre établissement.")));
        if (!SaleStatus::isOpen(sale.status))
            throw BusinessException(tr(QStringLiteral("Seule une vente validée peut faire l'objet d'un retour.")));

        // `valued` holds pointers into this vector, so it must stay unchanged and alive until the
        // last line has been written.
        const std::vector<SaleItem> items = saleItems(sale.id);
        const QHash<QString, Returned> returned = returnedSums(m_database, sale.id);
        const QHash<QString, StockOut> movements = stockMovementsByItem(sale.id);

        std::vector<ValuedLine> valued;
        qint64 total = 0;
        qint64 tax = 0;
        for (const ReturnLineInput& input : kept) {
            const auto item = std::find_if(items.begin(), items.end(),
                                           [&](const SaleItem& candidate) { return candidate.id == input.saleItemId; });
            if (item == items.end())
                throw ValidationException(tr(QStringLiteral("Article absent de la vente.")));
            const Returned before = returned.value(item->id);
            const qint64 remaining = item->quantity - before.quantity;
            if (input.quantity > remaining)
                throw ValidationException(tr(QStringLiteral("{a} : on ne peut rendre plus que la quantité vendue restante."),
                                             { { QStringLiteral("a"), item->productNameSnapshot } }));
            // This check takes the product's id, so it has to wait until the sale line is found;
            // the bounds check above needs only the number.
            requireQuantityOfProduct(m_database, item->productId, input.quantity);
            const ReturnValue value = valueOfReturn(
                { .item = *item, .alreadyReturned = before.quantity, .returnedAmount = before.amount, .returnedTax = before.tax },
                input.quantity);
            const qint64 amount = value.amount;
            const qint64 lineTax = value.tax;
            const auto out = movements.constFind(item->id);
            // The wish to restock is honoured only if the sale took the line's product out of
            // stock. Otherwise the line is still credited or refunded, but recorded as not
            // restocked and without a movement.
            const bool restocked = input.restock && out != movements.cend();
            valued.push_back({ .item = &*item, .quantity = input.quantity, .amount = amount, .tax = lineTax,
                               .restocked = restocked, .unitCost = restocked ? out->averageCost : 0 });
            total += amount;
            tax += lineTax;
        }

        // Debt is cleared before money goes out. A return of 5000 on a balance of 2000 credits
        // 2000 and refunds 3000; on a balance of 8000 it credits 5000 and refunds nothing. The
        // lower limit of 0 keeps a negative balance from producing a negative credit and an
        // inflated refund.
        const qint64 credited = std::min(total, std::max<qint64>(sale.balanceDue, 0));
        const qint64 refund = total - credited;
        // Read once, so that the number, the payment, the return and its lines all carry the same
        // instant.
        const QDateTime now = m_clock.now();

        std::optional<PaymentMethod> method;
        std::optional<CashSession> cashSession;
        // A return that is fully credited, or worth 0, needs no method, and `refundMethodId` is
        // then ignored.
        if (refund >= 1) {
            if (!refundMethodId)
                throw ValidationException(tr(QStringLiteral("Choisissez le mode de remboursement.")));
            method = m_database.paymentMethods().findById(*refundMethodId);
            // Money goes out by a method of this shop only: another shop's or a withdrawn method
            // would leave its drawer or its account wrong.
            if (!method || method->establishmentId != session.establishment.id || !method->isActive || method->deletedAt)
                throw ValidationException(tr(QStringLiteral("Moyen de paiement invalide.")));
            // The open session is looked up before the first write and kept: its presence later
            // decides whether a cash movement is recorded.
            if (method->affectsCash) {
                cashSession = m_cash.openSession(session);
                if (!cashSession)
                    throw BusinessException(tr(QStringLiteral("Ouvrez une session de caisse pour rembourser des espèces.")));
            }
        }

        const QString warehouseId = sale.warehouseId ? *sale.warehouseId : QString();
        const bool anyRestock = std::any_of(valued.begin(), valued.end(), [](const ValuedLine& line) { return line.restocked; });
        // The default warehouse is asked for only when a line really goes back into stock, so its
        // refusal cannot block a return of damaged goods.
        const QString restockWarehouse =
            anyRestock && warehouseId.isEmpty() ? m_inventory.defaultWarehouse(sale.establishmentId).id : warehouseId;

        // Taken after the checks above and before the first insert, because the payment reference,
        // the cash movement, the loyalty reversal and the audit entry all quote it.
        const QString number = m_numbering.next(now, session.deviceShortCode, documentType, sale.establishmentId);
        const QString returnId = newId();

        // The payment is inserted before the return because the return row stores its id; it stays
        // empty when everything was credited.
        std::optional<QString> refundPaymentId;
        if (refund >= 1) {
            // The payment itself carries a positive amount and the direction "out"; only its link
            // to the sale is negative.
            PaymentsCompanion values = PaymentsCompanion::insert(newId(), sale.establishmentId, method->id, refund,
                                                                 sale.currencyCode, now, QStringLiteral("out"));
            if (sale.customerId) {
                values.partyType = std::optional<QString>(QStringLiteral("customer"));
                values.partyId = sale.customerId;
            }
            values.transactionReference = std::optional<QString>(number + QStringLiteral(" / ") + sale.invoiceNumber);
            values.createdAt = now;
            values.updatedAt = now;
            const Payment payment = m_writes.insert(m_database.payments(), values, session.deviceId, QStringLiteral("payment"));
            refundPaymentId = payment.id;
            // The minus sign lets the sale's links add up to what was kept: 5000 paid and 3000
            // refunded leave 2000.
            SalePaymentsCompanion link = SalePaymentsCompanion::insert(newId(), sale.id, payment.id, -refund);
            link.createdAt = now;
            link.updatedAt = now;
            m_writes.insert(m_database.salePayments(), link, session.deviceId, QStringLiteral("sale_payment"));
        }

        SaleReturnsCompanion values = SaleReturnsCompanion::insert(returnId, sale.establishmentId, sale.id, number, now,
                                                                   total, trimmedReason, session.user.id);
        values.taxAmount = tax;
        values.creditedAmount = credited;
        values.refundedAmount = refund;
        values.refundPaymentId = refundPaymentId;
        values.createdAt = now;
        values.updatedAt = now;
        const SaleReturn saleReturn =
            m_writes.insert(m_database.saleReturns(), values, session.deviceId, QStringLiteral("sale_return"));

        // Filled while the lines are written and logged at the end, in a single entry for the
        // whole return.
        nlohmann::ordered_json auditLines = nlohmann::ordered_json::array();
        for (const ValuedLine& line : valued) {
            SaleReturnItemsCompanion itemValues = SaleReturnItemsCompanion::insert(
                newId(), returnId, line.item->id, line.item->productId, line.quantity, line.amount);
            itemValues.taxAmount = line.tax;
            itemValues.restocked = line.restocked;
            itemValues.createdAt = now;
            itemValues.updatedAt = now;
            m_writes.insert(m_database.saleReturnItems(), itemValues, session.deviceId, QStringLiteral("sale_return_item"));
            if (line.restocked) {
                // The sale line's id in the notes lets the lot ledger put a lot-tracked product's
                // quantity back into the lots the line took: a box of a lot that has expired or
                // been recalled since stays in that lot and is never sold past the lot's controls.
                m_inventory.applyMovement(session, { .warehouseId = restockWarehouse,
                                                     .productId = line.item->productId,
                                                     .movementType = MovementType::returnIn,
                                                     .referenceType = ReferenceType::saleReturn,
                                                     .referenceId = returnId,
                                                     .quantityIn = line.quantity,
                                                     .unitCost = line.unitCost,
                                                     .notes = line.item->id });
            }
            auditLines.push_back({ { "item", utf8(line.item->productNameSnapshot) },
                                   { "qty", line.quantity },
                                   { "restocked", line.restocked } });
        }

        // Holds the sale as it stands after the credit, for the loyalty reversal. Without a credit
        // the sale row is not written and this copy is already right.
        Sale after = sale;
        if (credited > 0) {
            SalesCompanion change;
            change.balanceDue = sale.balanceDue - credited;
            // The status changes only when the credit covers the whole balance: 2000 on 2000 gives
            // "paid", while 5000 on 8000 leaves 3000 due and the status as it was.
            const bool settled = credited == sale.balanceDue;
            if (settled)
                change.status = QStringLiteral("paid");
            after = m_writes.update(m_database.sales(), sale.id, change, session.deviceId, QStringLiteral("sale"));
            // The invoice follows its sale, whichever operation cleared its balance.
            if (settled) {
                InvoicesCompanion invoice;
                invoice.status = QStringLiteral("paid");
                for (const Invoice& row : m_database.invoices().select(QStringLiteral("sale_id = ?"), { sale.id }))
                    m_writes.update(m_database.invoices(), row.id, invoice, session.deviceId, QStringLiteral("invoice"));
            }
        }

        // Set only for a refund by a method that affects cash, so a pure credit or a refund by
        // another method leaves the drawer alone. The amount is the refund, not the return's
        // total.
        if (cashSession)
            m_cash.addTransaction(session, refund, cashSession->id,
                                  QStringLiteral("Retour ") + number + QStringLiteral(" (") + sale.invoiceNumber
                                      + QStringLiteral(")"),
                                  CashReference::saleReturn, CashDirection::out, returnId);

        // Receives the updated sale and the full value of the return, credited part included, not
        // just the money paid out. It therefore has to follow the update of the sale.
        m_loyalty.reverseReturn(session, after, total, number);

        // The entry is filed under the sale's id; the return is identified by its number in the
        // new values.
        m_audit.log(session, QStringLiteral("sale_return"), QStringLiteral("sale"),
                    { .entityId = sale.id,
                      .newValues = nlohmann::ordered_json { { "return_number", utf8(number) },
                                                            { "total", total },
                                                            { "credited", credited },
                                                            { "refunded", refund },
                                                            { "reason", utf8(trimmedReason) },
                                                            { "lines", auditLines } } });
        return saleReturn;
    });
}

// Returns and sales share column names, hence the prefixes r and s. Customers are joined with LEFT
// JOIN so that a counter sale still appears. Only column lists and the row limit are put into the
// text; the establishment and the date are bound.
WatchedQuery* ReturnService::watchReturns(const QString& establishmentId, const std::optional<QDateTime>& since,
                                          QObject* parent)
{
    QString sql = QStringLiteral("SELECT %1, %2, u.full_name AS user_name, c.full_name AS customer_name "
                                 "FROM standing_sale_returns r JOIN sales s ON s.id = r.sale_id JOIN users u ON u.id = r.user_id "
                                 "LEFT JOIN customers c ON c.id = s.customer_id WHERE r.establishment_id = ?")
                      .arg(m_database.saleReturns().prefixedColumns(QStringLiteral("r")),
                           m_database.sales().prefixedColumns(QStringLiteral("s")));
    SqlParams params { establishmentId };
    if (since) {
        // The condition's parameters are appended after the establishment because placeholders are
        // bound in order; a condition added before this one would have to bring its values first.
        const SqlCondition after = dateTimeAtOrAfter(QStringLiteral("r.return_date"), *since);
        sql += QStringLiteral(" AND ") + after.sql;
        params << after.params;
    }
    // The rowid settles returns with the same date, which keeps both the order and the cut at the
    // limit stable.
    sql += QStringLiteral(" ORDER BY r.return_date DESC, r.rowid DESC LIMIT %1").arg(listLimit);
    return m_database.watch(sql, params, parent);
}

// Only fits a query built by watchReturns: the prefixes and the two name aliases must be the same
// in both.
std::vector<ReturnView> ReturnService::returnsOf(const WatchedQuery& query)
{
    std::vector<ReturnView> views;
    views.reserve(query.rows().size());
    for (const SqlRow& row : query.rows()) {
        // Tested for null before conversion, because toString turns a null into an empty string
        // and a sale without a customer would look like one with a blank name.
        const QVariant customer = row.value(QStringLiteral("customer_name"));
        views.push_back({ .saleReturn = SaleReturn::fromRow(row, QStringLiteral("r")),
                          .sale = Sale::fromRow(row, QStringLiteral("s")),
                          .userName = row.value(QStringLiteral("user_name")).toString(),
                          .customerName = customer.isNull() ? std::nullopt : std::optional<QString>(customer.toString()) });
    }
    return views;
}

std::vector<SaleReturnItem> ReturnService::returnItems(const QString& returnId)
{
    return m_database.saleReturnItems().select(QStringLiteral("return_id = ?"), { returnId }, QStringLiteral("rowid"));
}
