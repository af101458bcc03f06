#include "features/reports/data/report_service.h"

#include "features/inventory/domain/stock_movement_types.h"
#include "features/reports/data/keyed_sums.h"
#include "features/reports/data/sales_position.h"

#include "core/database/app_database.h"
#include "core/database/statement_row.h"
#include "core/database/wide_page_cache.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/input_bounds.h"
#include "core/utils/money.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const QString viewRight = QStringLiteral("reports.view");

qint64 integer(const SqlRow& row, const QString& column)
{
    return exactFigure(row.value(column));
}

QString text(const SqlRow& row, const QString& column)
{
    return row.value(column).toString();
}

std::optional<QString> optionalText(const SqlRow& row, const QString& column)
{
    const QVariant& value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// Thousandths of minor units (quantity × unit cost) back to minor units.
qint64 fromThousandths(qint64 value)
{
    return divRoundHalfUp(value, 1000);
}

struct ReturnedProduct {
    QString name;
    qint64 quantity = 0;
    qint64 amount = 0;
    qint64 tax = 0;
    qint64 cost = 0;
};

// What the gross margin of a period is made of, read alike by the report and by the dashboard:
// the counted sales and the returns (SalesSummary), the cost of the goods sold per product, net
// of the goods returned, and the returns per product.
struct MarginReading {
    SalesSummary sales;
    QHash<QString, qint64> cost;
    QList<QString> returnedOrder;
    QHash<QString, ReturnedProduct> returned;
    qint64 costOfGoodsSold = 0;
};

// 1. The period's counted sales, summed by the engine.
SalesSummary readSalesSummary(DatabaseConnection& db, const SqlParams& bounds)
{
    const SqlRow summary = db.select(QStringLiteral(
        "SELECT COUNT(*) AS n, COALESCE(SUM(total_amount),0) AS total, COALESCE(SUM(tax_amount),0) AS tax, "
        "COALESCE(SUM(discount_amount),0) AS disc, COALESCE(SUM(balance_due),0) AS due FROM standing_sales "
        "WHERE establishment_id = ?1 AND status IN %1 AND sale_date >= ?2 "
        "AND sale_date < ?3").arg(countedSaleStatuses), bounds).front();
    SalesSummary sales;
    sales.count = integer(summary, QStringLiteral("n"));
    sales.total = integer(summary, QStringLiteral("total"));
    sales.tax = integer(summary, QStringLiteral("tax"));
    sales.discount = integer(summary, QStringLiteral("disc"));
    sales.balanceDue = integer(summary, QStringLiteral("due"));
    return sales;
}

// The margin of the period whose counted sales are `counted` (readSalesSummary).
MarginReading readMargin(DatabaseConnection& db, const SqlParams& bounds, const SalesSummary& counted)
{
    MarginReading reading;
    SalesSummary& sales = reading.sales;
    sales = counted;
    QHash<QString, qint64>& cost = reading.cost;
    QList<QString>& returnedOrder = reading.returnedOrder;
    QHash<QString, ReturnedProduct>& returned = reading.returned;

    // The ids of the period's counted sales (?1 the establishment, ?2 and ?3 the bounds).
    const QString countedSalesOfPeriod =
        QStringLiteral("SELECT id FROM standing_sales WHERE establishment_id = ?1 AND status IN %1 AND sale_date >= ?2 "
                       "AND sale_date < ?3").arg(countedSaleStatuses);

    // 3. Cost of the goods that left stock for the counted sales, charged to the sold line's
    //    product (components and ingredients included).
    for (const SqlRow& row : db.select(QStringLiteral(
             "SELECT COALESCE(i.product_id, m.product_id) AS product_id, SUM(m.quantity_out * m.unit_cost) AS c "
             "FROM stock_movements m LEFT JOIN sale_items i ON i.id = m.notes AND i.sale_id = m.reference_id "
             "WHERE m.movement_type = 'sale' AND m.reference_type = 'sale' AND m.reference_id IN (%1) "
             "GROUP BY COALESCE(i.product_id, m.product_id)").arg(countedSalesOfPeriod), bounds))
        cost.insert(text(row, QStringLiteral("product_id")), fromThousandths(integer(row, QStringLiteral("c"))));

    // 4. Workshop parts of the work orders that a counted sale of the period invoiced.
    for (const SqlRow& row : db.select(QStringLiteral(
             "SELECT m.product_id AS product_id, SUM(m.quantity_out * m.unit_cost) - SUM(m.quantity_in * m.unit_cost) AS c "
             "FROM stock_movements m JOIN work_orders w ON w.id = m.reference_id WHERE m.reference_type = 'work_order' "
             "AND w.sale_id IN (%1) GROUP BY m.product_id").arg(countedSalesOfPeriod), bounds))
        cost[text(row, QStringLiteral("product_id"))] += fromThousandths(integer(row, QStringLiteral("c")));

    // 16. Customer returns, dated by their own date.
    const SqlRow returns = db.select(QStringLiteral(
        "SELECT COUNT(*) AS n, COALESCE(SUM(total_amount),0) AS total, COALESCE(SUM(tax_amount),0) AS tax FROM "
        "standing_sale_returns WHERE establishment_id = ?1 AND return_date >= ?2 AND return_date < ?3"), bounds).front();
    sales.returnsCount = integer(returns, QStringLiteral("n"));
    sales.returnsTotal = integer(returns, QStringLiteral("total"));
    sales.returnsTax = integer(returns, QStringLiteral("tax"));

    // 17. Returns per product, with the cost of the goods the return put back into stock.
    for (const SqlRow& row : db.select(QStringLiteral(
             "SELECT ri.product_id AS pid, MAX(i.product_name_snapshot) AS name, SUM(ri.quantity) AS qty, "
             "SUM(ri.amount) AS amount, SUM(ri.tax_amount) AS tax, COALESCE(SUM((SELECT SUM(m.quantity_in * "
             "m.unit_cost) FROM stock_movements m   WHERE m.reference_type = 'sale_return' AND m.reference_id = "
             "ri.return_id AND m.notes = ri.sale_item_id)), 0) AS cost FROM sale_return_items ri JOIN standing_sale_returns r ON "
             "r.id = ri.return_id JOIN sale_items i ON i.id = ri.sale_item_id WHERE r.establishment_id = ?1 AND "
             "r.return_date >= ?2 AND r.return_date < ?3 GROUP BY ri.product_id"), bounds)) {
        const QString id = text(row, QStringLiteral("pid"));
        returnedOrder << id;
        returned.insert(id, ReturnedProduct { text(row, QStringLiteral("name")), integer(row, QStringLiteral("qty")),
                                              integer(row, QStringLiteral("amount")), integer(row, QStringLiteral("tax")),
                                              fromThousandths(integer(row, QStringLiteral("cost"))) });
    }

    // The cost table, net of the goods returned; each product rounded on its own before adding.
    for (const QString& id : returnedOrder)
        cost[id] -= returned.value(id).cost;
    for (const qint64 amount : std::as_const(cost))
        reading.costOfGoodsSold += amount;

    return reading;
}

struct SoldProduct {
    QString id;
    QString name;  // the greatest of its lines' names, as the engine's MAX orders texts
    qint64 quantity = 0;
    qint64 revenue = 0;
    qint64 tax = 0;
};

// Adds `value` to `sum`; false once past 64 bits.
bool added(qint64& sum, qint64 value)
{
    return !__builtin_add_overflow(sum, value, &sum);
}

// The period's counted sales read in one walk of the index that holds them with their figures
// (idx_sales_est_status_date): their summary, their ids in the order of their bytes for the pass
// over their lines, their count and total per user (a sale without a user left out) and their
// total per local calendar day (the head of the stored text).
struct CountedSales {
    struct UserSums {
        qint64 count = 0, total = 0;
    };
    SalesSummary summary;
    std::string idBytes;
    std::vector<std::string_view> ids;  // into idBytes, sorted as the engine orders texts
    KeyedSums<UserSums> users;
    KeyedSums<qint64> days;
    // Sums past 64 bits: the summary, the users' and the days' figures are then taken from the
    // engine's statements, which report them as they always did.
    bool summaryOverflow = false;
    bool usersOverflow = false;
    bool daysOverflow = false;
};

CountedSales readCountedSales(DatabaseConnection& db, const SqlParams& bounds)
{
    CountedSales sales;
    std::vector<std::pair<std::size_t, std::size_t>> idSpans;
    db.each(QStringLiteral("SELECT id, user_id, sale_date, total_amount, tax_amount, discount_amount, balance_due FROM standing_sales "
                           "WHERE establishment_id = ?1 AND status IN %1 AND sale_date >= ?2 AND sale_date < ?3")
                .arg(countedSaleStatuses),
            bounds, [&](const StatementRow& row) {
                const std::string_view id = row.utf8(0);
                idSpans.emplace_back(sales.idBytes.size(), id.size());
                sales.idBytes.append(id);
                const qint64 total = row.integer(3);
                SalesSummary& summary = sales.summary;
                ++summary.count;
                sales.summaryOverflow = sales.summaryOverflow || !added(summary.total, total)
                                        || !added(summary.tax, row.integer(4)) || !added(summary.discount, row.integer(5))
                                        || !added(summary.balanceDue, row.integer(6));
                if (!sales.daysOverflow)
                    sales.daysOverflow = !added(sales.days[row.utf8(2).substr(0, 10)], total);
                if (sales.usersOverflow || row.isNull(1))
                    return;
                CountedSales::UserSums& user = sales.users[row.utf8(1)];
                ++user.count;
                sales.usersOverflow = !added(user.total, total);
            });
    sales.ids.reserve(idSpans.size());
    for (const auto& [offset, size] : idSpans)
        sales.ids.emplace_back(sales.idBytes.data() + offset, size);
    std::sort(sales.ids.begin(), sales.ids.end());
    return sales;
}

// The lines of the period's counted sales summed per product, the largest revenue first (ties by
// product id). The lines are read from the index that holds them with their figures in sale order
// (idx_sale_items_sale_figures), never from their rows, and added up here as they are read, each
// keyed by its product id's bytes. A period of many sales walks that whole index once beside its
// sales' ids in the same order, keeping a line when its sale is the period's next: no lookup per
// line, no sort. A period of few sales seeks each sale's lines instead. Sums too large for 64 bits
// take the engine's grouped statement, which reports them as it always did.
std::vector<SoldProduct> soldProducts(DatabaseConnection& db, const SqlParams& bounds, const CountedSales& counted)
{
    std::vector<SoldProduct> products;
    const std::vector<std::string_view>& periodSales = counted.ids;
    if (periodSales.empty())
        return products;
    const QString periodSaleIds = QStringLiteral("SELECT id FROM standing_sales WHERE establishment_id = ?1 AND status IN %1 AND "
                                                 "sale_date >= ?2 AND sale_date < ?3").arg(countedSaleStatuses);

    struct Sums {
        std::optional<std::string> name;  // the greatest of its lines' names, as the engine's MAX orders texts
        qint64 quantity = 0;
        qint64 revenue = 0;
        qint64 tax = 0;
    };
    KeyedSums<Sums> sums;
    bool overflow = false;
    // The line's product, name and figures from column `first` on.
    const auto add = [&](const StatementRow& row, int first) {
        Sums& product = sums[row.utf8(first)];
        if (!row.isNull(first + 1)) {
            const std::string_view name = row.utf8(first + 1);
            if (!product.name || name > *product.name)
                product.name = std::string(name);
        }
        overflow = !added(product.quantity, row.integer(first + 2)) || !added(product.revenue, row.integer(first + 3))
                   || !added(product.tax, row.integer(first + 4));
    };

    // Every sale has a line or more: past a quarter of the lines table, the walk reads less.
    const qint64 lineRows = exactFigure(db.selectValue(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM sale_items")));
    if (static_cast<qint64>(periodSales.size()) * 4 > lineRows) {
        std::size_t next = 0;
        db.each(QStringLiteral("SELECT sale_id, product_id, product_name_snapshot, quantity, line_total, tax_amount "
                               "FROM sale_items ORDER BY sale_id"),
                {}, [&](const StatementRow& row) {
                    if (overflow || row.isNull(0))
                        return;
                    const std::string_view sale = row.utf8(0);
                    while (next < periodSales.size() && periodSales[next] < sale)
                        ++next;
                    if (next < periodSales.size() && periodSales[next] == sale)
                        add(row, 1);
                });
    } else {
        db.each(QStringLiteral("SELECT i.product_id, i.product_name_snapshot, i.quantity, i.line_total, i.tax_amount "
                               "FROM sale_items i WHERE i.sale_id IN (%1)").arg(periodSaleIds),
                bounds, [&](const StatementRow& row) {
                    if (!overflow)
                        add(row, 0);
                });
    }
    if (overflow) {
        for (const SqlRow& row : db.select(QStringLiteral(
                 "SELECT i.product_id AS pid, MAX(i.product_name_snapshot) AS name, SUM(i.quantity) AS qty, "
                 "SUM(i.line_total) AS revenue, SUM(i.tax_amount) AS tax FROM sale_items i WHERE i.sale_id IN (%1) "
                 "GROUP BY i.product_id ORDER BY revenue DESC").arg(periodSaleIds), bounds))
            products.push_back({ text(row, QStringLiteral("pid")), text(row, QStringLiteral("name")),
                                 integer(row, QStringLiteral("qty")), integer(row, QStringLiteral("revenue")),
                                 integer(row, QStringLiteral("tax")) });
        return products;
    }
    std::vector<std::pair<std::string, Sums>> entries = sums.take();
    products.reserve(entries.size());
    for (const auto& [id, product] : entries)
        products.push_back({ .id = QString::fromStdString(id),
                             .name = product.name ? QString::fromStdString(*product.name) : QString(),
                             .quantity = product.quantity, .revenue = product.revenue, .tax = product.tax });
    std::sort(products.begin(), products.end(), [](const SoldProduct& a, const SoldProduct& b) {
        return a.revenue != b.revenue ? a.revenue > b.revenue : a.id < b.id;
    });
    return products;
}

// Sums kept per key as the rows were read, listed as the report shows them: the largest `rank`
// first (ties by key), each key named by `nameStatement` (?1 the key; a null name reads as an
// empty text, as a grouped statement gave it) and a key no longer known left out; `line` makes a
// listed line of a name and its sums. When a sum went past 64 bits, `grouped` (the engine's
// grouped statement, which reports it as it always did) gives the lines instead.
template<typename Sums, typename Rank, typename Line, typename Grouped>
auto rankedByName(DatabaseConnection& db, KeyedSums<Sums>& sums, bool overflow, Rank rank, const QString& nameStatement,
                  Line line, Grouped grouped) -> decltype(grouped())
{
    if (overflow)
        return grouped();
    std::vector<std::pair<std::string, Sums>> entries = sums.take();
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        const qint64 left = rank(a.second);
        const qint64 right = rank(b.second);
        return left != right ? left > right : a.first < b.first;
    });
    decltype(grouped()) lines;
    for (const auto& [id, keySums] : entries) {
        const QVariant name = db.selectValue(nameStatement, { QString::fromStdString(id) });
        if (name.isValid())
            lines << line(name.toString(), keySums);
    }
    return lines;
}

// The period's counted sales per user, the largest total first, summed in the walk of the sales.
QList<UserLine> salesByUser(DatabaseConnection& db, const SqlParams& bounds, CountedSales& counted)
{
    using Sums = CountedSales::UserSums;
    return rankedByName(
        db, counted.users, counted.usersOverflow, [](const Sums& user) { return user.total; },
        QStringLiteral("SELECT COALESCE(full_name, '') FROM users WHERE id = ?1"),
        [](const QString& name, const Sums& user) { return UserLine { name, user.count, user.total }; },
        [&] {
            QList<UserLine> lines;
            for (const SqlRow& row : db.select(QStringLiteral(
                     "SELECT u.full_name AS name, COUNT(*) AS n, SUM(s.total_amount) AS total FROM standing_sales s JOIN users u ON "
                     "u.id = s.user_id WHERE s.establishment_id = ?1 AND s.status IN %1 AND s.sale_date >= ?2 AND "
                     "s.sale_date < ?3 GROUP BY s.user_id ORDER BY total DESC").arg(countedSaleStatuses),
                     bounds))
                lines << UserLine { text(row, QStringLiteral("name")), integer(row, QStringLiteral("n")),
                                    integer(row, QStringLiteral("total")) };
            return lines;
        });
}

// The period's validated payments per method, the largest incoming first; `supplierPayments` gets
// what went out to suppliers by the listed methods. Summed as they are read from the index that
// holds them with their figures (idx_payments_est_date_method).
QList<MethodLine> paymentsByMethod(DatabaseConnection& db, const SqlParams& bounds, qint64& supplierPayments)
{
    struct Sums {
        qint64 incoming = 0, outgoing = 0, supplier = 0;
    };
    KeyedSums<Sums> methods;
    bool overflow = false;
    db.each(QStringLiteral("SELECT payment_method_id, direction, party_type, amount FROM standing_payments WHERE establishment_id "
                           "= ?1 AND status = 'validated' AND payment_date >= ?2 AND payment_date < ?3"),
            bounds, [&](const StatementRow& row) {
                if (overflow || row.isNull(0))
                    return;
                Sums& method = methods[row.utf8(0)];
                const std::string_view direction = row.utf8(1);
                const qint64 amount = row.integer(3);
                if (direction == "in")
                    overflow = !added(method.incoming, amount);
                else if (direction == "out")
                    overflow = !added(method.outgoing, amount)
                               || (!row.isNull(2) && row.utf8(2) == "supplier" && !added(method.supplier, amount));
            });
    return rankedByName(
        db, methods, overflow, [](const Sums& method) { return method.incoming; },
        QStringLiteral("SELECT COALESCE(name, '') FROM payment_methods WHERE id = ?1"),
        [&](const QString& name, const Sums& method) {
            supplierPayments += method.supplier;
            return MethodLine { name, method.incoming, method.outgoing };
        },
        [&] {
            QList<MethodLine> lines;
            for (const SqlRow& row : db.select(QStringLiteral(
                     "SELECT m.name AS name, COALESCE(SUM(CASE WHEN p.direction = 'in' THEN p.amount ELSE 0 END),0) AS "
                     "incoming, COALESCE(SUM(CASE WHEN p.direction = 'out' THEN p.amount ELSE 0 END),0) AS outgoing, "
                     "COALESCE(SUM(CASE WHEN p.direction = 'out' AND p.party_type = 'supplier' THEN p.amount ELSE 0 END),0) "
                     "AS supplier FROM standing_payments p JOIN payment_methods m ON m.id = p.payment_method_id WHERE "
                     "p.establishment_id = ?1 AND p.status = 'validated' AND p.payment_date >= ?2 AND p.payment_date < ?3 "
                     "GROUP BY m.id ORDER BY incoming DESC"), bounds)) {
                lines << MethodLine { text(row, QStringLiteral("name")), integer(row, QStringLiteral("incoming")),
                                      integer(row, QStringLiteral("outgoing")) };
                supplierPayments += integer(row, QStringLiteral("supplier"));
            }
            return lines;
        });
}

// The period's movements of the establishment summed by type, the most frequent type first (ties
// by type code). The movements are read in one walk of the index led by the establishment and the
// date, which holds every column summed, and added up here: grouping them in the engine sorted
// every movement of the period by its type first. Figures too large for a 64-bit sum take the
// engine's grouped statement, which reports them as it always did.
QList<MovementSummary> movementsByType(DatabaseConnection& db, const SqlParams& bounds)
{
    struct Sums {
        QString type;
        qint64 count = 0, quantityIn = 0, quantityOut = 0, valueIn = 0, valueOut = 0;
    };
    std::vector<Sums> sums;
    bool overflow = false;
    db.each(QStringLiteral("SELECT movement_type, quantity_in, quantity_out, unit_cost FROM stock_movements WHERE "
                           "establishment_id = ?1 AND movement_date >= ?2 AND movement_date < ?3"),
            bounds, [&](const StatementRow& row) {
                if (overflow)
                    return;
                const QString type = row.sharedText(0);
                auto found = std::find_if(sums.begin(), sums.end(), [&](const Sums& s) { return s.type == type; });
                if (found == sums.end())
                    found = sums.insert(sums.end(), Sums { type });
                const qint64 in = row.integer(1);
                const qint64 out = row.integer(2);
                const qint64 cost = row.integer(3);
                qint64 valueIn = 0;
                qint64 valueOut = 0;
                overflow = __builtin_mul_overflow(in, cost, &valueIn) || __builtin_mul_overflow(out, cost, &valueOut)
                           || __builtin_add_overflow(found->quantityIn, in, &found->quantityIn)
                           || __builtin_add_overflow(found->quantityOut, out, &found->quantityOut)
                           || __builtin_add_overflow(found->valueIn, valueIn, &found->valueIn)
                           || __builtin_add_overflow(found->valueOut, valueOut, &found->valueOut);
                ++found->count;
            });
    QList<MovementSummary> summaries;
    if (overflow) {
        for (const SqlRow& row : db.select(QStringLiteral(
                 "SELECT movement_type AS t, COUNT(*) AS n, SUM(quantity_in) AS qin, SUM(quantity_out) AS qout, "
                 "SUM(quantity_in * unit_cost) AS vin, SUM(quantity_out * unit_cost) AS vout FROM stock_movements WHERE "
                 "establishment_id = ?1 AND movement_date >= ?2 AND movement_date < ?3 GROUP BY movement_type ORDER BY "
                 "COUNT(*) DESC"), bounds))
            summaries << MovementSummary { movementTypeLabel(text(row, QStringLiteral("t"))), integer(row, QStringLiteral("n")),
                                           integer(row, QStringLiteral("qin")), integer(row, QStringLiteral("qout")),
                                           fromThousandths(integer(row, QStringLiteral("vin"))),
                                           fromThousandths(integer(row, QStringLiteral("vout"))) };
        return summaries;
    }
    std::sort(sums.begin(), sums.end(), [](const Sums& a, const Sums& b) {
        return a.count != b.count ? a.count > b.count : a.type < b.type;
    });
    for (const Sums& type : sums)
        summaries << MovementSummary { movementTypeLabel(type.type), type.count, type.quantityIn, type.quantityOut,
                                       fromThousandths(type.valueIn), fromThousandths(type.valueOut) };
    return summaries;
}

// 12 to 15. The establishment's position now, whatever the period.
void readPosition(DatabaseConnection& db, const QString& establishmentId, PeriodReport& report)
{
    const SqlParams shop { establishmentId };
    report.stockValue = fromThousandths(exactFigure(db.selectValue(QStringLiteral(
        "SELECT COALESCE(SUM(b.quantity * p.purchase_price), 0) AS v FROM stock_balances b JOIN products p ON p.id = "
        "b.product_id WHERE p.establishment_id = ?1 AND b.quantity > 0"), shop)));
    report.receivables = receivablesNow(db, establishmentId);
    report.supplierDebts = supplierDebtsNow(db, establishmentId);
    for (const SqlRow& row : db.select(QStringLiteral(
             "SELECT w.reference AS ref, c.full_name AS customer, w.status AS status, SUM(m.quantity_out * m.unit_cost) "
             "- SUM(m.quantity_in * m.unit_cost) AS v FROM stock_movements m JOIN work_orders w ON w.id = "
             "m.reference_id JOIN customers c ON c.id = w.customer_id LEFT JOIN standing_sales s ON s.id = w.sale_id "
             "WHERE m.reference_type = 'work_order' AND w.establishment_id = ?1 AND w.status <> 'cancelled' AND (s.id "
             "IS NULL OR s.status = 'cancelled') GROUP BY w.id HAVING v <> 0 ORDER BY w.reference"), shop))
        report.workInProgress << WorkInProgressLine { text(row, QStringLiteral("ref")), text(row, QStringLiteral("customer")),
                                                      text(row, QStringLiteral("status")),
                                                      fromThousandths(integer(row, QStringLiteral("v"))) };
}

} // namespace

ReportService::ReportService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

PeriodReport ReportService::build(const AppSession& session, const ReportPeriod& period) const
{
    session.require(viewRight);
    // The two periods read much of the sales: each page is decrypted once for the run.
    const WidePageCache cache(m_database.connection());
    PeriodReport current = periodFigures(session, period);
    PeriodReport earlier = periodFigures(session, period.previous());
    // The position is the establishment's now, the same for both periods: read once.
    readPosition(m_database.connection(), session.establishment.id, current);
    earlier.stockValue = current.stockValue;
    earlier.receivables = current.receivables;
    earlier.supplierDebts = current.supplierDebts;
    earlier.workInProgress = current.workInProgress;
    return current.withPrevious(earlier);
}

PeriodReport ReportService::single(const AppSession& session, const ReportPeriod& period) const
{
    session.require(viewRight);
    PeriodReport report = periodFigures(session, period);
    readPosition(m_database.connection(), session.establishment.id, report);
    return report;
}

PeriodReport ReportService::periodFigures(const AppSession& session, const ReportPeriod& period) const
{
    DatabaseConnection& db = m_database.connection();
    const SqlParams bounds { session.establishment.id, period.start(), period.end() };

    PeriodReport report;
    report.period = period;

    // 1 (with 5, 6, 10): the counted sales in one walk; 3, 4 and 16, 17: the cost of the goods
    // sold and the returns.
    CountedSales counted = readCountedSales(db, bounds);
    MarginReading margin =
        readMargin(db, bounds, counted.summaryOverflow ? readSalesSummary(db, bounds) : counted.summary);
    report.sales = margin.sales;
    report.costOfGoodsSold = margin.costOfGoodsSold;
    const QHash<QString, qint64>& cost = margin.cost;
    const QList<QString>& returnedOrder = margin.returnedOrder;
    const QHash<QString, ReturnedProduct>& returned = margin.returned;

    // 2. Cancelled sales.
    const SqlRow cancelled = db.select(QStringLiteral(
        "SELECT COUNT(*) AS n, COALESCE(SUM(total_amount),0) AS total FROM standing_sales WHERE establishment_id = ?1 "
        "AND status = 'cancelled' AND sale_date >= ?2 AND sale_date < ?3"), bounds).front();
    report.sales.cancelledCount = integer(cancelled, QStringLiteral("n"));
    report.sales.cancelledTotal = integer(cancelled, QStringLiteral("total"));

    // 5. Sales per product.
    const std::vector<SoldProduct> products = soldProducts(db, bounds, counted);

    // 6. Sales per user.
    report.salesByUser = salesByUser(db, bounds, counted);

    // 7. Expenses per category; "Sans catégorie" is a stored label, never translated.
    for (const SqlRow& row : db.select(QStringLiteral(
             "SELECT COALESCE(c.name, 'Sans catégorie') AS name, COUNT(*) AS n, SUM(e.amount) AS total FROM expenses e "
             "LEFT JOIN expense_categories c ON c.id = e.category_id WHERE e.establishment_id = ?1 AND e.status = "
             "'validated' AND e.deleted_at IS NULL AND e.expense_date >= ?2 AND e.expense_date < ?3 GROUP BY "
             "e.category_id ORDER BY total DESC"), bounds)) {
        report.expensesByCategory << AmountLine { text(row, QStringLiteral("name")), integer(row, QStringLiteral("total")),
                                                  integer(row, QStringLiteral("n")) };
        report.expensesTotal += report.expensesByCategory.back().total;
    }

    // 8. Losses and receipts from suppliers, from the index of the movements of those types
    //    (idx_stock_mov_est_flows, whose condition this statement repeats word for word). Only the
    //    entries of a purchase are purchases received: a pharmacy batch's entry (of the same
    //    type) is a stock entry, counted with the stock report's entries, not here.
    const SqlRow stockFlows = db.select(QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN movement_type = 'loss' THEN quantity_out * unit_cost ELSE 0 END),0) AS loss, "
        "COALESCE(SUM(CASE WHEN movement_type = 'purchase' AND reference_type = 'purchase' THEN quantity_in * unit_cost "
        "WHEN movement_type = "
        "'return_out' THEN -quantity_out * unit_cost ELSE 0 END),0) AS received FROM stock_movements WHERE "
        "establishment_id = ?1 AND movement_type IN ('loss', 'purchase', 'return_out') AND movement_date >= ?2 AND "
        "movement_date < ?3"), bounds).front();
    report.losses = fromThousandths(integer(stockFlows, QStringLiteral("loss")));
    report.purchasesReceived = fromThousandths(integer(stockFlows, QStringLiteral("received")));

    // 9. Payments per method.
    report.paymentsByMethod = paymentsByMethod(db, bounds, report.supplierPayments);

    // 10 and 11. Sales and expenses per day, keyed by the local calendar day at the head of the
    // stored text: SQLite's date() would apply the stored offset and give the UTC day, moving the
    // first hours of a day in a zone ahead of UTC onto the day before.
    QHash<QString, qint64> salesByDay;
    if (counted.daysOverflow) {
        for (const SqlRow& row : db.select(QStringLiteral(
                 "SELECT substr(sale_date, 1, 10) AS d, SUM(total_amount) AS total FROM standing_sales WHERE establishment_id = ?1 "
                 "AND status IN %1 AND sale_date >= ?2 AND sale_date < ?3 GROUP BY d").arg(countedSaleStatuses),
                 bounds))
            salesByDay.insert(text(row, QStringLiteral("d")), integer(row, QStringLiteral("total")));
    } else {
        for (const auto& [day, total] : counted.days.take())
            salesByDay.insert(QString::fromStdString(day), total);
    }
    QHash<QString, qint64> expensesByDay;
    for (const SqlRow& row : db.select(QStringLiteral(
             "SELECT substr(expense_date, 1, 10) AS d, SUM(amount) AS total FROM expenses WHERE establishment_id = ?1 "
             "AND status = 'validated' AND deleted_at IS NULL AND expense_date >= ?2 AND expense_date < ?3 GROUP BY d"),
             bounds))
        expensesByDay.insert(text(row, QStringLiteral("d")), integer(row, QStringLiteral("total")));

    QSet<QString> sold;
    for (const SoldProduct& product : products) {
        sold.insert(product.id);
        const ReturnedProduct back = returned.value(product.id);
        report.salesByProduct << ProductLine { product.name, product.quantity - back.quantity, product.revenue - back.amount,
                                               product.tax - back.tax, cost.value(product.id, 0) };
    }
    for (const QString& id : returnedOrder) {
        if (sold.contains(id))
            continue;
        const ReturnedProduct& back = returned[id];
        report.salesByProduct << ProductLine { back.name, -back.quantity, -back.amount, -back.tax, cost.value(id, 0) };
    }

    for (QDate day = period.firstDay(); day < period.endDay(); day = day.addDays(1)) {
        const QString key = CalendarDay::of(day);
        report.daily << DayLine { QDateTime(day, QTime(0, 0)), salesByDay.value(key, 0), expensesByDay.value(key, 0) };
    }

    report.generatedAt = m_clock.now();
    report.establishmentName = session.establishment.name;
    report.currencyCode = session.organization.currencyCode;
    return report;
}

qint64 ReportService::grossMargin(const QString& establishmentId, const ReportPeriod& period) const
{
    DatabaseConnection& db = m_database.connection();
    const SqlParams bounds { establishmentId, period.start(), period.end() };
    const MarginReading margin = readMargin(db, bounds, readSalesSummary(db, bounds));
    return margin.sales.netRevenueExcludingTax() - margin.costOfGoodsSold;
}

StockReport ReportService::stock(const AppSession& session, const ReportPeriod& period) const
{
    session.require(viewRight);
    DatabaseConnection& db = m_database.connection();
    // Every product's movements: each page is decrypted once for the run.
    const WidePageCache cache(db);
    const SqlParams bounds { session.establishment.id, period.start(), period.end() };

    StockReport report;
    report.period = period;
    // The movements since the period's start, summed per product in one walk of the index that
    // holds their product, date, quantities and type (idx_stock_mov_product_period), in product
    // order, so that no movement row is read and none twice: what moved since the start and since
    // the end (the opening and closing are the current stock less these), what came in and went out
    // within the period, and what the period's sales took net of their cancellations.
    for (const SqlRow& row : db.select(QStringLiteral(
             "SELECT p.id AS id, p.name AS name, p.sku AS sku, c.name AS category, p.min_stock AS min_stock, "
             "p.purchase_price AS cost, p.is_active AS active, COALESCE((SELECT SUM(b.quantity) FROM stock_balances b "
             "WHERE b.product_id = p.id), 0) AS qty, COALESCE(m.since_from, 0) AS since_from, COALESCE(m.since_to, 0) "
             "AS since_to, COALESCE(m.qin, 0) AS qin, COALESCE(m.qout, 0) AS qout, COALESCE(m.sold, 0) AS sold FROM "
             "products p LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN (SELECT product_id, "
             "SUM(CASE WHEN movement_date >= ?2 THEN quantity_in - quantity_out ELSE 0 END) AS since_from, "
             "SUM(CASE WHEN movement_date >= ?3 THEN quantity_in - quantity_out ELSE 0 END) AS since_to, "
             "SUM(CASE WHEN movement_date >= ?2 AND movement_date < ?3 THEN quantity_in ELSE 0 END) AS qin, "
             "SUM(CASE WHEN movement_date >= ?2 AND movement_date < ?3 THEN quantity_out ELSE 0 END) AS qout, "
             "SUM(CASE WHEN movement_date < ?2 OR movement_date >= ?3 THEN 0 WHEN movement_type = 'sale' THEN "
             "quantity_out WHEN movement_type = 'sale_cancel' THEN -quantity_in ELSE 0 END) AS sold "
             "FROM stock_movements WHERE movement_date >= MIN(?2, ?3) "
             "GROUP BY product_id) m ON m.product_id = p.id WHERE p.establishment_id = ?1 AND p.deleted_at "
             "IS NULL AND p.is_stockable = 1 AND p.product_type <> 'service' ORDER BY p.name COLLATE NOCASE"), bounds)) {
        const qint64 qty = integer(row, QStringLiteral("qty"));
        const qint64 qin = integer(row, QStringLiteral("qin"));
        const qint64 qout = integer(row, QStringLiteral("qout"));
        if (integer(row, QStringLiteral("active")) == 0 && qty == 0 && qin == 0 && qout == 0)
            continue;
        report.lines << StockReportLine {
            .name = text(row, QStringLiteral("name")),
            .sku = optionalText(row, QStringLiteral("sku")),
            .category = optionalText(row, QStringLiteral("category")),
            .opening = qty - integer(row, QStringLiteral("since_from")),
            .quantityIn = qin,
            .quantityOut = qout,
            .closing = qty - integer(row, QStringLiteral("since_to")),
            .current = qty,
            .minStock = integer(row, QStringLiteral("min_stock")),
            .unitCost = integer(row, QStringLiteral("cost")),
            .sold = integer(row, QStringLiteral("sold")),
            .periodDays = period.days(),
        };
    }

    report.movements = movementsByType(db, bounds);

    for (const SqlRow& row : db.select(QStringLiteral(
             "SELECT w.name AS name, COUNT(DISTINCT CASE WHEN b.quantity > 0 THEN b.product_id END) AS n, "
             "COALESCE(SUM(CASE WHEN b.quantity > 0 THEN b.quantity * p.purchase_price ELSE 0 END), 0) AS v FROM "
             "warehouses w LEFT JOIN stock_balances b ON b.warehouse_id = w.id LEFT JOIN products p ON p.id = "
             "b.product_id WHERE w.establishment_id = ?1 AND w.deleted_at IS NULL GROUP BY w.id ORDER BY w.is_default "
             "DESC, w.name"), { session.establishment.id }))
        report.warehouses << WarehouseStockLine { text(row, QStringLiteral("name")), integer(row, QStringLiteral("n")),
                                                  fromThousandths(integer(row, QStringLiteral("v"))) };

    report.generatedAt = m_clock.now();
    report.establishmentName = session.establishment.name;
    report.currencyCode = Currency::of(session.organization.currencyCode).code;
    return report;
}
