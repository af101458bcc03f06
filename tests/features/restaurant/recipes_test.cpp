// Recipe sheets: the refusals in their order, the dish made composite once, ingredients
// replaced, delete and save again, costs, and the watched list.

#include "restaurant_test.h"

#include "core/database/watched_query.h"

namespace {

// Calls the recipe service directly, without any screen, and checks both the details it returns
// and the rows it leaves in the recipe, audit and sync tables. Most tests start from saveThree,
// which gives the dish a known recipe of three ingredients. Whole-database snapshots taken before
// and after a call prove that a refused or pointless call wrote nothing. Quantities are in
// thousandths of a unit, so 250 means a quarter.
class RecipesTest : public RestaurantTest
{
protected:
    void SetUp() override
    {
        RestaurantTest::SetUp();
        // The dish starts out tracked in stock like its ingredients, which gives the first save a
        // flag to clear when it makes the dish composite.
        m_dish = addProduct(QStringLiteral("Poulet DG"), 6000, 0, m_grill, std::nullopt, true);
        // The last argument is the unit cost from which the recipe costs below are computed.
        m_chicken = addProduct(QStringLiteral("Poulet"), 0, 0, std::nullopt, std::nullopt, true, 1000);
        m_plantain = addProduct(QStringLiteral("Plantain"), 0, 0, std::nullopt, std::nullopt, true, 10);
        m_carrot = addProduct(QStringLiteral("Carotte"), 0, 0, std::nullopt, std::nullopt, true, 300);
    }

    // The lines are deliberately not in name order, and the instructions carry outer spaces, so
    // that sorting and trimming both show in the result. The expected cost is 250 + 3 + 300 = 553.
    RecipeDetail saveThree()
    {
        return m_service->saveRecipe(m_session, m_dish, { { m_chicken, 250 }, { m_plantain, 333 }, { m_carrot, 1000 } },
                                     QStringLiteral("  Mijoter 40 min "), 45);
    }

    QString m_dish;
    QString m_chicken;
    QString m_plantain;
    QString m_carrot;
};

TEST_F(RecipesTest, SavingMakesTheDishCompositeOnceAndGivesItsCost)
{
    const RecipeDetail saved = saveThree();
    ASSERT_TRUE(saved.recipe.has_value());
    EXPECT_EQ(saved.recipe->instructions, std::optional<QString>(QStringLiteral("Mijoter 40 min")));
    EXPECT_EQ(saved.recipe->preparationTime, std::optional<qint64>(45));
    EXPECT_EQ(saved.product.productType, QStringLiteral("composite"));
    EXPECT_FALSE(saved.product.isStockable);
    ASSERT_EQ(saved.ingredients.size(), 3u);
    // By ingredient name: Carotte, Plantain, Poulet.
    EXPECT_EQ(saved.ingredients[0].product.id, m_carrot);
    EXPECT_EQ(saved.ingredients[1].cost(), 3);    // 0,333 × 10 = 3,33
    EXPECT_EQ(saved.ingredients[2].cost(), 250);  // 0,25 × 1 000
    EXPECT_EQ(saved.cost(), 300 + 3 + 250);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'create' AND entity_type = 'restaurant_recipe'")), 1);

    // Three ingredients replaced by two; the product is not written again.
    const int productChanges = count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'product'"));
    // Instructions made of spaces are stored as absent, while a preparation time of 0 is kept as a
    // real value, distinct from none.
    const RecipeDetail again =
        m_service->saveRecipe(m_session, m_dish, { { m_chicken, 300 }, { m_carrot, 500 } }, QStringLiteral("   "), 0);
    EXPECT_EQ(again.recipe->id, saved.recipe->id);
    EXPECT_EQ(again.recipe->instructions, std::nullopt);
    EXPECT_EQ(again.recipe->preparationTime, std::optional<qint64>(0));
    EXPECT_EQ(again.ingredients.size(), 2u);
    // All three earlier lines are marked deleted, including chicken and carrot, which are also in
    // the new list. Lines are replaced as a whole rather than matched and updated, and each
    // deletion is queued for sync.
    EXPECT_EQ(count(QStringLiteral("restaurant_recipe_items"), QStringLiteral("deleted_at IS NOT NULL")), 3);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'restaurant_recipe_item' AND operation = 'delete'")), 3);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'product'")), productChanges);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'update' AND entity_type = 'restaurant_recipe'")), 1);
}

TEST_F(RecipesTest, DeleteThenSaveBringsTheSameRowBack)
{
    const RecipeDetail saved = saveThree();
    m_service->deleteRecipe(m_session, m_dish);
    // The dish itself can still be read after its recipe is gone: the detail comes back with its
    // product and an empty recipe.
    EXPECT_EQ(m_service->recipe(m_dish).recipe, std::nullopt);
    EXPECT_TRUE(m_service->componentsFor({ m_dish }).isEmpty());
    // Deleting the recipe does not undo the change of type made by the first save.
    EXPECT_EQ(m_service->recipe(m_dish).product.productType, QStringLiteral("composite"));
    const DatabaseSnapshot before = snapshot();
    m_service->deleteRecipe(m_session, m_dish);  // nothing left to delete
    EXPECT_EQ(snapshot(), before);

    const RecipeDetail back = m_service->saveRecipe(m_session, m_dish, { { m_chicken, 250 } }, std::nullopt, std::nullopt);
    // The same id returns, so saving revives the deleted row instead of inserting a second one.
    // The earlier time of 45 is not carried over.
    EXPECT_EQ(back.recipe->id, saved.recipe->id);
    EXPECT_EQ(back.recipe->preparationTime, std::nullopt);
    EXPECT_EQ(count(QStringLiteral("restaurant_recipes")), 1);
    // The revival is logged as an update, not as another creation. The single delete entry below
    // confirms that the repeated deletion logged nothing.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'update' AND entity_type = 'restaurant_recipe'")), 1);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'delete' AND entity_type = 'restaurant_recipe'")), 1);
}

TEST_F(RecipesTest, RefusalsComeInOrderAndWriteNothing)
{
    const QString foreign = seedEstablishment();
    ProductsCompanion elsewhere = ProductsCompanion::insert(newId(), foreign, QStringLiteral("Poulet d'ailleurs"));
    // Stocked like a valid ingredient, so that belonging to another shop is the sole reason for
    // its refusal.
    elsewhere.isStockable = true;
    const QString foreignIngredient = m_database->products().insertReturning(elsewhere).id;
    struct Case {
        const char* name;
        QString dish;
        std::vector<IngredientLine> lines;
        std::optional<qint64> time;
        QString message;
    };
    // Several cases break two rules at once to fix which message wins. The first has no line and a
    // time of -1, and the missing line is reported; a dish listed in itself with quantity 0 is
    // refused for the quantity. An ingredient from another shop gets the same message as an
    // unknown id.
    const std::vector<Case> cases {
        { "no line", m_dish, {}, -1, QStringLiteral("Ajoutez au moins un ingrédient.") },
        { "zero before itself", m_dish, { { m_dish, 0 } }, std::nullopt, QStringLiteral("Les quantités doivent être positives.") },
        { "negative", m_dish, { { m_chicken, -5 } }, std::nullopt, QStringLiteral("Les quantités doivent être positives.") },
        { "itself before twice", m_dish, { { m_dish, 1000 }, { m_dish, 1000 } }, std::nullopt,
          QStringLiteral("Un plat ne peut pas être son propre ingrédient.") },
        { "twice", m_dish, { { m_chicken, 1000 }, { m_chicken, 500 } }, std::nullopt, QStringLiteral("Un ingrédient apparaît plusieurs fois.") },
        { "negative time", m_dish, { { m_chicken, 1000 } }, -1, QStringLiteral("Temps de préparation invalide.") },
        { "unknown dish", newId(), { { m_chicken, 1000 } }, std::nullopt, QStringLiteral("Plat introuvable.") },
        { "foreign ingredient", m_dish, { { foreignIngredient, 1000 } }, std::nullopt, QStringLiteral("Ingrédient introuvable.") },
        { "unknown ingredient", m_dish, { { newId(), 1000 } }, std::nullopt, QStringLiteral("Ingrédient introuvable.") },
        { "not stocked", m_dish, { { m_chicken, 1000 }, { m_soda, 1000 } }, std::nullopt,
          QStringLiteral("Un ingrédient doit être un produit suivi en stock.") },
    };
    // Taken after the foreign shop and product are inserted, since those rows would otherwise
    // count as a difference.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->saveRecipe(m_session, c.dish, c.lines, std::nullopt, c.time); }),
                  c.message);
        // Compared after each case, so a partial write is caught too: in "not stocked" the first
        // line is valid and must still leave no trace.
        EXPECT_EQ(snapshot(), before);
    }
    // The empty line list would be refused as well, so getting the permission message shows that
    // rights are checked first. The right to create is not enough, as saving asks for
    // restaurant.update.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->saveRecipe(withRights({ QStringLiteral("restaurant.create") }), m_dish, {}, std::nullopt, std::nullopt); }),
              QStringLiteral("Action non autorisée (restaurant.update)."));
}

TEST_F(RecipesTest, TheWatchedListKeepsInactiveDishes)
{
    saveThree();
    const QString soup = addProduct(QStringLiteral("Ndolé"), 4000);
    m_service->saveRecipe(m_session, soup, { { m_plantain, 1000 } }, std::nullopt, std::nullopt);
    // The dish is deactivated after its recipe exists, straight in the table, so that nothing but
    // its active flag changes.
    m_database->customStatement(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = ?"), { soup });
    // No parent is given, so the unique_ptr is the sole owner and frees the query when the test
    // ends.
    std::unique_ptr<WatchedQuery> watched(m_service->watchRecipes(m_shop, nullptr));
    // Products are watched along with the recipe tables because the list shows names and costs
    // taken from them.
    EXPECT_EQ(watched->tables(), (QSet<QString> { QStringLiteral("restaurant_recipes"), QStringLiteral("restaurant_recipe_items"),
                                                  QStringLiteral("products") }));
    const std::vector<RecipeDetail> list = m_service->recipesOf(m_shop);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].product.id, soup);  // "Ndolé" before "Poulet DG"
    EXPECT_EQ(list[1].product.id, m_dish);
}

} // namespace
