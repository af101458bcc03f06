#pragma once

// The stored totals of the schema: columns that hold the sum of other rows (their ledger). Each
// computer keeps them up to date as it writes its own ledger rows; rows written on two computers
// at once would each add to their own copy of the total, and the last copy sent would win. So
// after a pulled page every total whose row or ledger the page touched is recounted from the
// ledger, on every computer alike, exactly as stock balances follow their movements. A total is
// never sent as truth and never offered as a conflict (ConflictResolver leaves these columns out).
//
// The declarations (ledger_totals.cpp), one place for every such column:
//   cash_sessions.expected_balance  opening float + cash_transactions in − out, while the session
//                                   is open; a closed session keeps the figures of its close, its
//                                   expected cash and the `difference` its count left, whatever
//                                   reaches it afterwards (closed_sessions.h);
//   sales.paid_amount               sum of the money received (sale_payments above 0; a refund
//                                   is a link below 0 and leaves what was paid);
//   sales.balance_due, status       total − paid − what returns credited, never below 0, for a
//                                   sale still open ("paid" at 0, "partially_paid" once something
//                                   was paid, else "validated"); a cancelled sale keeps its own,
//                                   and a sale whose cancellation moved goods or money (a
//                                   "sale_cancel" restock, a refund « REMB <number> ») is
//                                   cancelled whichever version of its status was kept.
//                                   What was paid above the total (a debt paid at two tills), or
//                                   on a cancelled sale and not refunded (taken on another
//                                   computer meanwhile), is money to give back: each computer
//                                   that counts it says so;
//   invoices.status                 "paid" or "issued" as its sale still open is paid or not,
//                                   "cancelled" with its cancelled sale (the sale's recount
//                                   updates its invoices too);
//   purchases.paid_amount           sum of the purchase_payments (refunds below 0);
//   purchase_items.quantity_received, quantity_returned
//                                   the purchase's stock movements of the line's product
//                                   (received in, returned to the supplier out), within what was
//                                   ordered, for a stockable product on one line of its purchase;
//   purchases.received_amount, returned_amount, status
//                                   its lines' quantities at their cost, each line rounded once;
//                                   "received" once every line is, "partially_received" once one
//                                   is; an ordered or cancelled purchase without receipt keeps its
//                                   own, but a cancelled one paid is "ordered": a cancellation
//                                   stands only while nothing came in and nothing was paid (as
//                                   the service refuses it), and the person is told when goods or
//                                   money moved on another computer overrule it;
//   work_order_items.issued_quantity  the work order's stock movements named after the line (parts
//                                   issued out, given back in), within its quantity, for a
//                                   stockable line;
//   production_order_items.consumed_quantity
//                                   the production order's movements of the material out, less the
//                                   "adjustment" movements of a completion taken back that put it
//                                   back, for a material on one line of its order;
//   production_orders.produced_quantity  the order's movements of its product in, less those of a
//                                   completion taken back, once there are any (the schema lets a
//                                   done order's figures change only to its standing completion's:
//                                   completion_take_back.h);
//   pharmacy_batches.quantity       sum of pharmacy_batch_movements in − out, at least 0;
//   pharmacy_batches.initial_quantity  sum of what receipts and assignments brought in, never
//                                   below the quantity left.
// Customer and supplier balances and loyalty points are not stored: they are read from their
// ledgers. The totals of a work order, a quote or a laundry deposit are prices of their own lines
// worked out by the sale calculator (discounts, taxes), written with the lines they price; a
// cash register, a stay or a table's order store no total.
// Stock balances never travel and follow their movements in the applier itself.
//
// A recount writes only a total that differs, without raising the row's version or queueing it:
// every computer reaches the same figure from the same ledger.

#include "core/database/sql_value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class AppDatabase;

struct LedgerTotal {
    struct Ledger {
        QString table;  // the rows summed
        QString link;   // their column naming the total's row (its key)
        // Only the ledger rows whose `whenColumn` holds `whenValue` (a stock movement of a purchase).
        QString whenColumn = {};
        QString whenValue = {};
    };
    QString table;                // the table holding the total
    QStringList columns;          // the columns the recount writes
    // The column of the total's rows their ledgers name: the row's id, or the document that
    // holds the lines a recount writes together (a purchase's lines are counted per purchase).
    QString key = QStringLiteral("id");
    std::vector<Ledger> ledgers;  // what it sums
    // A column recounted only while its value is one of these (a sale's status while it is
    // open); any other value was written by a person and is theirs to settle.
    QHash<QString, QStringList> recountedBetween;
    QStringList recount;  // statements run in order with the total's key as ?1
    // What the ledger can hold beyond the total's bound once two computers wrote to it (money
    // received above what was due): `beyond` reads it for the key ?1 from the stored row, as the
    // integer column "beyond" (0 or less: nothing beyond) beside what the notice names. When a
    // recount finds a figure beyond that this computer has not told yet, the person reads
    // `notice` of that row (a French sentence) as a notice about the row of entity `entity`,
    // closed with « Vu »; once for each figure, whichever ledger rows brought it there.
    QString beyond = {};
    QString entity = {};
    std::function<QString(const SqlRow&)> notice = {};
    // A value a person wrote that the ledger overrules (a purchase cancelled on one computer while
    // another received or paid it): when the row `id` (key "id") held `value` in `column` before
    // a page or a choice wrote it, or once they wrote it, and no longer does once recounted, the
    // person reads `notice` of the row as the recount left it (a French sentence), as a notice
    // about the row of entity `entity`, once on this computer (its id derived from the row and the
    // value), closed with « Vu ».
    struct Overruled {
        QString column;
        QString value;
        std::function<QString(const SqlRow&)> notice;
    };
    std::optional<Overruled> overruled = {};
};

// Every stored total of the schema.
const std::vector<LedgerTotal>& ledgerTotals();

// Whether two values of the column are only two counts of one ledger: the recount settles them,
// so they are never offered as a conflict.
bool isRecountedDifference(const QString& table, const QString& column, const QString& first, const QString& second);

// The totals a page touched: the rows of a total table it wrote, and the rows its ledger rows name.
class LedgerTotalsToRecount final
{
public:
    // Notes a written row of `table` with its stored values (column → value).
    template <typename Values>
    void note(const QString& table, const QString& rowId, const Values& values);
    bool empty() const { return m_rows.isEmpty(); }

    // Recounts every noted total in the current transaction, then forgets them. A total the
    // schema's rules refuse (it would break a bound) keeps its stored value.
    void recount(AppDatabase& database);

private:
    void noteRow(const LedgerTotal* total, const QString& rowId);
    // The value a total's own row held in its overruled column when first noted: before the page
    // wrote it (or the choice), or as it came when new.
    void noteHeld(const LedgerTotal* total, const QString& rowId, const QVariant& value);
    QHash<const LedgerTotal*, QSet<QString>> m_rows;
    QHash<const LedgerTotal*, QHash<QString, QString>> m_held;
};

namespace ledger_totals_detail {
struct Use {
    const LedgerTotal* total;
    const LedgerTotal::Ledger* ledger;  // null: the row is the total's own
};

// The uses of a table: as the holder of a total or as a ledger. Empty for most tables.
const std::vector<Use>& usesOf(const QString& table);
} // namespace ledger_totals_detail

template <typename Values>
void LedgerTotalsToRecount::note(const QString& table, const QString& rowId, const Values& values)
{
    const auto& uses = ledger_totals_detail::usesOf(table);
    for (const ledger_totals_detail::Use& use : uses) {
        if (!use.ledger) {
            if (use.total->key == u"id") {
                noteRow(use.total, rowId);
                if (use.total->overruled) {
                    if (const QVariant* held = valueOf(values, use.total->overruled->column))
                        noteHeld(use.total, rowId, *held);
                }
            } else if (const QVariant* key = valueOf(values, use.total->key); key && !key->isNull()) {
                noteRow(use.total, key->toString());
            }
            continue;
        }
        if (!use.ledger->whenColumn.isEmpty()) {
            const QVariant* when = valueOf(values, use.ledger->whenColumn);
            if (!when || when->toString() != use.ledger->whenValue)
                continue;
        }
        if (const QVariant* link = valueOf(values, use.ledger->link); link && !link->isNull())
            noteRow(use.total, link->toString());
    }
}
