// What a take-back leaves behind counts nowhere: after one table billed on two computers apart
// and one unit handed back at two counters, the period's activity report, the sales history and
// its totals and the returns page read the same on both computers, each document that stands
// once, and the documents taken back not at all.

#include "two_computers_fixture.h"

#include "features/cash/data/cash_service.h"
#include "features/reports/data/report_service.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/retail/data/return_service.h"
#include "features/sales/data/sales_history_read.h"

#include "core/database/generated/restaurant_tables.h"
#include "core/database/watched_query.h"

namespace {

// What one computer's screens read of the day.
struct Readings {
    qint64 reportSales = 0;
    qint64 reportTotal = 0;
    qint64 reportReturns = 0;
    qint64 reportReturnsTotal = 0;
    qint64 reportIncoming = 0;  // the payments received, every method
    qint64 receivables = 0;
    QStringList history;        // invoice numbers, newest first
    SalesHistoryTotals totals;
    QStringList returns;        // return numbers
    qint64 returnsTotal = 0;
    bool operator==(const Readings&) const = default;
};

void PrintTo(const Readings& r, std::ostream* out)
{
    *out << "report " << r.reportSales << " sales / " << r.reportTotal << ", " << r.reportReturns << " returns / "
         << r.reportReturnsTotal << ", in " << r.reportIncoming << ", owed " << r.receivables << "; history ["
         << r.history.join(QStringLiteral(", ")).toStdString() << "] totals " << r.totals.count << " / " << r.totals.total
         << " paid " << r.totals.paid << " due " << r.totals.due << "; returns [" << r.returns.join(QStringLiteral(", ")).toStdString()
         << "] / " << r.returnsTotal;
}

Readings readingsOf(AppDatabase& database, const AppSession& session)
{
    Readings readings;
    const PeriodReport report =
        ReportService(database).single(session, ReportPeriod::of(PeriodKind::today, QDateTime::currentDateTime()));
    readings.reportSales = report.sales.count;
    readings.reportTotal = report.sales.total;
    readings.reportReturns = report.sales.returnsCount;
    readings.reportReturnsTotal = report.sales.returnsTotal;
    for (const MethodLine& method : report.paymentsByMethod)
        readings.reportIncoming += method.incoming;
    readings.receivables = report.receivables;

    QObject owner;
    const QString shop = session.establishment.id;
    for (const Sale& sale : salesOf(*watchSales(database, shop, {}, &owner)))
        readings.history.append(sale.invoiceNumber);
    readings.totals = salesTotalsOf(*watchSalesTotals(database, shop, {}, &owner));
    ReturnService returns(database);
    for (const ReturnView& view : returns.returnsOf(*returns.watchReturns(shop, std::nullopt, &owner))) {
        readings.returns.append(view.saleReturn.returnNumber);
        readings.returnsTotal += view.saleReturn.totalAmount;
    }
    return readings;
}

} // namespace

class StandingReadingsTest : public LinkedComputersTest
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_dish = productOnA(QStringLiteral("Poulet braisé"), 3000, 1000, 10000);
        m_soap = productOnA(QStringLiteral("Savon de Marseille"), 500, 100, 10000);
        converge();
    }

    // Both computers read alike, and as `expected`.
    void expectBoth(const Readings& expected)
    {
        EXPECT_EQ(readingsOf(*m_database, m_a), expected) << "on A";
        EXPECT_EQ(readingsOf(*m_second, m_b), expected) << "on B";
    }

    Product m_dish;
    Product m_soap;
};

// Table 7's two dishes billed for 6 000 on both computers while apart: one bill stands, for
// 6 000 once, in the report, the history and its totals; its payment counts once.
TEST_F(StandingReadingsTest, ABillMadeTwiceCountsOnceOnBothComputers)
{
    const RestaurantTable table = RestaurantService(*m_database).createTable(m_a, QStringLiteral("7"), 4, std::nullopt);
    const RestaurantOrder order = RestaurantService(*m_database).openOrder(m_a, 2, table.id);
    RestaurantService(*m_database).addItem(m_a, order.id, m_dish.id);
    RestaurantService(*m_database).addItem(m_a, order.id, m_dish.id);
    converge();

    const auto billOn = [&](AppDatabase& database, const AppSession& session) {
        return RestaurantService(database).bill(
            session, order.id, std::nullopt, { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = 6000 } });
    };
    const CheckoutResult onA = billOn(*m_database, m_a);
    const CheckoutResult onB = billOn(*m_second, m_b);
    converge();

    const Sale standing = onA.sale.id < onB.sale.id ? onA.sale : onB.sale;
    ASSERT_EQ(integer(*m_database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE deleted_at IS NOT NULL")), 1)
        << "the other bill is taken back";
    expectBoth({ .reportSales = 1, .reportTotal = 6000, .reportIncoming = 6000, .history = { standing.invoiceNumber },
                 .totals = { .count = 1, .total = 6000, .paid = 6000, .due = 0 } });
}

// One unit of a sale of 500 handed back at both counters: one return of 500 stands, on the
// returns page and in the report, and the sale is listed once.
TEST_F(StandingReadingsTest, AReturnMadeTwiceCountsOnceOnBothComputers)
{
    const CheckoutResult sale = SalesService(*m_database).checkout(
        m_a, { .lines = { { .productId = m_soap.id, .name = m_soap.name, .quantity = 1000, .unitPrice = 500, .isStockable = true,
                            .unitCost = 100 } },
               .payments = { { .paymentMethodId = methodOf(*m_database, "mobile_money"), .amount = 500 } } });
    converge();

    const QString line = sale.items.front().id;
    const SaleReturn onA = ReturnService(*m_database).createReturn(m_a, { { .saleItemId = line, .quantity = 1000 } },
                                                                   QStringLiteral("Abîmé"), methodOf(*m_database, "mobile_money"),
                                                                   sale.sale.id);
    const SaleReturn onB = ReturnService(*m_second).createReturn(m_b, { { .saleItemId = line, .quantity = 1000 } },
                                                                 QStringLiteral("Abîmé"), methodOf(*m_second, "mobile_money"),
                                                                 sale.sale.id);
    converge();

    const SaleReturn& standing = onA.id < onB.id ? onA : onB;
    ASSERT_EQ(integer(*m_database, QStringLiteral("SELECT COUNT(*) FROM sale_returns WHERE deleted_at IS NOT NULL")), 1)
        << "the other return is taken back";
    expectBoth({ .reportSales = 1, .reportTotal = 500, .reportReturns = 1, .reportReturnsTotal = 500, .reportIncoming = 500,
                 .history = { sale.sale.invoiceNumber }, .totals = { .count = 1, .total = 500, .paid = 500, .due = 0 },
                 .returns = { standing.returnNumber }, .returnsTotal = 500 });
}

namespace {

// One unit of a cash sale handed back in cash at both counters, each from its own drawer: the
// drawer of the return taken back lists its refund marked, the other's plainly.
TEST_F(StandingReadingsTest, ACashRefundOfAReturnTakenBackIsMarkedInItsDrawer)
{
    const CashSession onA = CashService(*m_database).open(m_a, 10000);
    const CashSession onB = CashService(*m_second).open(m_b, 10000);
    const CheckoutResult sale = SalesService(*m_database).checkout(
        m_a, { .lines = { { .productId = m_soap.id, .name = m_soap.name, .quantity = 1000, .unitPrice = 500, .isStockable = true,
                            .unitCost = 100 } },
               .payments = { { .paymentMethodId = methodOf(*m_database, "cash"), .amount = 500, .affectsCash = true } } });
    converge();

    const QString line = sale.items.front().id;
    const SaleReturn first = ReturnService(*m_database).createReturn(m_a, { { .saleItemId = line, .quantity = 1000 } },
                                                                     QStringLiteral("Abîmé"), methodOf(*m_database, "cash"),
                                                                     sale.sale.id);
    const SaleReturn second = ReturnService(*m_second).createReturn(m_b, { { .saleItemId = line, .quantity = 1000 } },
                                                                    QStringLiteral("Abîmé"), methodOf(*m_second, "cash"),
                                                                    sale.sale.id);
    converge();

    const bool aStands = first.id < second.id;
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        QObject owner;
        for (const CashSession& session : { onA, onB }) {
            const WatchedQuery* movements = CashService(*database).watchTransactions(session.id, &owner);
            const QSet<QString> marked = CashService::takenBackRefundsOf(*movements);
            const bool yields = (session.id == onA.id) != aStands;
            EXPECT_EQ(marked.size(), yields ? 1 : 0) << (session.id == onA.id ? "A's drawer" : "B's drawer");
            for (const CashTransaction& movement : CashService::transactionsOf(*movements)) {
                if (marked.contains(movement.id)) {
                    EXPECT_EQ(movement.referenceType, QStringLiteral("sale_return"));
                }
            }
        }
    }
}

} // namespace
