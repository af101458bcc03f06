// The comparison of the organisation's shops over a period: which sales, payments and expenses
// count, where the period ends, and the stock value.

#include "support/fixtures/onboarding_test.h"
#include "support/refusals.h"

#include "features/establishments/establishment_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/errors/failures.h"
#include "core/utils/ids.h"

#include <QDateTime>

// Failures name the shop and its figures rather than dumping bytes.
void PrintTo(const ShopStats& stats, std::ostream* out)
{
    *out << stats.establishment.code.toStdString() << " {sales " << stats.salesCount << ", revenue " << stats.revenue
         << ", collected " << stats.collected << ", expenses " << stats.expenses << ", stock " << stats.stockValue << "}";
}

namespace {

// Builds a local time in 2024, at noon unless told otherwise. 2024 is a leap year, so at(2, 29) is
// a real day, the last one before March.
QDateTime at(int month, int day, int hour = 12, int minute = 0, int second = 0, int millisecond = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second, millisecond));
}

// Fixture with four shops: the main one from the setup wizard, an active annexe, an inactive depot
// and a deleted one. The helpers write rows straight into the tables, so a test can create states
// such as a cancelled payment or a negative balance without going through the services, and then
// read them back through compare().
class ShopComparisonTest : public OnboardingTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first: the service and the statements below all use
        // m_database.
        OnboardingTest::SetUp();
        m_service.emplace(*m_database);
        m_adminId = setupService().setup(wizardRequest());
        m_session = sessionFor(m_adminId);
        m_main = m_session.establishment.id;
        m_annexe = m_service->create(m_session, QStringLiteral("Annexe"), {}, {}, false).id;
        m_depot = m_service->create(m_session, QStringLiteral("Dépôt"), {}, {}, false).id;
        const QString closed = m_service->create(m_session, QStringLiteral("Fermée"), {}, {}, false).id;
        // Deactivated only after its creation. The depot must stay in the comparison, whereas the
        // shop deleted just below must vanish from it.
        m_database->customStatement(QStringLiteral("UPDATE establishments SET is_active = 0 WHERE id = ?"), { m_depot });
        m_database->customStatement(
            QStringLiteral("UPDATE establishments SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = ?"), { closed });
        // at(0) throws if the setup left the main shop without a payment method, so a broken
        // fixture stops here rather than in a test.
        m_method = m_database->paymentMethods().select(QStringLiteral("establishment_id = ?"), { m_main }).at(0).id;

        // A sale of the deleted shop, which must not appear anywhere.
        sale(closed, 90000, at(3, 10));
    }

    // The counter gives each sale its own number: SetUp's sale takes F-1 and the first one of a
    // test F-2. A deleted sale keeps its row and only gets a deletion date.
    void sale(const QString& shop, qint64 total, const QDateTime& date, const QString& status = QStringLiteral("validated"),
              bool deleted = false)
    {
        SalesCompanion values = SalesCompanion::insert(newId(), shop, m_adminId, QStringLiteral("F-%1").arg(++m_invoices),
                                                       date, QStringLiteral("XAF"), total, total, status);
        if (deleted)
            values.deletedAt = std::optional<QDateTime>(at(3, 20));
        m_database->sales().insert(values);
    }

    // The annexe's payments also use the main shop's method, so a payment belongs to a shop by its
    // own establishment and not by that of its method.
    void payment(const QString& shop, qint64 amount, const QDateTime& date, const QString& direction = QStringLiteral("in"),
                 const QString& status = QStringLiteral("validated"), bool deleted = false)
    {
        PaymentsCompanion values =
            PaymentsCompanion::insert(newId(), shop, m_method, amount, QStringLiteral("XAF"), date, direction);
        values.status = status;
        if (deleted)
            values.deletedAt = std::optional<QDateTime>(at(3, 20));
        m_database->payments().insert(values);
    }

    void expense(const QString& shop, qint64 amount, const QDateTime& date, const QString& status = QStringLiteral("validated"))
    {
        ExpensesCompanion values =
            ExpensesCompanion::insert(newId(), shop, m_adminId, amount, QStringLiteral("Dépense"), date);
        values.status = status;
        m_database->expenses().insert(values);
    }

    // A product of `shop` at `purchasePrice` with `quantity` thousandths in the shop's warehouse,
    // under `variant` ("" for none).
    QString stock(const QString& shop, qint64 purchasePrice, qint64 quantity, const QString& variant = {},
                  std::optional<QString> productId = std::nullopt)
    {
        // Passing a product id adds a second balance to that product, which is how one article
        // gets both a plain balance and a variant's. purchasePrice is then ignored, since the
        // product already has one.
        if (!productId) {
            ProductsCompanion product = ProductsCompanion::insert(newId(), shop, QStringLiteral("Article"));
            product.purchasePrice = purchasePrice;
            productId = m_database->products().insertReturning(product).id;
        }
        // Takes the shop's first warehouse and throws if there is none, so the shop must have
        // received one at its creation.
        const QString warehouse = m_database->warehouses().select(QStringLiteral("establishment_id = ?"), { shop }).at(0).id;
        StockBalancesCompanion balance = StockBalancesCompanion::insert(newId(), warehouse, *productId);
        balance.variantId = variant;
        balance.quantity = quantity;
        m_database->stockBalances().insert(balance);
        return *productId;
    }

    // Rereads the shop from the database, so the expected row includes changes made since its
    // creation, such as the depot's is_active = 0. The shop must exist, as the result of findById
    // is dereferenced unchecked.
    ShopStats expected(const QString& shop, qint64 sales, qint64 revenue, qint64 collected, qint64 expenses, qint64 stockValue)
    {
        return ShopStats { .establishment = *m_database->establishments().findById(shop),
                           .salesCount = sales,
                           .revenue = revenue,
                           .collected = collected,
                           .expenses = expenses,
                           .stockValue = stockValue };
    }

    // Optional because the service needs a database reference, which is available only once the
    // base SetUp has run.
    std::optional<EstablishmentService> m_service;  // over the fixture's database, built in SetUp
    QString m_adminId;
    AppSession m_session;
    QString m_main;
    QString m_annexe;
    QString m_depot;
    QString m_method;
    int m_invoices = 0;
};

TEST_F(ShopComparisonTest, EachListedShopGetsTheFiguresOfThePeriodThroughItsLastDay)
{
    // Counted sales of the main shop: the first instant, a paid one, a partially paid one at its
    // full total, the last half second of the last day, and one stored in UTC inside the period.
    sale(m_main, 10000, at(3, 1, 0, 0, 0));
    sale(m_main, 5000, at(3, 15), QStringLiteral("paid"));
    sale(m_main, 3000, at(3, 31, 23, 30), QStringLiteral("partially_paid"));
    // An end bound of 23:59:59 would lose this sale; the period has to run up to the first instant
    // of April.
    sale(m_main, 700, at(3, 31, 23, 59, 59, 500));
    // The same kind of instant written in UTC. West of Greenwich its UTC date is already 1 April,
    // so it counts only if instants are compared, not the dates as written.
    sale(m_main, 100, at(3, 31, 23, 45).toUTC());
    // Not counted: outside the period, undone, unfinished or deleted.
    sale(m_main, 999, at(4, 1, 0, 0, 0));
    // One millisecond before the period starts. The excluded amounts all differ, so a wrong total
    // hints at which row slipped in.
    sale(m_main, 888, at(2, 29, 23, 59, 59, 999));
    sale(m_main, 50000, at(3, 5), QStringLiteral("cancelled"));
    sale(m_main, 40000, at(3, 5), QStringLiteral("refunded"));
    sale(m_main, 30000, at(3, 5), QStringLiteral("draft"));
    sale(m_main, 20000, at(3, 5), QStringLiteral("validated"), true);

    payment(m_main, 8000, at(3, 2));
    payment(m_main, 2000, at(3, 31, 23, 59, 59, 999));
    // Money going out is left out of the collected amount, not subtracted from it: 8000 + 2000
    // stays 10000 and does not become 5000.
    payment(m_main, 5000, at(3, 2), QStringLiteral("out"));
    payment(m_main, 7000, at(3, 2), QStringLiteral("in"), QStringLiteral("cancelled"));
    payment(m_main, 600, at(3, 2), QStringLiteral("in"), QStringLiteral("validated"), true);
    payment(m_main, 900, at(4, 1, 0, 0, 0));

    expense(m_main, 3000, at(3, 3));
    expense(m_main, 400, at(3, 31, 23, 59, 59, 900));
    expense(m_main, 1500, at(3, 3), QStringLiteral("cancelled"));
    expense(m_main, 250, at(2, 29));

    // 2.5 units at 1001 give 2502.5, rounded up to 2503; the balance of -1 unit counts for nothing.
    const QString product = stock(m_main, 1001, 2500);
    // Netting the two balances would leave 1.5 units, or 1501.5. The expected 2503 shows that the
    // negative balance is taken as zero before the sum.
    stock(m_main, 1001, -1000, QStringLiteral("variant-red"), product);
    // Ten units at 500 would add 5000 to the stock value if deleted products counted.
    const QString deletedProduct = stock(m_main, 500, 10000);
    m_database->customStatement(
        QStringLiteral("UPDATE products SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = ?"), { deletedProduct });

    // The annexe: an inactive product still has stock value.
    sale(m_annexe, 4000, at(3, 10));
    payment(m_annexe, 4000, at(3, 10));
    const QString inactive = stock(m_annexe, 250, 1500);
    m_database->customStatement(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = ?"), { inactive });

    // The start is an instant but the end is a calendar day, which is included whole.
    const std::vector<ShopStats> figures = m_service->compare(m_session, at(3, 1, 0, 0, 0), QDate(2024, 3, 31));

    const std::vector<ShopStats> wanted = {
        expected(m_main, 5, 18800, 10000, 3400, 2503),
        expected(m_annexe, 1, 4000, 4000, 0, 375),
        expected(m_depot, 0, 0, 0, 0, 0),  // inactive, still compared
    };
    // Compares the order too: main shop, annexe, depot. The main shop's revenue is 10000 + 5000 +
    // 3000 + 700 + 100 = 18800, its expenses 3000 + 400 = 3400, and the annexe's stock 1.5 units
    // at 250, or 375. The deleted shop's 90000 would show up as a fourth entry.
    EXPECT_EQ(figures, wanted);
}

TEST_F(ShopComparisonTest, ThePeriodStartsAtItsStartInstant)
{
    // One millisecond too early, though on the right day: rounding the start down to midnight
    // would count both sales and give 300.
    sale(m_main, 100, at(3, 10, 9, 59, 59, 999));
    sale(m_main, 200, at(3, 10, 10, 0, 0));

    const std::vector<ShopStats> figures = m_service->compare(m_session, at(3, 10, 10, 0, 0), QDate(2024, 3, 10));

    // Stops the test before figures[0] is read from an empty list. That first entry is the main
    // shop.
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(figures[0].salesCount, 1);
    EXPECT_EQ(figures[0].revenue, 200);
}

TEST_F(ShopComparisonTest, RequiresTheRightToSeeReports)
{
    // Only this right is taken from a copy of the administrator's session, so nothing else can
    // explain the refusal.
    AppSession withoutReports = m_session;
    withoutReports.permissions.remove(QStringLiteral("reports.view"));

    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->compare(withoutReports, at(3, 1), QDate(2024, 3, 31)); }),
              QStringLiteral("Action non autorisée (reports.view)."));
}

} // namespace
