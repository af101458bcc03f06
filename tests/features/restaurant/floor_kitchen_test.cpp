// Dining tables, the floor with its sums and booking window, the kitchen tickets and stations,
// and the bar categories.

#include "restaurant_test.h"

#include "core/database/watched_query.h"

namespace {

// Drives the restaurant service against a test database and checks what the waiters' floor, the
// kitchen screens and the bar settings show afterwards. Most tests change data through the
// service, then read it back through the watched queries, which the helpers build anew at each
// call so that no result goes stale. Refusals are checked twice: by their exact French message,
// and often by comparing a snapshot of the database taken before with one taken after. States the
// service would not produce by itself, such as a charged line or an order of another
// establishment, are written straight into the tables. Times derive from a fixed clock that some
// tests move forward.
class FloorKitchenTest : public RestaurantTest
{
protected:
    std::vector<FloorTable> floor()
    {
        std::unique_ptr<WatchedQuery> query(m_service->watchFloor(m_shop, nullptr));
        return m_service->floorOf(m_shop, *query);
    }

    // The watched query does not depend on the station; the split between kitchen and bar is made
    // by kitchenOf when the rows are read.
    std::vector<KitchenTicketView> kitchen(KitchenStation station)
    {
        std::unique_ptr<WatchedQuery> query(m_service->watchKitchen(m_shop, nullptr));
        return m_service->kitchenOf(m_shop, station, *query);
    }

    // Inserts through the table rather than the service, so a booking can lie in the past or start
    // in any status. Returns the new id, to tell this booking from the others.
    QString addBooking(const QString& tableId, const QDateTime& at, const QString& status = QStringLiteral("booked"))
    {
        RestaurantReservationsCompanion values =
            RestaurantReservationsCompanion::insert(newId(), m_shop, QStringLiteral("Mme Ngo"), at, m_session.user.id);
        values.tableId = tableId;
        values.status = status;
        return m_database->restaurantReservations().insertReturning(values).id;
    }
};

TEST_F(FloorKitchenTest, TablesAreNumberedOnceWhateverTheCase)
{
    // The number is stored trimmed, and a zone made of spaces becomes no zone at all rather than
    // an empty text.
    const RestaurantTable fourth = m_service->createTable(m_session, QStringLiteral("  T4 "), 6, QStringLiteral("   "));
    EXPECT_EQ(fourth.tableNumber, QStringLiteral("T4"));
    EXPECT_EQ(fourth.zone, std::nullopt);
    EXPECT_EQ(fourth.sortOrder, 3);  // the inactive table counts
    EXPECT_EQ(fourth.status, QStringLiteral("active"));

    // One snapshot serves all the cases: each refusal must leave the database as it was, or the
    // cases after it would fail too.
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
    // Numbers are compared without regard to case, and the message quotes what was typed: "t3"
    // collides with T3 even though that table is inactive. A rename is held to the same rule as a
    // creation.
    const std::vector<Case> cases {
        { "blank number", [&] { m_service->createTable(m_session, QStringLiteral("  "), 4, std::nullopt); },
          QStringLiteral("Le numéro de table est obligatoire.") },
        { "no capacity", [&] { m_service->createTable(m_session, QStringLiteral("T9"), 0, std::nullopt); },
          QStringLiteral("La capacité doit être positive.") },
        { "inactive twin", [&] { m_service->createTable(m_session, QStringLiteral("t3"), 4, std::nullopt); },
          QStringLiteral("La table « t3 » existe déjà.") },
        { "rename onto another", [&] { m_service->updateTable(m_session, m_t1, QStringLiteral("t2"), 4, std::nullopt); },
          QStringLiteral("La table « t2 » existe déjà.") },
        { "without right", [&] { m_service->createTable(withRights({ QStringLiteral("restaurant.create") }), QStringLiteral("T9"), 4, std::nullopt); },
          QStringLiteral("Action non autorisée (restaurant.update).") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf(c.action), c.message);
        EXPECT_EQ(snapshot(), before);
    }

    // The new number differs from the table's own only in case, so the duplicate check has to
    // leave out the row being updated. The rename keeps the table's place in the order.
    const RestaurantTable renamed = m_service->updateTable(m_session, m_t1, QStringLiteral("t1"), 2, QStringLiteral(" Bar "));
    EXPECT_EQ(renamed.tableNumber, QStringLiteral("t1"));
    EXPECT_EQ(renamed.zone, std::optional<QString>(QStringLiteral("Bar")));
    EXPECT_EQ(renamed.sortOrder, 0);
}

TEST_F(FloorKitchenTest, ATableWithAnOpenOrderStaysInService)
{
    const RestaurantOrder order = m_service->openOrder(m_session, 2, m_t1);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->setTableActive(m_session, m_t1, false); }),
              QStringLiteral("Cette table a une commande en cours."));
    EXPECT_EQ(snapshot(), before);
    // Once its order is cancelled the table is free, and the same call that was refused goes
    // through.
    m_service->cancelOrder(m_session, order.id, QStringLiteral("Erreur"));
    m_service->setTableActive(m_session, m_t1, false);
    m_service->setTableActive(m_session, m_t3, true);
    std::vector<QString> numbers;
    // The list holds active tables only: T1 has just left it and T3 has joined it.
    for (const RestaurantTable& table : m_service->tables(m_shop))
        numbers.push_back(table.tableNumber);
    EXPECT_EQ(numbers, (std::vector<QString> { QStringLiteral("T2"), QStringLiteral("T3") }));
    // One row for disabling T1 and one for enabling T3; the refused attempt logged nothing.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action IN ('enable', 'disable')")), 2);
}

TEST_F(FloorKitchenTest, TheFloorSumsWhatIsLeftToBillAndToSend)
{
    const QString odd = addProduct(QStringLiteral("Vin au verre"), 333);
    const RestaurantOrder order = m_service->openOrder(m_session, 2, m_t1);
    const RestaurantOrderItem wine = m_service->addItem(m_session, order.id, odd);
    // Quantities are held in thousandths, so 1500 is one and a half glasses: 333 × 1500 / 1000 =
    // 499.5.
    m_service->setPendingQuantity(m_session, wine.id, 1500);  // 499,5 rounds to 500
    const RestaurantOrderItem steak = m_service->addItem(m_session, order.id, m_steak);
    const RestaurantOrderItem soda = m_service->addItem(m_session, order.id, m_soda);
    m_service->sendToKitchen(m_session, order.id);
    // The wine is left out, so it stays sent: it counts in the total but in neither the pending
    // nor the ready count.
    m_service->markReady(m_session, { steak.id, soda.id });
    forceLine(soda.id, QStringLiteral("hotel_charge_id"), newId());  // settled: out of the total, still ready
    m_service->addItem(m_session, order.id, m_bread);                // pending
    const RestaurantOrderItem cancelled = m_service->addItem(m_session, order.id, m_juice);
    // Cancelled while still pending, the juice must drop out of both the total and the pending
    // count.
    m_service->cancelItem(m_session, cancelled.id, QString());

    const std::vector<FloorTable> tables = floor();
    ASSERT_EQ(tables.size(), 2u);  // T3 is inactive
    EXPECT_EQ(tables[0].table.id, m_t1);
    ASSERT_TRUE(tables[0].order.has_value());
    EXPECT_EQ(tables[0].order->id, order.id);
    // Wine, steak and bread. A pending line is already owed, while the charged soda and the
    // cancelled juice add nothing.
    EXPECT_EQ(tables[0].total, 500 + 5000 + 500);
    EXPECT_EQ(tables[0].pendingCount, 1);
    // Steak and soda: being charged to a room does not spare the waiter from carrying the soda to
    // the table.
    EXPECT_EQ(tables[0].readyCount, 2);
    EXPECT_EQ(tables[1].table.id, m_t2);
    EXPECT_EQ(tables[1].order, std::nullopt);
    EXPECT_EQ(tables[1].total, 0);
    EXPECT_EQ(tables[1].pendingCount, 0);
    EXPECT_EQ(tables[1].readyCount, 0);
}

TEST_F(FloorKitchenTest, TheNextBookingLiesFromAnHourAgoToMidnight)
{
    struct Case {
        const char* name;
        QDateTime at;
        bool shown;
    };
    // The lower bound is included and the upper one is not: exactly one hour ago still shows,
    // midnight of the next day does not. Midnight is that of local time, and the cases expect the
    // fixed clock to stand at least an hour before it. The UTC case checks that bookings are
    // compared as instants, not as written.
    const std::vector<Case> cases {
        { "59 minutes ago", m_now.addSecs(-59 * 60), true },
        { "an hour ago exactly", m_now.addSecs(-3600), true },
        { "61 minutes ago", m_now.addSecs(-61 * 60), false },
        { "tonight 23:59", QDateTime(m_now.date(), QTime(23, 59)), true },
        { "tomorrow 00:00", QDateTime(m_now.date().addDays(1), QTime(0, 0)), false },
        { "in an hour, written in UTC", m_now.addSecs(3600).toUTC(), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = addBooking(m_t2, c.at);
        const std::optional<RestaurantReservation> next = floor()[1].nextBooking;
        // The id is compared as well, so another booking showing on the table cannot pass for this
        // one.
        EXPECT_EQ(next.has_value() && next->id == id, c.shown);
        // Takes the booking out before the next case. Otherwise the one from an hour ago would
        // still be the earliest in the window and would hide the one at 23:59.
        m_database->customStatement(QStringLiteral("UPDATE restaurant_reservations SET status = 'cancelled' WHERE id = ?"), { id });
    }
    // The later booking is inserted first, so picking the earlier one has to come from the times
    // and not from the order of insertion.
    const QString later = addBooking(m_t1, m_now.addSecs(2 * 3600));
    const QString earlier = addBooking(m_t1, m_now.addSecs(-30 * 60));
    addBooking(m_t1, m_now.addSecs(3600), QStringLiteral("seated"));
    EXPECT_EQ(floor()[0].nextBooking->id, earlier);
    (void)later;
}

TEST_F(FloorKitchenTest, TakeawaysAreTheOpenOrdersWithoutTable)
{
    const RestaurantOrder first = m_service->openOrder(m_session, 1, std::nullopt);
    // Gives the second order a later opening time, so that the expected sequence is not left to a
    // tie.
    m_clock.fixAt(m_now.addSecs(60));
    const RestaurantOrder second = m_service->openOrder(m_session, 1, std::nullopt);
    // An order on a table and, below, a cancelled takeaway: neither may appear in the list.
    m_service->openOrder(m_session, 2, m_t1);
    const RestaurantOrder gone = m_service->openOrder(m_session, 1, std::nullopt);
    m_service->cancelOrder(m_session, gone.id, QStringLiteral("Erreur"));
    std::unique_ptr<WatchedQuery> query(m_service->watchTakeaways(m_shop, nullptr));
    std::vector<QString> ids;
    for (const RestaurantOrder& order : RestaurantService::takeawaysOf(*query))
        ids.push_back(order.id);
    EXPECT_EQ(ids, (std::vector<QString> { first.id, second.id }));
}

TEST_F(FloorKitchenTest, TicketsAreNumberedPerOrderAcrossAnEmptySend)
{
    const RestaurantOrder order = m_service->openOrder(m_session, 2, m_t1);
    // This order is sent first and takes its own ticket 1. With a counter shared by the whole
    // establishment, the first ticket of the other order would be 2.
    const RestaurantOrder other = m_service->openOrder(m_session, 2, m_t2);
    m_service->addItem(m_session, other.id, m_soda);
    m_service->sendToKitchen(m_session, other.id);

    m_service->addItem(m_session, order.id, m_steak);
    const std::optional<RestaurantKitchenTicket> first = m_service->sendToKitchen(m_session, order.id);
    // Sending with nothing pending returns no ticket and writes nothing, so it uses up no number.
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(m_service->sendToKitchen(m_session, order.id), std::nullopt);
    EXPECT_EQ(snapshot(), before);
    // A pending line already charged to a room never goes out.
    const RestaurantOrderItem charged = m_service->addItem(m_session, order.id, m_bread);
    forceLine(charged.id, QStringLiteral("hotel_charge_id"), newId());
    EXPECT_EQ(m_service->sendToKitchen(m_session, order.id), std::nullopt);
    m_service->addItem(m_session, order.id, m_soda);
    const std::optional<RestaurantKitchenTicket> second = m_service->sendToKitchen(m_session, order.id);
    // Guards the dereferences below. The second ticket is number 2 although two empty sends came
    // between it and the first.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ticketNumber, 1);
    EXPECT_EQ(second->ticketNumber, 2);
    // The charged bread was still pending when the soda went out, and that send left it behind as
    // well.
    EXPECT_EQ(item(charged.id).preparationStatus, QStringLiteral("pending"));
}

TEST_F(FloorKitchenTest, ReadyAndServedMoveOnlyTheLinesInTheirStates)
{
    const RestaurantOrder order = m_service->openOrder(m_session, 2, m_t1);
    const RestaurantOrderItem sent = m_service->addItem(m_session, order.id, m_steak);
    m_service->sendToKitchen(m_session, order.id);
    const RestaurantOrderItem pending = m_service->addItem(m_session, order.id, m_soda);

    // Lines in the wrong state are skipped without an error: the pending soda stays as it is while
    // the steak sent with it becomes ready.
    m_service->markReady(m_session, { pending.id, sent.id });
    EXPECT_EQ(item(pending.id).preparationStatus, QStringLiteral("pending"));
    EXPECT_EQ(item(sent.id).preparationStatus, QStringLiteral("ready"));
    EXPECT_EQ(item(sent.id).readyAt, std::optional<QDateTime>(m_now));
    // Five minutes pass so that a second markReady would leave a trace if it rewrote the time.
    // readyAt must keep the first moment, even after the line is served.
    m_clock.fixAt(m_now.addSecs(300));
    m_service->markReady(m_session, { sent.id });
    m_service->markServed(m_session, { sent.id, pending.id });
    EXPECT_EQ(item(sent.id).preparationStatus, QStringLiteral("served"));
    EXPECT_EQ(item(sent.id).readyAt, std::optional<QDateTime>(m_now));
    EXPECT_EQ(item(pending.id).preparationStatus, QStringLiteral("pending"));

    // A line of another establishment counts as unknown and the whole call is undone.
    const RestaurantOrderItem another = m_service->addItem(m_session, m_service->openOrder(m_session, 1, std::nullopt).id, m_soda);
    m_service->sendToKitchen(m_session, another.orderId);
    const QString foreignShop = seedEstablishment();
    // The order was opened and sent normally, then moved to the other establishment by SQL, so its
    // line exists and is sent but is out of this session's reach.
    m_database->customStatement(QStringLiteral("UPDATE restaurant_orders SET establishment_id = ? WHERE id = ?"),
                                { foreignShop, another.orderId });
    // A sent line that could be marked ready. It comes first in the list, so the refusal of the
    // second id must also undo any change already made to it.
    const RestaurantOrderItem mine = m_service->addItem(m_session, order.id, m_bread);
    m_service->sendToKitchen(m_session, order.id);
    const DatabaseSnapshot before = snapshot();
    // A line from elsewhere and an id that exists nowhere give the same message.
    for (const QString& unknown : { another.id, newId() }) {
        EXPECT_EQ(businessRefusalOf([&] { m_service->markReady(m_session, { mine.id, unknown }); }),
                  QStringLiteral("Ligne introuvable."));
        EXPECT_EQ(snapshot(), before);
    }
    // The line itself is valid here, so only the missing right can cause the refusal.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->markReady(withRights({ QStringLiteral("restaurant.create") }), { mine.id }); }),
              QStringLiteral("Action non autorisée (restaurant.validate)."));
}

// A ticket of a soda (bar), a steak (grill) and bread (no category), station by station.
TEST_F(FloorKitchenTest, StationsSplitTheTicketByBarCategory)
{
    const RestaurantOrder order = m_service->openOrder(m_session, 2, m_t1);
    const RestaurantOrderItem soda = m_service->addItem(m_session, order.id, m_soda);
    const RestaurantOrderItem steak = m_service->addItem(m_session, order.id, m_steak);
    const RestaurantOrderItem bread = m_service->addItem(m_session, order.id, m_bread);
    const RestaurantKitchenTicket ticket = *m_service->sendToKitchen(m_session, order.id);
    // A second ticket holding nothing but a soda: it must vanish from the kitchen screen as soon
    // as drinks belong to the bar.
    const RestaurantOrder barOnly = m_service->openOrder(m_session, 1, std::nullopt);
    m_service->addItem(m_session, barOnly.id, m_soda);
    m_service->sendToKitchen(m_session, barOnly.id);

    const auto ids = [](const std::vector<RestaurantOrderItem>& items) {
        std::vector<QString> result;
        for (const RestaurantOrderItem& item : items)
            result.push_back(item.id);
        return result;
    };
    struct Case {
        const char* name;
        QStringList bar;
        KitchenStation station;
        std::vector<QString> firstTicket;
        // Number of tickets on the station's screen; a ticket with no line for that station is
        // dropped from it.
        std::size_t tickets;
    };
    // With no bar category set, the kitchen gets everything and the bar nothing. Bread has no
    // category, so it always goes to the kitchen. With drinks at the bar, the first ticket splits
    // into steak and bread on one side and soda on the other.
    const std::vector<Case> cases {
        { "no bar, all", {}, KitchenStation::all, { soda.id, steak.id, bread.id }, 2 },
        { "no bar, kitchen", {}, KitchenStation::kitchen, { soda.id, steak.id, bread.id }, 2 },
        { "no bar, bar", {}, KitchenStation::bar, {}, 0 },
        { "drinks, all", { m_drinks }, KitchenStation::all, { soda.id, steak.id, bread.id }, 2 },
        { "drinks, kitchen", { m_drinks }, KitchenStation::kitchen, { steak.id, bread.id }, 1 },
        { "drinks, bar", { m_drinks }, KitchenStation::bar, { soda.id }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tickets were sent before this setting changes, yet they follow it: the split is made
        // on reading, not stored at sending.
        m_service->setBarCategories(m_session, c.bar);
        const std::vector<KitchenTicketView> views = kitchen(c.station);
        ASSERT_EQ(views.size(), c.tickets);
        // The bar screen is empty when no category is set, so there is no first view to look at.
        if (!c.firstTicket.empty()) {
            EXPECT_EQ(views[0].ticket.id, ticket.id);
            EXPECT_EQ(ids(views[0].items), c.firstTicket);
            EXPECT_EQ(views[0].label(), QStringLiteral("Table T1"));
        }
        // Asked for by id, a ticket comes back even when the station has no line on it, with an
        // empty list, whereas the screen leaves it out.
        const KitchenTicketView single = m_service->kitchenTicket(ticket.id, c.station);
        EXPECT_EQ(ids(single.items), c.firstTicket);
        EXPECT_EQ(single.sentBy, std::optional<QString>(QStringLiteral("Awa Diallo")));
    }

    // Served lines leave the screens; a reprint still carries a line cancelled after sending.
    m_service->markServed(m_session, { steak.id });
    // The steak was never marked ready, so markServed also takes a line straight from the sent
    // state. The bread is cancelled after sending, and both leave the screen.
    m_service->cancelItem(m_session, bread.id, QStringLiteral("Rupture"));
    EXPECT_EQ(ids(kitchen(KitchenStation::all)[0].items), (std::vector<QString> { soda.id }));
    EXPECT_EQ(ids(m_service->kitchenTicket(ticket.id, KitchenStation::all).items),
              (std::vector<QString> { soda.id, steak.id, bread.id }));
    // Without a table the label falls back on the order number, padded to six digits. This order
    // was opened second, after the one on T1, so both kinds share one numbering.
    EXPECT_EQ(kitchen(KitchenStation::all)[1].label(), QStringLiteral("À emporter n° 000002"));
}

TEST_F(FloorKitchenTest, BarCategoriesReadBackAsDistinctTrimmedIds)
{
    // Written by hand to hold what a careless value may contain: split at the commas it gives " a
    // ", " ", "b" and "a", which after trimming, dropping the blank and merging the twins leaves a
    // and b.
    m_database->customStatement(QStringLiteral("INSERT INTO app_settings (key, establishment_id, value, updated_at) "
                                               "VALUES ('restaurant_bar_categories', ?, ' a , ,b,a', '2026-06-19T20:00:00')"),
                                { m_shop });
    EXPECT_EQ(m_service->barCategories(m_shop), (QSet<QString> { QStringLiteral("a"), QStringLiteral("b") }));
    m_service->setBarCategories(m_session, { QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("b") });
    // Reads the stored text itself, since barCategories would merge duplicates anyway and hide one
    // that had been saved.
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT value FROM app_settings WHERE key = 'restaurant_bar_categories' "
                                              "AND establishment_id = ?"), { m_shop })
                  .toString(),
              QStringLiteral("b,c"));
    m_service->setBarCategories(m_session, {});
    EXPECT_TRUE(m_service->barCategories(m_shop).isEmpty());
    // One row per save, the emptying included.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'bar_categories'")), 2);
    // The right to change the restaurant is not enough: bar categories fall under the settings.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->setBarCategories(withRights({ QStringLiteral("restaurant.update") }), {}); }),
              QStringLiteral("Action non autorisée (settings.update)."));
}

TEST_F(FloorKitchenTest, ElapsedLabels)
{
    // Pairs on each side of the limits. Less than a minute, or a start later than now, reads as
    // just now. Units are cut, not rounded: 3599 s stays at 59 min, and 9000 s is 2 h with 1800 s
    // left, hence 30. Minutes after an hour take two digits.
    const struct {
        qint64 seconds;
        const char* label;
    } cases[] = { { -5, "à l'instant" }, { 59, "à l'instant" }, { 60, "1 min" }, { 3599, "59 min" },
                  { 3600, "1 h 00" },   { 9000, "2 h 30" } };
    for (const auto& c : cases)
        EXPECT_EQ(elapsedLabel(m_now, m_now.addSecs(c.seconds)), QString::fromUtf8(c.label)) << c.seconds;
}

} // namespace
