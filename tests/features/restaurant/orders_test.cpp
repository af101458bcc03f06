// Orders and their lines: the merge rule, line changes and cancellation by state and right,
// transfers, the cancellation of an order, the watched order and every refusal leaving the
// database as it was.

#include "restaurant_test.h"

#include "support/wait.h"

#include "core/database/watched_query.h"


namespace {

// Calls the service directly, with no page involved, and reads the rows back to check the effect
// of each call. Refusals are compared by their exact sentence, and a snapshot of the database
// taken before the call must equal one taken after it. States that are awkward to reach through
// the service, such as a line charged to a room or a billed order, are written straight into the
// tables. Table-driven tests give each row its own take-away order, because a table accepts only
// one open order at a time.
class OrdersTest : public RestaurantTest
{
protected:
    // Can be called once per test unless T1 is freed in between, since a second open order there
    // is refused.
    RestaurantOrder openT1(int covers = 2) { return m_service->openOrder(m_session, covers, m_t1); }
};

TEST_F(OrdersTest, OpeningNumbersTheOrderAndAuditsIt)
{
    // The spaces around a note are removed, and a note made of spaces only is stored as none.
    const RestaurantOrder first = m_service->openOrder(m_session, 3, m_t1, QStringLiteral("  Anniversaire  "));
    const RestaurantOrder takeaway = m_service->openOrder(m_session, 1, std::nullopt, QStringLiteral("   "));
    EXPECT_EQ(first.orderNumber, QStringLiteral("CMD-2026-P01-000001"));
    // The numbering is shared: the take-away order takes the number right after the one at the
    // table.
    EXPECT_EQ(takeaway.orderNumber, QStringLiteral("CMD-2026-P01-000002"));
    EXPECT_EQ(first.status, QStringLiteral("open"));
    EXPECT_EQ(first.covers, 3);
    EXPECT_EQ(first.notes, std::optional<QString>(QStringLiteral("Anniversaire")));
    EXPECT_EQ(takeaway.notes, std::nullopt);
    EXPECT_EQ(takeaway.tableId, std::nullopt);
    EXPECT_EQ(first.userId, m_session.user.id);
    // One audit entry and one entry in the sync queue for each of the two openings.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'open' AND entity_type = 'restaurant_order'")), 2);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'restaurant_order'")), 2);
}

// Each row adds products in turn to a fresh order and names the lines expected after it.
TEST_F(OrdersTest, AddingMergesOnlyPendingLinesOfTheSameProductAndNote)
{
    // One product added to the order. With sendBefore set, the pending lines go to the kitchen
    // first, so the addition can no longer join them.
    struct Step {
        QString product;
        std::optional<QString> note;
        bool sendBefore = false;
    };
    // A line as it must read after the last step: the quantity in thousandths, the price for one
    // unit.
    struct Expected {
        QString product;
        qint64 quantity;
        std::optional<QString> note;
        qint64 unitPrice;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Expected> lines;
    };
    // Two additions merge only if product and note agree and the first is still pending. Two
    // steaks "saignant" give one line of 2000, while "saignant" then "à point" gives two of 1000.
    // A note of spaces equals no note, and the juice is taken at its promotional price of 1200.
    const std::vector<Case> cases {
        { "same product, same note", { { m_steak, QStringLiteral("saignant") }, { m_steak, QStringLiteral("saignant") } },
          { { m_steak, 2000, QStringLiteral("saignant"), 5000 } } },
        { "other note", { { m_steak, QStringLiteral("saignant") }, { m_steak, QStringLiteral("à point") } },
          { { m_steak, 1000, QStringLiteral("saignant"), 5000 }, { m_steak, 1000, QStringLiteral("à point"), 5000 } } },
        { "blank note merges with none", { { m_soda, std::nullopt }, { m_soda, QStringLiteral("   ") } },
          { { m_soda, 2000, std::nullopt, 1000 } } },
        { "after a send", { { m_soda, std::nullopt }, { m_soda, std::nullopt, true } },
          { { m_soda, 1000, std::nullopt, 1000 }, { m_soda, 1000, std::nullopt, 1000 } } },
        { "promotional price", { { m_juice, std::nullopt } }, { { m_juice, 1000, std::nullopt, 1200 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh order for each row, so no line of an earlier row can absorb an addition.
        const RestaurantOrder order = m_service->openOrder(m_session, 1, std::nullopt);
        for (const Step& step : c.steps) {
            if (step.sendBefore)
                m_service->sendToKitchen(m_session, order.id);
            m_service->addItem(m_session, order.id, step.product, step.note);
        }
        const OrderDetail read = detail(order.id);
        // Stops the test when the number of lines differs, because the loop below indexes both
        // lists by the same position.
        ASSERT_EQ(read.items.size(), c.lines.size());
        // Lines are compared by position, so the order in which they were added is checked too.
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(read.items[i].productId, c.lines[i].product);
            EXPECT_EQ(read.items[i].quantity, c.lines[i].quantity);
            EXPECT_EQ(read.items[i].kitchenNote, c.lines[i].note);
            EXPECT_EQ(read.items[i].unitPrice, c.lines[i].unitPrice);
        }
    }
}

TEST_F(OrdersTest, ALaterPriceChangeLeavesTheLineAsTaken)
{
    const RestaurantOrder order = openT1();
    const RestaurantOrderItem line = m_service->addItem(m_session, order.id, m_steak);
    // The rate is in basis points: 1925 is 19.25 %.
    EXPECT_EQ(line.taxRateBp, 1925);
    EXPECT_EQ(line.productNameSnapshot, QStringLiteral("Steak frites"));
    // The price and the name change in the products table only. The line keeps the values copied
    // when it was taken.
    m_database->customStatement(QStringLiteral("UPDATE products SET sale_price = 6500, name = 'Steak' WHERE id = ?"), { m_steak });
    // The price plays no part in the merge: the addition joins the existing line, and both units
    // stay at 5000 although the product now costs 6500.
    const RestaurantOrderItem grown = m_service->addItem(m_session, order.id, m_steak);
    EXPECT_EQ(grown.id, line.id);
    EXPECT_EQ(grown.quantity, 2000);
    EXPECT_EQ(grown.unitPrice, 5000);
    EXPECT_EQ(grown.productNameSnapshot, QStringLiteral("Steak frites"));
}

TEST_F(OrdersTest, PendingQuantityChangesAndZeroCancelsWithoutAudit)
{
    const RestaurantOrder order = openT1();
    const RestaurantOrderItem line = m_service->addItem(m_session, order.id, m_steak);
    // Quantities are in thousandths, so two and a half units are accepted.
    m_service->setPendingQuantity(m_session, line.id, 2500);
    EXPECT_EQ(item(line.id).quantity, 2500);
    // Zero does not delete the row: the line stays readable with the cancelled state.
    m_service->setPendingQuantity(m_session, line.id, 0);
    EXPECT_EQ(item(line.id).preparationStatus, QStringLiteral("cancelled"));
    // A pending line has not reached the kitchen, so dropping it needs no reason and leaves no
    // entry in the audit log.
    EXPECT_EQ(item(line.id).cancelReason, std::nullopt);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'cancel_item'")), 0);
}

// A line in each state, cancelled with or without the cancel right and a reason.
TEST_F(OrdersTest, CancellingALineByStateAndRight)
{
    // May take orders but lacks the cancel right, which makes the difference once a line has been
    // sent.
    const AppSession waiter = withRights({ QStringLiteral("restaurant.create") });
    struct Case {
        const char* name;
        QString state;  // the state the line is brought to
        bool canCancel;
        QString reason;
        QString message;  // "" when accepted
        QString after;
        bool audited;
    };
    // A pending line can be dropped without the right and without a reason. From "sent" onwards
    // both are needed, and the cancellation is audited. Cancelling a line already cancelled is
    // accepted but does nothing.
    const std::vector<Case> cases {
        { "pending, waiter, no reason", QStringLiteral("pending"), false, QString(), QString(), QStringLiteral("cancelled"), false },
        { "sent, waiter", QStringLiteral("sent"), false, QStringLiteral("Erreur"),
          QStringLiteral("Action non autorisée (restaurant.cancel)."), QStringLiteral("sent"), false },
        { "sent, blank reason", QStringLiteral("sent"), true, QStringLiteral("   "),
          QStringLiteral("Le motif d'annulation est obligatoire."), QStringLiteral("sent"), false },
        { "ready, reason", QStringLiteral("ready"), true, QStringLiteral(" Plat tombé "), QString(), QStringLiteral("cancelled"), true },
        { "served, reason", QStringLiteral("served"), true, QStringLiteral("Client parti"), QString(), QStringLiteral("cancelled"), true },
        { "already cancelled", QStringLiteral("cancelled"), true, QStringLiteral("Encore"), QString(), QStringLiteral("cancelled"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RestaurantOrder order = m_service->openOrder(m_session, 1, std::nullopt);
        const RestaurantOrderItem line = m_service->addItem(m_session, order.id, m_steak);
        // A new line is already pending. The other states are written directly, so each row tests
        // the cancellation alone and not the way to that state.
        if (c.state != QStringLiteral("pending"))
            forceLine(line.id, QStringLiteral("preparation_status"), c.state);
        // Counted anew for each row, because the entries of earlier rows stay in the log.
        const int audits = count(QStringLiteral("audit_logs"), QStringLiteral("action = 'cancel_item'"));
        const DatabaseSnapshot before = snapshot();
        // The helper gives the sentence of the refusal, or an empty text when the call is
        // accepted.
        const QString refusal =
            businessRefusalOf([&] { m_service->cancelItem(c.canCancel ? m_session : waiter, line.id, c.reason); });
        EXPECT_EQ(refusal, c.message);
        // Nothing may be written on a refusal, nor when the line was cancelled already, although
        // that call is accepted.
        if (!c.message.isEmpty() || c.state == QStringLiteral("cancelled")) {
            EXPECT_EQ(snapshot(), before);
        }
        EXPECT_EQ(item(line.id).preparationStatus, c.after);
        EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'cancel_item'")), audits + (c.audited ? 1 : 0));
        // The reason is stored without its outer spaces: " Plat tombé " becomes "Plat tombé".
        if (c.audited) {
            EXPECT_EQ(item(line.id).cancelReason, std::optional<QString>(c.reason.trimmed()));
        }
    }
}

TEST_F(OrdersTest, ALineSettledMeanwhileIsRefusedWithTheServiceSentence)
{
    const RestaurantOrder order = openT1();
    const RestaurantOrderItem line = m_service->addItem(m_session, order.id, m_steak);
    m_service->sendToKitchen(m_session, order.id);
    // Another screen charged it to a room after this one read it.
    forceLine(line.id, QStringLiteral("hotel_charge_id"), newId());
    // Taken after the charge was forced in, so the comparison covers the refused call alone.
    const DatabaseSnapshot before = snapshot();
    // The session holds the cancel right and a reason is given, so only the charge can explain
    // this refusal.
    EXPECT_EQ(businessRefusalOf([&] { m_service->cancelItem(m_session, line.id, QStringLiteral("Erreur")); }),
              QStringLiteral("Ligne déjà encaissée."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OrdersTest, TransfersMoveTheOrderAndSamePlacesWriteNothing)
{
    const RestaurantOrder atTable = openT1();
    const RestaurantOrder takeaway = m_service->openOrder(m_session, 1, std::nullopt);
    // Moving an order to the table it already has, or a take-away to no table, is accepted and
    // must not write even an audit entry.
    const DatabaseSnapshot before = snapshot();
    m_service->transfer(m_session, atTable.id, m_t1);
    m_service->transfer(m_session, takeaway.id, std::nullopt);
    EXPECT_EQ(snapshot(), before);

    m_service->transfer(m_session, atTable.id, m_t2);
    EXPECT_EQ(order(atTable.id).tableId, std::optional<QString>(m_t2));
    // No table as the destination turns the order into a take-away and frees T2.
    m_service->transfer(m_session, atTable.id, std::nullopt);
    EXPECT_EQ(order(atTable.id).tableId, std::nullopt);
    // Only the two real moves are audited; the two calls to the same place above are not counted.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'transfer'")), 2);
    // T1 is free again.
    m_service->openOrder(m_session, 2, m_t1);
}

TEST_F(OrdersTest, CancellingTheOrderCancelsItsLinesAndKeepsTheirOwnReasons)
{
    const RestaurantOrder opened = openT1();
    const RestaurantOrderItem steak = m_service->addItem(m_session, opened.id, m_steak);
    const RestaurantOrderItem soda = m_service->addItem(m_session, opened.id, m_soda);
    m_service->sendToKitchen(m_session, opened.id);
    // Cancelled before the order, with its own reason, which the cancellation of the whole order
    // must not overwrite.
    m_service->cancelItem(m_session, soda.id, QStringLiteral("Rupture"));
    m_service->cancelOrder(m_session, opened.id, QStringLiteral(" Client parti "));
    const RestaurantOrder closed = order(opened.id);
    EXPECT_EQ(closed.status, QStringLiteral("cancelled"));
    // The exact time can be compared because the service reads the test's clock.
    EXPECT_EQ(closed.closedAt, std::optional<QDateTime>(m_now));
    EXPECT_EQ(closed.cancelReason, std::optional<QString>(QStringLiteral("Client parti")));
    // A line still active takes the order's reason, without its outer spaces.
    EXPECT_EQ(item(steak.id).cancelReason, std::optional<QString>(QStringLiteral("Client parti")));
    EXPECT_EQ(item(soda.id).cancelReason, std::optional<QString>(QStringLiteral("Rupture")));
    // T1 is free again.
    m_service->openOrder(m_session, 2, m_t1);
}

TEST_F(OrdersTest, EveryRefusalLeavesTheDatabaseAsItWas)
{
    const QString foreignShop = seedEstablishment();
    const QString foreignTable = addTable(QStringLiteral("X1"), std::nullopt);
    // The table is created in the shop of the session and then moved to the other one, so its
    // establishment is the only thing that makes it unavailable.
    m_database->customStatement(QStringLiteral("UPDATE restaurant_tables SET establishment_id = ? WHERE id = ?"),
                                { foreignShop, foreignTable });
    const QString inactiveProduct = addProduct(QStringLiteral("Ancien plat"), 100);
    m_database->customStatement(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = ?"), { inactiveProduct });

    // Needed only for the open order it leaves on T2, which makes the transfer to that table fail.
    const RestaurantOrder occupied = m_service->openOrder(m_session, 2, m_t2);
    const RestaurantOrder open = openT1();
    // This line goes to the kitchen along with the soda below. The negative quantity case uses it
    // and expects the sentence about the quantity, so the amount is checked before the state of
    // the line.
    const RestaurantOrderItem pending = m_service->addItem(m_session, open.id, m_steak);
    const RestaurantOrderItem sent = m_service->addItem(m_session, open.id, m_soda);
    m_service->sendToKitchen(m_session, open.id);
    // The first steak has been sent, so this one opens a new pending line beside it.
    m_service->addItem(m_session, open.id, m_steak);
    const RestaurantOrder billedOrder = m_service->openOrder(m_session, 1, std::nullopt);
    m_service->addItem(m_session, billedOrder.id, m_bread);
    // The status is set directly, so the order counts as closed without a sale being recorded.
    m_database->customStatement(QStringLiteral("UPDATE restaurant_orders SET status = 'billed' WHERE id = ?"), { billedOrder.id });
    const RestaurantOrder partly = m_service->openOrder(m_session, 1, std::nullopt);
    const RestaurantOrderItem charged = m_service->addItem(m_session, partly.id, m_bread);
    // Charged but never sent. Its quantity is locked all the same, with the sentence used for sent
    // lines, and the order can no longer be cancelled as a whole.
    forceLine(charged.id, QStringLiteral("hotel_charge_id"), newId());
    const AppSession waiter = withRights({ QStringLiteral("restaurant.create") });
    const AppSession reader = withRights({ QStringLiteral("restaurant.view") });

    // The call is kept as a function, so it runs in the loop below, after the snapshot, and not
    // while the table is being built.
    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
    const std::vector<Case> cases {
        { "no right", [&] { m_service->openOrder(reader, 2, m_t1); }, QStringLiteral("Action non autorisée (restaurant.create).") },
        { "no covers", [&] { m_service->openOrder(m_session, 0, std::nullopt); }, QStringLiteral("Le nombre de couverts doit être positif.") },
        { "inactive table", [&] { m_service->openOrder(m_session, 2, m_t3); }, QStringLiteral("Table indisponible.") },
        { "foreign table", [&] { m_service->openOrder(m_session, 2, foreignTable); }, QStringLiteral("Table indisponible.") },
        { "busy table", [&] { m_service->openOrder(m_session, 2, m_t1); }, QStringLiteral("La table T1 a déjà une commande en cours.") },
        { "unknown order", [&] { m_service->addItem(m_session, newId(), m_steak); }, QStringLiteral("Commande introuvable.") },
        { "closed order", [&] { m_service->addItem(m_session, billedOrder.id, m_steak); }, QStringLiteral("Cette commande n'est plus ouverte.") },
        { "inactive product", [&] { m_service->addItem(m_session, open.id, inactiveProduct); }, QStringLiteral("Produit indisponible.") },
        { "unknown line", [&] { m_service->setPendingQuantity(m_session, newId(), 1000); }, QStringLiteral("Ligne introuvable.") },
        { "negative quantity", [&] { m_service->setPendingQuantity(m_session, pending.id, -1); }, QStringLiteral("Quantité invalide.") },
        { "sent line quantity", [&] { m_service->setPendingQuantity(m_session, sent.id, 2000); },
          QStringLiteral("Ligne déjà envoyée en cuisine : annulez-la plutôt que de la modifier.") },
        { "charged line quantity", [&] { m_service->setPendingQuantity(m_session, charged.id, 2000); },
          QStringLiteral("Ligne déjà envoyée en cuisine : annulez-la plutôt que de la modifier.") },
        { "covers zero", [&] { m_service->setCovers(m_session, open.id, 0); }, QStringLiteral("Le nombre de couverts doit être positif.") },
        { "transfer to busy", [&] { m_service->transfer(m_session, open.id, m_t2); }, QStringLiteral("La table T2 est occupée.") },
        { "transfer to inactive", [&] { m_service->transfer(m_session, open.id, m_t3); }, QStringLiteral("Table indisponible.") },
        { "cancel order without right", [&] { m_service->cancelOrder(waiter, open.id, QStringLiteral("x")); },
          QStringLiteral("Action non autorisée (restaurant.cancel).") },
        { "cancel order blank reason", [&] { m_service->cancelOrder(m_session, open.id, QStringLiteral(" ")); },
          QStringLiteral("Le motif d'annulation est obligatoire.") },
        { "cancel order partly settled", [&] { m_service->cancelOrder(m_session, partly.id, QStringLiteral("x")); },
          QStringLiteral("Une partie de la commande est déjà encaissée.") },
    };
    (void)occupied;
    // One snapshot for all the rows, taken once the whole set-up is written. A refusal that wrote
    // something would also show in the rows after it.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf(c.action), c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(OrdersTest, TheWatchedOrderFollowsEveryChangeWithItsFigures)
{
    const RestaurantOrder opened = openT1();
    // Created without a parent, so the unique_ptr is its sole owner and deletes it at the end of
    // the test.
    std::unique_ptr<WatchedQuery> watched(m_service->watchOrder(opened.id, nullptr));
    // The query runs again when one of these tables changes. The kitchen tickets are among them,
    // so a send is followed as well.
    EXPECT_EQ(watched->tables(), (QSet<QString> { QStringLiteral("restaurant_orders"), QStringLiteral("restaurant_order_items"),
                                                  QStringLiteral("restaurant_kitchen_tickets") }));
    // Noted before the additions, so the runs they cause can be told from those that came earlier.
    const int runs = watched->runs();
    const RestaurantOrderItem steak = m_service->addItem(m_session, opened.id, m_steak);
    const RestaurantOrderItem soda = m_service->addItem(m_session, opened.id, m_soda);
    m_service->addItem(m_session, opened.id, m_bread);
    // Only more runs are expected, not three, because changes close together may be answered by a
    // single run.
    EXPECT_TRUE(waitUntil([&] { return watched->runs() > runs; }));

    // The charge makes the steak count as settled, although no sale exists.
    forceLine(steak.id, QStringLiteral("hotel_charge_id"), newId());
    // The soda is still pending, so an empty reason is accepted.
    m_service->cancelItem(m_session, soda.id, QString());
    const OrderDetail read = detail(opened.id);
    EXPECT_EQ(read.label(), QStringLiteral("Table T1"));
    EXPECT_EQ(read.waiterName, QStringLiteral("Awa Diallo"));
    EXPECT_EQ(read.items.size(), 3u);
    // The steak is settled and the soda cancelled, so only the bread can still be billed: 500 due
    // and 5000 already billed. The soda's 1000 appears in neither figure.
    ASSERT_EQ(read.billable().size(), 1u);
    EXPECT_EQ(read.dueAmount(), 500);
    EXPECT_EQ(read.billedAmount(), 5000);

    // An unknown order reads as no value and is not refused, unlike the calls that change an
    // order.
    EXPECT_EQ(m_service->orderDetail(newId()), std::nullopt);
    // Without this, the database would reject the unknown user written just below.
    m_database->customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
    m_database->customStatement(QStringLiteral("UPDATE restaurant_orders SET user_id = 'gone', table_id = NULL WHERE id = ?"),
                                { opened.id });
    // An order whose user cannot be found stays readable, with a dash in place of the name.
    EXPECT_EQ(detail(opened.id).waiterName, QStringLiteral("—"));
    EXPECT_EQ(detail(opened.id).label(), QStringLiteral("À emporter"));
}

} // namespace
