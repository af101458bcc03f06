// Reorder suggestions: the quantity rule, sales and cancellations in the window, the usual
// supplier and cost from the latest purchase, and the order of the list.

#include "purchases_test.h"

#include "support/fixed_clock.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/purchases/data/reorder_service.h"

#include <gtest/gtest.h>

namespace {

class ReorderServiceTest : public PurchasesTest
{
protected:
    void SetUp() override
    {
        PurchasesTest::SetUp();
        m_session.permissions << QStringLiteral("purchases.view");
        m_reorder = std::make_unique<ReorderService>(*m_database);
    }

    void move(const QString& productId, const QString& type, qint64 in, qint64 out)
    {
        InventoryService inventory(*m_database);
        m_database->transaction([&] {
            inventory.applyMovement(m_session, { .warehouseId = m_warehouse, .productId = productId, .movementType = type,
                                                 .referenceType = ReferenceType::sale, .quantityIn = in, .quantityOut = out,
                                                 .allowNegative = true });
        });
    }

    void setMinStock(const QString& productId, qint64 minStock)
    {
        ProductsCompanion values;
        values.minStock = minStock;
        m_database->products().update(values, QStringLiteral("id = ?"), { productId });
    }

    const ReorderSuggestion* find(const std::vector<ReorderSuggestion>& list, const QString& productId)
    {
        for (const ReorderSuggestion& s : list)
            if (s.productId == productId)
                return &s;
        return nullptr;
    }

    std::unique_ptr<ReorderService> m_reorder;
};

TEST_F(ReorderServiceTest, SuggestedQuantity)
{
    struct Case {
        qint64 daily, minStock, stock;
        int cover;
        qint64 expected;
    };
    const std::vector<Case> cases {
        { 2000, 0, 10000, 14, 32000 }, // below d × (L + C/2), up to d × (L + C)
        { 2000, 0, 30000, 14, 0 },     // nothing holds
        { 0, 5000, 5000, 14, 5000 },   // at the minimum: twice the minimum
        { 0, 0, 0, 14, 0 },            // out of stock but no target
        { 0, 1000, -2500, 14, 5000 },  // 4 500 rounded up to whole units
        { 300, 0, 2000, 14, 5000 },    // 4 300 rounded up
        { 2000, 0, 29000, 15, 0 },     // C = 15 tests L + 7 like C = 14: 29 000 ≥ 28 000
        { 2000, 0, 27000, 15, 17000 }, // target 2 000 × 22 = 44 000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.daily << " " << c.minStock << " " << c.stock << " " << c.cover);
        EXPECT_EQ(ReorderService::suggest(c.daily, c.minStock, { 30, 7, c.cover }, c.stock), c.expected);
    }
}

TEST_F(ReorderServiceTest, SalesOfTheWindowCancellationsAndSuppliers)
{
    const QDateTime now(QDate(2026, 5, 31), QTime(12, 0));
    FixedClock clock(now.addDays(-40));
    // A sale before the window, cancelled inside it.
    move(m_oil, MovementType::sale, 0, 3000);
    clock.fixAt(now.addDays(-2));
    move(m_oil, MovementType::saleCancel, 3000, 0);
    move(m_rice, MovementType::sale, 0, 1000);
    move(m_rice, MovementType::sale, 0, 500);
    move(m_rice, MovementType::saleCancel, 500, 0);
    // Rice bought at 2 000, then ordered again at 2 100 from another supplier: the latest wins.
    const QString other = addSupplier(m_shop, QStringLiteral("Alpha Distribution"));
    order({ { m_rice, 5000, 2000 } }, true);
    clock.fixAt(now.addDays(-1));
    m_service->createOrder(m_session, { { m_rice, 1000, 2100 } }, QString(), other);
    const QString never = addProduct(QStringLiteral("Sel 1 kg"), 150);
    setMinStock(never, 2000);
    setMinStock(m_rice, 4000);
    setMinStock(m_oil, 1000);
    addProduct(QStringLiteral("Emballage"), 10, false);
    clock.fixAt(now);

    const std::vector<ReorderSuggestion> list = m_reorder->suggestions(m_session, {});
    ASSERT_EQ(list.size(), 3u); // the service product never appears
    // Rice: 1 500 sold, 500 given back; stock 4 000 at its minimum of 4 000.
    const ReorderSuggestion& rice = list[0];
    EXPECT_EQ(rice.productId, m_rice);
    EXPECT_EQ(rice.stock, 4000);
    EXPECT_EQ(rice.dailySales, 34); // 1 000 over 30 days, rounded up
    EXPECT_EQ(rice.quantity, 4000);
    EXPECT_EQ(rice.supplierName, std::optional<QString>(QStringLiteral("Alpha Distribution")));
    EXPECT_EQ(rice.unitCost, 2100);
    EXPECT_EQ(rice.daysOfCover(), std::optional<qint64>(117));
    // Never bought, no sales: after the named supplier, by name, at their purchase price.
    const ReorderSuggestion& oil = list[1];
    EXPECT_EQ(oil.productId, m_oil);
    EXPECT_EQ(oil.dailySales, 0); // the cancellation of an older sale counts down to 0 only
    EXPECT_EQ(oil.quantity, 2000);
    EXPECT_EQ(oil.unitCost, 4000);
    EXPECT_FALSE(oil.supplierId.has_value());
    EXPECT_FALSE(oil.daysOfCover().has_value());
    EXPECT_EQ(list[2].productId, never);
    EXPECT_EQ(list[2].quantity, 4000);
    EXPECT_EQ(list[2].unitCost, 150);

    // Without an analysis window nothing sells.
    for (const ReorderSuggestion& s : m_reorder->suggestions(m_session, { 0, 7, 14 }))
        EXPECT_EQ(s.dailySales, 0);

    AppSession blind = m_session;
    blind.permissions.clear();
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_reorder->suggestions(blind, {}); }),
              QStringLiteral("Action non autorisée (purchases.view)."));
}

TEST_F(ReorderServiceTest, SameSupplierFewerDaysOfCoverFirst)
{
    const QDateTime now(QDate(2026, 5, 31), QTime(12, 0));
    FixedClock clock(now.addDays(-3));
    order({ { m_rice, 3000, 2000 }, { m_oil, 6000, 4000 } }, true);
    move(m_rice, MovementType::sale, 0, 2800); // 200 left at 94 a day: 2 days
    move(m_oil, MovementType::sale, 0, 5000);  // 1 000 left at 167 a day: 5 days
    clock.fixAt(now);
    const std::vector<ReorderSuggestion> list = m_reorder->suggestions(m_session, {});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].productId, m_rice);
    EXPECT_EQ(list[0].daysOfCover(), std::optional<qint64>(2));
    EXPECT_EQ(list[1].productId, m_oil);
    EXPECT_EQ(list[1].daysOfCover(), std::optional<qint64>(5));
    EXPECT_EQ(list[0].supplierId, std::optional<QString>(m_supplier));
}

} // namespace
