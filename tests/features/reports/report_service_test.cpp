// The activity and stock reports of the seeded shop, against figures worked out by hand.

#include "report_shop.h"

#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/reports/data/report_service.h"

#include "features/dashboard/data/dashboard_service.h"

#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/date_time_codec.h"
#include "core/errors/failures.h"

#include <gtest/gtest.h>

namespace {

// The only right the session holds. The refusal test expects its message to name this same string,
// so the two must change together.
const QSet<QString> viewer { QStringLiteral("reports.view") };

// Gives each test a new seeded shop, a fixed clock and a fixed time zone. Quantities throughout
// are in thousandths of a unit, so 2500 is 2.5 units, while amounts are whole currency units.
class ReportServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next two lines dereference m_database. The shop
        // is seeded last, since its rows carry the ids of the session's establishment,
        // organization and user.
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"), viewer);
        seedReportShop(*m_database, m_session);
    }

    // The whole month of May, although the clock stands at 20 May: the daily list expected below
    // still runs to the 31st.
    ReportPeriod may() const { return ReportPeriod::of(PeriodKind::month, at(5, 20, 15)); }

    // Declared before m_clock on purpose. Members are built in this order, and the clock's at()
    // makes a local time that has to be read in the Douala zone; destruction runs backwards, so
    // the zone is put back last.
    DoualaTime m_zone;
    FixedClock m_clock { at(5, 20, 15) };
    AppSession m_session;
};

TEST_F(ReportServiceTest, TheMonthAndThePreviousMonthMatchTheShop)
{
    // Stored with the zone's offset, so SQLite's date() of the first half hour of May is 30 April.
    ASSERT_EQ(DateTimeCodec::toSql(at(5, 1, 0, 30)), QStringLiteral("2024-05-01T00:30:00.000 +01:00"));
    // build() also computes the period before and hangs it on previous. That goes one level deep
    // only, as the two checks below show.
    const PeriodReport report = ReportService(*m_database).build(m_session, may());
    ASSERT_TRUE(report.previous);
    EXPECT_FALSE(report.previous->previous);
    EXPECT_EQ(report.period, may());
    EXPECT_EQ(report.previous->period, ReportPeriod::of(PeriodKind::month, at(4, 10)));
    EXPECT_EQ(report.generatedAt, at(5, 20, 15));
    EXPECT_EQ(report.establishmentName, QStringLiteral("Boutique Test"));
    EXPECT_EQ(report.currencyCode, QStringLiteral("XAF"));

    // Counted are the sales of 10 000, 6 000, 3 000 and 8 000, with 2 000 + 3 000 still due. The
    // cancelled sale has its own fields, while the draft of 700 and the refunded sale of 900
    // appear in neither place.
    EXPECT_EQ(report.sales, (SalesSummary { .count = 4, .total = 27000, .tax = 1300, .discount = 500, .balanceDue = 5000,
                                            .cancelledCount = 1, .cancelledTotal = 4000, .returnsCount = 2,
                                            .returnsTotal = 3500, .returnsTax = 200 }));
    EXPECT_EQ(report.sales.averageBasket(), 6750);
    // Riz 5 000 − 1 000 returned, dish 3 000 (its chicken), soap 3 300 (one movement names no
    // item), workshop filter 2 000 net, oil −400 (returned, sold in April).
    EXPECT_EQ(report.costOfGoodsSold, 11900);
    // Net revenue takes the tax off both sales and returns: (27 000 − 1 300) − (3 500 − 200) = 22
    // 400, which leaves a margin of 10 500.
    EXPECT_EQ(report.grossMargin(), 22400 - 11900);
    // 10 500 / 22 400 is 468.75 per thousand, rounded to the nearest.
    EXPECT_EQ(report.marginRatePermille(), 469);
    // 50 000 + 30 000 + 12 000 + 2 500. The cancelled taxi of 1 500 and the soft-deleted rent of 1
    // 000 are left out, which is also why the rent line counts one expense.
    EXPECT_EQ(report.expensesTotal, 94500);
    EXPECT_EQ(report.expensesByCategory,
              (QList<AmountLine> { { QStringLiteral("Loyer"), 50000, 1 }, { QStringLiteral("Salaires"), 30000, 1 },
                                   { QStringLiteral("Électricité et eau"), 12000, 1 },
                                   { QStringLiteral("Sans catégorie"), 2500, 1 } }));
    // Two soaps lost at the 300 their movement carries; the product's current price of 301 would
    // give 602.
    EXPECT_EQ(report.losses, 600);
    // Matches the rice movements: 20 units at 1 000 in, less 2 sent back. The seeded purchase with
    // 500 received and 100 returned has no movement, and counting it would give 18 400.
    EXPECT_EQ(report.purchasesReceived, 18000);
    EXPECT_EQ(report.supplierPayments, 5000);
    // Each line holds the method, money in, then money out, with the largest intake first. The
    // cheque method has no payment and gets no line.
    EXPECT_EQ(report.paymentsByMethod,
              (QList<MethodLine> { { QStringLiteral("Espèces"), 10000, 53000 }, { QStringLiteral("Mobile Money"), 4000, 2000 },
                                   { QStringLiteral("Virement"), 500, 30000 }, { QStringLiteral("Carte bancaire"), 0, 1000 } }));
    EXPECT_EQ(report.cashIn(), 14500);
    EXPECT_EQ(report.cashOut(), 86000);
    // Returns are netted into the product's line: rice is 5 − 1 units, 10 000 − 2 000 in sales, 1
    // 000 − 200 in tax. The costs here add up to 9 900; the other 2 000 of the 11 900 is the
    // workshop filter, which no product line carries.
    EXPECT_EQ(report.salesByProduct,
              (QList<ProductLine> { { QStringLiteral("Riz"), 4000, 8000, 800, 4000 },
                                    { QStringLiteral("Réparation"), 1000, 8000, 0, 0 },
                                    { QStringLiteral("Plat du jour"), 2000, 6000, 0, 3000 },
                                    { QStringLiteral("Savon"), 10000, 3000, 300, 3300 },
                                    { QStringLiteral("Huile"), -500, -1500, 0, -400 } }));
    // Sellers keep their full sales, 10 000 + 3 000 + 8 000 for the first: the 3 500 of returns is
    // not taken off, so the two lines add up to the 27 000 total.
    EXPECT_EQ(report.salesByUser, (QList<UserLine> { { QStringLiteral("Awa Diallo"), 3, 21000 },
                                                     { QStringLiteral("Paul Essomba"), 1, 6000 } }));
    EXPECT_EQ(report.result(), 10500 - 94500 - 600);

    // One line per day; the sale and the expense of 00:30 and 00:15 on 1 May sit on 1 May.
    ASSERT_EQ(report.daily.size(), 31);
    EXPECT_EQ(report.daily.front(), (DayLine { at(5, 1, 0, 0), 6000, 2500 }));
    EXPECT_EQ(report.daily[1], (DayLine { at(5, 2, 0, 0), 10000, 0 }));
    EXPECT_EQ(report.daily[2], (DayLine { at(5, 3, 0, 0), 0, 62000 }));
    EXPECT_EQ(report.daily[9].sales, 3000);
    EXPECT_EQ(report.daily[14].sales, 8000);
    EXPECT_EQ(report.daily[17].expenses, 30000);
    EXPECT_EQ(report.daily.back(), (DayLine { at(5, 31, 0, 0), 0, 0 }));
    // Summing the days catches a sale or an expense that falls outside every day line or is
    // counted on two of them, which the spot checks above could miss.
    qint64 daySales = 0;
    qint64 dayExpenses = 0;
    for (const DayLine& day : report.daily) {
        daySales += day.sales;
        dayExpenses += day.expenses;
    }
    EXPECT_EQ(daySales, report.sales.total);
    EXPECT_EQ(dayExpenses, report.expensesTotal);

    // The position, the same on both reports: the soft-deleted product's stock is valued, the
    // negative chicken balance is not; 17 741,5 rounds up.
    for (const PeriodReport* each : { &report, report.previous.get() }) {
        // 15 000 rice + 451.5 soap + 1 200 oil + 1 000 filter + 20 candle + 70 for the deleted
        // product = 17 741.5. Rounding happens once, on the sum.
        EXPECT_EQ(each->stockValue, 17742);
        // 1 000 due from April plus 2 000 and 3 000 from May. The balances on the cancelled sale
        // and the draft do not count.
        EXPECT_EQ(each->receivables, 6000);
        // 20 000 received − 2 000 returned − 5 000 paid. The purchase overpaid by 200 does not
        // reduce the debt of the other, which would give 12 800.
        EXPECT_EQ(each->supplierDebts, 13000);
        // OT-003 is linked to a sale, but a cancelled one, so its half filter at 1 001 is still in
        // progress: 500.5, rounded to 501. OT-004 got all its parts back and is absent.
        EXPECT_EQ(each->workInProgress,
                  (QList<WorkInProgressLine> { { QStringLiteral("OT-002"), QStringLiteral("Jean Mbarga"), QStringLiteral("open"), 2000 },
                                               { QStringLiteral("OT-003"), QStringLiteral("Jean Mbarga"),
                                                 QStringLiteral("in_progress"), 501 } }));
        EXPECT_EQ(each->workInProgressValue(), 2501);
    }

    const PeriodReport& april = *report.previous;
    EXPECT_EQ(april.sales, (SalesSummary { .count = 3, .total = 10000, .tax = 500, .discount = 0, .balanceDue = 1000 }));
    EXPECT_EQ(april.sales.averageBasket(), 3333);
    // 2 500 rice + 800 oil + 300 soap. The filter left the stock on 28 April, yet its cost is
    // absent here because it follows the invoice of 15 May.
    EXPECT_EQ(april.costOfGoodsSold, 3600);
    EXPECT_EQ(april.grossMargin(), 5900);
    EXPECT_EQ(april.marginRatePermille(), 621);
    EXPECT_EQ(april.expensesByCategory,
              (QList<AmountLine> { { QStringLiteral("Loyer"), 50000, 1 }, { QStringLiteral("Transport"), 2000, 1 } }));
    EXPECT_EQ(april.expensesTotal, 52000);
    EXPECT_EQ(april.losses, 1000);
    EXPECT_EQ(april.purchasesReceived, 0);
    EXPECT_EQ(april.supplierPayments, 0);
    EXPECT_EQ(april.paymentsByMethod, (QList<MethodLine> { { QStringLiteral("Espèces"), 8000, 0 } }));
    EXPECT_EQ(april.salesByProduct, (QList<ProductLine> { { QStringLiteral("Riz"), 2500, 5000, 500, 2500 },
                                                          { QStringLiteral("Huile"), 1000, 3000, 0, 800 },
                                                          { QStringLiteral("Savon"), 1000, 2000, 0, 300 } }));
    EXPECT_EQ(april.salesByUser, (QList<UserLine> { { QStringLiteral("Awa Diallo"), 2, 7000 },
                                                    { QStringLiteral("Paul Essomba"), 1, 3000 } }));
    ASSERT_EQ(april.daily.size(), 30);
    EXPECT_EQ(april.daily.back(), (DayLine { at(4, 30, 0, 0), 2000, 0 })); // 23:30 on the last day stays in April
    EXPECT_EQ(april.result(), 5900 - 52000 - 1000);

    // Change per thousand of the previous value: (27 000 − 10 000) / 10 000 gives 1700.
    EXPECT_EQ(PeriodReport::evolution(report.sales.total, april.sales.total), 1700);
    // The divisor is the size of the previous value, without its sign: −37 500 / 47 100 is −796.
    // Dividing by −47 100 would show a worse loss as progress.
    EXPECT_EQ(PeriodReport::evolution(report.result(), april.result()), -796); // −84 600 against −47 100
}

TEST_F(ReportServiceTest, AFewDaysOfTheMonthSumTheirOwnSalesOnly)
{
    // Two counted sales among the shop's many lines: their lines are sought sale by sale, and
    // the period's walk of the sales gives their sums per seller and per day.
    const PeriodReport report = ReportService(*m_database).single(m_session, ReportPeriod::custom(QDate(2024, 5, 10),
                                                                                                   QDate(2024, 5, 15)));
    // The cancelled sale of 5 May lies outside these days, so its fields keep their defaults. Both
    // returns fall inside, on 12 and 13 May, though the goods were sold before the 10th.
    EXPECT_EQ(report.sales, (SalesSummary { .count = 2, .total = 11000, .tax = 300, .discount = 0, .balanceDue = 3000,
                                            .returnsCount = 2, .returnsTotal = 3500, .returnsTax = 200 }));
    ASSERT_EQ(report.salesByProduct.size(), 4);
    EXPECT_EQ(report.salesByProduct.mid(0, 2), (QList<ProductLine> { { QStringLiteral("Réparation"), 1000, 8000, 0, 0 },
                                                                     { QStringLiteral("Savon"), 10000, 3000, 300, 3300 } }));
    // The returns of goods sold earlier come after, each on its own line.
    EXPECT_TRUE(report.salesByProduct.contains((ProductLine { QStringLiteral("Riz"), -1000, -2000, -200, -1000 })));
    EXPECT_TRUE(report.salesByProduct.contains((ProductLine { QStringLiteral("Huile"), -500, -1500, 0, -400 })));
    EXPECT_EQ(report.salesByUser, (QList<UserLine> { { QStringLiteral("Awa Diallo"), 2, 11000 } }));
    ASSERT_EQ(report.daily.size(), 6);
    EXPECT_EQ(report.daily.front(), (DayLine { at(5, 10, 0, 0), 3000, 0 }));
    EXPECT_EQ(report.daily.back(), (DayLine { at(5, 15, 0, 0), 8000, 0 }));
    // The same value as for the whole month: stock is valued from the present balances, whatever
    // the period.
    EXPECT_EQ(report.stockValue, 17742);
}

TEST_F(ReportServiceTest, TheDashboardShowsTheReportsGrossMarginOfTheMonth)
{
    // On the month's last evening the dashboard's month so far is the report's month: the same
    // margin, tax excluded and returns deducted, and not the revenue tax included less the cost.
    m_clock.fixAt(at(5, 31, 20));
    const PeriodReport report = ReportService(*m_database).single(m_session, may());
    ASSERT_EQ(report.grossMargin(), 22400 - 11900);
    // The margin computed alone takes an establishment id instead of a session, and has to agree
    // with the one drawn from the full report.
    EXPECT_EQ(ReportService(*m_database).grossMargin(m_session.establishment.id, may()), report.grossMargin());
    const DashboardData dashboard = DashboardService(*m_database).load(m_session.establishment.id);
    EXPECT_TRUE(dashboard.failures.isEmpty()) << dashboard.failures.keys().join(u',').toStdString();
    EXPECT_EQ(dashboard.monthMargin, report.grossMargin());
}

TEST_F(ReportServiceTest, AnEmptyPeriodGivesZerosAndADayLineForEachDay)
{
    // A week with no seeded rows at all.
    const ReportPeriod week = ReportPeriod::custom(QDate(2023, 1, 2), QDate(2023, 1, 8));
    const PeriodReport report = ReportService(*m_database).build(m_session, week);
    EXPECT_EQ(report.sales, SalesSummary {});
    EXPECT_EQ(report.costOfGoodsSold, 0);
    EXPECT_TRUE(report.salesByProduct.isEmpty());
    EXPECT_TRUE(report.paymentsByMethod.isEmpty());
    EXPECT_TRUE(report.expensesByCategory.isEmpty());
    EXPECT_EQ(report.daily.size(), 7);
    // With no revenue there is nothing to divide by, so the rate is absent rather than 0, while
    // the average basket falls back to 0.
    EXPECT_EQ(report.marginRatePermille(), std::nullopt);
    EXPECT_EQ(report.sales.averageBasket(), 0);
    // The period before a custom one has the same length and ends the day before it starts, here
    // across the new year.
    EXPECT_EQ(report.previous->period, ReportPeriod::custom(QDate(2022, 12, 26), QDate(2023, 1, 1)));
}

TEST_F(ReportServiceTest, TheStockReportOfTheMonthMatchesTheShop)
{
    // Opening and closing are worked back from the present balance. Rice: 15 000 now, less the 500
    // of 2 June, closes May at 14 500; less 22 000 in, plus 8 000 out, it opened at 500.
    const StockReport report = ReportService(*m_database).stock(m_session, may());
    // Fills in what all the lines share: the SKU made from the name just as the seed makes it, the
    // one category, and the 31 days of May.
    const auto line = [](const QString& name, qint64 opening, qint64 in, qint64 out, qint64 closing, qint64 current, qint64 min,
                         qint64 cost, qint64 sold) {
        return StockReportLine { name, name.left(3).toUpper(), QStringLiteral("Alimentation"), opening, in, out, closing, current,
                                 min, cost, sold, 31 };
    };
    // Sorted without regard to case; the inactive candle is listed for its stock, the inactive
    // product without any is not; the dish, the service and the deleted product never are.
    EXPECT_EQ(report.lines, (QList<StockReportLine> {
                                line(QStringLiteral("bougie"), 0, 200, 0, 200, 200, 0, 100, 0),
                                line(QStringLiteral("Filtre"), 2000, 300, 1800, 500, 500, 0, 2000, 0),
                                line(QStringLiteral("Huile"), 1000, 500, 0, 1500, 1500, 0, 800, 0),
                                line(QStringLiteral("Poulet"), 1000, 0, 2000, -1000, -1000, 0, 1500, 2000),
                                line(QStringLiteral("Riz"), 500, 22000, 8000, 14500, 15000, 5000, 1000, 5000),
                                line(QStringLiteral("Savon"), 14500, 0, 13000, 1500, 1500, 2000, 301, 11000),
                            }));
    // Each line is rounded before the sum, so soap counts 452, and the negative chicken counts 0.
    // The 70 of the deleted product is what separates this total from the 17 742 of the activity
    // report.
    EXPECT_EQ(report.totalValue(), 20 + 1000 + 1200 + 0 + 15000 + 452);
    EXPECT_EQ(report.inStockCount(), 5);
    ASSERT_EQ(report.outOfStock().size(), 1);
    EXPECT_EQ(report.outOfStock().front().name, QStringLiteral("Poulet"));
    ASSERT_EQ(report.low().size(), 1);
    EXPECT_EQ(report.low().front().name, QStringLiteral("Savon"));
    // Dormant means stock in hand with nothing going out. The filter has no sales but left for the
    // workshop, so it is not dormant, and the candle's entry by adjustment does not save it.
    ASSERT_EQ(report.dormant().size(), 2);
    EXPECT_EQ(report.dormant()[0].name, QStringLiteral("bougie"));
    EXPECT_EQ(report.dormant()[1].name, QStringLiteral("Huile"));

    ASSERT_EQ(report.movements.size(), 9);
    // Five movements, including the rice of the cancelled sale: its exit stays here and its return
    // is a separate line. Value out is 5 000 + 3 000 + 3 000 + 300 + 1 000.
    EXPECT_EQ(report.movements[0], (MovementSummary { QStringLiteral("Vente"), 5, 0, 19000, 0, 12300 }));
    // 2 000 + 500.5 + 600 = 3 100.5, rounded after the sum.
    EXPECT_EQ(report.movements[1], (MovementSummary { QStringLiteral("Sortie atelier"), 3, 0, 1800, 0, 3101 }));
    EXPECT_EQ(report.movements[2], (MovementSummary { QStringLiteral("Retour client"), 2, 1500, 0, 1400, 0 }));
    // The other six types have one movement each, so the test does not rely on the order among
    // them.
    const QList<MovementSummary> singles = report.movements.mid(3);
    for (const MovementSummary& expected : { MovementSummary { QStringLiteral("Annulation de vente"), 1, 1000, 0, 1000, 0 },
                                             MovementSummary { QStringLiteral("Achat"), 1, 20000, 0, 20000, 0 },
                                             MovementSummary { QStringLiteral("Retour fournisseur"), 1, 0, 2000, 0, 2000 },
                                             MovementSummary { QStringLiteral("Perte / casse"), 1, 0, 2000, 0, 600 },
                                             MovementSummary { QStringLiteral("Retour atelier"), 1, 300, 0, 600, 0 },
                                             MovementSummary { QStringLiteral("Ajustement"), 1, 200, 0, 20, 0 } })
        EXPECT_TRUE(singles.contains(expected)) << expected.label.toStdString();

    // The main warehouse counts five products, the deleted one included and the negative chicken
    // not: 13 541.5 becomes 13 542. The default comes first, an empty warehouse is listed with
    // zeros, and the soft-deleted one is absent.
    EXPECT_EQ(report.warehouses, (QList<WarehouseStockLine> { { QStringLiteral("Magasin principal"), 5, 13542 },
                                                              { QStringLiteral("Annexe"), 0, 0 },
                                                              { QStringLiteral("Dépôt"), 2, 4200 } }));
}

TEST_F(ReportServiceTest, ABatchEntryOfStockIsNoPurchaseReceivedButAStockEntry)
{
    // A pharmacy batch received on 7 May: 5 units at 1 200, a movement of the purchase type that
    // names its batch, not a purchase.
    m_database->customStatement(
        QStringLiteral("INSERT INTO stock_movements (id, establishment_id, warehouse_id, product_id, movement_type, "
                       "reference_type, reference_id, quantity_in, quantity_out, unit_cost, movement_date, user_id) "
                       "SELECT 'lot-1', establishment_id, warehouse_id, product_id, 'purchase', 'pharmacy_batch', 'lot-1', "
                       "5000, 0, 1200, ?, user_id FROM stock_movements WHERE movement_type = 'purchase'"),
        { at(5, 7) });
    ReportService reports(*m_database);
    // Still the 18 000 of the plain shop; counting the batch would add 5 × 1 200 and give 24 000.
    EXPECT_EQ(reports.build(m_session, may()).purchasesReceived, 18000);
    const StockReport stock = reports.stock(m_session, may());
    // By movement type the batch does count: 20 + 5 units, worth 20 000 + 6 000.
    EXPECT_TRUE(stock.movements.contains(MovementSummary { QStringLiteral("Achat"), 2, 25000, 0, 26000, 0 }));
}

TEST_F(ReportServiceTest, WithoutTheRightNothingIsComputed)
{
    // Works on a copy, so the only difference from the other tests is the emptied set of rights.
    AppSession withoutRight = m_session;
    withoutRight.permissions.clear();
    const ReportService service(*m_database);
    const QString refusal = QStringLiteral("Action non autorisée (reports.view).");
    EXPECT_EQ(messageOf<PermissionDeniedException>([&] { service.build(withoutRight, may()); }), refusal);
    EXPECT_EQ(messageOf<PermissionDeniedException>([&] { service.stock(withoutRight, may()); }), refusal);
}

TEST(PeriodReportFigures, EvolutionKeepsTheSignOfTheChange)
{
    struct Case { qint64 value; qint64 previous; std::optional<qint64> expected; };
    // A previous value of 0 gives no figure, even for 0 against 0. From −200 to −100 is a rise of
    // 500, and 1 against 3 is −666.7, rounded to −667.
    for (const Case& c : { Case { 150, 100, 500 }, Case { 50, 100, -500 }, Case { 100, 0, std::nullopt },
                           Case { 0, 0, std::nullopt }, Case { -100, -200, 500 }, Case { 1, 3, -667 } })
        EXPECT_EQ(PeriodReport::evolution(c.value, c.previous), c.expected) << c.value << " vs " << c.previous;
}

TEST(StockReportLines, StatusFollowsTheMinimum)
{
    struct Case { qint64 current; qint64 minimum; StockStatus status; };
    // Zero or less is out of stock whatever the minimum. Above zero, reaching the minimum exactly
    // is already low, and one thousandth more is ok.
    for (const Case& c : { Case { 0, 0, StockStatus::outOfStock }, Case { -500, 1000, StockStatus::outOfStock },
                           Case { 1000, 0, StockStatus::ok }, Case { 1000, 1000, StockStatus::low },
                           Case { 1001, 1000, StockStatus::ok } }) {
        StockReportLine line;
        line.current = c.current;
        line.minStock = c.minimum;
        EXPECT_EQ(line.status(), c.status) << c.current << " / " << c.minimum;
    }
    // A type without a label of its own is shown as it is stored.
    EXPECT_EQ(movementTypeLabel(QStringLiteral("custom_type")), QStringLiteral("custom_type"));
}

} // namespace
