// Goods sent from one shop to another: what leaves, what is refused with nothing written, how
// the receiving shop finds or creates the product, and each shop's history.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/establishments/shop_transfer_service.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/errors/failures.h"
#include "core/utils/ids.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Fixture with two shops of one organisation in a single database, each with one default
// warehouse, and a session for each side. Tests send as m_sender and receive as m_receiver, then
// check the transfer, its movements and the balances. Quantities are in thousandths, so 2500 means
// 2.5 units.
class ShopTransfersTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Fixes the time before anything is sent, so that transfer dates can be compared exactly.
        m_clock.emplace(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        // inventory.create is the only right granted here, and it has to be enough for both
        // sending and receiving.
        m_sender = seedSession(*m_database, QStringLiteral("Gérant"), { QStringLiteral("inventory.create") });
        m_source = addWarehouse(m_sender.establishment.id, QStringLiteral("MAG1"), true);
        // The receiving shop is inactive: a shop of the organisation may still be sent goods.
        EstablishmentsCompanion north =
            EstablishmentsCompanion::insert(newId(), m_sender.organization.id, QStringLiteral("Boutique Nord"),
                                            QStringLiteral("EST02"));
        // Set before the insert, so every test that sends to this shop also checks that an
        // inactive destination is accepted.
        north.isActive = false;
        // Copies the sender's session and replaces only the shop: user, organisation and rights
        // stay the same, so the two sides differ by their establishment alone.
        m_receiver = m_sender;
        m_receiver.establishment = m_database->establishments().insertReturning(north);
        m_target = addWarehouse(m_receiver.establishment.id, QStringLiteral("MAG2"), true);
        m_service = std::make_unique<ShopTransferService>(*m_database);

        // The two purchase prices differ from those of the receiving shop's products, so a
        // movement's unit cost tells which shop's price was used.
        m_rice = addProduct(m_sender.establishment.id, QStringLiteral("Riz 5 kg"), 3000);
        m_oil = addProduct(m_sender.establishment.id, QStringLiteral("Huile 1 L"), 1200);
        // Opening stock of 10 units of rice and 4 of oil; the balances and refusal messages in the
        // tests follow from these figures.
        stockIn(m_source, m_rice.id, 10000);
        stockIn(m_source, m_oil.id, 4000);
    }

    // The default flag matters: sending takes goods from the sender's default warehouse, and stock
    // in its other warehouses is not available to it.
    QString addWarehouse(const QString& shopId, const QString& code, bool isDefault)
    {
        WarehousesCompanion values = WarehousesCompanion::insert(newId(), shopId, QStringLiteral("Magasin ") + code, code);
        values.isDefault = isDefault;
        return m_database->warehouses().insertReturning(values).id;
    }

    // The barcode and reference stay null unless given, which is a different case from the blank
    // texts used in the matching test.
    Product addProduct(const QString& shopId, const QString& name, qint64 purchasePrice,
                       std::optional<QString> barcode = std::nullopt, std::optional<QString> sku = std::nullopt)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), shopId, name);
        values.purchasePrice = purchasePrice;
        values.barcode = barcode;
        values.sku = sku;
        return m_database->products().insertReturning(values);
    }

    // Books the stock as an initial movement through the inventory service, inside a transaction,
    // rather than writing a balance by hand. It always uses the sender's session, whichever shop
    // owns the product.
    void stockIn(const QString& warehouseId, const QString& productId, qint64 quantity)
    {
        InventoryService inventory(*m_database);
        m_database->transaction([&] {
            inventory.applyMovement(m_sender, { .warehouseId = warehouseId, .productId = productId,
                                                .movementType = MovementType::initial,
                                                .referenceType = ReferenceType::manual, .quantityIn = quantity });
        });
    }

    qint64 balance(const QString& warehouseId, const QString& productId)
    {
        return InventoryService(*m_database).balanceOf(warehouseId, productId);
    }

    // Sends rice alone to the receiving shop and returns the transfer's id. The default of 2 units
    // is well within the 10 in stock.
    QString sendRice(qint64 quantity = 2000)
    {
        return m_service->send(m_sender, { { m_rice.id, quantity } }, m_receiver.establishment.id);
    }

    // Outgoing and incoming movements both carry the transfer's id as their reference. Sorting by
    // rowid returns them in the order they were written, so index 0 is the departure and index 1
    // the receipt.
    std::vector<StockMovement> movementsOf(const QString& transferId)
    {
        return m_database->stockMovements().select(QStringLiteral("reference_id = ?"), { transferId },
                                                   QStringLiteral("rowid"));
    }

    // Kept as a member so that a test can move the time forward between two sendings.
    std::optional<FixedClock> m_clock;
    AppSession m_sender;
    AppSession m_receiver;
    QString m_source;
    QString m_target;
    Product m_rice;
    Product m_oil;
    std::unique_ptr<ShopTransferService> m_service;
};

TEST_F(ShopTransfersTest, SendingTakesTheGoodsOutAndTheReceiptBooksThemInTheOtherShop)
{
    // Differs from "Riz 5 kg" by its case and outer spaces, and by its price of 2800 against 3000.
    // The receipt must still recognise it, and its own price must not end up in the movement.
    const Product localRice = addProduct(m_receiver.establishment.id, QStringLiteral(" riz 5 KG "), 2800);
    // Counted after the fixture and the local product have queued their own rows, so the
    // difference measured later comes from the sending alone.
    const int queuedBefore = m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM sync_queue")).toInt();

    // Zero and negative entries are dropped, the others sent.
    const QString id = m_service->send(
        m_sender, { { m_rice.id, 2500 }, { m_oil.id, 0 }, { QStringLiteral("ignored"), -1 } },
        m_receiver.establishment.id);

    const StockTransfer sent = *m_database->stockTransfers().findById(id);
    // The caller names only a destination shop; the service picks both warehouses itself.
    EXPECT_EQ(sent.sourceWarehouseId, m_source);
    EXPECT_EQ(sent.destinationWarehouseId, m_target);
    // The goods have left one shop but are not yet in the other: the status remains in_transit
    // until the receipt.
    EXPECT_EQ(sent.status, QStringLiteral("in_transit"));
    EXPECT_EQ(sent.transferDate, QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    EXPECT_EQ(sent.userId, m_sender.user.id);
    const std::vector<StockTransferItem> items =
        m_database->stockTransferItems().select(QStringLiteral("transfer_id = ?"), { id });
    // Only the rice is left. The entry "ignored" matches no product, so it must be dropped before
    // products are looked up, or the sending would be refused with "Produit introuvable."
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].productId, m_rice.id);
    EXPECT_EQ(items[0].quantity, 2500);
    std::vector<StockMovement> movements = movementsOf(id);
    // A single movement at this stage: sending books nothing into the receiving shop.
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].movementType, QStringLiteral("transfer_out"));
    EXPECT_EQ(movements[0].referenceType, QStringLiteral("stock_transfer"));
    EXPECT_EQ(movements[0].quantityOut, 2500);
    EXPECT_EQ(movements[0].unitCost, 3000);
    EXPECT_EQ(movements[0].notes, QStringLiteral("Vers Boutique Nord"));
    // 10000 - 2500 = 7500: the source balance falls on sending, without waiting for the receipt.
    EXPECT_EQ(balance(m_source, m_rice.id), 7500);
    // Transfer, line and movement are queued for the other computers.
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM sync_queue")).toInt(),
              queuedBefore + 3);

    // Done with the receiving shop's session, since the sender's own is refused.
    m_service->receive(m_receiver, id);

    EXPECT_EQ(m_database->stockTransfers().findById(id)->status, QStringLiteral("received"));
    // The receipt updates the same transfer row and raises its version by exactly one.
    EXPECT_EQ(m_database->stockTransfers().findById(id)->version, sent.version + 1);
    movements = movementsOf(id);
    ASSERT_EQ(movements.size(), 2u);
    EXPECT_EQ(movements[1].movementType, QStringLiteral("transfer_in"));
    EXPECT_EQ(movements[1].establishmentId, m_receiver.establishment.id);
    EXPECT_EQ(movements[1].warehouseId, m_target);
    // The incoming movement is booked on the receiving shop's own rice, not on the id that was
    // sent.
    EXPECT_EQ(movements[1].productId, localRice.id);
    EXPECT_EQ(movements[1].quantityIn, 2500);
    EXPECT_EQ(movements[1].unitCost, 3000);  // the sending shop's price, not the local one
    EXPECT_EQ(movements[1].notes, QStringLiteral("De ") + m_sender.establishment.name);
    EXPECT_EQ(balance(m_target, localRice.id), 2500);
}

// Each case breaks one condition and expects its exact message, along with a database identical to
// the one before the call.
TEST_F(ShopTransfersTest, ARefusedSendingWritesNothing)
{
    OrganizationsCompanion elsewhere = OrganizationsCompanion::insert(newId(), QStringLiteral("Autre SA"), QStringLiteral("XAF"));
    const QString otherOrganization = m_database->organizations().insertReturning(elsewhere).id;
    const QString foreignShop =
        m_database->establishments()
            .insertReturning(EstablishmentsCompanion::insert(newId(), otherOrganization, QStringLiteral("Ailleurs"),
                                                             QStringLiteral("EST01")))
            .id;
    // The foreign shop gets a warehouse so that only its organisation can cause the refusal. It is
    // reported like an unknown shop.
    addWarehouse(foreignShop, QStringLiteral("MAGX"), true);
    // Inserted straight into the table, so no warehouse comes with it.
    EstablishmentsCompanion bare = EstablishmentsCompanion::insert(newId(), m_sender.organization.id,
                                                                   QStringLiteral("Sans entrepôt"), QStringLiteral("EST03"));
    const QString shopWithoutWarehouse = m_database->establishments().insertReturning(bare).id;
    const Product othersProduct = addProduct(m_receiver.establishment.id, QStringLiteral("Sucre"), 500);
    // Puts the other shop's sugar in the sender's warehouse. With 3 units there and 1 requested,
    // stock is sufficient and only the product's owner can explain the refusal.
    stockIn(m_source, othersProduct.id, 3000);
    // The default warehouse holds 10 of rice; a second warehouse of the shop holds 5 more of oil,
    // which do not count.
    stockIn(addWarehouse(m_sender.establishment.id, QStringLiteral("MAG0"), false), m_oil.id, 5000);
    const QString north = m_receiver.establishment.id;
    AppSession withoutRight = m_sender;
    withoutRight.permissions.clear();

    // The lambdas capture the test's variables by reference, so the cases must run before the test
    // function returns.
    struct Case {
        const char* what;
        std::function<void()> send;
        QString message;
    };
    // The oil cases rely on the 4 units of the default warehouse: 6 is refused although the shop
    // holds 4 + 5 = 9 in all, and so is 4.5 beside a rice line that would pass alone. The entry of
    // -3000 shows that a negative quantity is dropped, not taken as a return of goods.
    const std::vector<Case> cases = {
        { "without the right", [&] { m_service->send(withoutRight, { { m_rice.id, 1000 } }, north); },
          QStringLiteral("Action non autorisée (inventory.create).") },
        { "to the same shop", [&] { m_service->send(m_sender, { { m_rice.id, 1000 } }, m_sender.establishment.id); },
          QStringLiteral("Choisissez une autre boutique.") },
        { "nothing above zero", [&] { m_service->send(m_sender, { { m_rice.id, 0 }, { m_oil.id, -3000 } }, north); },
          QStringLiteral("Ajoutez au moins un article.") },
        { "to an unknown shop", [&] { m_service->send(m_sender, { { m_rice.id, 1000 } }, newId()); },
          QStringLiteral("Boutique de destination introuvable.") },
        { "to another organisation", [&] { m_service->send(m_sender, { { m_rice.id, 1000 } }, foreignShop); },
          QStringLiteral("Boutique de destination introuvable.") },
        { "to a shop without warehouse", [&] { m_service->send(m_sender, { { m_rice.id, 1000 } }, shopWithoutWarehouse); },
          QStringLiteral("La boutique n'a aucun entrepôt actif.") },
        { "another shop's product", [&] { m_service->send(m_sender, { { othersProduct.id, 1000 } }, north); },
          QStringLiteral("Produit introuvable.") },
        { "an unknown product", [&] { m_service->send(m_sender, { { newId(), 1000 } }, north); },
          QStringLiteral("Produit introuvable.") },
        { "more than the default warehouse holds",
          [&] { m_service->send(m_sender, { { m_oil.id, 6000 } }, north); },
          QStringLiteral("Stock insuffisant pour « Huile 1 L » : 4 disponible(s).") },
        // The rice line is written before the oil line fails: all of it is rolled back.
        { "one line too many among good ones",
          [&] { m_service->send(m_sender, { { m_rice.id, 1000 }, { m_oil.id, 4500 } }, north); },
          QStringLiteral("Stock insuffisant pour « Huile 1 L » : 4 disponible(s).") },
    };
    for (const Case& c : cases) {
        // Adds the case's description to any failure, as all the cases share the same two checks.
        SCOPED_TRACE(c.what);
        // Taken again for each case, so that a stray write is blamed on the case that made it and
        // not on the following ones.
        const DatabaseSnapshot before = databaseSnapshot(*m_database);
        EXPECT_EQ(businessRefusalOf(c.send), c.message);
        EXPECT_EQ(databaseSnapshot(*m_database), before);
    }

    // Kept for last, because the cases above need this warehouse to be active. It is the receiving
    // shop's only one, and once inactive it counts as no warehouse at all.
    m_database->customStatement(QStringLiteral("UPDATE warehouses SET is_active = 0 WHERE id = ?"), { m_target });
    EXPECT_EQ(businessRefusalOf([&] { sendRice(); }), QStringLiteral("La boutique n'a aucun entrepôt actif."));
}

TEST_F(ShopTransfersTest, GoodsCountedInPiecesTravelInWholeNumbers)
{
    const Unit piece = m_database->units().insertReturning(UnitsCompanion::insert(newId(), QStringLiteral("Pièce"), QStringLiteral("pce")));
    // Only unitId is set, so the update leaves the oil's other columns alone. The m_oil member
    // keeps its old values, which is harmless here because only its id is read.
    ProductsCompanion counted;
    counted.unitId = piece.id;
    m_database->products().update(counted, QStringLiteral("id = ?"), { m_oil.id });
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    // 2500 thousandths is 2.5 pieces, which is refused although 4 are in stock. The 1.5 of rice in
    // the same call must not leave either.
    EXPECT_EQ(businessRefusalOf<ValidationException>(
                  [&] { m_service->send(m_sender, { { m_rice.id, 1500 }, { m_oil.id, 2500 } }, m_receiver.establishment.id); }),
              QStringLiteral("L'unité « Pièce » se compte en nombres entiers : 2,5 n'est pas une quantité possible."));
    EXPECT_TRUE(databaseSnapshot(*m_database) == before);
    // Whole pieces go, and the rice, which has no unit, keeps its decimals.
    EXPECT_NO_THROW(m_service->send(m_sender, { { m_rice.id, 1500 }, { m_oil.id, 2000 } }, m_receiver.establishment.id));
    // 4000 - 2000: only the accepted sending has touched the balance.
    EXPECT_EQ(balance(m_source, m_oil.id), 2000);
}

// The local candidates are added from the weakest match to the strongest, and the lookup is
// repeated after each one. Every new product must therefore win over those already there, which
// would not show if the barcode match came first.
TEST_F(ShopTransfersTest, TheReceiptFindsTheLocalProductByBarcodeThenReferenceThenName)
{
    const QString shop = m_receiver.establishment.id;
    // The spaces around the barcode are deliberate: the local product has 6001234 without them and
    // must still match.
    const Product sent = addProduct(m_sender.establishment.id, QStringLiteral("Savon Lux"), 400,
                                    QStringLiteral(" 6001234 "), QStringLiteral("SAV-01"));
    const Product byName = addProduct(shop, QStringLiteral("SAVON LUX"), 0);
    EXPECT_EQ(m_service->localProductFor(sent, shop)->id, byName.id);
    // Matches by reference only, and in another case; its name, "Savon", is not the one sent.
    const Product bySku = addProduct(shop, QStringLiteral("Savon"), 0, std::nullopt, QStringLiteral("sav-01"));
    EXPECT_EQ(m_service->localProductFor(sent, shop)->id, bySku.id);
    // Shares only the barcode with the sent product, yet beats both the reference and the name.
    const Product byBarcode = addProduct(shop, QStringLiteral("Savonnette"), 0, QStringLiteral("6001234"));
    EXPECT_EQ(m_service->localProductFor(sent, shop)->id, byBarcode.id);
    // A product of the shop itself stands for itself.
    EXPECT_EQ(m_service->localProductFor(sent, m_sender.establishment.id)->id, sent.id);

    // Blank local codes never match, nor deleted products; then nothing matches.
    const Product blank = addProduct(m_sender.establishment.id, QStringLiteral("Bougie"), 150, QStringLiteral("  "),
                                     QStringLiteral(""));
    // Has blank codes like the candle but another name. If blanks were compared as values, this
    // product would be returned for it.
    addProduct(shop, QStringLiteral("Allumettes"), 0, QStringLiteral(" "), QStringLiteral(""));
    ProductsCompanion gone = ProductsCompanion::insert(newId(), shop, QStringLiteral("Bougie"));
    // The only product of the same name in the shop is a deleted one, so the name step must find
    // nothing either.
    gone.deletedAt = std::optional<QDateTime>(QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    m_database->products().insert(gone);
    // An empty result is the situation in which the receipt creates the product, as the next test
    // shows.
    EXPECT_EQ(m_service->localProductFor(blank, shop), std::nullopt);
}

TEST_F(ShopTransfersTest, AProductUnknownToTheReceivingShopIsCreatedThere)
{
    const QString brand = m_database->brands()
                              .insertReturning(BrandsCompanion::insert(newId(), m_sender.establishment.id, QStringLiteral("Lux")))
                              .id;
    ProductsCompanion values = ProductsCompanion::insert(newId(), m_sender.establishment.id, QStringLiteral("Savon Lux"));
    values.purchasePrice = 400;
    values.salePrice = 650;
    values.sku = QStringLiteral("SAV-01");
    values.barcode = QStringLiteral("6001234");
    values.brandId = brand;
    // The category belongs to the sending shop, and the copy is expected to have none.
    values.categoryId = m_database->categories()
                            .insertReturning(CategoriesCompanion::insert(newId(), m_sender.establishment.id, QStringLiteral("Hygiène")))
                            .id;
    const Product soap = m_database->products().insertReturning(values);
    // The whole stock is sent below, so the source must fall to exactly zero.
    stockIn(m_source, soap.id, 6000);

    const QString id = m_service->send(m_sender, { { soap.id, 6000 } }, m_receiver.establishment.id);
    m_service->receive(m_receiver, id);

    const std::vector<Product> copies = m_database->products().select(
        QStringLiteral("establishment_id = ? AND name = ?"), { m_receiver.establishment.id, soap.name });
    // Exactly one copy must exist, and the test stops here otherwise, since copies[0] is read
    // next.
    ASSERT_EQ(copies.size(), 1u);
    const Product& copy = copies[0];
    EXPECT_NE(copy.id, soap.id);
    EXPECT_EQ(copy.categoryId, std::nullopt);
    EXPECT_EQ(copy.purchasePrice, 400);
    EXPECT_EQ(copy.salePrice, 650);
    EXPECT_EQ(copy.sku, soap.sku);
    EXPECT_EQ(copy.barcode, soap.barcode);
    // Unlike the category, the brand is carried over with the same id, even though it was created
    // under the sending shop.
    EXPECT_EQ(copy.brandId, brand);
    EXPECT_EQ(balance(m_target, copy.id), 6000);
    EXPECT_EQ(balance(m_source, soap.id), 0);
}

TEST_F(ShopTransfersTest, AReceiptIsRefusedTwiceAndInTheWrongShopWithNothingWritten)
{
    const QString id = sendRice();
    AppSession withoutRight = m_receiver;
    withoutRight.permissions.clear();

    // Taken after the sending, so that it includes the transfer in transit and only the refused
    // receipts are measured.
    DatabaseSnapshot before = databaseSnapshot(*m_database);
    // The sender's session has the right to receive but belongs to the source shop, so only the
    // destination check can refuse it.
    EXPECT_EQ(businessRefusalOf([&] { m_service->receive(m_sender, id); }),
              QStringLiteral("Ce transfert n'est pas destiné à cette boutique."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->receive(withoutRight, id); }),
              QStringLiteral("Action non autorisée (inventory.create)."));
    // A single comparison covers both refusals above.
    EXPECT_EQ(databaseSnapshot(*m_database), before);

    m_service->receive(m_receiver, id);
    // The accepted receipt has changed the database, so a new reference is needed before the
    // second attempt.
    before = databaseSnapshot(*m_database);
    EXPECT_EQ(businessRefusalOf([&] { m_service->receive(m_receiver, id); }),
              QStringLiteral("Ce transfert a déjà été réceptionné."));
    // A second booking would add another 2000 to the receiving shop without any goods leaving the
    // first.
    EXPECT_EQ(databaseSnapshot(*m_database), before);
    // A transfer not on this computer yet is an unexpected failure, not a refusal.
    EXPECT_TRUE(isStateError([&] { m_service->receive(m_receiver, newId()); }));
}

TEST_F(ShopTransfersTest, ALotTrackedProductTravelsWithoutTouchingItsLots)
{
    // This row is what makes the rice a lot-tracked product; without it the test would show
    // nothing about such products.
    m_database->pharmacyProducts().insert(PharmacyProductsCompanion::insert(newId(), m_rice.id));
    // The lot holds 10000, as much as the warehouse, so taking the 4000 sent from it would leave a
    // visible 6000.
    const QString lot = m_database->pharmacyBatches()
                            .insertReturning(PharmacyBatchesCompanion::insert(newId(), m_sender.establishment.id, m_rice.id,
                                                                              QStringLiteral("L01"),
                                                                              QStringLiteral("2027-01-31"), 10000, 10000))
                            .id;
    const DatabaseSnapshot before = databaseSnapshot(*m_database);

    m_service->receive(m_receiver, sendRice(4000));

    EXPECT_EQ(m_database->pharmacyBatches().findById(lot)->quantity, 10000);
    const DatabaseSnapshot after = databaseSnapshot(*m_database);
    // Only the two lot tables are compared, because the transfer rightly changes others, such as
    // stock balances and movements.
    EXPECT_EQ(after.at(QStringLiteral("pharmacy_batches")), before.at(QStringLiteral("pharmacy_batches")));
    EXPECT_EQ(after.at(QStringLiteral("pharmacy_batch_movements")), before.at(QStringLiteral("pharmacy_batch_movements")));
}

TEST_F(ShopTransfersTest, EachShopListsWhatItSentAndWhatItIsToReceiveNewestFirst)
{
    const QString first = sendRice(1000);
    // The second sending must be later than the first for "newest first" to mean anything; with
    // the clock still, both would have the same date.
    m_clock->fixAt(QDateTime(QDate(2026, 3, 3), QTime(14, 5)));
    const QString second = m_service->send(m_sender, { { m_rice.id, 1500 }, { m_oil.id, 500 } },
                                           m_receiver.establishment.id);
    // The older transfer is received after the newer one was sent, and must still come second: the
    // list follows the transfer date, not the latest change.
    m_service->receive(m_receiver, first);
    // A movement between two warehouses of one shop is no transfer between shops.
    const QString local = newId();
    // Dated 4 March, later than both real transfers, so it would come first in the sender's
    // history if it were counted. Both of its warehouses belong to the sending shop.
    StockTransfersCompanion inside = StockTransfersCompanion::insert(
        local, m_source, addWarehouse(m_sender.establishment.id, QStringLiteral("MAG9"), false),
        QStringLiteral("in_transit"), QDateTime(QDate(2026, 3, 4), QTime(8, 0)), m_sender.user.id);
    m_database->stockTransfers().insert(inside);

    // The same two transfers are expected from either side, with the same shop names: the
    // direction does not depend on who asks.
    for (const QString& shop : { m_sender.establishment.id, m_receiver.establishment.id }) {
        const std::vector<ShopTransfer> history = m_service->transfers(shop);
        ASSERT_EQ(history.size(), 2u);
        EXPECT_EQ(history[0].id, second);
        EXPECT_EQ(history[0].status, QStringLiteral("in_transit"));
        EXPECT_EQ(history[0].transferDate, QDateTime(QDate(2026, 3, 3), QTime(14, 5)));
        EXPECT_EQ(history[0].fromShopName, m_sender.establishment.name);
        EXPECT_EQ(history[0].toShopName, QStringLiteral("Boutique Nord"));
        EXPECT_EQ(history[0].toEstablishmentId, m_receiver.establishment.id);
        // Lines come in the product id order of the map that was sent.
        std::vector<ShopTransferLine> lines { { m_rice.id, m_rice.name, 1500 }, { m_oil.id, m_oil.name, 500 } };
        // Which of the two ids sorts first is not known in advance, so the expected lines are
        // swapped when the oil comes before the rice.
        if (m_oil.id < m_rice.id)
            std::swap(lines[0], lines[1]);
        EXPECT_EQ(history[0].lines, lines);
        EXPECT_EQ(history[1].id, first);
        EXPECT_EQ(history[1].status, QStringLiteral("received"));
    }
    // An unknown shop gets an empty history rather than a refusal.
    EXPECT_TRUE(m_service->transfers(newId()).empty());
}

} // namespace
