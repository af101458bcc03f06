// Aisles: names unique whatever their case, positions, deletion freeing the families, family
// assignment within the shop, and the figures of each aisle on a small seeded shop.

#include "supermarket_test.h"

#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/watched_query.h"

#include <gtest/gtest.h>

// Works on aisles through the supermarket service and reads the results back from the watched list
// or straight from the category rows. Its save helper covers creation and rewriting, which differ
// by whether an id is given. Refusals are framed by two database snapshots that must be equal, so
// a refused call that still wrote something fails the test. The class further down reuses these
// helpers on a seeded shop to check sales, margin and stock.
class AislesServiceTest : public SupermarketTest
{
protected:
    // The helper puts the id before the code, the service the code before the id. Both are
    // optional strings, so swapping them still compiles.
    Aisle save(const QString& name, std::optional<qint64> position = std::nullopt,
               const std::optional<QString>& id = std::nullopt, const std::optional<QString>& code = std::nullopt)
    {
        return m_service->saveAisle(m_session, code, id, name, position);
    }

    // Names in the order the service lists them, without deleted aisles. The watched query gets no
    // parent, so it is freed here.
    QStringList listedNames()
    {
        std::unique_ptr<WatchedQuery> watched(m_service->watchAisles(m_shop, nullptr));
        QStringList names;
        for (const Aisle& aisle : SupermarketService::aislesOf(*watched))
            names << aisle.name;
        return names;
    }

    // Reads the row again on each call, so it shows the latest assignment. Null means the family
    // is in no aisle; the family itself must exist.
    std::optional<QString> aisleOf(const QString& categoryId)
    {
        return m_database->categories().findById(categoryId)->aisleId;
    }
};

TEST_F(AislesServiceTest, RefusesAnEmptyOrDuplicateNameWhateverItsCase)
{
    const Aisle fresh = save(QStringLiteral("Frais"));
    // Taken after the first aisle is saved, so it covers the two refused attempts and nothing
    // else.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { save(QStringLiteral("   ")); }),
              u"Le nom du rayon est obligatoire.");
    // Trimmed to frais, then matched with Frais without regard to case. The message quotes the
    // name as typed, less its outer spaces.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { save(QStringLiteral(" frais ")); }),
              u"Le rayon « frais » existe déjà.");
    EXPECT_EQ(databaseSnapshot(*m_database), before);

    // Its own name in another case, and a deleted aisle's name, are free.
    EXPECT_EQ(save(QStringLiteral("FRAIS"), std::nullopt, fresh.id).name, u"FRAIS");
    // The row stays in the table after deletion, so the check for duplicates has to leave deleted
    // rows out.
    m_service->deleteAisle(m_session, fresh.id);
    EXPECT_NO_THROW(save(QStringLiteral("Frais")));
    // A name longer than the column allows is refused by the table.
    EXPECT_FALSE(invalidDataOf([&] { save(QString(121, QLatin1Char('x'))); }).isEmpty());
}

TEST_F(AislesServiceTest, PositionsFollowEveryAisleRowAndStayWhenNoneIsGiven)
{
    save(QStringLiteral("Épicerie"), 1);
    // The code is stored without its outer spaces.
    const Aisle drinks = save(QStringLiteral("Boissons"), 2, std::nullopt, QStringLiteral("  B2 "));
    const Aisle gone = save(QStringLiteral("Ancien"), 5);
    m_service->deleteAisle(m_session, gone.id);
    EXPECT_EQ(drinks.code, u"B2");
    // The deleted aisle at position 5 still counts, so the next position is 5 + 1 = 6. Looking at
    // live aisles alone would give 3.
    EXPECT_EQ(save(QStringLiteral("Frais")).position, 6);

    // Leaving out the position keeps the stored 2, but a blank code is not kept: it clears B2 to
    // null.
    const Aisle renamed = save(QStringLiteral("Boissons fraîches"), std::nullopt, drinks.id, QStringLiteral(" "));
    EXPECT_EQ(renamed.position, 2);
    EXPECT_EQ(renamed.code, std::nullopt);
    // Zero is a position like another and must not be read as none given.
    EXPECT_EQ(save(QStringLiteral("Boissons fraîches"), 0, drinks.id).position, 0);
    // Sorted by the positions 0, 1 and 6, which differs from the order of creation.
    EXPECT_EQ(listedNames(), (QStringList { QStringLiteral("Boissons fraîches"), QStringLiteral("Épicerie"),
                                            QStringLiteral("Frais") }));
    // Only the deletion is audited.
    EXPECT_EQ(auditActions(), QStringList { QStringLiteral("aisle_deleted") });
}

TEST_F(AislesServiceTest, DeletingAnAisleFreesItsFamiliesAndAssignmentMovesThem)
{
    const Aisle a = save(QStringLiteral("A"));
    const Aisle b = save(QStringLiteral("B"));
    const QString dairy = addCategory(QStringLiteral("Crèmerie"), a.id);
    const QString cheese = addCategory(QStringLiteral("Fromages"), a.id);
    const QString drinks = addCategory(QStringLiteral("Boissons"));

    // Assignment moves the families it is given and leaves the others alone: dairy leaves A,
    // drinks had no aisle, and cheese stays in A because it is not in the list.
    m_service->assignCategories(m_session, b.id, { dairy, drinks });
    EXPECT_EQ(aisleOf(dairy), b.id);
    EXPECT_EQ(aisleOf(drinks), b.id);
    EXPECT_EQ(aisleOf(cheese), a.id);

    m_service->deleteAisle(m_session, a.id);
    EXPECT_EQ(aisleOf(cheese), std::nullopt);
    // Deletion marks the row instead of removing it: it can still be found by id, with a deletion
    // time and switched off.
    const Aisle deleted = *m_database->aisles().findById(a.id);
    EXPECT_TRUE(deleted.deletedAt.has_value());
    EXPECT_FALSE(deleted.isActive);
    EXPECT_EQ(listedNames(), QStringList { QStringLiteral("B") });

    // Without a target aisle, the same call takes families out of the one they are in.
    m_service->assignCategories(m_session, std::nullopt, { drinks });
    EXPECT_EQ(aisleOf(drinks), std::nullopt);
}

TEST_F(AislesServiceTest, TreatsRowsOfAnotherShopAsMissing)
{
    const AppSession other = otherShopSession();
    const Aisle theirs = m_service->saveAisle(other, std::nullopt, std::nullopt, QStringLiteral("Leur rayon"));
    const QString theirFamily = addCategory(QStringLiteral("Leur famille"), std::nullopt, other.establishment.id);
    const Aisle mine = save(QStringLiteral("Mon rayon"));
    const QString myFamily = addCategory(QStringLiteral("Ma famille"));
    // Both shops have an aisle and a family by now, so the refusals below concern rows that exist
    // but belong elsewhere.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    EXPECT_EQ(businessRefusalOf([&] { save(QStringLiteral("X"), std::nullopt, theirs.id); }), u"Rayon introuvable.");
    EXPECT_EQ(businessRefusalOf([&] { m_service->deleteAisle(m_session, theirs.id); }), u"Rayon introuvable.");
    EXPECT_EQ(businessRefusalOf([&] { m_service->assignCategories(m_session, theirs.id, { myFamily }); }),
              u"Rayon introuvable.");
    // The shop's own family comes first in the list and would be valid alone. The snapshot below
    // shows that it was not moved either: one foreign family refuses the whole list.
    EXPECT_EQ(businessRefusalOf([&] { m_service->assignCategories(m_session, mine.id, { myFamily, theirFamily }); }),
              u"Famille introuvable.");
    EXPECT_EQ(databaseSnapshot(*m_database), before);
    // A name used in another shop is free here.
    EXPECT_NO_THROW(save(QStringLiteral("Leur rayon")));
}

// Aisle "Frais" holds the families dairy (two active products, one inactive) and fruit (empty);
// aisle "Vide" holds a family whose only product is inactive; a product without a family sells too.
class AisleFiguresTest : public AislesServiceTest
{
protected:
    // The base setup runs first because the helpers need its shop, session and service. Positions
    // 1 and 2 fix which aisle is first and second in the views.
    void SetUp() override
    {
        AislesServiceTest::SetUp();
        m_fresh = save(QStringLiteral("Frais"), 1);
        m_empty = save(QStringLiteral("Vide"), 2);
        const QString dairy = addCategory(QStringLiteral("Crèmerie"), m_fresh.id);
        addCategory(QStringLiteral("Fruits"), m_fresh.id);
        const QString old = addCategory(QStringLiteral("Ancienne"), m_empty.id);
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Magasin"), QStringLiteral("MG"));
        m_warehouse = m_database->warehouses().insertReturning(warehouse).id;
        m_milk = product(QStringLiteral("Lait"), 333, dairy, true);
        m_butter = product(QStringLiteral("Beurre"), 1000, dairy, true);
        m_cream = product(QStringLiteral("Crème"), 400, dairy, false);
        m_stale = product(QStringLiteral("Périmé"), 500, old, false);
        m_loose = product(QStringLiteral("Sans famille"), 100, std::nullopt, true);
        // Quantities are in thousandths of a unit: 2500 is 2.5 units, and 2.5 x 333 = 832.5.
        stock(m_milk, 2500);    // 832.5
        // If counted, this would take 3 x 1000 off the value of the aisle.
        stock(m_butter, -3000); // not counted
        stock(m_cream, 1000);   // inactive, but in an aisle with active products: 400
        stock(m_stale, 9000);   // its aisle has no active product: nothing
    }

    // Inserts the row directly, without a service, so inactive products and products without a
    // family can be set up at will.
    QString product(const QString& name, qint64 purchasePrice, const std::optional<QString>& category, bool active)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.purchasePrice = purchasePrice;
        values.categoryId = category;
        values.isActive = active;
        return m_database->products().insertReturning(values).id;
    }

    // Writes the balance itself, with no stock movement behind it. That is how a negative quantity
    // gets in.
    void stock(const QString& productId, qint64 quantity)
    {
        StockBalancesCompanion balance = StockBalancesCompanion::insert(newId(), m_warehouse, productId);
        balance.quantity = quantity;
        m_database->stockBalances().insertReturning(balance);
    }

    // One line of `productId`; with `cost`, the sale movement of that line at that unit cost.
    void sell(const QString& productId, const QString& status, const QDateTime& at, qint64 total, qint64 tax,
              std::optional<qint64> cost = std::nullopt, qint64 quantity = 1000)
    {
        // Made up front because the sale, its number, its line and the movement all refer to it.
        const QString saleId = newId();
        SalesCompanion sale = SalesCompanion::insert(saleId, m_shop, m_session.user.id, QStringLiteral("FAC-") + saleId, at,
                                                     QStringLiteral("XAF"), total, total, status);
        m_database->sales().insertReturning(sale);
        SaleItemsCompanion item = SaleItemsCompanion::insert(newId(), saleId, productId, QStringLiteral("Article"), quantity,
                                                             total, total);
        item.taxAmount = tax;
        const SaleItem line = m_database->saleItems().insertReturning(item);
        // Without a cost there is no movement, and the line then weighs on the margin with a cost
        // of 0.
        if (!cost)
            return;
        StockMovementsCompanion movement = StockMovementsCompanion::insert(newId(), m_shop, m_warehouse, productId,
                                                                           QStringLiteral("sale"), QStringLiteral("sale"),
                                                                           at, m_session.user.id);
        // The reference names the sale and the notes hold the id of the line, which ties the cost
        // to that one line.
        movement.referenceId = saleId;
        movement.notes = line.id;
        // In thousandths like the balances: 2000 at a unit cost of 1500 makes a cost of 3000.
        movement.quantityOut = quantity;
        movement.unitCost = *cost;
        m_database->stockMovements().insertReturning(movement);
    }

    // Goes through both steps: the watched list gives the aisles and their order, then aisleViews
    // adds the families and figures to them.
    std::vector<AisleView> views()
    {
        std::unique_ptr<WatchedQuery> watched(m_service->watchAisles(m_shop, nullptr));
        return m_service->aisleViews(m_shop, SupermarketService::aislesOf(*watched));
    }

    Aisle m_fresh;
    Aisle m_empty;
    QString m_warehouse;
    QString m_milk;
    QString m_butter;
    QString m_cream;
    QString m_stale;
    QString m_loose;
};

TEST_F(AisleFiguresTest, CountsActiveProductsAndPositiveStockAtPurchasePrice)
{
    const std::vector<AisleView> shown = views();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].aisle.id, m_fresh.id);
    QStringList families;
    for (const Category& category : shown[0].categories)
        families << category.name;
    EXPECT_EQ(families, (QStringList { QStringLiteral("Crèmerie"), QStringLiteral("Fruits") }));
    // Milk and butter. The cream is inactive and not counted, although its stock enters the value
    // below.
    EXPECT_EQ(shown[0].activeProducts, 2);
    // The exact sum is 832.5 + 400 = 1232.5.
    EXPECT_EQ(shown[0].stockValue, 1233);  // 832.5 rounded up, plus 400
    EXPECT_EQ(shown[1].activeProducts, 0);
    // If counted, the 9 units at 500 would give 4500.
    EXPECT_EQ(shown[1].stockValue, 0);
}

TEST_F(AisleFiguresTest, SalesAndMarginOfTheLast30DaysByStatus)
{
    const QDateTime now(QDate(2026, 3, 31), QTime(9, 0));
    // In place before the views are read, since the 30 days are counted back from the current
    // time.
    FixedClock clock(now);
    // 30 calendar days back at the same local time: 1 March 09:00.
    const QDateTime since(QDate(2026, 3, 1), QTime(9, 0));
    // Exactly on the limit, which still counts. Of the 1180 sold, 180 is tax, so the margin starts
    // from 1000.
    sell(m_milk, QStringLiteral("paid"), since, 1180, 180, 300);                       // counts, cost 300
    sell(m_butter, QStringLiteral("partially_paid"), now, 2360, 360, 1500, 2000);     // counts, cost 3000
    sell(m_milk, QStringLiteral("validated"), now.addDays(-1), 500, 0);              // counts, no movement
    // Sales that must be left out carry 9999, so a single one counted by mistake is plain in the
    // totals.
    sell(m_milk, QStringLiteral("cancelled"), now, 9999, 0, 1);
    sell(m_milk, QStringLiteral("draft"), now, 9999, 0, 1);
    sell(m_milk, QStringLiteral("paid"), since.addMSecs(-1), 9999, 0, 1);            // too old
    // Must be compared as an instant. Its date and hour written in UTC can differ from the local
    // ones, and a comparison of text could drop it.
    sell(m_milk, QStringLiteral("paid"), since.toUTC(), 100, 0, 50);                  // the same instant in UTC
    sell(m_loose, QStringLiteral("paid"), now, 9999, 0, 1);                           // no aisle

    const std::vector<AisleView> shown = views();
    // Sales include the tax and come to 4140.
    EXPECT_EQ(shown[0].sales, 1180 + 2360 + 500 + 100);
    // The margin leaves out the tax and subtracts the cost: 700 - 1000 + 500 + 50 = 250. The line
    // sold at a loss lowers the total instead of counting as 0.
    EXPECT_EQ(shown[0].grossMargin, (1000 - 300) + (2000 - 3000) + 500 + (100 - 50));
    EXPECT_EQ(shown[1].sales, 0);
    EXPECT_EQ(shown[1].grossMargin, 0);
}
