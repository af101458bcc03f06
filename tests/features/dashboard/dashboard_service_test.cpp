// The dashboard's figures on a seeded shop, against values worked out by hand.

#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/sessions.h"

#include "features/dashboard/data/dashboard_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/purchase_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

namespace {

// Loads DashboardData from a shop whose sales, stock, purchases and expenses are written row by
// row, then compares each figure with a hand-made sum. Expected dates derive from this fixed local
// time: the month starts on 1 March and the chart covers 7 to 20 March. The helpers fill in the
// columns a test does not care about and share the shop, warehouse and supplier kept in the
// fixture. Rows that must not count sit beside those that must, so a missing filter shows up as a
// wrong total.
const QDateTime now(QDate(2026, 3, 20), QTime(15, 30));

class DashboardServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"), {});
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Magasin"), QStringLiteral("MAG"));
        m_warehouse = m_database->warehouses().insertReturning(warehouse).id;
    }

    // The total and what remains due are given apart, so a sale can be partly paid. The id is
    // returned for line to attach products to.
    QString sale(const QString& status, qint64 total, qint64 balanceDue, const QDateTime& at)
    {
        SalesCompanion values = SalesCompanion::insert(newId(), m_shop, m_session.user.id,
                                                       QStringLiteral("FAC-%1").arg(++m_sales, 3, 10, QLatin1Char('0')),
                                                       at, QStringLiteral("XAF"), total, total, status);
        values.balanceDue = balanceDue;
        return m_database->sales().insertReturning(values).id;
    }

    // Quantities are in thousandths, so the unit price is worked back from the total: 2000 (two
    // units) for 10000 gives 10000 * 1000 / 2000 = 5000. The quantity must not be zero, as it is
    // the divisor.
    void line(const QString& saleId, const QString& productId, const QString& name, qint64 quantity, qint64 total)
    {
        m_database->saleItems().insertReturning(
            SaleItemsCompanion::insert(newId(), saleId, productId, name, quantity, total * 1000 / quantity, total));
    }

    // Creates no balance row. A product stays without one until balance is called, which is a case
    // of its own for the stock alerts.
    QString product(const QString& name, qint64 minStock, bool active = true, bool stockable = true)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.minStock = minStock;
        values.isActive = active;
        values.isStockable = stockable;
        return m_database->products().insertReturning(values).id;
    }

    void balance(const QString& productId, qint64 quantity)
    {
        StockBalancesCompanion values = StockBalancesCompanion::insert(newId(), m_warehouse, productId);
        values.quantity = quantity;
        m_database->stockBalances().insertReturning(values);
    }

    // Books against m_anyProduct, so a test has to create that product before its first movement.
    void movement(const QString& type, qint64 in, qint64 out, qint64 unitCost, const QDateTime& at)
    {
        StockMovementsCompanion values = StockMovementsCompanion::insert(
            newId(), m_shop, m_warehouse, m_anyProduct, type, QStringLiteral("sale"), at, m_session.user.id);
        values.quantityIn = in;
        values.quantityOut = out;
        values.unitCost = unitCost;
        m_database->stockMovements().insertReturning(values);
    }

    void purchase(const QString& status, qint64 received, qint64 returned, qint64 paid)
    {
        // The supplier is created on first use and shared by later purchases of the same test.
        if (m_supplier.isEmpty())
            m_supplier = m_database->suppliers()
                             .insertReturning(SuppliersCompanion::insert(newId(), m_shop, QStringLiteral("Grossiste")))
                             .id;
        PurchasesCompanion values = PurchasesCompanion::insert(newId(), m_shop, m_supplier, m_session.user.id,
                                                               QStringLiteral("ACH-%1").arg(++m_purchases), now,
                                                               received, received, status);
        values.receivedAmount = received;
        values.returnedAmount = returned;
        values.paidAmount = paid;
        m_database->purchases().insertReturning(values);
    }

    // The service is not handed this clock. It is a member so that it lives through the whole
    // test, from before SetUp to the last check.
    FixedClock m_clock { now };
    AppSession m_session;
    QString m_shop;
    QString m_warehouse;
    QString m_anyProduct;
    QString m_supplier;
    int m_sales = 0;
    int m_purchases = 0;
};

TEST_F(DashboardServiceTest, AnEmptyShopShowsZeros)
{
    const DashboardData data = DashboardService(*m_database).load(m_shop);
    EXPECT_EQ(data.todayRevenue, 0);
    EXPECT_EQ(data.monthRevenue, 0);
    EXPECT_EQ(data.receivables, 0);
    // Fourteen days counting today, so the first is 20 - 13 = 7 March. Days without sales are
    // present with zero, not skipped.
    ASSERT_EQ(data.dailyRevenue.size(), 14u);
    EXPECT_EQ(data.dailyRevenue.front().first, QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    EXPECT_EQ(data.dailyRevenue.back().first, QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    EXPECT_TRUE(data.topProducts.empty());
    EXPECT_TRUE(data.recentSales.empty());
    EXPECT_TRUE(data.failures.isEmpty());
}

TEST_F(DashboardServiceTest, FiguresMatchTheSeededShop)
{
    m_anyProduct = product(QStringLiteral("Riz 25 kg"), 0);
    const QString soap = product(QStringLiteral("Savon"), 0);
    const QString today = sale(QStringLiteral("paid"), 10000, 0, now.addSecs(-3600));
    line(today, m_anyProduct, QStringLiteral("Riz 25 kg"), 2000, 10000);
    // Midnight on the 1st is the first instant of the month and must count in it. The sale falls
    // before 7 March, so the chart leaves it out.
    const QString firstOfMonth = sale(QStringLiteral("partially_paid"), 5000, 3000, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    line(firstOfMonth, soap, QStringLiteral("Savon"), 5000, 5000);
    // Outside the month, so absent from its revenue, but the 7000 is still owed: receivables have
    // no date limit.
    sale(QStringLiteral("validated"), 7000, 7000, QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
    const QString cancelled = sale(QStringLiteral("cancelled"), 40000, 40000, now.addSecs(-60));
    // Were this line counted, Savon would reach 45000 and overtake Riz among the top products.
    line(cancelled, soap, QStringLiteral("Savon"), 1000, 40000);
    sale(QStringLiteral("draft"), 900, 900, now.addSecs(-120));

    ExpensesCompanion rent = ExpensesCompanion::insert(newId(), m_shop, m_session.user.id, 2000, QStringLiteral("Loyer"), now.addDays(-2));
    m_database->expenses().insertReturning(rent);
    ExpensesCompanion gone = ExpensesCompanion::insert(newId(), m_shop, m_session.user.id, 9999, QStringLiteral("Taxi"), now.addDays(-2));
    gone.status = QStringLiteral("cancelled");
    m_database->expenses().insertReturning(gone);

    // 2 units out at 1 500 and 1 unit back from a cancellation: 1 500 of goods sold this month.
    movement(QStringLiteral("sale"), 0, 2000, 1500, now.addDays(-1));
    movement(QStringLiteral("sale_cancel"), 1000, 0, 1500, now.addSecs(-30));
    // The last minute of February, just before the month begins.
    movement(QStringLiteral("sale"), 0, 5000, 1000, QDateTime(QDate(2026, 2, 28), QTime(23, 59)));

    balance(m_anyProduct, 1000);                                   // above a threshold of 0: no alert
    balance(product(QStringLiteral("Huile"), 5000), 3000);         // under its threshold
    product(QStringLiteral("Sucre"), 0);                           // no balance row: out of stock
    balance(product(QStringLiteral("Lait"), 2000), -500);          // below zero: out of stock
    product(QStringLiteral("Ancien"), 0, false);                   // inactive: neither
    product(QStringLiteral("Service"), 0, true, false);            // not a stock product: neither

    // 100000 - 10000 - 95000 is -5000, which counts as 0. The next purchase leaves 50000 - 20000 =
    // 30000, so the debt is 30000; letting the first offset the second would give 25000.
    purchase(QStringLiteral("received"), 100000, 10000, 95000);    // never below 0
    purchase(QStringLiteral("partially_received"), 50000, 0, 20000);
    purchase(QStringLiteral("cancelled"), 80000, 0, 0);

    const DashboardData data = DashboardService(*m_database).load(m_shop);
    EXPECT_TRUE(data.failures.isEmpty()) << data.failures.keys().join(',').toStdString();
    EXPECT_EQ(data.todayRevenue, 10000);
    EXPECT_EQ(data.todaySalesCount, 1);
    // 10000 from today and 5000 from the 1st; the cancelled and draft sales add nothing.
    EXPECT_EQ(data.monthRevenue, 15000);
    EXPECT_EQ(data.monthExpenses, 2000);
    // The reports' margin: these sales carry no tax and their movements name no sale, so nothing
    // is charged as their cost (the reports' own shop checks the whole rule against the dashboard).
    EXPECT_EQ(data.monthMargin, 15000);
    // Due on the partly paid and the validated sale. The 40000 of the cancelled one and the 900 of
    // the draft are not claims.
    EXPECT_EQ(data.receivables, 3000 + 7000);
    EXPECT_EQ(data.supplierDebt, 30000);
    EXPECT_EQ(data.outOfStockCount, 3);  // Sucre, Lait, and Savon without any balance
    // Huile alone, with 3000 under a threshold of 5000. Lait is under its threshold too, but is
    // already counted as out of stock and not twice.
    EXPECT_EQ(data.lowStockCount, 1);
    EXPECT_EQ(data.dailyRevenue.back().second, 10000);
    EXPECT_EQ(data.dailyRevenue.front().second, 0);
    ASSERT_EQ(data.topProducts.size(), 2u);
    // The ranking follows the amount and not the quantity: Savon sold more units (5000 against
    // 2000) but brought in less.
    EXPECT_EQ(data.topProducts[0], (TopProduct { QStringLiteral("Riz 25 kg"), 2000, 10000 }));
    EXPECT_EQ(data.topProducts[1], (TopProduct { QStringLiteral("Savon"), 5000, 5000 }));
    // All five sales appear, the draft and the cancelled one included, and the cancelled one leads
    // as the most recent.
    ASSERT_EQ(data.recentSales.size(), 5u);
    EXPECT_EQ(data.recentSales[0].status, QStringLiteral("cancelled"));
}

// The latest sales come by instant: a sale written under an offset far behind the others sorts
// below them as text, yet is one of the eight latest.
TEST_F(DashboardServiceTest, TheLatestSalesComeInTheOrderOfTheirInstants)
{
    // Totals carry the hour, 1010 for 10:00 up to 1019 for 19:00, so the list of totals reads as a
    // list of times.
    const QDate day(2026, 3, 20);
    for (int hour = 10; hour <= 19; ++hour)
        sale(QStringLiteral("paid"), 1000 + hour, 0, QDateTime(day, QTime(hour, 0), Qt::OffsetFromUTC, 3600));
    // 03:30 at UTC−10 is 14:30 at UTC+01.
    sale(QStringLiteral("paid"), 9999, 0, QDateTime(day, QTime(3, 30), Qt::OffsetFromUTC, -36000));

    const DashboardData data = DashboardService(*m_database).load(m_shop);
    QList<qint64> totals;
    for (const Sale& recent : data.recentSales)
        totals << recent.totalAmount;
    // 9999 stands between 15:00 and 14:00, its place by instant. Eleven sales were written and
    // eight are kept, so 1010, 1011 and 1012 drop out.
    EXPECT_EQ(totals, (QList<qint64> { 1019, 1018, 1017, 1016, 1015, 9999, 1014, 1013 }));
}

// Each bar holds the sales whose instant falls between its local midnights.
TEST_F(DashboardServiceTest, TheChartPutsEachSaleOnTheDayOfItsInstant)
{
    // Each amount uses a decimal place of its own, so a bar's total tells which sales fell into
    // it.
    const QDate today = now.date();
    sale(QStringLiteral("paid"), 1, 0, QDateTime(today, QTime(0, 0)));
    // The last millisecond of yesterday, which must not slip into today's bar.
    sale(QStringLiteral("paid"), 20, 0, QDateTime(today.addDays(-1), QTime(23, 59, 59, 999)));
    sale(QStringLiteral("paid"), 300, 0, QDateTime(today.addDays(-13), QTime(0, 0)));
    // One millisecond before the chart's first midnight, so it belongs to no bar.
    sale(QStringLiteral("paid"), 4000, 0, QDateTime(today.addDays(-14), QTime(23, 59, 59, 999)));
    // The same instant as today 10:00 here, written at UTC−10.
    sale(QStringLiteral("paid"), 50000, 0, QDateTime(today, QTime(10, 0)).toOffsetFromUtc(-36000));
    sale(QStringLiteral("cancelled"), 600000, 0, QDateTime(today, QTime(9, 0)));

    const DashboardData data = DashboardService(*m_database).load(m_shop);
    ASSERT_EQ(data.dailyRevenue.size(), 14u);
    // 1 from midnight and 50000 from 10:00. The second is stored under another offset, so reading
    // the day from its written date could misplace it; the cancelled 600000 is left out.
    EXPECT_EQ(data.dailyRevenue[13].second, 50001);
    EXPECT_EQ(data.dailyRevenue[12].second, 20);
    EXPECT_EQ(data.dailyRevenue[0].second, 300);
    qint64 all = 0;
    for (const auto& [start, total] : data.dailyRevenue)
        all += total;
    // 1 + 20 + 300 + 50000. Summing all the bars also shows that the 4000 did not land on some day
    // not checked above.
    EXPECT_EQ(all, 50321);
}

TEST_F(DashboardServiceTest, AFigureThatCannotBeReadFailsAlone)
{
    sale(QStringLiteral("paid"), 10000, 0, now.addSecs(-3600));
    // Renaming the table makes the reading of purchases fail, while the tables behind the other
    // figures stay in place.
    m_database->connection().execute(QStringLiteral("ALTER TABLE purchases RENAME TO purchases_elsewhere"));
    const DashboardData data = DashboardService(*m_database).load(m_shop);
    // The failure is recorded under the figure it concerns. Load still returns, and today's
    // revenue keeps its real value.
    EXPECT_EQ(data.failures.keys(), QStringList { DashboardFigure::supplierDebt });
    EXPECT_EQ(data.todayRevenue, 10000);
}

} // namespace
