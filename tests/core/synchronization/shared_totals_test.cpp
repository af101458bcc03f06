// Stored totals on two computers that write to one ledger at once: each total ends as the sum of
// its ledger on both computers, and no conflict is offered between two partial counts. A
// unit returned on both computers is refunded once: the first return stands on both.

#include "two_computers_fixture.h"

#include "features/customers/data/customer_service.h"
#include "features/loyalty/loyalty_service.h"
#include "features/pharmacy/data/pharmacy_service.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/retail/data/return_service.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/restaurant_tables.h"

#include <QThread>

namespace {

CheckoutRequest saleOf(const Product& product, qint64 amount, std::vector<PaymentInput> payments,
                       std::optional<QString> customerId = std::nullopt)
{
    return { .lines = { { .productId = product.id, .name = product.name, .quantity = 1000, .unitPrice = amount,
                          .isStockable = true, .unitCost = 100 } },
             .customerId = std::move(customerId),
             .payments = std::move(payments) };
}

} // namespace

class SharedTotalsTest : public LinkedComputersTest
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_product = productOnA(QStringLiteral("Savon de Marseille"), 500, 100, 50000);
        converge();
    }

    void returnOnBoth(const char* method, bool affectsCash);

    Product m_product;
};

// A session given movements on two computers at once (as an earlier build on the second computer
// recorded them in the session it knew) expects every one of them.
TEST_F(SharedTotalsTest, ACashSessionGivenMovementsOnTwoComputersExpectsEveryOne)
{
    const CashSession opened = CashService(*m_database).open(m_a, 0);
    converge();
    EXPECT_FALSE(CashService(*m_second).openSession(m_b)) << "the session opened on A is A's drawer";

    const auto cash = [](AppDatabase& database, qint64 amount) {
        return std::vector<PaymentInput> { { .paymentMethodId = methodOf(database, "cash"), .amount = amount, .affectsCash = true } };
    };
    SalesService(*m_database).checkout(m_a, saleOf(m_product, 500, cash(*m_database, 500)));
    m_second->transaction([&] {
        CashService(*m_second).addTransaction(m_b, 1000, opened.id, QStringLiteral("Vente"), CashReference::sale, CashDirection::in);
    });
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->cashSessions().findById(opened.id)->expectedBalance, 1500);
        EXPECT_EQ(openConflictCount(*database), 0) << "two partial counts are no conflict";
    }
    expectAlike(QStringLiteral("cash_sessions"));
    expectAlike(QStringLiteral("cash_transactions"));
}

TEST_F(SharedTotalsTest, ACreditSalePaidOnBothTillsCountsBothPayments)
{
    const Customer customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Mme Ngo") });
    const CheckoutResult sale =
        SalesService(*m_database).checkout(m_a, saleOf(m_product, 1000, {}, customer.id));
    EXPECT_EQ(sale.sale.balanceDue, 1000);
    converge();

    const auto mobile = [](AppDatabase& database, qint64 amount) {
        return std::vector<PaymentInput> { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = amount } };
    };
    SalesService(*m_database).paySale(m_a, sale.sale.id, mobile(*m_database, 300));
    SalesService(*m_second).paySale(m_b, sale.sale.id, mobile(*m_second, 400));
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const Sale paid = *database->sales().findById(sale.sale.id);
        EXPECT_EQ(paid.paidAmount, 700);
        EXPECT_EQ(paid.balanceDue, 300);
        EXPECT_EQ(paid.status, QStringLiteral("partially_paid"));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(balance_due) FROM sales WHERE customer_id = ?"), { customer.id }),
                  300);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("sales"));
    expectAlike(QStringLiteral("sale_payments"));

    // The rest paid on B: the sale and its invoice are paid on both.
    SalesService(*m_second).paySale(m_b, sale.sale.id, mobile(*m_second, 300));
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->sales().findById(sale.sale.id)->status, QStringLiteral("paid"));
        EXPECT_EQ(database->connection()
                      .selectValue(QStringLiteral("SELECT status FROM invoices WHERE sale_id = ?"), { sale.sale.id })
                      .toString(),
                  QStringLiteral("paid"));
    }
    expectAlike(QStringLiteral("sales"));
    expectAlike(QStringLiteral("invoices"));
}

TEST_F(SharedTotalsTest, ALotDispensedAtTwoCountersHoldsWhatItsLedgerHolds)
{
    ProductDraft draft;
    draft.name = QStringLiteral("Paracétamol 500 mg");
    draft.salePrice = 1000;
    draft.purchasePrice = 400;
    const Product medicine = CatalogService(*m_database).createProduct(m_a, draft);
    PharmacyService(*m_database).saveMedicine(m_a, medicine.id, QStringLiteral("Paracétamol"), QStringLiteral("500 mg"),
                                              std::nullopt, true, false, false);
    const PharmacyBatch lot = PharmacyService(*m_database).receiveBatch(
        m_a, { .productId = medicine.id, .batchNumber = QStringLiteral("L-77"), .expiryDate = QStringLiteral("2031-12-31"),
               .quantity = 10000 });
    converge();

    const auto dispenseOne = [&](AppDatabase& database, const AppSession& session) {
        const CartLine line { .productId = medicine.id, .name = medicine.name, .quantity = 1000, .unitPrice = 1000,
                              .isStockable = true, .unitCost = 400 };
        PharmacyService(database).dispense(
            session, { line }, { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = 1000 } }, std::nullopt);
    };
    dispenseOne(*m_database, m_a);
    dispenseOne(*m_second, m_b);
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const PharmacyBatch held = *database->pharmacyBatches().findById(lot.id);
        EXPECT_EQ(held.quantity, 8000);
        EXPECT_EQ(held.initialQuantity, 10000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM pharmacy_batch_movements "
                                                    "WHERE batch_id = ?"),
                          { lot.id }),
                  8000);
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), medicine.id), 8000);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("pharmacy_batches"));
    expectAlike(QStringLiteral("pharmacy_batch_movements"));
}

// A rule the catalogue and the till enforce when they write holds on what a pull writes too:
// the second product with one reference takes another (key_merges_test.cpp). The sessions of one
// cashier opened on the register at two computers are each computer's drawer: no conflict.
TEST_F(SharedTotalsTest, OneLiveProductPerReferenceHoldsAfterAPullAndEachTillKeepsItsOpenSession)
{
    ProductDraft draft;
    draft.name = QStringLiteral("Huile 1 L");
    draft.sku = QStringLiteral("REF-77");
    draft.salePrice = 1500;
    CatalogService(*m_database).createProduct(m_a, draft);
    draft.name = QStringLiteral("Huile de palme 1 L");
    CatalogService(*m_second).createProduct(m_b, draft);
    CashService(*m_database).open(m_a, 0);
    CashService(*m_second).open(m_b, 5000);
    for (int round = 0; round < 2; ++round) {
        service().syncNow();
        m_secondSync->syncNow();
    }

    const QString registerName =
        m_database->connection().selectValue(QStringLiteral("SELECT name FROM cash_registers")).toString();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM products WHERE sku = 'REF-77' AND deleted_at IS NULL")), 1);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM cash_sessions WHERE status = 'open'")), 2);
        QStringList reasons;
        for (const SyncConflict& conflict : database->syncConflicts().select(
                 QStringLiteral("resolution_status = 'open' AND entity_type IN ('product', 'cash_session')"), {},
                 QStringLiteral("entity_type DESC")))
            reasons.append(QString::fromStdString(nlohmann::json::parse(conflict.localPayload.toStdString()).value("_error", "")));
        EXPECT_EQ(reasons, QStringList());
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(DISTINCT device_id) FROM cash_sessions WHERE status = 'open' "
                                                    "AND cash_register_id = (SELECT id FROM cash_registers WHERE name = ?)"),
                          { registerName }),
                  2);
    }
}

// One table opened on two computers apart: the first order opened stays, the other is cancelled
// as merged into it, and its lines and kitchen ticket move to it, alike on both computers.
TEST_F(SharedTotalsTest, OneTableOpenedOnTwoComputersEndsWithOneOpenOrderHoldingEveryLine)
{
    const RestaurantTable table = RestaurantService(*m_database).createTable(m_a, QStringLiteral("5"), 4, std::nullopt);
    converge();

    const RestaurantOrder first = RestaurantService(*m_database).openOrder(m_a, 2, table.id);
    RestaurantService(*m_database).addItem(m_a, first.id, m_product.id);
    RestaurantService(*m_database).sendToKitchen(m_a, first.id);
    const RestaurantOrder second = RestaurantService(*m_second).openOrder(m_b, 3, table.id);
    RestaurantService(*m_second).addItem(m_b, second.id, m_product.id);
    RestaurantService(*m_second).addItem(m_b, second.id, m_product.id);
    RestaurantService(*m_second).sendToKitchen(m_b, second.id);
    ASSERT_LT(first.id, second.id);
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const std::vector<RestaurantOrder> open =
            database->restaurantOrders().select(QStringLiteral("table_id = ? AND status = 'open'"), { table.id });
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open.front().id, first.id);
        const RestaurantOrder merged = *database->restaurantOrders().findById(second.id);
        EXPECT_EQ(merged.status, QStringLiteral("cancelled"));
        EXPECT_EQ(merged.cancelReason, QStringLiteral("Réunie à la commande %1 de la même table.").arg(first.orderNumber));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity) FROM restaurant_order_items WHERE order_id = ?"),
                          { first.id }),
                  3000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM restaurant_kitchen_tickets WHERE order_id = ?"),
                          { first.id }),
                  2);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("restaurant_orders"));
    expectAlike(QStringLiteral("restaurant_order_items"));
    expectAlike(QStringLiteral("restaurant_kitchen_tickets"));
}

// The same unit handed back at both counters, each paying it back by `method`: the return with
// the smaller id stands on both computers; the other is taken back by the computer that made it,
// which tells its user so.
void SharedTotalsTest::returnOnBoth(const char* method, bool affectsCash)
{
    const auto paid = [&](AppDatabase& database, qint64 amount) {
        return std::vector<PaymentInput> { { .paymentMethodId = methodOf(database, method), .amount = amount,
                                             .affectsCash = affectsCash } };
    };
    const CheckoutResult sale = SalesService(*m_database).checkout(m_a, saleOf(m_product, 500, paid(*m_database, 500)));
    converge();
    const QString line = sale.items.front().id;

    const SaleReturn onA = ReturnService(*m_database).createReturn(m_a, { { .saleItemId = line, .quantity = 1000 } },
                                                                   QStringLiteral("Abîmé"), methodOf(*m_database, method),
                                                                   sale.sale.id);
    const SaleReturn onB = ReturnService(*m_second).createReturn(m_b, { { .saleItemId = line, .quantity = 1000 } },
                                                                 QStringLiteral("Abîmé"), methodOf(*m_second, method),
                                                                 sale.sale.id);
    converge();

    const QString standing = std::min(onA.id, onB.id);
    AppDatabase* owner = onA.id < onB.id ? m_second.get() : m_database.get();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sale_returns WHERE sale_id = ?"), { sale.sale.id }), 2);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT id = ? FROM sale_returns WHERE sale_id = ? AND deleted_at IS NULL"),
                          { standing, sale.sale.id }),
                  1)
            << "the return with the smaller id stands, alone";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT -SUM(amount) FROM sale_payments WHERE sale_id = ? AND amount < 0 "
                                                    "AND deleted_at IS NULL"),
                          { sale.sale.id }),
                  500)
            << "one refund";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE direction = 'out' AND deleted_at IS NULL")), 1);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_product.id }),
                  50000)
            << "the unit is back once";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM stock_movements WHERE product_id = ?"),
                          { m_product.id }),
                  50000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM stock_movements "
                                                    "WHERE reference_type = 'sale_return'")),
                  1000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT paid_amount FROM sales WHERE id = ?"), { sale.sale.id }), 500);

        // Only the computer that made the yielding return tells its user, in French, until « Vu ».
        const std::vector<SyncConflict> notices =
            database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
        ASSERT_EQ(notices.size(), database == owner ? 1u : 0u);
        if (notices.empty())
            continue;
        EXPECT_EQ(notices.front().entityType, QStringLiteral("sale_return"));
        EXPECT_NE(notices.front().entityId, standing);
        const QString text = notices.front().localPayload;
        EXPECT_TRUE(text.contains(QStringLiteral("repris : le même article a déjà été retourné sur un autre poste")))
            << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("les espèces versées restent sorties de la caisse")), affectsCash)
            << text.toStdString();
        EXPECT_TRUE(ConflictResolver(*database).diff(notices.front()).empty()) << "nothing to choose, only to see";
        SyncLists::markSeen(*database, notices.front().id, {}, QDateTime::currentDateTimeUtc());
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    converge();
    for (const char* table : { "sales", "sale_returns", "sale_return_items", "payments", "sale_payments", "stock_movements",
                               "cash_transactions", "cash_sessions" })
        expectAlike(QString::fromLatin1(table));
}

// B hands the same unit back a moment after A and synchronises once, before or after A, never to
// be seen again (a broken till): A undoes the restock of B's return itself, and a computer that
// joins afterwards holds one live return, alike with A row for row.
class ReturnMakerGoneTest : public SharedTotalsTest, public testing::WithParamInterface<bool>
{
};

TEST_P(ReturnMakerGoneTest, TheComputersThatRemainRefundAndRestockOnce)
{
    const bool bSyncsFirst = GetParam();
    const CheckoutResult sale = SalesService(*m_database).checkout(
        m_a, saleOf(m_product, 500, { { .paymentMethodId = methodOf(*m_database, "mobile_money"), .amount = 500 } }));
    converge();
    const QString line = sale.items.front().id;
    const SaleReturn onA = ReturnService(*m_database).createReturn(m_a, { { .saleItemId = line, .quantity = 1000 } },
                                                                   QStringLiteral("Abîmé"), methodOf(*m_database, "mobile_money"),
                                                                   sale.sale.id);
    QThread::msleep(2);
    ReturnService(*m_second).createReturn(m_b, { { .saleItemId = line, .quantity = 1000 } }, QStringLiteral("Abîmé"),
                                          methodOf(*m_second, "mobile_money"), sale.sale.id);
    if (bSyncsFirst)
        cleanRun(*m_secondSync);
    cleanRun(service());
    if (!bSyncsFirst)
        cleanRun(*m_secondSync);
    // B is never seen again.
    for (int round = 0; round < 2; ++round)
        cleanRun(service());
    JoinedComputer third = joinComputer(QStringLiteral("Caisse 3"));
    for (int round = 0; round < 3; ++round) {
        cleanRun(service());
        cleanRun(*third.engine);
    }

    for (AppDatabase* database : { m_database.get(), third.database.get() }) {
        SCOPED_TRACE(database == m_database.get() ? "on A" : "on the computer that joined");
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sale_returns WHERE deleted_at IS NULL")), 1);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT id = ? FROM sale_returns WHERE deleted_at IS NULL"), { onA.id }), 1);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE direction = 'out' AND deleted_at IS NULL")), 1)
            << "one refund";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT paid_amount FROM sales WHERE id = ?"), { sale.sale.id }), 500);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_product.id }), 50000)
            << "the unit is back once";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM stock_movements WHERE product_id = ?"),
                          { m_product.id }),
                  50000);
        EXPECT_EQ(openConflictCount(*database), 0) << "nothing left to settle";
    }
    EXPECT_EQ(service().pendingCount(), 0);
    EXPECT_EQ(third.engine->pendingCount(), 0);
    expectEveryTableAlike(*m_database, *third.database);
}

INSTANTIATE_TEST_SUITE_P(EitherSendsFirst, ReturnMakerGoneTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return std::string(info.param ? "BSendsFirst" : "ASendsFirst"); });

TEST_F(SharedTotalsTest, AUnitReturnedOnBothComputersIsRefundedOnceAndRestockedOnce)
{
    returnOnBoth("mobile_money", false);
}

// A customer's return taken back gives back the points it took: the customer earned 5 points on
// the sale and lost them once, for the return that stands.
TEST_F(SharedTotalsTest, ATakenBackReturnGivesBackThePointsItTook)
{
    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } })
        LoyaltyService(*database).saveSettings(*session, { .enabled = true });
    const Customer customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Mme Ngo") });
    const CheckoutResult sale = SalesService(*m_database).checkout(
        m_a, saleOf(m_product, 5000, { { .paymentMethodId = methodOf(*m_database, "mobile_money"), .amount = 5000 } }, customer.id));
    converge();
    ASSERT_EQ(LoyaltyService(*m_second).balance(customer.id), 5);

    const QString line = sale.items.front().id;
    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } })
        ReturnService(*database).createReturn(*session, { { .saleItemId = line, .quantity = 1000 } }, QStringLiteral("Abîmé"),
                                              methodOf(*database, "mobile_money"), sale.sale.id);
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() })
        EXPECT_EQ(LoyaltyService(*database).balance(customer.id), 0) << "the points of one return taken once";
    expectAlike(QStringLiteral("loyalty_transactions"));
}

TEST_F(SharedTotalsTest, ACashRefundTakenBackStaysOutOfTheDrawerUntilSettled)
{
    const CashSession onA = CashService(*m_database).open(m_a, 0);
    const CashSession onB = CashService(*m_second).open(m_b, 0);
    converge();
    returnOnBoth("cash", true);
    // 500 taken on A, paid back at both counters, each from its own drawer: together they really
    // hold 500 less than they took.
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->cashSessions().findById(onA.id)->expectedBalance, 0);
        EXPECT_EQ(database->cashSessions().findById(onB.id)->expectedBalance, -500);
    }
}

// The same unit handed back on A and on B apart, then every pull answered in pages of a few
// changes, one computer's pull maybe cut after some of them: a return's refund, its lines and its
// stock come in pages apart from the return, or in a run after it. Whatever the pages held, the
// return with the smaller id stands, the other is taken back once (its refund, its restock), and
// the computers end alike, with the notice on the computer that made the yielding return only.
// The customer earned points on the sale and loses them once.
namespace {

struct ReturnInPages {
    const char* name;
    bool aStands;  // A's return was made first (the smaller id)
    int pageSize;  // changes in every page pulled
    int cutAfter;  // the first pull of the computer that holds the standing return stops after this many pages (0: not cut)
};

const ReturnInPages returnsInPages[] = {
    { "AStands_PagesOf1", true, 1, 0 },           { "AStands_PagesOf2", true, 2, 0 },
    { "AStands_PagesOf3", true, 3, 0 },           { "AStands_PagesOf1_CutAfter2", true, 1, 2 },
    { "AStands_PagesOf3_CutAfter1", true, 3, 1 }, { "BStands_PagesOf1", false, 1, 0 },
    { "BStands_PagesOf2", false, 2, 0 },          { "BStands_PagesOf3", false, 3, 0 },
    { "BStands_PagesOf1_CutAfter2", false, 1, 2 }, { "BStands_PagesOf1_CutAfter3", false, 1, 3 },
    { "BStands_PagesOf3_CutAfter1", false, 3, 1 },
};

} // namespace

class ReturnInPagesTest : public SharedTotalsTest, public testing::WithParamInterface<ReturnInPages>
{
protected:
    void SetUp() override
    {
        SharedTotalsTest::SetUp();
        for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } })
            LoyaltyService(*database).saveSettings(*session, { .enabled = true });
        m_customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Mme Ngo") }).id;
        m_sale = SalesService(*m_database).checkout(
            m_a, saleOf(m_product, 5000, { { .paymentMethodId = methodOf(*m_database, "mobile_money"), .amount = 5000 } },
                        m_customer));
        converge();
        m_line = m_sale.items.front().id;
        const auto handBack = [&](AppDatabase& database, const AppSession& session) {
            const SaleReturn made = ReturnService(database).createReturn(session, { { .saleItemId = m_line, .quantity = 1000 } },
                                                                         QStringLiteral("Abîmé"), methodOf(database, "mobile_money"),
                                                                         m_sale.sale.id);
            QThread::msleep(2);
            return made.id;
        };
        const bool aStands = GetParam().aStands;
        m_standing = aStands ? handBack(*m_database, m_a) : handBack(*m_second, m_b);
        m_yielding = aStands ? handBack(*m_second, m_b) : handBack(*m_database, m_a);
        ASSERT_LT(m_standing, m_yielding);
    }

    SyncService& holder() { return GetParam().aStands ? service() : *m_secondSync; }
    SyncService& maker() { return GetParam().aStands ? *m_secondSync : service(); }
    AppDatabase& holderDatabase() { return GetParam().aStands ? *m_database : *m_second; }

    // From now on every pull is answered in pages of the shape's size; the holder's next pull, when
    // the shape cuts it, stops after its first pages.
    void pullInPages()
    {
        const ReturnInPages& shape = GetParam();
        if (shape.cutAfter > 0) {
            m_server->planAnswer(QStringLiteral("pull"), { .times = shape.cutAfter, .limit = shape.pageSize });
            m_server->planAnswer(QStringLiteral("pull"), { .status = 503, .body = QStringLiteral("{}") });
            EXPECT_THROW(holder().syncNow(), BusinessException) << "the pull is cut";
        }
        m_server->planAnswer(QStringLiteral("pull"), { .times = 100000, .limit = GetParam().pageSize });
    }

    // One return stands, the one with the smaller id: both lines held, one refund, the unit back once.
    void expectOneReturnStands(AppDatabase& database)
    {
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sale_return_items WHERE sale_item_id = ?"), { m_line }), 2)
            << "both returns' lines are held";
        EXPECT_EQ(database.connection().selectValue(QStringLiteral("SELECT group_concat(id) FROM sale_returns WHERE deleted_at IS NULL")),
                  m_standing)
            << "the return with the smaller id stands, alone";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE direction = 'out' AND deleted_at IS NULL")), 1)
            << "one refund";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT paid_amount FROM sales WHERE id = ?"), { m_sale.sale.id }), 5000);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_product.id }), 50000)
            << "the unit is back once";
        EXPECT_EQ(LoyaltyService(database).balance(m_customer), 0) << "the points of one return taken once";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM stock_movements "
                                                   "WHERE reference_type = 'sale_return'")),
                  1000);
    }

    QString m_customer;
    CheckoutResult m_sale;
    QString m_line;
    QString m_standing;
    QString m_yielding;
};

TEST_P(ReturnInPagesTest, TheReturnThatYieldsIsTakenBackOnceWhateverThePagesHeld)
{
    cleanRun(maker());
    pullInPages();
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        SCOPED_TRACE(database == m_database.get() ? "on A" : "on B");
        expectOneReturnStands(*database);
        const std::vector<SyncConflict> open = database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
        ASSERT_EQ(open.size(), database == &holderDatabase() ? 0u : 1u)
            << (open.empty() ? std::string() : open.front().localPayload.toStdString());
        if (open.empty())
            continue;
        EXPECT_EQ(open.front().entityId, m_yielding);
        EXPECT_TRUE(open.front().localPayload.contains(QStringLiteral("repris : le même article a déjà été retourné")))
            << open.front().localPayload.toStdString();
        SyncLists::markSeen(*database, open.front().id, {}, QDateTime::currentDateTimeUtc());
    }
    converge();
    EXPECT_EQ(openConflictCount(*m_database) + openConflictCount(*m_second), 0);
    expectEveryTableAlike();
}

// The computer that made the yielding return sends it once and is never seen again: the one that
// holds the standing return takes it back alone, whatever its pages held, and a computer that
// joins afterwards, in pages too, ends alike with it.
TEST_P(ReturnInPagesTest, TheComputerThatRemainsTakesItBackAloneWhateverThePagesHeld)
{
    cleanRun(maker());
    pullInPages();
    for (int round = 0; round < 2; ++round)
        cleanRun(holder());
    expectOneReturnStands(holderDatabase());
    EXPECT_EQ(openConflictCount(holderDatabase()), 0) << "nothing to settle";

    JoinedComputer third = joinComputer(QStringLiteral("Caisse 3"));
    for (int round = 0; round < 3; ++round) {
        cleanRun(holder());
        cleanRun(*third.engine);
    }
    expectOneReturnStands(*third.database);
    EXPECT_EQ(openConflictCount(*third.database), 0);
    EXPECT_EQ(holder().pendingCount(), 0);
    EXPECT_EQ(third.engine->pendingCount(), 0);
    expectEveryTableAlike(holderDatabase(), *third.database);
}

INSTANTIATE_TEST_SUITE_P(Pages, ReturnInPagesTest, testing::ValuesIn(returnsInPages),
                         [](const testing::TestParamInfo<ReturnInPages>& info) { return std::string(info.param.name); });
