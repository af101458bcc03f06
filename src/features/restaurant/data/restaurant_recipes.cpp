// Recipe sheets: what one portion of a dish is made of, and the switch of the dish to a
// composite product whose ingredients leave stock when it is sold.

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/data/restaurant_entities.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/keyed_id.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

namespace {

// Keeps one recipe row per dish and a set of ingredient rows under it, and turns the dish into a
// composite product without stock of its own. Saving replaces the whole ingredient list in one
// transaction, then reads the result back through the same path the screens use. Removal is a mark
// in deleted_at: readers skip marked rows, and a later save brings the dish's recipe row back. The
// two names declared here label the rows in synchronised writes, and the first also labels log
// entries.
const QString recipeEntity = QStringLiteral("restaurant_recipe");
const QString recipeItemEntity = QStringLiteral("restaurant_recipe_item");

} // namespace

RecipeDetail RestaurantService::saveRecipe(const AppSession& session, const QString& dishId,
                                           const std::vector<IngredientLine>& lines,
                                           const std::optional<QString>& instructions,
                                           const std::optional<qint64>& preparationTime)
{
    session.require(QStringLiteral("restaurant.update"));
    if (lines.empty())
        throw ValidationException(tr(QStringLiteral("Ajoutez au moins un ingrédient.")));
    for (const IngredientLine& line : lines)
        if (line.quantity < 1)
            throw ValidationException(tr(QStringLiteral("Les quantités doivent être positives.")));
    for (const IngredientLine& line : lines)
        if (line.productId == dishId)
            throw ValidationException(tr(QStringLiteral("Un plat ne peut pas être son propre ingrédient.")));
    // Besides refusing a repeated ingredient, this makes the row count further down reliable,
    // since the IN search returns a product once however often its id is listed.
    QSet<QString> ids;
    for (const IngredientLine& line : lines) {
        if (ids.contains(line.productId))
            throw ValidationException(tr(QStringLiteral("Un ingrédient apparaît plusieurs fois.")));
        ids.insert(line.productId);
    }
    if (preparationTime && *preparationTime < 0)
        throw ValidationException(tr(QStringLiteral("Temps de préparation invalide.")));

    m_database.transaction([&] {
        const std::optional<Product> dish = m_database.products().selectOne(
            QStringLiteral("id = ? AND establishment_id = ?"), { dishId, session.establishment.id });
        if (!dish)
            throw ValidationException(tr(QStringLiteral("Plat introuvable.")));
        // The order matters: the ingredient ids fill the markers of the IN list, and the
        // establishment fills the last one.
        SqlParams params;
        for (const IngredientLine& line : lines)
            params << line.productId;
        params << session.establishment.id;
        const std::vector<Product> ingredients = m_database.products().select(
            QStringLiteral("id IN (%1) AND establishment_id = ?").arg(boundMarkers(qsizetype(lines.size()))), params);
        // Ids are distinct by now, so fewer rows than lines means an ingredient is unknown or
        // belongs to another establishment. Three lines with two products found are refused.
        if (ingredients.size() < lines.size())
            throw ValidationException(tr(QStringLiteral("Ingrédient introuvable.")));
        // A dish saved here loses its isStockable flag, so it is refused as an ingredient of
        // another dish for as long as the flag stays off.
        for (const Product& ingredient : ingredients)
            if (!ingredient.isStockable)
                throw ValidationException(tr(QStringLiteral("Un ingrédient doit être un produit suivi en stock.")));

        const QDateTime now = m_clock.now();
        const std::optional<QString> text = trimmedOrAbsent(instructions);
        // Searched without a filter on deleted_at, so a removed recipe is found and reused instead
        // of getting a second row for the same dish.
        const std::optional<RestaurantRecipe> existing =
            m_database.restaurantRecipes().selectOne(QStringLiteral("product_id = ?"), { dishId });
        RestaurantRecipe recipe;
        if (!existing) {
            // The id comes from keyedId with the dish as key, whereas ingredient rows take a fresh
            // newId.
            RestaurantRecipesCompanion values = RestaurantRecipesCompanion::insert(
                keyedId(m_database, QStringLiteral("restaurant_recipes"), { QStringLiteral("product_id") }, { dishId }), dishId);
            values.instructions = text;
            values.preparationTime = preparationTime;
            values.createdAt = now;
            values.updatedAt = now;
            recipe = m_writes.insert(m_database.restaurantRecipes(), values, session.deviceId, recipeEntity);
        } else {
            RestaurantRecipesCompanion change;
            // An empty date clears the removal mark. Without it, a recipe deleted earlier would be
            // updated yet stay hidden from recipe and recipesOf.
            change.deletedAt = std::optional<QDateTime>();
            change.instructions = text;
            change.preparationTime = preparationTime;
            recipe = m_writes.update(m_database.restaurantRecipes(), existing->id, change, session.deviceId, recipeEntity);
        }

        // Must be read before the new rows are inserted, or the loop below would retire them as
        // well.
        const std::vector<RestaurantRecipeItem> live = m_database.restaurantRecipeItems().select(
            QStringLiteral("recipe_id = ? AND deleted_at IS NULL"), { recipe.id });
        // Old rows are marked and new ones inserted even when a line is unchanged. Going from two
        // ingredients to three leaves two marked rows and three live ones.
        for (const RestaurantRecipeItem& item : live) {
            RestaurantRecipeItemsCompanion retire;
            retire.deletedAt = std::optional<QDateTime>(now);
            m_writes.update(m_database.restaurantRecipeItems(), item.id, retire, session.deviceId, recipeItemEntity,
                            SyncOperation::remove);
        }
        for (const IngredientLine& line : lines) {
            RestaurantRecipeItemsCompanion values =
                RestaurantRecipeItemsCompanion::insert(newId(), recipe.id, line.productId, line.quantity);
            values.createdAt = now;
            values.updatedAt = now;
            m_writes.insert(m_database.restaurantRecipeItems(), values, session.deviceId, recipeItemEntity);
        }
        // The product is written only when something differs, so saving the recipe of a dish
        // already switched causes no product update.
        if (dish->isStockable || dish->productType != QStringLiteral("composite")) {
            ProductsCompanion change;
            change.productType = QStringLiteral("composite");
            change.isStockable = false;
            m_writes.update(m_database.products(), dish->id, change, session.deviceId, QStringLiteral("product"));
        }
        m_logger.log(session, live.empty() ? QStringLiteral("create") : QStringLiteral("update"), recipeEntity,
                     { .entityId = recipe.id,
                       .newValues = nlohmann::ordered_json { { "dish", dish->name.toStdString() },
                                                             { "ingredients", qint64(lines.size()) } } });
    });
    // Read after the transaction has ended, so the caller gets the stored recipe with its
    // ingredients sorted by name, not in the order they were given.
    return this->recipe(dishId);
}

RecipeDetail RestaurantService::recipe(const QString& productId)
{
    RecipeDetail detail { .product = m_database.products().existingById(productId) };
    detail.recipe = m_database.restaurantRecipes().selectOne(QStringLiteral("product_id = ? AND deleted_at IS NULL"),
                                                             { productId });
    // A product without a live recipe is a normal result: the detail carries the product, no
    // recipe and an empty ingredient list.
    if (!detail.recipe)
        return detail;
    // The product columns carry the prefix that Product::fromRow expects below, and the line's
    // quantity has its own alias so that it can be read apart from them.
    const QString sql = QStringLiteral("SELECT %1, i.quantity AS item_quantity FROM restaurant_recipe_items i "
                                       "JOIN products p ON p.id = i.ingredient_product_id "
                                       "WHERE i.recipe_id = ? AND i.deleted_at IS NULL ORDER BY p.name, i.rowid")
                            .arg(m_database.products().prefixedColumns(QStringLiteral("p")));
    for (const SqlRow& row : m_database.customSelect(sql, { detail.recipe->id }))
        detail.ingredients.push_back({ .product = Product::fromRow(row, QStringLiteral("p")),
                                       .quantity = row.value(QStringLiteral("item_quantity")).toLongLong() });
    return detail;
}

void RestaurantService::deleteRecipe(const AppSession& session, const QString& dishId)
{
    session.require(QStringLiteral("restaurant.update"));
    m_database.transaction([&] {
        const std::optional<RestaurantRecipe> live = m_database.restaurantRecipes().selectOne(
            QStringLiteral("product_id = ? AND deleted_at IS NULL"), { dishId });
        // Deleting a recipe that is absent or already removed does nothing and logs nothing.
        if (!live)
            return;
        // Only the recipe row is marked, which is enough to hide it from the readers. Its
        // ingredient rows stay as they are until a later saveRecipe retires them.
        RestaurantRecipesCompanion retire;
        retire.deletedAt = std::optional<QDateTime>(m_clock.now());
        m_writes.update(m_database.restaurantRecipes(), live->id, retire, session.deviceId, recipeEntity,
                        SyncOperation::remove);
        m_logger.log(session, QStringLiteral("delete"), recipeEntity, { .entityId = live->id });
    });
}

WatchedQuery* RestaurantService::watchRecipes(const QString& establishmentId, QObject* parent)
{
    // The list is read by recipesOf; this follows the three tables it is built from.
    Q_UNUSED(establishmentId);
    // Products are followed too, because the list shows their names and is sorted by them.
    return m_database.watchTables(
        { QStringLiteral("restaurant_recipes"), QStringLiteral("restaurant_recipe_items"), QStringLiteral("products") }, parent);
}

std::vector<RecipeDetail> RestaurantService::recipesOf(const QString& establishmentId)
{
    // The establishment is taken from the dish's product row. This query settles which dishes are
    // listed and in what order; rowid separates dishes of the same name.
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT r.product_id AS dish FROM restaurant_recipes r JOIN products p ON p.id = r.product_id "
                       "WHERE p.establishment_id = ? AND r.deleted_at IS NULL ORDER BY p.name, p.rowid"),
        { establishmentId });
    std::vector<RecipeDetail> details;
    // Each dish is read in full through recipe, which makes three reads: ten dishes cost thirty
    // reads on top of the list query.
    for (const SqlRow& row : rows)
        details.push_back(recipe(row.value(QStringLiteral("dish")).toString()));
    return details;
}
