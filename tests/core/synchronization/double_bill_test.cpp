// One table's lines billed on two computers apart: each computer made a sale of the same lines.
// The bill with the smaller id stands on both; the other is taken back by the computer that made
// it, which tells its user so, and both end with one sale per bill, the stock out once.

#include "two_computers_fixture.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/restaurant_tables.h"

class DoubleBillTest : public TwoComputersTest
{
protected:
    void SetUp() override
    {
        TwoComputersTest::SetUp();
        const Sessions sessions = linkBoth();
        m_a = sessions.a;
        m_b = sessions.b;
        ProductDraft dish;
        dish.name = QStringLiteral("Poulet braisé");
        dish.salePrice = 3000;
        dish.purchasePrice = 1000;
        dish.initialStock = 10000;
        m_product = CatalogService(*m_database).createProduct(m_a, dish);
        ProductDraft drink;
        drink.name = QStringLiteral("Jus de bissap");
        drink.salePrice = 1000;
        drink.purchasePrice = 300;
        drink.initialStock = 10000;
        m_drink = CatalogService(*m_database).createProduct(m_a, drink);
    }

    void billOnBoth(const char* method, bool affectsCash, bool secondFirst = false);

    AppSession m_a;
    AppSession m_b;
    Product m_product;
    Product m_drink;
};

// Both computers bill the whole order of one table by `method` while apart, A first unless
// `secondFirst`.
void DoubleBillTest::billOnBoth(const char* method, bool affectsCash, bool secondFirst)
{
    const RestaurantTable table = RestaurantService(*m_database).createTable(m_a, QStringLiteral("7"), 4, std::nullopt);
    const RestaurantOrder order = RestaurantService(*m_database).openOrder(m_a, 2, table.id);
    RestaurantService(*m_database).addItem(m_a, order.id, m_product.id);
    RestaurantService(*m_database).addItem(m_a, order.id, m_product.id);
    RestaurantService(*m_database).addItem(m_a, order.id, m_drink.id);
    converge();

    const auto paid = [&](AppDatabase& database) {
        return std::vector<PaymentInput> { { .paymentMethodId = methodOf(database, method), .amount = 7000,
                                             .affectsCash = affectsCash } };
    };
    const auto billOn = [&](AppDatabase& database, const AppSession& session) {
        return RestaurantService(database).bill(session, order.id, std::nullopt, paid(database));
    };
    std::optional<CheckoutResult> onB;
    if (secondFirst)
        onB = billOn(*m_second, m_b);
    const CheckoutResult onA = billOn(*m_database, m_a);
    if (!secondFirst)
        onB = billOn(*m_second, m_b);
    // Billed on B first, A learns of B's link to the lines only when B sends it again: a round more.
    converge(secondFirst ? 4 : 3);

    const QString standing = std::min(onA.sale.id, onB->sale.id);
    AppDatabase* owner = onA.sale.id < onB->sale.id ? m_second.get() : m_database.get();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE deleted_at IS NULL AND status <> 'cancelled'")), 1)
            << "one sale for one bill";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ? AND deleted_at IS NULL "
                                                    "AND status <> 'cancelled'"),
                          { standing }),
                  1)
            << "the bill with the smaller id stands";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ? AND sale_id = ?"),
                          { order.id, standing }),
                  2)
            << "every line belongs to the bill that stands";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT sale_id = ? FROM restaurant_orders WHERE id = ?"), { standing, order.id }), 1);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE direction = 'in' AND deleted_at IS NULL")), 1)
            << "one payment counts";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_product.id }), 8000)
            << "the dishes leave stock once";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_drink.id }), 9000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM stock_movements WHERE product_id = ?"),
                          { m_product.id }),
                  8000);

        // Only the computer that made the yielding bill tells its user, in French, until « Vu ».
        const std::vector<SyncConflict> notices = database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
        ASSERT_EQ(notices.size(), database == owner ? 1u : 0u);
        if (notices.empty())
            continue;
        EXPECT_EQ(notices.front().entityType, QStringLiteral("sale"));
        EXPECT_NE(notices.front().entityId, standing);
        const QString text = notices.front().localPayload;
        EXPECT_TRUE(text.contains(QStringLiteral("ont déjà été encaissées sur un autre poste"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("les espèces reçues restent dans la caisse")), affectsCash) << text.toStdString();
        EXPECT_TRUE(ConflictResolver(*database).diff(notices.front()).empty()) << "nothing to choose, only to see";
        SyncLists::markSeen(*database, notices.front().id, {}, QDateTime::currentDateTimeUtc());
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open'")), 0);
    }
    converge();
    for (const char* name : { "sales", "sale_items", "payments", "sale_payments", "stock_movements",
                              "cash_transactions", "cash_sessions", "restaurant_orders", "restaurant_order_items" })
        expectAlike(QString::fromLatin1(name));
}

TEST_F(DoubleBillTest, ATableBilledOnBothComputersEndsWithOneSaleAndTheStockOutOnce)
{
    billOnBoth("mobile_money", false);
}

// Billed on B first: A, the first to synchronise, takes its own bill back.
TEST_F(DoubleBillTest, ACashBillTakenBackKeepsItsMoneyInTheDrawerUntilSettled)
{
    const CashSession opened = CashService(*m_database).open(m_a, 0);
    converge();
    ASSERT_EQ(CashService(*m_second).openSession(m_b)->id, opened.id);
    billOnBoth("cash", true, /*secondFirst=*/true);
    // 7000 taken at both counters: the drawer really holds both until the person settles.
    for (AppDatabase* database : { m_database.get(), m_second.get() })
        EXPECT_EQ(database->cashSessions().findById(opened.id)->expectedBalance, 14000);
}
