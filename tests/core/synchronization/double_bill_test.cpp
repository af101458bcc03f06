// One table's lines billed on two computers apart: each computer made a sale of the same lines.
// The bill with the smaller id stands everywhere; the other is taken back by every computer that
// holds both, each of which tells the person so, in one notice of one id. All end with one sale per bill,
// the stock out once, quiet within three runs whichever computer made the bill that stands, and
// whether or not the computer that made the yielding bill comes back. A line only the yielding
// bill held is billed again from its order, open again.

#include "two_computers_fixture.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/restaurant_tables.h"

#include <QThread>

class DoubleBillTest : public LinkedComputersTest
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_product = productOnA(QStringLiteral("Poulet braisé"), 3000, 1000, 10000);
        m_drink = productOnA(QStringLiteral("Jus de bissap"), 1000, 300, 10000);
        m_dessert = productOnA(QStringLiteral("Beignets"), 500, 100, 10000);
    }

    void billOnBoth(const char* method, bool affectsCash, bool secondFirst = false);

    // Table 7's order of two dishes and a drink, with `dessert` a dessert too, known on both.
    QString orderOnBoth(bool dessert = false);
    QString lineOf(const QString& order, const Product& product)
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT id FROM restaurant_order_items WHERE order_id = ? AND product_id = ?"),
                         { order, product.id })
            .toString();
    }
    // One round after three moves nothing: neither computer sends or receives a row.
    void expectQuiet()
    {
        for (SyncService* engine : { &service(), m_secondSync.get() }) {
            const SyncResult result = cleanRun(*engine);
            EXPECT_EQ(result.sent + result.received, 0) << "still moving after three runs";
        }
    }

    Product m_product;
    Product m_drink;
    Product m_dessert;
};

QString DoubleBillTest::orderOnBoth(bool dessert)
{
    const RestaurantTable table = RestaurantService(*m_database).createTable(m_a, QStringLiteral("7"), 4, std::nullopt);
    const RestaurantOrder order = RestaurantService(*m_database).openOrder(m_a, 2, table.id);
    RestaurantService(*m_database).addItem(m_a, order.id, m_product.id);
    RestaurantService(*m_database).addItem(m_a, order.id, m_product.id);
    RestaurantService(*m_database).addItem(m_a, order.id, m_drink.id);
    if (dessert)
        RestaurantService(*m_database).addItem(m_a, order.id, m_dessert.id);
    converge();
    return order.id;
}

// Both computers bill the whole order of one table by `method` while apart, A first unless
// `secondFirst`.
void DoubleBillTest::billOnBoth(const char* method, bool affectsCash, bool secondFirst)
{
    const RestaurantOrder order = *m_database->restaurantOrders().findById(orderOnBoth());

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
    converge(3);
    expectQuiet();

    const QString standing = std::min(onA.sale.id, onB->sale.id);
    QStringList noticeIds;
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

        // Every computer that took the bill back tells it, in French, until « Vu ».
        const std::vector<SyncConflict> notices = database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
        ASSERT_EQ(notices.size(), 1u);
        noticeIds.append(notices.front().id);
        EXPECT_EQ(notices.front().entityType, QStringLiteral("sale"));
        EXPECT_NE(notices.front().entityId, standing);
        const QString text = notices.front().localPayload;
        EXPECT_TRUE(text.contains(QStringLiteral("ont déjà été encaissées sur un autre poste"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("les espèces reçues restent dans la caisse")), affectsCash) << text.toStdString();
        EXPECT_TRUE(ConflictResolver(*database).diff(notices.front()).empty()) << "nothing to choose, only to see";
        SyncLists::markSeen(*database, notices.front().id, {}, QDateTime::currentDateTimeUtc());
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    EXPECT_EQ(noticeIds.value(0), noticeIds.value(1)) << "one notice, the same on both";
    converge();
    expectEveryTableAlike();
    EXPECT_EQ(openConflictCount(*m_database) + openConflictCount(*m_second), 0) << "seen once, not told again";
}

TEST_F(DoubleBillTest, ATableBilledOnBothComputersEndsWithOneSaleAndTheStockOutOnce)
{
    billOnBoth("mobile_money", false);
}

// Billed on B first: A, the first to synchronise, takes its own bill back.
TEST_F(DoubleBillTest, ACashBillTakenBackKeepsItsMoneyInTheDrawerUntilSettled)
{
    const CashSession onA = CashService(*m_database).open(m_a, 0);
    const CashSession onB = CashService(*m_second).open(m_b, 0);
    converge();
    billOnBoth("cash", true, /*secondFirst=*/true);
    // 7000 taken at each counter: each drawer really holds its own until the person settles.
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->cashSessions().findById(onA.id)->expectedBalance, 7000);
        EXPECT_EQ(database->cashSessions().findById(onB.id)->expectedBalance, 7000);
    }
}

// Each computer bills its own choice of the order's lines while apart: one all three lines (two
// dishes, a drink, a dessert), the other the dishes and the drink; A first unless `bFirst`. The
// computers then synchronise A first, or B first with `bSyncsFirst`.
struct Choice {
    const char* name;
    bool aBillsAll;    // else B does
    bool bFirst;       // B's bill made first: its id is the smaller, it stands
    bool bSyncsFirst;
};

void PrintTo(const Choice& choice, std::ostream* out)
{
    *out << choice.name;
}

class DoubleBillChoiceTest : public DoubleBillTest, public testing::WithParamInterface<Choice>
{
};

TEST_P(DoubleBillChoiceTest, ALineTheStandingBillLacksIsBilledAgainFromItsOrder)
{
    const Choice choice = GetParam();
    const QString order = orderOnBoth(/*dessert=*/true);
    const QString dishes = lineOf(order, m_product);
    const QString drink = lineOf(order, m_drink);
    const QString dessert = lineOf(order, m_dessert);
    const QSet<QString> all { dishes, drink, dessert };
    const QSet<QString> two { dishes, drink };

    const auto billOn = [&](AppDatabase& database, const AppSession& session, const QSet<QString>& lines) {
        return RestaurantService(database).bill(
            session, order, lines,
            { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = lines.contains(dessert) ? 7500 : 7000 } });
    };
    const QSet<QString>& onA = choice.aBillsAll ? all : two;
    const QSet<QString>& onB = choice.aBillsAll ? two : all;
    std::optional<CheckoutResult> billB;
    if (choice.bFirst)
        billB = billOn(*m_second, m_b, onB);
    const CheckoutResult billA = billOn(*m_database, m_a, onA);
    if (!choice.bFirst)
        billB = billOn(*m_second, m_b, onB);
    converge(3, choice.bSyncsFirst);
    expectQuiet();

    const bool aStands = billA.sale.id < billB->sale.id;
    ASSERT_EQ(aStands, !choice.bFirst);
    const QString standing = aStands ? billA.sale.id : billB->sale.id;
    const bool dessertLeft = !(aStands ? onA : onB).contains(dessert);
    AppDatabase& owner = aStands ? *m_second : *m_database;
    const AppSession& ownerSession = aStands ? m_b : m_a;
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        SCOPED_TRACE(database == &owner ? "the computer whose bill yields" : "the computer whose bill stands");
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE deleted_at IS NULL")), 1);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items WHERE sale_id = ?"), { standing }),
                  dessertLeft ? 2 : 3);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT sale_id IS NULL FROM restaurant_order_items WHERE id = ?"), { dessert }),
                  dessertLeft ? 1 : 0);
        // The dessert is billable at the till while its order is open; an order with nothing left closes.
        EXPECT_EQ(database->restaurantOrders().findById(order)->status, dessertLeft ? QStringLiteral("open") : QStringLiteral("billed"));
        EXPECT_EQ(database->restaurantOrders().findById(order)->closedAt.has_value(), !dessertLeft);
        EXPECT_EQ(database->restaurantOrders().findById(order)->saleId, std::optional<QString>(standing));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_dessert.id }),
                  dessertLeft ? 10000 : 9000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM payments WHERE direction = 'in' "
                                                    "AND deleted_at IS NULL")),
                  dessertLeft ? 7000 : 7500);

        const std::vector<SyncConflict> notices = database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
        ASSERT_EQ(notices.size(), 1u);
        const QString text = notices.front().localPayload;
        EXPECT_TRUE(text.contains(QStringLiteral("ont déjà été encaissées sur un autre poste"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("de nouveau à encaisser sur la commande « %1 » : Beignets.")
                                    .arg(database->restaurantOrders().findById(order)->orderNumber)),
                  dessertLeft)
            << text.toStdString();
        SyncLists::markSeen(*database, notices.front().id, {}, QDateTime::currentDateTimeUtc());
    }

    if (dessertLeft) {
        // The person who read the notice bills the dessert again at the till.
        const CheckoutResult again = RestaurantService(owner).bill(
            ownerSession, order, std::nullopt, { { .paymentMethodId = methodOf(owner, "mobile_money"), .amount = 500 } });
        EXPECT_EQ(again.sale.totalAmount, 500);
        converge(3, choice.bSyncsFirst);
        expectQuiet();
    } else {
        converge();
    }
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        // One sale that stands per line, each of its lines held by one order line.
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items l LEFT JOIN sales s ON s.id = "
                                                    "l.sale_id WHERE s.id IS NULL OR s.deleted_at IS NOT NULL")),
                  0);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sale_items i JOIN sales s ON s.id = i.sale_id "
                                                    "WHERE s.deleted_at IS NULL")),
                  3);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sale_items i JOIN sales s ON s.id = i.sale_id WHERE "
                                                    "s.deleted_at IS NULL AND (SELECT COUNT(*) FROM restaurant_order_items l "
                                                    "WHERE l.sale_item_id = i.id) <> 1")),
                  0);
        EXPECT_EQ(database->restaurantOrders().findById(order)->status, QStringLiteral("billed"));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_dessert.id }), 9000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_product.id }), 8000);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectEveryTableAlike();
}

INSTANTIATE_TEST_SUITE_P(
    EitherComputerFirst, DoubleBillChoiceTest,
    testing::Values(Choice { "AllOnAStandsOverTwoOnB", true, false, false }, Choice { "TwoOnBStandOverAllOnA", true, true, false },
                    Choice { "TwoOnAStandOverAllOnB", false, false, false }, Choice { "AllOnBStandsOverTwoOnA", false, true, false },
                    Choice { "AllOnAStandsOverTwoOnB_BSyncsFirst", true, false, true },
                    Choice { "TwoOnBStandOverAllOnA_BSyncsFirst", true, true, true },
                    Choice { "TwoOnAStandOverAllOnB_BSyncsFirst", false, false, true },
                    Choice { "AllOnBStandsOverTwoOnA_BSyncsFirst", false, true, true }),
    [](const testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

// The table was served again before the computers met: its new order is open on the computer
// whose bill yields, and the dessert only that bill held joins it, to be billed with it.
TEST_F(DoubleBillTest, ALineLeftToBillJoinsTheOpenOrderOfItsTable)
{
    const QString order = orderOnBoth(/*dessert=*/true);
    const QString dessert = lineOf(order, m_dessert);
    const QString tableId = m_database->restaurantOrders().findById(order)->tableId.value();
    const CheckoutResult onB = RestaurantService(*m_second).bill(
        m_b, order, QSet<QString> { lineOf(order, m_product), lineOf(order, m_drink) },
        { { .paymentMethodId = methodOf(*m_second, "mobile_money"), .amount = 7000 } });
    RestaurantService(*m_database)
        .bill(m_a, order, std::nullopt, { { .paymentMethodId = methodOf(*m_database, "mobile_money"), .amount = 7500 } });
    const RestaurantOrder next = RestaurantService(*m_database).openOrder(m_a, 2, tableId);
    RestaurantService(*m_database).addItem(m_a, next.id, m_drink.id);
    converge(3);
    expectQuiet();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->restaurantOrders().findById(order)->status, QStringLiteral("billed"));
        EXPECT_EQ(database->restaurantOrders().findById(order)->saleId, std::optional<QString>(onB.sale.id));
        EXPECT_EQ(database->restaurantOrders().findById(next.id)->status, QStringLiteral("open"));
        const std::optional<RestaurantOrderItem> line = database->restaurantOrderItems().findById(dessert);
        EXPECT_EQ(line->orderId, next.id);
        EXPECT_FALSE(line->saleId.has_value());
    }
    // Told on both, each naming the open order the dessert joined.
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const std::vector<SyncConflict> notices = database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices.front().localPayload.contains(
            QStringLiteral("de nouveau à encaisser sur la commande « %1 » : Beignets.").arg(next.orderNumber)))
            << notices.front().localPayload.toStdString();
        SyncLists::markSeen(*database, notices.front().id, {}, QDateTime::currentDateTimeUtc());
    }

    const CheckoutResult again = RestaurantService(*m_database)
                                     .bill(m_a, next.id, std::nullopt,
                                           { { .paymentMethodId = methodOf(*m_database, "mobile_money"), .amount = 1500 } });
    EXPECT_EQ(again.sale.totalAmount, 1500);
    converge(3);
    expectQuiet();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->restaurantOrders().findById(next.id)->status, QStringLiteral("billed"));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_dessert.id }), 9000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM payments WHERE direction = 'in' "
                                                    "AND deleted_at IS NULL")),
                  8500);
    }
    expectEveryTableAlike();
}

// The table billed on A and on B while apart; B synchronises once, before or after A, and is
// not seen again (a broken till); a third computer joins afterwards. Whichever bill stands, the
// computers that remain hold one live sale and the stock out once, alike row for row, each with
// the one notice of the bill taken back (one id on every computer). With `yieldingHoldsMore`,
// the yielding bill also billed a dessert the standing bill lacks: every computer opens its order
// again for the dessert, the notice names it, and its stock stays in; with `billedAgain`, A bills
// the dessert again, still without B. When B comes back at last, it takes back what is left of
// its own bill once, sees the same notice, and all three hold the same rows with nothing left
// open but that notice, its own settling of the dessert, sent on its return, giving way to A's
// new bill of it.
struct Absent {
    const char* name;
    bool bBillsFirst;  // B's bill has the smaller id: it stands
    bool bSyncsFirst;
    bool yieldingHoldsMore = false;
    bool billedAgain = false;  // the dessert billed again on A while B is away
};

void PrintTo(const Absent& absent, std::ostream* out)
{
    *out << absent.name;
}

class BillMakerAbsentTest : public DoubleBillTest, public testing::WithParamInterface<Absent>
{
};

TEST_P(BillMakerAbsentTest, TheComputersThatRemainHoldOneSaleAndTheStockOutOnce)
{
    const Absent absent = GetParam();
    const QString order = orderOnBoth(/*dessert=*/absent.yieldingHoldsMore);
    const QString dessert = absent.yieldingHoldsMore ? lineOf(order, m_dessert) : QString();
    const QSet<QString> two { lineOf(order, m_product), lineOf(order, m_drink) };
    // The bill made second yields: with `yieldingHoldsMore` it bills the dessert too.
    const auto billOn = [&](AppDatabase& database, const AppSession& session, bool second) {
        const bool all = second && absent.yieldingHoldsMore;
        return RestaurantService(database).bill(
            session, order, all ? std::nullopt : std::optional<QSet<QString>>(two),
            { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = all ? 7500 : 7000 } });
    };
    std::optional<CheckoutResult> onB;
    if (absent.bBillsFirst)
        onB = billOn(*m_second, m_b, false);
    QThread::msleep(2);
    const CheckoutResult onA = billOn(*m_database, m_a, absent.bBillsFirst);
    QThread::msleep(2);
    if (!absent.bBillsFirst)
        onB = billOn(*m_second, m_b, true);
    const QString standing = std::min(onA.sale.id, onB->sale.id);
    const QString yielding = std::max(onA.sale.id, onB->sale.id);
    ASSERT_EQ(standing == onB->sale.id, absent.bBillsFirst);

    if (absent.bSyncsFirst)
        cleanRun(*m_secondSync);
    cleanRun(service());
    if (!absent.bSyncsFirst)
        cleanRun(*m_secondSync);
    // B is not seen again for a while; C joins.
    cleanRun(service());
    JoinedComputer third = joinComputer(QStringLiteral("Caisse 3"));
    for (int round = 0; round < 3; ++round) {
        cleanRun(service());
        cleanRun(*third.engine);
    }

    const QString orderNumber = m_database->restaurantOrders().findById(order)->orderNumber;
    // The dessert billed again on A once its order is open again there: its own sale.
    QString again;
    const auto expectOneBill = [&](AppDatabase& database) {
        EXPECT_EQ(database.connection()
                      .selectValue(QStringLiteral("SELECT group_concat(id, ' ') FROM (SELECT id FROM sales WHERE deleted_at IS NULL "
                                                  "ORDER BY id)"))
                      .toString(),
                  again.isEmpty() ? standing : standing + u' ' + again)
            << "one live sale per line, the one with the smaller id";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE direction = 'in' AND deleted_at IS NULL")),
                  again.isEmpty() ? 1 : 2);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_product.id }), 8000)
            << "the dishes leave stock once";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_drink.id }), 9000);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM stock_movements WHERE product_id = ?"),
                          { m_product.id }),
                  8000);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_dessert.id }),
                  again.isEmpty() ? 10000 : 9000)
            << "the dessert billed by the yielding bill alone comes back, and leaves once billed again";
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items WHERE order_id = ? AND id <> ? "
                                                   "AND sale_id IS NOT ?"),
                          { order, dessert, standing }),
                  0)
            << "every line the standing bill holds names it";
        EXPECT_EQ(database.restaurantOrders().findById(order)->saleId, std::optional<QString>(again.isEmpty() ? standing : again))
            << "the order names its last bill";
        if (!absent.yieldingHoldsMore) {
            EXPECT_EQ(database.restaurantOrders().findById(order)->status, QStringLiteral("billed"));
            return;
        }
        // The dessert is to bill again, on its order open again, until it is.
        const std::optional<RestaurantOrderItem> line = database.restaurantOrderItems().findById(dessert);
        EXPECT_EQ(line->saleId.value_or(QString()), again);
        EXPECT_EQ(line->saleItemId.has_value(), !again.isEmpty());
        EXPECT_EQ(line->orderId, order);
        EXPECT_EQ(database.restaurantOrders().findById(order)->status, again.isEmpty() ? QStringLiteral("open") : QStringLiteral("billed"));
        EXPECT_EQ(database.restaurantOrders().findById(order)->closedAt.has_value(), !again.isEmpty());
    };
    // The notice of the yielding bill taken back: one row of one id on every computer, closed by « Vu ».
    QString noticeId;
    const auto seeNotice = [&](AppDatabase& database, bool toldBeforeBilledAgain) {
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_id = ?"), { yielding }), 1)
            << "told once";
        const std::vector<SyncConflict> open = database.syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
        ASSERT_EQ(open.size(), 1u);
        if (noticeId.isEmpty())
            noticeId = open.front().id;
        EXPECT_EQ(open.front().id, noticeId);
        EXPECT_EQ(open.front().entityType, QStringLiteral("sale"));
        EXPECT_EQ(open.front().entityId, yielding);
        const QString text = open.front().localPayload;
        EXPECT_TRUE(text.contains(QStringLiteral("ont déjà été encaissées sur un autre poste"))) << text.toStdString();
        // The dessert named while it is to bill: a computer told once it was billed again does not name it.
        EXPECT_EQ(text.contains(QStringLiteral("de nouveau à encaisser sur la commande « %1 » : Beignets.").arg(orderNumber)),
                  absent.yieldingHoldsMore && toldBeforeBilledAgain)
            << text.toStdString();
        SyncLists::markSeen(database, open.front().id, {}, QDateTime::currentDateTimeUtc());
    };
    for (AppDatabase* database : { m_database.get(), third.database.get() }) {
        SCOPED_TRACE(database == m_database.get() ? "on A" : "on the computer that joined");
        expectOneBill(*database);
        seeNotice(*database, true);
    }
    EXPECT_EQ(service().pendingCount(), 0);
    EXPECT_EQ(third.engine->pendingCount(), 0);
    expectEveryTableAlike(*m_database, *third.database);

    if (absent.billedAgain) {
        // Still without B, the person who read the notice bills the dessert again on A.
        again = RestaurantService(*m_database)
                    .bill(m_a, order, std::nullopt, { { .paymentMethodId = methodOf(*m_database, "mobile_money"), .amount = 500 } })
                    .sale.id;
        for (int round = 0; round < 3; ++round) {
            cleanRun(service());
            cleanRun(*third.engine);
        }
        SCOPED_TRACE("the dessert billed again");
        for (AppDatabase* database : { m_database.get(), third.database.get() }) {
            expectOneBill(*database);
            EXPECT_EQ(openConflictCount(*database), 0);
        }
        expectEveryTableAlike(*m_database, *third.database);
    }

    // B comes back.
    for (int round = 0; round < 3; ++round) {
        cleanRun(*m_secondSync);
        cleanRun(service());
        cleanRun(*third.engine);
    }
    SCOPED_TRACE("once B came back");
    expectOneBill(*m_second);
    // B took back when it first held both bills: before leaving when it synchronised after A.
    seeNotice(*m_second, !absent.billedAgain || !absent.bSyncsFirst);
    for (AppDatabase* database : { m_database.get(), third.database.get() }) {
        expectOneBill(*database);
        EXPECT_EQ(openConflictCount(*database), 0);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_id = ?"), { yielding }), 1);
    }
    EXPECT_EQ(m_secondSync->pendingCount(), 0);
    expectEveryTableAlike(*m_database, *m_second);
    expectEveryTableAlike(*m_database, *third.database);
}

INSTANTIATE_TEST_SUITE_P(
    EitherBillEitherFirst, BillMakerAbsentTest,
    testing::Values(Absent { "AStands_ASyncsFirst", false, false }, Absent { "AStands_BSyncsFirst", false, true },
                    Absent { "BStands_ASyncsFirst", true, false }, Absent { "BStands_BSyncsFirst", true, true },
                    Absent { "AStands_ASyncsFirst_YieldingHoldsMore", false, false, true },
                    Absent { "AStands_BSyncsFirst_YieldingHoldsMore", false, true, true },
                    Absent { "BStands_ASyncsFirst_YieldingHoldsMore", true, false, true },
                    Absent { "BStands_BSyncsFirst_YieldingHoldsMore", true, true, true },
                    Absent { "AStands_ASyncsFirst_DessertBilledAgain", false, false, true, true },
                    Absent { "AStands_BSyncsFirst_DessertBilledAgain", false, true, true, true },
                    Absent { "BStands_ASyncsFirst_DessertBilledAgain", true, false, true, true },
                    Absent { "BStands_BSyncsFirst_DessertBilledAgain", true, true, true, true }),
    [](const testing::TestParamInfo<Absent>& info) { return std::string(info.param.name); });
