// Settling orders: partial and whole bills into sales, charges onto a hotel guest's room, the
// recipe components that leave stock, the in-house guests and equal shares.

#include "restaurant_test.h"

#include "features/inventory/data/inventory_service.h"

namespace {

// Runs order settlement through the restaurant service and checks the returned sale or charges
// against what the database holds afterwards. A typical test opens an order, adds lines, settles a
// subset or the whole with bill or chargeToRoom, then reads the order and its lines again. A
// settled line points either to a sale item or to a hotel charge, and the order becomes "billed"
// once no billable line is left. Quantities are in thousandths of a unit, so 1000 is one portion.
// The refusal test compares database snapshots, because a refused settlement must leave no trace.
class BillingTest : public RestaurantTest
{
protected:
    // Pairs the order with its lines in the order they were added, so tests pick them by index: 0
    // steak, 1 soda, 2 bread, 3 juice, 4 the second steak.
    struct Table {
        RestaurantOrder order;
        std::vector<RestaurantOrderItem> lines;
    };

    // Five lines on T1: steak, soda, bread, juice and a second steak with a note.
    Table fiveLines()
    {
        // T1 must have no open order at this point, since the service refuses a second one on the
        // same table. The order is a value read before the lines exist, so tests fetch it again to
        // see totals or status.
        Table table { .order = m_service->openOrder(m_session, 4, m_t1) };
        for (const auto& [product, note] : std::vector<std::pair<QString, std::optional<QString>>> {
                 { m_steak, std::nullopt }, { m_soda, std::nullopt }, { m_bread, std::nullopt },
                 { m_juice, std::nullopt }, { m_steak, QStringLiteral("bleu") } })
            table.lines.push_back(m_service->addItem(m_session, table.order.id, product, note));
        return table;
    }

    // Reads the balance in the fixture's warehouse, in thousandths. It goes through the inventory
    // service, so it sees the movements that billing wrote to the same database.
    qint64 stock(const QString& productId) { return InventoryService(*m_database).balanceOf(m_warehouse, productId); }

    // Writes the recipe straight into its tables. Quantities are the thousandths of an ingredient
    // used by one portion of the dish: 250 is a quarter of a unit.
    void addRecipe(const QString& dish, const std::vector<std::pair<QString, qint64>>& ingredients)
    {
        // The recipe row goes in first because each ingredient row needs its id.
        const QString recipe =
            m_database->restaurantRecipes().insertReturning(RestaurantRecipesCompanion::insert(newId(), dish)).id;
        for (const auto& [ingredient, quantity] : ingredients)
            m_database->restaurantRecipeItems().insertReturning(
                RestaurantRecipeItemsCompanion::insert(newId(), recipe, ingredient, quantity));
    }
};

TEST_F(BillingTest, PartialBillsMoveTheFiguresThenTheLastOneCloses)
{
    const Table table = fiveLines();
    // The sum is 12700. It is kept as the reference for what remains after the first bill.
    const qint64 due = detail(table.order.id).dueAmount();
    EXPECT_EQ(due, 5000 + 1000 + 500 + 1200 + 5000);

    // Steak 5000 and soda 1000 make exactly the 6000 paid. A smaller payment would count as
    // partial and be refused without a customer.
    const CheckoutResult first =
        m_service->bill(m_session, table.order.id, QSet<QString> { table.lines[0].id, table.lines[1].id }, { card(6000) });
    OrderDetail read = detail(table.order.id);
    EXPECT_EQ(read.order.status, QStringLiteral("open"));
    // While the order is still open, it already carries the id of its latest sale; the closing
    // bill below replaces it.
    EXPECT_EQ(read.order.saleId, std::optional<QString>(first.sale.id));
    EXPECT_EQ(read.dueAmount(), due - 6000);
    EXPECT_EQ(read.billedAmount(), 6000);
    EXPECT_EQ(item(table.lines[0].id).saleItemId, std::optional<QString>(first.items[0].id));
    EXPECT_EQ(item(table.lines[1].id).saleItemId, std::optional<QString>(first.items[1].id));
    // The note joins the table label and the order number. The number ends in 000001 because this
    // is the first order the test opens.
    EXPECT_EQ(first.sale.notes, std::optional<QString>(QStringLiteral("Table T1 — commande CMD-2026-P01-000001")));

    // No ids: every line billable now, including one added since.
    m_service->addItem(m_session, table.order.id, m_soda);
    // The amount is the 6700 left from the first bill (12700 - 6000) plus the added soda at 1000.
    // The four items are bread, juice, the second steak and that soda.
    const CheckoutResult rest = m_service->bill(m_session, table.order.id, std::nullopt, { card(7700) });
    EXPECT_EQ(rest.items.size(), 4u);
    read = detail(table.order.id);
    EXPECT_EQ(read.order.status, QStringLiteral("billed"));
    // Exact equality works because the service takes its time from the fixture's fixed clock.
    EXPECT_EQ(read.order.closedAt, std::optional<QDateTime>(m_now));
    EXPECT_EQ(read.order.saleId, std::optional<QString>(rest.sale.id));
    EXPECT_EQ(read.dueAmount(), 0);
    // One audit entry per bill, the partial one included.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'bill' AND entity_id = ?"), { table.order.id }), 2);
    // The table is free again.
    m_service->openOrder(m_session, 2, m_t1);
}

TEST_F(BillingTest, TwoLinesOfOneDishMatchTheirOwnSaleItems)
{
    const Table table = fiveLines();
    // Both lines are the same product at the same price, so only their position can tell which
    // sale item belongs to which line. The ids are given in reverse, and a QSet keeps no order of
    // its own anyway.
    const CheckoutResult result =
        m_service->bill(m_session, table.order.id, QSet<QString> { table.lines[4].id, table.lines[0].id }, { card(10000) });
    // ASSERT stops the test here on a wrong count, as the lines below index into the items.
    ASSERT_EQ(result.items.size(), 2u);
    // Line order, not the order of the set: the first steak first.
    EXPECT_EQ(item(table.lines[0].id).saleItemId, std::optional<QString>(result.items[0].id));
    EXPECT_EQ(item(table.lines[4].id).saleItemId, std::optional<QString>(result.items[1].id));
    EXPECT_EQ(result.items[0].productId, m_steak);
    EXPECT_EQ(result.items[1].productId, m_steak);
}

TEST_F(BillingTest, APartialBillThenARoomChargeClosesAndKeepsTheSale)
{
    const QString stay = addStay(QStringLiteral("12"), QStringLiteral("M. Kamga"));
    const Table table = fiveLines();
    // Billing the bread first gives the order a sale id, which the room charge must not erase when
    // it closes the order.
    const CheckoutResult sale = m_service->bill(m_session, table.order.id, QSet<QString> { table.lines[2].id }, { card(500) });
    const std::vector<HotelCharge> charges = m_service->chargeToRoom(m_session, table.order.id, std::nullopt, stay);
    // Five lines less the billed bread leave four, one charge for each.
    ASSERT_EQ(charges.size(), 4u);
    EXPECT_EQ(charges[0].description, QStringLiteral("Steak frites (Restaurant, table T1)"));
    EXPECT_EQ(charges[0].quantity, 1000);
    EXPECT_EQ(charges[0].unitPrice, 5000);
    // The rate is in basis points: 1925 is 19.25 %. It is stored on the charge itself, beside the
    // unit price.
    EXPECT_EQ(charges[0].taxRateBp, 1925);
    EXPECT_EQ(charges[0].chargeDate, m_now);
    // A room charge is not yet part of a sale, so its sale id stays empty. The line is settled
    // through hotelChargeId instead.
    EXPECT_EQ(charges[0].saleId, std::nullopt);
    EXPECT_EQ(item(table.lines[0].id).hotelChargeId, std::optional<QString>(charges[0].id));
    const RestaurantOrder closed = order(table.order.id);
    EXPECT_EQ(closed.status, QStringLiteral("billed"));
    // Closing by room charge leaves the sale id of the earlier partial bill in place, whereas
    // closing by a bill puts its own sale there.
    EXPECT_EQ(closed.saleId, std::optional<QString>(sale.sale.id));
    // Synchronisation queues the four charges one by one, while the audit log records the whole
    // operation once.
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'hotel_charge'")), 4);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'charge_to_room'")), 1);
}

TEST_F(BillingTest, ATakeawayNamesItselfInTheNoteAndTheCharge)
{
    const QString stay = addStay(QStringLiteral("7"), QStringLiteral("Mme Eto"));
    const RestaurantOrder takeaway = m_service->openOrder(m_session, 1, std::nullopt);
    const RestaurantOrderItem soda = m_service->addItem(m_session, takeaway.id, m_soda);
    const RestaurantOrderItem bread = m_service->addItem(m_session, takeaway.id, m_bread);
    // Only the soda is billed, so the order stays open and the bread can still go to the room.
    const CheckoutResult result = m_service->bill(m_session, takeaway.id, QSet<QString> { soda.id }, { card(1000) });
    EXPECT_EQ(result.sale.notes, std::optional<QString>(QStringLiteral("À emporter — commande CMD-2026-P01-000001")));
    const std::vector<HotelCharge> charges =
        m_service->chargeToRoom(m_session, takeaway.id, QSet<QString> { bread.id }, stay);
    // Without a table the suffix is just "(Restaurant)". The at() call throws on an empty result
    // instead of reading past the end.
    EXPECT_EQ(charges.at(0).description, QStringLiteral("Pain (Restaurant)"));
}

TEST_F(BillingTest, ARecipeDishMovesItsIngredientsAndNotItself)
{
    const QString flour = addProduct(QStringLiteral("Farine"), 0, 0, std::nullopt, std::nullopt, true, 800);
    const QString oil = addProduct(QStringLiteral("Huile"), 0, 0, std::nullopt, std::nullopt, true, 2000);
    const QString pizza = addProduct(QStringLiteral("Pizza"), 6000, 0, std::nullopt, std::nullopt, true);
    // One pizza takes 250 thousandths of flour and a single thousandth of oil, the smallest
    // quantity that can be stored, which would show a rounding to zero.
    addRecipe(pizza, { { flour, 250 }, { oil, 1 } });
    const QString withdrawn = addProduct(QStringLiteral("Crêpe"), 2000);
    addRecipe(withdrawn, { { flour, 100 } });
    // The recipe is marked deleted but its rows stay, so a lookup that ignored deleted_at would
    // still find the flour.
    m_database->customStatement(QStringLiteral("UPDATE restaurant_recipes SET deleted_at = '2026-06-01T00:00:00' "
                                               "WHERE product_id = ?"), { withdrawn });

    // Pizza is asked for twice and must still give one entry with two components, not four. The
    // withdrawn recipe and the bread, which has none, get no entry at all.
    const QHash<QString, std::vector<StockComponent>> components =
        m_service->componentsFor({ pizza, withdrawn, m_bread, pizza });
    EXPECT_EQ(components.size(), 1);
    ASSERT_EQ(components.value(pizza).size(), 2u);
    EXPECT_TRUE(m_service->componentsFor({}).isEmpty());

    const RestaurantOrder opened = m_service->openOrder(m_session, 3, m_t1);
    const RestaurantOrderItem line = m_service->addItem(m_session, opened.id, pizza);
    // 3000 thousandths are three pizzas, hence the payment of 3 × 6000 = 18000.
    m_service->setPendingQuantity(m_session, line.id, 3000);
    m_service->bill(m_session, opened.id, std::nullopt, { card(18000) });
    // Line quantity times recipe quantity is divided by 1000: 3000 × 250 / 1000 = 750. Nothing was
    // put in stock beforehand, so the balance goes below zero and the bill is still accepted.
    EXPECT_EQ(stock(flour), -750);  // 3 × 0,25
    EXPECT_EQ(stock(oil), -3);      // 3 × 0,001
    // A dish with an active recipe leaves no movement of its own; only its ingredients do.
    EXPECT_EQ(stock(pizza), 0);
}

TEST_F(BillingTest, RefusedSettlementsWriteNothing)
{
    const QString stay = addStay(QStringLiteral("12"), QStringLiteral("M. Kamga"));
    const QString gone = addStay(QStringLiteral("14"), QStringLiteral("Mme Biya"), QStringLiteral("checked_out"));
    // This guest is in house, but in another establishment, so the status alone is not enough to
    // accept the charge.
    const QString foreign = addStay(QStringLiteral("3"), QStringLiteral("M. Ada"), QStringLiteral("in_house"), seedEstablishment());
    const Table table = fiveLines();
    // Cancelling the juice leaves 11500 billable on this order, the figure the payment cases below
    // play against.
    m_service->cancelItem(m_session, table.lines[3].id, QString());
    const RestaurantOrder other = m_service->openOrder(m_session, 1, std::nullopt);
    const RestaurantOrderItem otherLine = m_service->addItem(m_session, other.id, m_soda);
    const RestaurantOrder empty = m_service->openOrder(m_session, 1, m_t2);
    const QString id = table.order.id;
    // Each session holds one of the two rights, which shows that billing asks for both.
    const AppSession cashier = withRights({ QStringLiteral("sales.create") });
    const AppSession waiter = withRights({ QStringLiteral("restaurant.create") });

    // The actions capture the local variables by reference, so those must outlive the loop that
    // runs the cases.
    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
    // Amounts are chosen to reach one refusal at a time. A payment of 100 against 11500 is partial
    // and needs a customer, while 20000 in cash covers the bill, so only the missing cash session
    // can stop it.
    const std::vector<Case> cases {
        { "no restaurant right", [&] { m_service->bill(cashier, id, std::nullopt, { card(100) }); },
          QStringLiteral("Action non autorisée (restaurant.create).") },
        { "no sales right", [&] { m_service->bill(waiter, id, std::nullopt, { card(100) }); },
          QStringLiteral("Action non autorisée (sales.create).") },
        { "unknown order", [&] { m_service->bill(m_session, newId(), std::nullopt, { card(100) }); },
          QStringLiteral("Commande introuvable.") },
        { "nothing billable", [&] { m_service->bill(m_session, empty.id, std::nullopt, { card(100) }); },
          QStringLiteral("Aucune ligne à encaisser.") },
        { "empty choice", [&] { m_service->bill(m_session, id, QSet<QString> {}, { card(100) }); },
          QStringLiteral("Aucune ligne à encaisser.") },
        { "a cancelled line", [&] { m_service->bill(m_session, id, QSet<QString> { table.lines[0].id, table.lines[3].id }, { card(5000) }); },
          QStringLiteral("Certaines lignes sélectionnées sont annulées ou déjà encaissées.") },
        { "a line of another order", [&] { m_service->bill(m_session, id, QSet<QString> { table.lines[0].id, otherLine.id }, { card(5000) }); },
          QStringLiteral("Certaines lignes sélectionnées sont annulées ou déjà encaissées.") },
        { "a stale id", [&] { m_service->bill(m_session, id, QSet<QString> { table.lines[0].id, newId() }, { card(5000) }); },
          QStringLiteral("Certaines lignes sélectionnées sont annulées ou déjà encaissées.") },
        { "checkout refusal", [&] { m_service->bill(m_session, id, std::nullopt, { card(100) }); },
          QStringLiteral("Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.") },
        { "cash without session", [&] { m_service->bill(m_session, id, std::nullopt, { { .paymentMethodId = m_cashMethod, .amount = 20000, .affectsCash = true } }); },
          QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.") },
        { "checked-out guest", [&] { m_service->chargeToRoom(m_session, id, std::nullopt, gone); },
          QStringLiteral("Ce client n'est plus en séjour.") },
        { "guest of another shop", [&] { m_service->chargeToRoom(m_session, id, std::nullopt, foreign); },
          QStringLiteral("Ce client n'est plus en séjour.") },
        { "unknown stay", [&] { m_service->chargeToRoom(m_session, id, std::nullopt, newId()); },
          QStringLiteral("Ce client n'est plus en séjour.") },
        { "nothing to charge", [&] { m_service->chargeToRoom(m_session, empty.id, std::nullopt, stay); },
          QStringLiteral("Aucune ligne à porter sur la chambre.") },
        { "charge a cancelled line", [&] { m_service->chargeToRoom(m_session, id, QSet<QString> { table.lines[0].id, table.lines[3].id }, stay); },
          QStringLiteral("Certaines lignes sélectionnées sont annulées ou déjà encaissées.") },
    };
    // One snapshot serves all the cases because none of them may write. It is taken after the
    // set-up above, which does write.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf(c.action), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // A line billed in between is refused instead of being settled twice.
    m_service->bill(m_session, id, QSet<QString> { table.lines[1].id }, { card(1000) });
    // The bill just above was accepted and changed the database, so the refusals that follow need
    // a new reference.
    const DatabaseSnapshot afterFirst = snapshot();
    // The steak is still free, but one settled line in the choice refuses the whole of it; the
    // steak is not charged alone.
    EXPECT_EQ(businessRefusalOf([&] { m_service->chargeToRoom(m_session, id, QSet<QString> { table.lines[0].id, table.lines[1].id }, stay); }),
              QStringLiteral("Certaines lignes sélectionnées sont annulées ou déjà encaissées."));
    // So is a choice whose every line was billed meanwhile: a change made elsewhere, not an empty choice.
    EXPECT_EQ(businessRefusalOf([&] { m_service->bill(m_session, id, QSet<QString> { table.lines[1].id }, { card(1000) }); }),
              QStringLiteral("Certaines lignes sélectionnées sont annulées ou déjà encaissées."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->chargeToRoom(m_session, id, QSet<QString> { table.lines[1].id }, stay); }),
              QStringLiteral("Certaines lignes sélectionnées sont annulées ou déjà encaissées."));
    EXPECT_EQ(snapshot(), afterFirst);
}

TEST_F(BillingTest, InHouseGuestsByRoomNumber)
{
    const QString b = addStay(QStringLiteral("12"), QStringLiteral("M. Kamga"));
    const QString a = addStay(QStringLiteral("101"), QStringLiteral("Mme Eto"));
    addStay(QStringLiteral("14"), QStringLiteral("Mme Biya"), QStringLiteral("checked_out"));
    // Room numbers compare as text: "101" comes before "12" because '0' sorts before '2'. Numeric
    // order or the order of insertion would give the reverse.
    EXPECT_EQ(m_service->inHouseGuests(m_shop),
              (std::vector<InHouseGuest> { { a, QStringLiteral("101"), QStringLiteral("Mme Eto") },
                                           { b, QStringLiteral("12"), QStringLiteral("M. Kamga") } }));
}

TEST_F(BillingTest, EqualSharesDifferByOneUnitAtMost)
{
    // 10000 / 3 is 3333 with a remainder of 1. The remainder is handed out one unit at a time from
    // the first share, so the shares still add up to the total.
    EXPECT_EQ(equalShares(10000, 3), (std::vector<qint64> { 3334, 3333, 3333 }));
    EXPECT_EQ(equalShares(7, 7), std::vector<qint64>(7, 1));
    // With fewer units than shares the quotient is 0 and the remainder 2, so the last share is
    // zero and is still returned.
    EXPECT_EQ(equalShares(2, 3), (std::vector<qint64> { 1, 1, 0 }));
    EXPECT_EQ(equalShares(0, 3), (std::vector<qint64> { 0, 0, 0 }));
    // Zero shares would mean a division by zero; the function throws instead of returning an empty
    // list.
    EXPECT_THROW(equalShares(100, 0), std::invalid_argument);
}

} // namespace
