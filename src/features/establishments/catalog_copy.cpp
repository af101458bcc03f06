/*
 * Duplicates a shop's live categories, then its live products, as new rows of another shop. copy
 * first gives every category a new id in a map from old to new, then uses that map to refile both
 * sub-categories and products. Each product goes through copyProduct, which can also be called
 * alone for a single product.
 */
#include "features/establishments/catalog_copy.h"

#include "core/database/app_database.h"
#include "core/database/tracked_writes.h"
#include "core/utils/ids.h"

#include <QHash>

namespace {

const QString liveOfShop = QStringLiteral("establishment_id = ? AND deleted_at IS NULL");

} // namespace

CatalogCopy::CatalogCopy(AppDatabase& database, TrackedWrites& writes)
    : m_database(database)
    , m_writes(writes)
{
}

void CatalogCopy::copy(const QString& sourceShopId, const QString& targetShopId, const QString& deviceId)
{
    // Every new id is known before the first write, so a parent can be remapped whatever the
    // order of the rows (a category's parent is a plain id, not a declared reference).
    const std::vector<Category> categories =
        m_database.categories().select(liveOfShop, { sourceShopId }, QStringLiteral("rowid"));
    QHash<QString, QString> newCategoryIds;
    for (const Category& category : categories)
        newCategoryIds.insert(category.id, newId());

    // Old category id to new one. A null id, or one that was not read above because its category
    // is deleted, gives none: a live child of a deleted parent is copied without a parent instead
    // of pointing into the source shop.
    const auto copied = [&](const std::optional<QString>& oldId) -> std::optional<QString> {
        if (!oldId || !newCategoryIds.contains(*oldId))
            return std::nullopt;
        return newCategoryIds.value(*oldId);
    };

    for (const Category& category : categories) {
        CategoriesCompanion values =
            CategoriesCompanion::insert(newCategoryIds.value(category.id), targetShopId, category.name);
        values.parentId = copied(category.parentId);
        values.description = category.description;
        values.isActive = category.isActive;
        m_writes.insert(m_database.categories(), values, deviceId, QStringLiteral("category"));
    }

    // Runs after the category loop, so the category a product is filed under already exists in the
    // target shop.
    for (const Product& product : m_database.products().select(liveOfShop, { sourceShopId }, QStringLiteral("rowid")))
        copyProduct(product, targetShopId, deviceId, copied(product.categoryId));
}

Product CatalogCopy::copyProduct(const Product& source, const QString& targetShopId, const QString& deviceId,
                                 const std::optional<QString>& categoryId, const QString& id)
{
    ProductsCompanion values = ProductsCompanion::insert(id.isEmpty() ? newId() : id, targetShopId, source.name);
    values.categoryId = categoryId;
    values.brandId = source.brandId;
    values.unitId = source.unitId;
    values.sku = source.sku;
    values.barcode = source.barcode;
    values.description = source.description;
    values.productType = source.productType;
    values.purchasePrice = source.purchasePrice;
    values.salePrice = source.salePrice;
    values.taxRateBp = source.taxRateBp;
    values.minStock = source.minStock;
    values.isStockable = source.isStockable;
    values.isActive = source.isActive;
    // Only the path is copied: both products name the same image file, so replacing or removing
    // that file affects both.
    values.imagePath = source.imagePath;
    return m_writes.insert(m_database.products(), values, deviceId, QStringLiteral("product"));
}
