// What a guest in house takes before the departure: a stock-tracked dish or a prescription-only
// medicine is refused when it is ordered at a table, carried onto the room or charged at the
// desk, and never at the departure, which always lets the guest leave.

#include "hotel_stay_test.h"

#include "features/inventory/data/inventory_service.h"
#include "features/restaurant/data/restaurant_service.h"

#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/restaurant_tables.h"

namespace {

class HotelChargeRulesTest : public HotelStayTest
{
protected:
    void SetUp() override
    {
        HotelStayTest::SetUp();
        QSet<QString> rights = allRights();
        rights << QStringLiteral("restaurant.create") << QStringLiteral("inventory.create");
        m_staff = withRights(rights);
        m_restaurant = std::make_unique<RestaurantService>(*m_database);
        m_chicken = addProduct(QStringLiteral("Poulet DG"), 6000, 0, std::nullopt, true, 2500);
        InventoryService(*m_database).receive(m_staff, m_chicken, 2000, 2500, QStringLiteral("Cuisine"));
        m_medicine = addProduct(QStringLiteral("Amoxicilline 500"), 3500);
        PharmacyProductsCompanion record = PharmacyProductsCompanion::insert(newId(), m_medicine);
        record.requiresPrescription = true;
        m_database->pharmacyProducts().insert(record);
        m_guest = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"));
        m_stay = m_database->hotelStays().select().front().id;
    }

    qint64 chickenInStock() { return InventoryService(*m_database).balanceOf(m_warehouse, m_chicken); }

    // A line put on an order the way an order synchronised from another computer, or taken before
    // the product's record changed, would be: without the ordering rules.
    void storedLine(const QString& orderId, const QString& productId, const QString& name, qint64 quantity)
    {
        RestaurantOrderItemsCompanion values =
            RestaurantOrderItemsCompanion::insert(newId(), orderId, productId, name, quantity, 3500);
        m_database->restaurantOrderItems().insert(values);
    }

    AppSession m_staff;
    QString m_chicken;
    QString m_medicine;
    QString m_guest;
    QString m_stay;
    std::unique_ptr<RestaurantService> m_restaurant;
};

TEST_F(HotelChargeRulesTest, AShortDishOrAPrescriptionMedicineIsRefusedWhenTakenNotAtTheDeparture)
{
    // Two chickens in stock: one ordered at a table, one charged at the desk; nothing is left for
    // a third anywhere.
    const RestaurantOrder table = m_restaurant->openOrder(m_staff, 2, std::nullopt);
    m_restaurant->addItem(m_staff, table.id, m_chicken);
    m_hotel->addCharge(m_staff, m_guest, m_chicken, 1000, 6000);
    const RestaurantOrder other = m_restaurant->openOrder(m_staff, 1, std::nullopt);
    const RestaurantOrder withMedicine = m_restaurant->openOrder(m_staff, 1, std::nullopt);
    storedLine(withMedicine.id, m_medicine, QStringLiteral("Amoxicilline 500"), 1000);

    const QString shortChicken = QStringLiteral("Stock insuffisant pour « Poulet DG » : 0 disponible(s).");
    const QString prescription = QStringLiteral("« Amoxicilline 500 » est délivré uniquement sur ordonnance.");
    struct Case {
        const char* what;
        std::function<void()> action;
        QString message;
    };
    const Case cases[] = {
        { "a third chicken at a table", [&] { m_restaurant->addItem(m_staff, other.id, m_chicken); }, shortChicken },
        { "a third chicken at the desk", [&] { m_hotel->addCharge(m_staff, m_guest, m_chicken, 1000, 6000); }, shortChicken },
        { "the medicine at a table", [&] { m_restaurant->addItem(m_staff, other.id, m_medicine); }, prescription },
        { "the medicine at the desk", [&] { m_hotel->addCharge(m_staff, m_guest, m_medicine, 1000, 3500); }, prescription },
        { "an order holding the medicine onto the room",
          [&] { m_restaurant->chargeToRoom(m_staff, withMedicine.id, std::nullopt, m_stay); }, prescription },
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusedUnchanged(c.action), c.message) << c.what;

    // The table's own chicken goes onto the room: it was counted when ordered.
    m_restaurant->chargeToRoom(m_staff, table.id, std::nullopt, m_stay);
    EXPECT_EQ(chickenInStock(), 2000);
}

TEST_F(HotelChargeRulesTest, AnOrderCarriedToTheRoomIsRefusedWhenItsStockWentMeanwhile)
{
    const RestaurantOrder table = m_restaurant->openOrder(m_staff, 2, std::nullopt);
    m_restaurant->addItem(m_staff, table.id, m_chicken);
    m_restaurant->addItem(m_staff, table.id, m_chicken);
    // One chicken is thrown away before the bill is carried to the room.
    InventoryService(*m_database).recordLoss(m_staff, m_chicken, 1000, QStringLiteral("Avarié"));

    EXPECT_EQ(refusedUnchanged([&] { m_restaurant->chargeToRoom(m_staff, table.id, std::nullopt, m_stay); }),
              QStringLiteral("Stock insuffisant pour « Poulet DG » : 1 disponible(s)."));
}

TEST_F(HotelChargeRulesTest, TheGuestLeavesEvenWhenWhatWasChargedIsNoLongerInStock)
{
    const RestaurantOrder table = m_restaurant->openOrder(m_staff, 1, std::nullopt);
    m_restaurant->addItem(m_staff, table.id, m_chicken);
    m_restaurant->chargeToRoom(m_staff, table.id, std::nullopt, m_stay);
    m_hotel->addCharge(m_staff, m_guest, m_chicken, 1000, 6000);
    // Both chickens were counted when charged; the stock is then emptied by a count.
    InventoryService(*m_database).recordLoss(m_staff, m_chicken, 2000, QStringLiteral("Inventaire"));
    setToday(QStringLiteral("2026-06-11"));

    const CheckoutResult result = m_hotel->checkOut(m_session, m_guest, { card(20000 + 12000) });
    EXPECT_EQ(result.sale.totalAmount, 32000);
    EXPECT_EQ(reservation(m_guest).status, HotelReservationStatus::checkedOut);
    // The two chickens leave the stock with the sale that bills them.
    EXPECT_EQ(chickenInStock(), -2000);
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("product_id = ? AND reference_id = ?"),
                    { m_chicken, result.sale.id }),
              2);
}

} // namespace
