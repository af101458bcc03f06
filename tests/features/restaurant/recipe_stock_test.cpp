// A dish with a recipe sold at a table and at the point of sale moves its ingredients through
// the stock ledger (rounded, skipped below one thousandth) and not itself; with the restaurant
// module off the point of sale moves nothing for it.

#include "restaurant_ui_test.h"

#include "features/inventory/data/inventory_service.h"
#include "features/sales/data/sales_service.h"
#include "features/settings/data/module_service.h"

#include "core/database/generated/inventory_tables.h"

namespace {

class RecipeStockTest : public RestaurantUiTest
{
protected:
    void SetUp() override
    {
        RestaurantUiTest::SetUp();
        InventoryService inventory(db());
        m_warehouse = inventory.defaultWarehouse(m_shop).id;
        m_flour = stocked(QStringLiteral("Farine"), 800);
        m_salt = stocked(QStringLiteral("Sel"), 50);
        m_pizza = addProduct(QStringLiteral("Pizza"), 6000);
        service().saveRecipe(session(), m_pizza, { { m_flour, 250 }, { m_salt, 1 } }, std::nullopt, std::nullopt);
    }

    QString stocked(const QString& name, qint64 purchasePrice)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.isStockable = true;
        values.purchasePrice = purchasePrice;
        return db().products().insertReturning(values).id;
    }

    qint64 stock(const QString& productId) { return InventoryService(db()).balanceOf(m_warehouse, productId); }

    // The till's sale of `quantity` pizzas paid by card, as the point of sale builds it.
    void sellAtTheTill(qint64 quantity)
    {
        const Product pizza = *db().products().findById(m_pizza);
        const qint64 total = quantity * pizza.salePrice / 1000;
        context().service<SalesService>().checkout(
            session(), { .lines = { { .productId = pizza.id, .name = pizza.name, .quantity = quantity, .unitPrice = pizza.salePrice,
                                      .isStockable = pizza.isStockable, .unitCost = pizza.purchasePrice } },
                         .payments = { { .paymentMethodId = m_card, .amount = total } } });
    }

    void setModule(bool enabled)
    {
        ModuleService& modules = context().service<ModuleService>();
        if (enabled)
            modules.enable(session(), QStringLiteral("restaurant"));
        else if (modules.currentCodes(m_shop).contains(QStringLiteral("restaurant")))
            modules.disable(session(), QStringLiteral("restaurant"));
    }

    QString m_warehouse;
    QString m_flour;
    QString m_salt;
    QString m_pizza;
};

TEST_F(RecipeStockTest, TheTillMovesTheIngredientsOnlyWithTheModule)
{
    setModule(true);
    sellAtTheTill(3000);
    EXPECT_EQ(stock(m_flour), -750);
    EXPECT_EQ(stock(m_salt), -3);
    EXPECT_EQ(stock(m_pizza), 0);
    sellAtTheTill(1);  // 0,25 thousandths of flour rounds to nothing
    EXPECT_EQ(stock(m_flour), -750);

    setModule(false);
    sellAtTheTill(2000);
    EXPECT_EQ(stock(m_flour), -750);
    EXPECT_EQ(stock(m_salt), -3);
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("product_id = ?"), { m_pizza }), 0);
}

TEST_F(RecipeStockTest, ABillAtTheTableMovesTheIngredientsOnce)
{
    setModule(true);
    const RestaurantOrder order = service().openOrder(session(), 2, m_t1);
    const RestaurantOrderItem line = service().addItem(session(), order.id, m_pizza);
    service().setPendingQuantity(session(), line.id, 2000);
    service().bill(session(), order.id, std::nullopt, { { .paymentMethodId = m_card, .amount = 12000 } });
    EXPECT_EQ(stock(m_flour), -500);
    EXPECT_EQ(stock(m_salt), -2);
    EXPECT_EQ(stock(m_pizza), 0);
}

} // namespace
