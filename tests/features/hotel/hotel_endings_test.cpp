// The endings of a reservation: the check-out billed as one sale with the deposits as
// prepayments and the surplus paid back, the nights it bills, the charges' sale lines, the
// products it creates, a dish's ingredients; the cancellation that refunds and the no-show that
// keeps; and every refusal leaving the database as it was.

#include "hotel_stay_test.h"

#include "features/inventory/data/inventory_service.h"
#include "features/restaurant/data/restaurant_service.h"

#include <ctime>

namespace {

// Adds two raw table readers to the stay fixture. The tests act through the hotel service and then
// read the stored rows back, so they check what was written as well as what the call returned.
class HotelEndingsTest : public HotelStayTest
{
protected:
    // Ordered by rowid, the order of insertion, because the tests read the order of the links as
    // the order in which the deposits were consumed. Without it SQLite promises no order.
    std::vector<SalePayment> linksOf(const QString& saleId)
    {
        return m_database->salePayments().select(QStringLiteral("sale_id = ?"), { saleId }, QStringLiteral("rowid"));
    }

    // Reads the newest audit row of one action, so a test has to call it before it makes another
    // audited call of the same action.
    QString auditValues(const QString& action, const char* column = "new_values")
    {
        // The column name goes into the SQL text because a bound parameter can only stand for a
        // value. The action is bound as usual.
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT %1 FROM audit_logs WHERE action = ? ORDER BY rowid DESC LIMIT 1")
                             .arg(QLatin1String(column)),
                         { action })
            .toString();
    }
};

TEST_F(HotelEndingsTest, TwoDepositsPrepayTheBillOldestFirstAndTheSurplusGoesBackInCash)
{
    // The till starts empty, so the cash expected at the end comes from this test alone: 20000
    // taken as the second deposit less 10000 paid back leaves 10000.
    openCash(0);
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    // The deposits add up to 50000 against two nights at 20000. The card deposit is the older and
    // is used whole; the cash one covers the remaining 10000, and its other 10000 goes back by its
    // own method, which is why the till is involved.
    const HotelDeposit first = m_hotel->addDeposit(m_session, id, 30000, m_cardMethod, QString());
    const HotelDeposit second = m_hotel->addDeposit(m_session, id, 20000, m_cashMethod, QString());
    setToday(QStringLiteral("2026-06-12"));
    // setToday leaves the clock at 09:30, and the departure is stored with that time, not just the
    // day.
    const QDateTime leaving = QDateTime(QDate(2026, 6, 12), QTime(9, 30));

    // No payment is passed: the deposits alone have to bring the balance to zero.
    const CheckoutResult result = m_hotel->checkOut(m_session, id, {});
    EXPECT_EQ(result.sale.totalAmount, 40000);
    EXPECT_EQ(result.sale.balanceDue, 0);
    EXPECT_EQ(result.sale.customerId, std::optional<QString>(m_customer));
    EXPECT_EQ(result.sale.notes, std::optional<QString>(QStringLiteral("Chambre 101 — séjour RES-2026-P01-000001")));
    // A link holds the part of the deposit used by this sale, not the deposit's amount: 30000 of
    // 30000, then 10000 of 20000, which together make the bill of 40000.
    const std::vector<SalePayment> links = linksOf(result.sale.id);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].paymentId, first.paymentId);
    EXPECT_EQ(links[0].amount, 30000);
    EXPECT_EQ(links[1].paymentId, second.paymentId);
    EXPECT_EQ(links[1].amount, 10000);

    const std::vector<HotelDeposit> deposits = depositsOf(id);
    EXPECT_EQ(deposits[0].status, HotelDepositStatus::applied);
    EXPECT_EQ(deposits[0].saleId, std::optional<QString>(result.sale.id));
    // Both deposits end as applied, even the one partly paid back. What tells them apart is the
    // refund payment, set only where a surplus was returned.
    EXPECT_EQ(deposits[0].refundPaymentId, std::nullopt);
    EXPECT_EQ(deposits[1].status, HotelDepositStatus::applied);
    // Asserted, not expected, because the next line dereferences the optional.
    ASSERT_TRUE(deposits[1].refundPaymentId);
    const Payment back = *m_database->payments().findById(*deposits[1].refundPaymentId);
    EXPECT_EQ(back.direction, QStringLiteral("out"));
    EXPECT_EQ(back.amount, 10000);
    EXPECT_EQ(back.paymentMethodId, m_cashMethod);
    EXPECT_EQ(back.transactionReference, std::optional<QString>(QStringLiteral("Trop-perçu arrhes RES-2026-P01-000001")));
    EXPECT_EQ(back.partyId, std::optional<QString>(m_customer));
    EXPECT_EQ(expectedCash(), 10000);
    // The surplus leaves the till as a single movement. It refers to the payment that brought the
    // deposit in, not to the refund payment, so the money going out can be traced to the money
    // that came in.
    const std::vector<CashTransaction> out =
        m_database->cashTransactions().select(QStringLiteral("transaction_type = 'out'"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].referenceType, QStringLiteral("hotel_refund"));
    EXPECT_EQ(out[0].referenceId, std::optional<QString>(second.paymentId));
    EXPECT_EQ(out[0].amount, 10000);

    // This is the only stay in the database, so the first row is the right one.
    const HotelStay stay = m_database->hotelStays().select().front();
    EXPECT_EQ(stay.status, HotelStayStatus::checkedOut);
    EXPECT_EQ(stay.actualCheckOut, std::optional<QDateTime>(leaving));
    EXPECT_EQ(stay.saleId, std::optional<QString>(result.sale.id));
    const HotelReservation closed = reservation(id);
    EXPECT_EQ(closed.status, HotelReservationStatus::checkedOut);
    EXPECT_EQ(closed.checkOut, QStringLiteral("2026-06-12"));
    EXPECT_EQ(closed.expectedAmount, 40000);
    // The departure also hands the room over to cleaning: it becomes dirty, not available.
    EXPECT_EQ(room(m_room101).status, HotelRoomStatus::dirty);
    // The audit's deposits figure is the 40000 used by the sale, not the 50000 the guest had paid.
    EXPECT_EQ(auditValues(QStringLiteral("check_out")),
              QStringLiteral(R"({"sale":"%1","nights":2,"total":40000,"deposits":40000,"balance_due":0})")
                  .arg(result.sale.invoiceNumber));
}

// The nights run from the arrival to the actual day of leaving, whatever was planned, with a
// minimum of one. Leaving on the day of arrival bills 1 × 20000, leaving two days early bills 2 ×
// 20000, and staying two days over bills 3 × 50000. The reservation's departure and expected
// amount are rewritten to match.
TEST_F(HotelEndingsTest, TheNightsBilledRunFromTheArrivalToTheDepartureDay)
{
    struct Case {
        QString room;
        QString plannedDeparture;
        QString leaving;
        QString departure;  // as rewritten
        qint64 total;
    };
    // All arrived on 2026-06-10.
    const Case cases[] = {
        { m_room101, QStringLiteral("2026-06-13"), QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"), 20000 },
        { m_room102, QStringLiteral("2026-06-14"), QStringLiteral("2026-06-12"), QStringLiteral("2026-06-12"), 40000 },
        { m_room201, QStringLiteral("2026-06-11"), QStringLiteral("2026-06-13"), QStringLiteral("2026-06-13"), 150000 },
    };
    // Every guest is checked in before the first departure because the clock is shared. The cases
    // are sorted by day of leaving, so it then only moves forward.
    std::vector<QString> ids;
    for (const Case& c : cases)
        ids.push_back(checkedIn(c.room, QStringLiteral("2026-06-10"), c.plannedDeparture));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        setToday(cases[i].leaving);
        // The card pays exactly the expected total. A non-cash payment above the bill is refused,
        // so one night too few would already fail in this call.
        const CheckoutResult result = m_hotel->checkOut(m_session, ids[i], { card(cases[i].total) });
        EXPECT_EQ(result.sale.totalAmount, cases[i].total) << i;
        EXPECT_EQ(reservation(ids[i]).checkOut, cases[i].departure) << i;
        EXPECT_EQ(reservation(ids[i]).expectedAmount, cases[i].total) << i;
    }
}

// From 09:30 on the 28th to 00:30 on the 30th only 38 hours pass, as the 29th lasts 23. Dividing
// elapsed time by 24 hours would give one night; the difference between the dates gives the two
// that are billed.
TEST_F(HotelEndingsTest, NightsAcrossAChangeOfHourCountByDateAlone)
{
    // Paris moves its clocks forward on 2026-03-29; the guest leaves half an hour after midnight.
    const bool zoneSet = qEnvironmentVariableIsSet("TZ");
    // qgetenv gives an empty array both for an unset variable and for an empty one, so the flag
    // above is what decides later between restoring the value and removing it.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Paris");
    // Changing the environment is not enough by itself: tzset makes the C library read the zone
    // again.
    tzset();
    setToday(QStringLiteral("2026-03-28"));
    const QString id = reserve(m_room101, QStringLiteral("2026-03-28"), QStringLiteral("2026-04-02"));
    m_hotel->checkIn(m_session, id);
    // Set through fixAt because setToday would give 09:30, and the case needs a departure shortly
    // after midnight.
    m_clock.fixAt(QDateTime(QDate(2026, 3, 30), QTime(0, 30)));
    const CheckoutResult result = m_hotel->checkOut(m_session, id, { card(40000) });
    EXPECT_EQ(result.sale.totalAmount, 40000);
    EXPECT_EQ(reservation(id).checkOut, QStringLiteral("2026-03-30"));
    // The zone belongs to the whole process, so it is put back for the tests that run after this
    // one.
    if (zoneSet)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    // Needed a second time so that the restored zone takes effect too.
    tzset();
}

// With nothing to bill, no part of the deposit can be linked to the sale, yet the deposit must
// still be closed: it is applied to the sale of 0 and its 5000 are refunded in full.
TEST_F(HotelEndingsTest, ABillOfNothingPaysTheWholeDepositBack)
{
    // The fixed plan at a rate of 0 makes the night free, while the departure still produces a
    // sale.
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"), HotelRatePlan::fixed, 0);
    // Paid by card, so the refund needs no open till; this test opens none.
    const HotelDeposit deposit = m_hotel->addDeposit(m_session, id, 5000, m_cardMethod, QString());
    const CheckoutResult result = m_hotel->checkOut(m_session, id, {});
    EXPECT_EQ(result.sale.totalAmount, 0);
    // A deposit that covers nothing gets no link at all, not a link of 0.
    EXPECT_TRUE(linksOf(result.sale.id).empty());
    const HotelDeposit applied = depositsOf(id).front();
    EXPECT_EQ(applied.status, HotelDepositStatus::applied);
    EXPECT_EQ(applied.saleId, std::optional<QString>(result.sale.id));
    ASSERT_TRUE(applied.refundPaymentId);
    EXPECT_EQ(m_database->payments().findById(*applied.refundPaymentId)->amount, deposit.amount);
}

// The sale's items come in a set order: nights, tourist tax, then the open charges. Each charge
// can therefore be tied to its own item by counting from the end, and a cancelled charge must not
// shift that count.
TEST_F(HotelEndingsTest, ChargesTakeTheLastSaleItemsAndTheHotelProductsAreCreatedOnce)
{
    // 300 per adult and night: two adults for two nights make the 1200 in the total below.
    m_hotel->setTouristTax(m_session, 300);
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"),
                                 HotelRatePlan::standard, std::nullopt, 2);
    const QDateTime morning(QDate(2026, 6, 10), QTime(9, 30));
    const HotelCharge sodas = m_hotel->addCharge(m_session, id, m_soda, 2000, 1000);
    // Each charge gets its own minute, so their order in time is certain.
    m_clock.fixAt(morning.addSecs(60));
    const HotelCharge dropped = m_hotel->addCharge(m_session, id, m_soda, 1000, 1000);
    // The cancelled soda stays in the table but is neither billed nor given a sale: its 1000 is
    // absent from the 46200 paid.
    m_hotel->cancelCharge(m_session, dropped.id, QStringLiteral("Erreur"));
    m_clock.fixAt(morning.addSecs(120));
    const HotelCharge laundry = m_hotel->addCharge(m_session, id, m_laundry, 1000, 3000);
    setToday(QStringLiteral("2026-06-12"));

    const CheckoutResult result = m_hotel->checkOut(m_session, id, { card(46200) });
    EXPECT_EQ(result.sale.totalAmount, 40000 + 1200 + 2000 + 3000);
    // Four items for two open charges: the charges take indexes 2 and 3. If the cancelled one were
    // counted, the laundry would be tied to the wrong item.
    ASSERT_EQ(result.items.size(), 4u);
    EXPECT_EQ(m_database->hotelCharges().findById(sodas.id)->saleItemId, std::optional<QString>(result.items[2].id));
    EXPECT_EQ(m_database->hotelCharges().findById(laundry.id)->saleItemId, std::optional<QString>(result.items[3].id));
    EXPECT_EQ(m_database->hotelCharges().findById(laundry.id)->saleId, std::optional<QString>(result.sale.id));
    EXPECT_EQ(m_database->hotelCharges().findById(dropped.id)->saleId, std::nullopt);

    // The check-out has just created this product, since none existed for the type. The
    // dereference relies on that.
    const Product night = *m_hotel->findProduct(m_shop, QStringLiteral("NUIT-DOUBLE"));
    EXPECT_EQ(night.name, QStringLiteral("Nuitée — Double"));
    EXPECT_EQ(night.description, std::optional<QString>(QStringLiteral("Hébergement (créé par le module Hôtel)")));
    EXPECT_EQ(night.productType, QStringLiteral("service"));
    EXPECT_FALSE(night.isStockable);
    // The product has no price of its own. The rate is set on the sale line, so one product serves
    // every rate of the room type.
    EXPECT_EQ(night.salePrice, 0);
    const Product tax = *m_hotel->findProduct(m_shop, QStringLiteral("TAXE-SEJOUR"));
    EXPECT_EQ(tax.name, QStringLiteral("Taxe de séjour"));
    EXPECT_EQ(tax.description, std::optional<QString>(QStringLiteral("Taxe de séjour (créée par le module Hôtel)")));
    EXPECT_EQ(result.items[0].productId, night.id);
    // The item's name snapshot carries the room and the dates, because the product itself is
    // shared by all rooms of the type.
    EXPECT_EQ(result.items[0].productNameSnapshot, QStringLiteral("Chambre 101 (Double) — du 10/06/2026 au 12/06/2026"));
    EXPECT_EQ(result.items[1].productId, tax.id);
    EXPECT_EQ(result.items[1].productNameSnapshot, QStringLiteral("Taxe de séjour — 2 adulte(s) × 2 nuit(s)"));

    // A second departure of the same room type finds them.
    const QString next = checkedIn(m_room102, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-13"));
    // One night at 20000 plus the tax of 300 for one adult.
    m_hotel->checkOut(m_session, next, { card(20300) });
    EXPECT_EQ(count(QStringLiteral("products"), QStringLiteral("sku IN ('NUIT-DOUBLE', 'TAXE-SEJOUR')")), 2);
    // One queued entry for each product: the second departure neither creates them again nor
    // queues another change to them.
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'product'")), 2);
}

// A dish has no stock of its own. Billing it has to take out what its recipe lists, once for each
// portion sold.
TEST_F(HotelEndingsTest, ARestaurantDishChargedToTheRoomMovesItsIngredientsAtCheckOut)
{
    const QString meat = addProduct(QStringLiteral("Viande"), 0, 0, std::nullopt, true, 1200);
    const QString dish = addProduct(QStringLiteral("Brochettes"), 4000);
    const QString recipe =
        m_database->restaurantRecipes().insertReturning(RestaurantRecipesCompanion::insert(newId(), dish)).id;
    // Quantities are in thousandths, so 250 is a quarter of a unit of meat for each dish.
    m_database->restaurantRecipeItems().insertReturning(RestaurantRecipeItemsCompanion::insert(newId(), recipe, meat, 250));
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"));

    QSet<QString> rights = allRights();
    // The extra right goes to the waiter's session only; the check-out below still runs under
    // m_session.
    rights << QStringLiteral("restaurant.create");
    const AppSession waiter = withRights(rights);
    RestaurantService restaurant(*m_database);
    const RestaurantOrder order = restaurant.openOrder(waiter, 1, std::nullopt);
    // The same dish is ordered twice: the two portions end as one sale line of 8000, beside the
    // night.
    restaurant.addItem(waiter, order.id, dish);
    restaurant.addItem(waiter, order.id, dish);
    // The order is charged to the stay, not to the reservation, so the guest must already be
    // checked in.
    restaurant.chargeToRoom(waiter, order.id, std::nullopt, m_database->hotelStays().select().front().id);

    // One night at 20000 and two dishes at 4000.
    const CheckoutResult result = m_hotel->checkOut(m_session, id, { card(28000) });
    ASSERT_EQ(result.items.size(), 2u);
    // Two portions of 250 are taken from a stock of nothing, so the balance goes to -500: missing
    // ingredients do not block the departure.
    EXPECT_EQ(InventoryService(*m_database).balanceOf(m_warehouse, meat), -500);
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("product_id = ?"), { dish }), 0);
}

// Each deposit is paid back whole, by a payment of its own, and no sale is made. The cash one goes
// back through the till, so its 10000 in and 10000 out leave the till as it opened.
TEST_F(HotelEndingsTest, ACancellationRefundsEveryHeldDepositInFull)
{
    openCash(0);
    const QString id = reserve(m_room201, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-14"));
    m_hotel->addDeposit(m_session, id, 10000, m_cashMethod, QString());
    m_hotel->addDeposit(m_session, id, 5000, m_cardMethod, QString());

    // The first flag separates a no-show from a cancellation, the last one says whether the
    // deposits are kept. The spaces around the reason are trimmed before it is stored.
    EXPECT_EQ(m_hotel->cancelReservation(m_session, id, false, QStringLiteral(" Vol annulé "), false), std::nullopt);
    for (const HotelDeposit& deposit : depositsOf(id)) {
        EXPECT_EQ(deposit.status, HotelDepositStatus::refunded);
        ASSERT_TRUE(deposit.refundPaymentId);
        const Payment back = *m_database->payments().findById(*deposit.refundPaymentId);
        EXPECT_EQ(back.amount, deposit.amount);
        // The wording differs from that of a surplus returned at check-out, so the two kinds of
        // refund can be told apart by their reference.
        EXPECT_EQ(back.transactionReference,
                  std::optional<QString>(QStringLiteral("Remboursement arrhes RES-2026-P01-000001")));
    }
    EXPECT_EQ(expectedCash(), 0);
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
    const HotelReservation cancelled = reservation(id);
    EXPECT_EQ(cancelled.status, HotelReservationStatus::cancelled);
    EXPECT_EQ(cancelled.cancelReason, std::optional<QString>(QStringLiteral("Vol annulé")));
    // The time comes from the fixture's clock, which this test never moves.
    EXPECT_EQ(cancelled.cancelledAt, std::optional<QDateTime>(QDateTime(QDate(2026, 6, 10), QTime(9, 30))));
    EXPECT_EQ(auditValues(QStringLiteral("cancel"), "old_values"), QStringLiteral(R"({"status":"confirmed"})"));
    EXPECT_EQ(auditValues(QStringLiteral("cancel")),
              QStringLiteral(R"({"reason":"Vol annulé","deposits":15000,"deposits_retained":false})"));

    // Without deposits, keeping them makes no sale.
    const QString bare = reserve(m_room102, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-14"));
    EXPECT_EQ(m_hotel->cancelReservation(m_session, bare, false, QStringLiteral("Doublon"), true), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
}

// Keeping deposits turns them into income, so it takes a sale. That sale is for what was paid,
// 10000 + 5000, and not for the two nights at 50000 that were planned, and it leaves nothing due.
TEST_F(HotelEndingsTest, ANoShowKeepsTheDepositsAsOneFullyPaidLine)
{
    const QString id = reserve(m_room201, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    m_hotel->addDeposit(m_session, id, 10000, m_cardMethod, QString());
    m_hotel->addDeposit(m_session, id, 5000, m_cardMethod, QString());
    // A no-show is accepted from the planned day of arrival on. The clock is one day past it.
    setToday(QStringLiteral("2026-06-11"));

    const std::optional<Sale> sale =
        m_hotel->cancelReservation(m_session, id, true, QStringLiteral("Client non présenté"), true);
    // The sale is optional because a cancellation can end without one; it is dereferenced from
    // here on.
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->totalAmount, 15000);
    EXPECT_EQ(sale->balanceDue, 0);
    EXPECT_EQ(sale->notes, std::optional<QString>(QStringLiteral("Chambre 201 — réservation RES-2026-P01-000001")));
    const std::vector<SaleItem> items = m_database->saleItems().select(QStringLiteral("sale_id = ?"), { sale->id });
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].productNameSnapshot, QStringLiteral("Non-présentation — arrhes conservées (RES-2026-P01-000001)"));
    // A quantity of 1000 is one unit, so the unit price is the whole amount kept.
    EXPECT_EQ(items[0].quantity, 1000);
    EXPECT_EQ(items[0].unitPrice, 15000);
    // No night was spent, but the line still uses the night product of the room's type.
    EXPECT_EQ(items[0].productId, m_hotel->findProduct(m_shop, QStringLiteral("NUIT-SUITE"))->id);
    EXPECT_EQ(linksOf(sale->id).size(), 2u);
    // Retained is a status of its own, distinct from applied: the deposits are linked to a sale in
    // both cases, but here no stay was billed. Nothing is paid back, so no refund payment is set.
    for (const HotelDeposit& deposit : depositsOf(id)) {
        EXPECT_EQ(deposit.status, HotelDepositStatus::retained);
        EXPECT_EQ(deposit.saleId, std::optional<QString>(sale->id));
        EXPECT_EQ(deposit.refundPaymentId, std::nullopt);
    }
    EXPECT_EQ(reservation(id).status, HotelReservationStatus::noShow);
    EXPECT_EQ(auditValues(QStringLiteral("no_show")),
              QStringLiteral(R"({"reason":"Client non présenté","deposits":15000,"deposits_retained":true,"sale":"%1"})")
                  .arg(sale->invoiceNumber));
}

// One reservation for each state a call can meet: confirmed with a held deposit, cancelled,
// departed and in house. The clock stays on 2026-06-10, so the confirmed one arrives tomorrow.
TEST_F(HotelEndingsTest, EveryRefusalOfTheEndingsLeavesTheDatabaseAsItWas)
{
    const QString tomorrow = reserve(m_room102, QStringLiteral("2026-06-11"), QStringLiteral("2026-06-12"));
    m_hotel->addDeposit(m_session, tomorrow, 4000, m_cardMethod, QString());
    // Later dates in the same room, so it does not overlap the reservation above.
    const QString cancelled = reserve(m_room102, QStringLiteral("2026-06-13"), QStringLiteral("2026-06-14"));
    m_hotel->cancelReservation(m_session, cancelled, false, QStringLiteral("Annulé"), false);
    const QString left = checkedIn(m_room201, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"));
    // Leaving on the day of arrival still bills one night, 50000 for this room.
    m_hotel->checkOut(m_session, left, { card(50000) });
    // Room 101 is a Double and the only departure so far was from a Suite. The night product for
    // Double does not exist yet, so the refused card payment below really has a creation to undo.
    const QString inHouse = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));

    struct Case {
        const char* what;
        // The actions capture by reference and run only in the loop below, while the reservations
        // and the fixture are still alive.
        std::function<void()> action;
        QString message;
    };
    // The cases share one database and run in order. Several reuse the same reservation, so each
    // one counts on the refusals before it having changed nothing.
    const Case cases[] = {
        { "check-out without validation", [&] { m_hotel->checkOut(without(QStringLiteral("hotel.validate")), inHouse, {}); },
          QStringLiteral("Action non autorisée (hotel.validate).") },
        { "check-out without selling", [&] { m_hotel->checkOut(without(QStringLiteral("sales.create")), inHouse, {}); },
          QStringLiteral("Action non autorisée (sales.create).") },
        { "check-out before arrival", [&] { m_hotel->checkOut(m_session, tomorrow, {}); },
          QStringLiteral("Le client n'est pas en séjour.") },
        { "second check-out", [&] { m_hotel->checkOut(m_session, left, {}); }, QStringLiteral("Le client n'est pas en séjour.") },
        // The sale engine's own refusal, after the night product was created: nothing stays.
        { "card above the bill", [&] { m_hotel->checkOut(m_session, inHouse, { card(90000) }); },
          QStringLiteral("Les paiements hors espèces dépassent le montant de la vente.") },
        { "cancellation without the right",
          [&] { m_hotel->cancelReservation(without(QStringLiteral("hotel.cancel")), tomorrow, false, QStringLiteral("X"), false); },
          QStringLiteral("Action non autorisée (hotel.cancel).") },
        { "cancellation without a reason", [&] { m_hotel->cancelReservation(m_session, tomorrow, false, QStringLiteral("  "), false); },
          QStringLiteral("Le motif est obligatoire.") },
        { "cancellation in house", [&] { m_hotel->cancelReservation(m_session, inHouse, false, QStringLiteral("X"), false); },
          QStringLiteral("Seule une réservation confirmée (client non arrivé) peut être annulée.") },
        { "cancellation after departure", [&] { m_hotel->cancelReservation(m_session, left, false, QStringLiteral("X"), false); },
          QStringLiteral("Seule une réservation confirmée (client non arrivé) peut être annulée.") },
        { "second cancellation", [&] { m_hotel->cancelReservation(m_session, cancelled, false, QStringLiteral("X"), false); },
          QStringLiteral("Seule une réservation confirmée (client non arrivé) peut être annulée.") },
        { "no-show before the arrival day", [&] { m_hotel->cancelReservation(m_session, tomorrow, true, QStringLiteral("X"), true); },
          QStringLiteral("La non-présentation se constate à partir du jour d'arrivée prévu.") },
        { "keeping deposits without selling",
          [&] { m_hotel->cancelReservation(without(QStringLiteral("sales.create")), tomorrow, false, QStringLiteral("X"), true); },
          QStringLiteral("Action non autorisée (sales.create).") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusedUnchanged(c.action), c.message) << c.what;
}

// The surplus has to go back in cash, so the state of the till can block the departure. Two causes
// are tried on the same stay: too little cash, then no open session.
TEST_F(HotelEndingsTest, ACashSurplusTheTillCannotPayBackRefusesTheWholeCheckOut)
{
    openCash(0);
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"));
    m_hotel->addDeposit(m_session, id, 30000, m_cashMethod, QString());
    m_hotel->addCharge(m_session, id, m_soda, 1000, 1000);
    // Takes 25000 out of the till, leaving less than the surplus due.
    CashService(*m_database).manualMovement(m_session, 25000, QStringLiteral("Dépôt en banque"), false);

    // 21 000 billed, 9 000 to pay back, 5 000 in the till.
    EXPECT_EQ(refusedUnchanged([&] { m_hotel->checkOut(m_session, id, {}); }),
              QStringLiteral("Espèces insuffisantes dans la caisse."));
    // Written straight to the table, so that the session is closed with no other effect on the
    // data.
    m_database->customStatement(QStringLiteral("UPDATE cash_sessions SET status = 'closed'"));
    EXPECT_EQ(refusedUnchanged([&] { m_hotel->checkOut(m_session, id, {}); }),
              QStringLiteral("Ouvrez une session de caisse pour rembourser des espèces."));
    // The guest is still in house, so the check-out can be tried again once the till is in order.
    EXPECT_EQ(reservation(id).status, HotelReservationStatus::checkedIn);
}

TEST_F(HotelEndingsTest, ACashRefundWithoutATillRefusesTheWholeCancellation)
{
    openCash(0);
    const QString id = reserve(m_room201, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-14"));
    // The card deposit is made first on purpose: its refund needs no till and succeeds before the
    // cash one is refused, so there is something to roll back.
    m_hotel->addDeposit(m_session, id, 5000, m_cardMethod, QString());
    m_hotel->addDeposit(m_session, id, 10000, m_cashMethod, QString());
    m_database->customStatement(QStringLiteral("UPDATE cash_sessions SET status = 'closed'"));

    // The card deposit's refund comes first and goes too.
    EXPECT_EQ(refusedUnchanged([&] { m_hotel->cancelReservation(m_session, id, false, QStringLiteral("Annulé"), false); }),
              QStringLiteral("Ouvrez une session de caisse pour rembourser des espèces."));
    // Still confirmed, so neither the status nor the card refund outlived the refusal.
    EXPECT_EQ(reservation(id).status, HotelReservationStatus::confirmed);
}

} // namespace
