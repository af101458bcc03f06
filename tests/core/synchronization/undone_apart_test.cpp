// A document undone on one computer while another moved goods or money on it: what moved stands,
// and the person is told. A credit sale cancelled on A while B takes money on it stays cancelled
// on both (its restock stands once), and B's money is money to give back, shown in the sale's
// detail and told on both, whichever version « Comparer » keeps or « Vu » leaves. A table's
// order billed at one till while the other cancels it keeps its bill.

#include "two_computers_fixture.h"

#include "features/customers/data/customer_service.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/restaurant_tables.h"

namespace {

enum class Settle { keepOther, keepMine, seen };

struct UndoneCase {
    bool bFirst;  // B synchronises first
    Settle settle;
};

std::string nameOf(const testing::TestParamInfo<UndoneCase>& info)
{
    const char* settle = info.param.settle == Settle::keepOther ? "KeepOther" : info.param.settle == Settle::keepMine ? "KeepMine" : "Seen";
    return std::string(info.param.bFirst ? "BFirst" : "AFirst") + settle;
}

bool isNotice(const SyncConflict& conflict)
{
    return conflict.localPayload.contains(QStringLiteral("\"_error\""));
}

} // namespace

class UndoneApartTest : public LinkedComputersTest, public ::testing::WithParamInterface<UndoneCase>
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_product = productOnA(QStringLiteral("Riz 2 kg"), 1000, 600, 50000);
        converge();
    }

    std::vector<std::pair<AppDatabase*, AppSession*>> both() { return { { m_database.get(), &m_a }, { m_second.get(), &m_b } }; }

    // Every open conflict settled on the computer that holds it as the case says (a notice is
    // closed with « Vu »), then three rounds; twice, so that what a choice told is closed too.
    void settle()
    {
        converge(3, GetParam().bFirst);
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [database, session] : both()) {
                for (const SyncConflict& conflict : database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
                    if (isNotice(conflict) || GetParam().settle == Settle::seen) {
                        SyncLists::markSeen(*database, conflict.id, session->user.id, QDateTime::currentDateTimeUtc());
                        continue;
                    }
                    ConflictResolver resolver(*database);
                    QSet<QString> keep;
                    if (GetParam().settle == Settle::keepMine) {
                        for (const FieldDiff& diff : resolver.diff(conflict))
                            keep.insert(diff.column);
                    }
                    EXPECT_NO_THROW(resolver.resolve(*session, conflict, keep))
                        << conflict.entityType.toStdString() << " " << conflict.localPayload.toStdString();
                }
            }
            converge(3, GetParam().bFirst);
        }
        for (const auto& [database, session] : both())
            EXPECT_EQ(openConflictCount(*database), 0);
        expectEveryTableAlike();
    }

    qint64 stock(AppDatabase& database)
    {
        return integer(database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_product.id });
    }

    Product m_product;
};

TEST_P(UndoneApartTest, ACreditSaleCancelledWhileMoneyIsTakenElsewhereStaysCancelledWithTheMoneyToGiveBack)
{
    const Customer customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Mme Ngo") });
    const CheckoutResult sold = SalesService(*m_database).checkout(
        m_a, { .lines = { { .productId = m_product.id, .name = m_product.name, .quantity = 1000, .unitPrice = 1000,
                            .isStockable = true, .unitCost = 600 } },
               .customerId = customer.id });
    CashService(*m_second).open(m_b, 0);
    converge();
    ASSERT_EQ(stock(*m_second), 49000);

    SalesService(*m_database).cancel(m_a, sold.sale.id, QStringLiteral("Erreur de saisie"));
    SalesService(*m_second).paySale(m_b, sold.sale.id,
                                    { { .paymentMethodId = methodOf(*m_second, "cash"), .amount = 300, .affectsCash = true } });
    settle();

    for (const auto& [database, session] : both()) {
        const char* on = database == m_database.get() ? "on A" : "on B";
        const Sale sale = *database->sales().findById(sold.sale.id);
        EXPECT_EQ(sale.status, QStringLiteral("cancelled")) << on;
        EXPECT_EQ(sale.balanceDue, 0) << on;
        EXPECT_EQ(stock(*database), 50000) << on << ": the unit back on the shelf once";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM invoices WHERE sale_id = ? AND status <> 'cancelled'"),
                          { sold.sale.id }),
                  0)
            << on;
        EXPECT_EQ(SalesService(*database).detail(*session, sold.sale.id).toGiveBack, 300) << on << ": B's money to give back";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COALESCE(SUM(balance_due), 0) FROM sales WHERE customer_id = ? "
                                                    "AND status IN ('validated', 'partially_paid', 'paid')"),
                          { customer.id }),
                  0)
            << on << ": the customer owes nothing";
        // Told, naming the amount.
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_id = ? "
                                                    "AND json_extract(local_payload, '$._error') LIKE '%annulée%300%à rendre%'"),
                          { sold.sale.id }),
                  1)
            << on;
    }
    // B's drawer holds the 300 it took, to be handed back from it.
    EXPECT_EQ(CashService(*m_second).openSession(m_b)->expectedBalance, 300);
}

INSTANTIATE_TEST_SUITE_P(EitherOrderEachChoice, UndoneApartTest,
                         testing::Values(UndoneCase { false, Settle::keepOther }, UndoneCase { false, Settle::keepMine },
                                         UndoneCase { false, Settle::seen }, UndoneCase { true, Settle::keepOther },
                                         UndoneCase { true, Settle::keepMine }, UndoneCase { true, Settle::seen }),
                         nameOf);

// A table's order billed at one till while another cancels it: the bill stands on both (one sale,
// the dish out of stock once), the cancellation yields with a notice on both tills and its reason
// kept on the order, no conflict is offered, no run reports an error, and every table ends alike.
struct BillMeetsCancel {
    bool billedOnB;  // else billed on A and cancelled on B
    bool bFirst;     // B synchronises first
};

class BilledWhileCancelledTest : public LinkedComputersTest, public ::testing::WithParamInterface<BillMeetsCancel>
{
};

TEST_P(BilledWhileCancelledTest, TheBillStandsAndTheCancellationYieldsWithANotice)
{
    const Product dish = productOnA(QStringLiteral("Poulet braisé"), 3000, 1200, 10000);
    RestaurantService onA(*m_database);
    const RestaurantTable table = onA.createTable(m_a, QStringLiteral("T1"), 4, std::nullopt);
    const QString order = onA.openOrder(m_a, 2, table.id).id;
    onA.addItem(m_a, order, dish.id);
    ASSERT_TRUE(onA.sendToKitchen(m_a, order));
    converge();

    AppDatabase& biller = GetParam().billedOnB ? *m_second : *m_database;
    AppDatabase& canceller = GetParam().billedOnB ? *m_database : *m_second;
    const AppSession& billing = GetParam().billedOnB ? m_b : m_a;
    const AppSession& cancelling = GetParam().billedOnB ? m_a : m_b;
    CashService(biller).open(billing, 0);
    const CheckoutResult bill = RestaurantService(biller).bill(
        billing, order, std::nullopt, { { .paymentMethodId = methodOf(biller, "cash"), .amount = 3000, .affectsCash = true } });
    RestaurantService(canceller).cancelOrder(cancelling, order, QStringLiteral("Client parti"));
    converge(3, GetParam().bFirst);

    // Nothing to choose: only notices, each closed with « Vu », and nothing comes back.
    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        for (const SyncConflict& conflict : database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
            EXPECT_TRUE(isNotice(conflict)) << conflict.entityType.toStdString() << " " << conflict.localPayload.toStdString();
            SyncLists::markSeen(*database, conflict.id, session->user.id, QDateTime::currentDateTimeUtc());
        }
    }
    converge(3, GetParam().bFirst);
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const char* on = database == m_database.get() ? "on A" : "on B";
        EXPECT_EQ(openConflictCount(*database), 0) << on;
        const RestaurantOrder billed = *database->restaurantOrders().findById(order);
        EXPECT_EQ(billed.status, QStringLiteral("billed")) << on;
        EXPECT_EQ(billed.saleId.value_or(QString()), bill.sale.id) << on;
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ? "
                                                    "AND (sale_id IS NOT ? OR preparation_status = 'cancelled')"),
                          { order, bill.sale.id }),
                  0)
            << on << ": every line billed, none cancelled";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE deleted_at IS NULL")), 1) << on << ": one bill";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { dish.id }), 9000)
            << on << ": the dish out once";
    }
    // Both tills are told once, whichever sent first, and the order keeps the reason typed.
    for (AppDatabase* database : { &canceller, &biller }) {
        const char* on = database == &canceller ? "on the cancelling till" : "on the billing till";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_id = ? AND json_extract("
                                                    "local_payload, '$._error') LIKE '%annulation n''est donc pas retenue%'"),
                          { order }),
                  1)
            << on;
        EXPECT_EQ(database->restaurantOrders().findById(order)->cancelReason.value_or(QString()), QStringLiteral("Client parti")) << on;
    }
    expectEveryTableAlike();
}

INSTANTIATE_TEST_SUITE_P(EitherTillEitherOrder, BilledWhileCancelledTest,
                         testing::Values(BillMeetsCancel { true, false }, BillMeetsCancel { true, true },
                                         BillMeetsCancel { false, false }, BillMeetsCancel { false, true }),
                         [](const auto& info) {
                             return std::string(info.param.billedOnB ? "BilledOnB" : "BilledOnA")
                                 + (info.param.bFirst ? "BFirst" : "AFirst");
                         });
