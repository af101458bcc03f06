// Tables of the catalog domain: categories, units, brands, products and their variants, prices and components.

#include "core/database/tables/domains.h"

TableGroup catalogTables()
{
    TableGroup group { .domain = "catalog" };

    // The product categories of an establishment, as a tree that the database does not police.
    group.tables.push_back({
        .name = "categories",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // The parent category of the same establishment; a plain id, without a reference.
            { .name = "parent_id", .type = ColumnType::Text, .nullable = true },
            { .name = "name", .type = ColumnType::Text, .minLength = 1, .maxLength = 120 },
            { .name = "description", .type = ColumnType::Text, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
            // The supermarket aisle the category is shelved in; the aisles came with the same step.
            { .name = "aisle_id", .type = ColumnType::Text, .nullable = true, .references = "aisles", .addedIn = 9 },
        }),
        .entityName = "category",
    });

    // Units of measure, shared by every establishment; precision is the number of decimals counted.
    group.tables.push_back({
        .name = "units",
        .columns = withSyncColumns({
            { .name = "name", .type = ColumnType::Text },
            { .name = "symbol", .type = ColumnType::Text },
            { .name = "precision", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
        }),
        .entityName = "unit",
    });

    // Brands of an establishment; only pulled or copied rows ever fill it, for products to name.
    group.tables.push_back({
        .name = "brands",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "name", .type = ColumnType::Text },
        }),
        .rowClass = "ProductBrand",
        .entityName = "brand",
    });

    // What an establishment buys, stocks and sells: articles, services and composite dishes.
    // Prices are tax included, in minor units; the threshold is in thousandths.
    group.tables.push_back({
        .name = "products",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Must be a category of the same establishment (checked by trigger).
            { .name = "category_id", .type = ColumnType::Text, .nullable = true, .references = "categories" },
            { .name = "brand_id", .type = ColumnType::Text, .nullable = true, .references = "brands" },
            { .name = "unit_id", .type = ColumnType::Text, .nullable = true, .references = "units" },
            // SKU and barcode are unique among the live products of an establishment, which the
            // catalog checks before writing; the table has no key for them.
            { .name = "sku", .type = ColumnType::Text, .nullable = true },
            { .name = "barcode", .type = ColumnType::Text, .nullable = true },
            { .name = "name", .type = ColumnType::Text, .minLength = 1, .maxLength = 200 },
            { .name = "description", .type = ColumnType::Text, .nullable = true },
            // "physical", "service" or "composite".
            { .name = "product_type", .type = ColumnType::Text, .defaultValue = defaultText("physical") },
            // The last purchase or production cost, at which stock is valued.
            { .name = "purchase_price", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "sale_price", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // When set (0 included), charged in place of the sale price.
            { .name = "promo_price", .type = ColumnType::Integer, .nullable = true },
            { .name = "tax_rate_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // 0: no low-stock threshold.
            { .name = "min_stock", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "is_stockable", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
            // Products leave the selling lists through this flag; they are never withdrawn.
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
            { .name = "image_path", .type = ColumnType::Text, .nullable = true },
        }),
        .entityName = "product",
    });

    // Variants of a product with their own codes and prices; kept for synchronisation only.
    group.tables.push_back({
        .name = "product_variants",
        .columns = withSyncColumns({
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "sku", .type = ColumnType::Text, .nullable = true },
            { .name = "barcode", .type = ColumnType::Text, .nullable = true },
            // A JSON object as text.
            { .name = "attributes", .type = ColumnType::Text, .defaultValue = defaultText("{}") },
            { .name = "purchase_price", .type = ColumnType::Integer, .nullable = true },
            { .name = "sale_price", .type = ColumnType::Integer, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .entityName = "product_variant",
    });

    // Dated prices of a product by kind and currency; kept for synchronisation only.
    group.tables.push_back({
        .name = "product_prices",
        .columns = withSyncColumns({
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "price_type", .type = ColumnType::Text },
            // In minor units of the row's own currency.
            { .name = "amount", .type = ColumnType::Integer },
            { .name = "currency_code", .type = ColumnType::Text, .minLength = 3, .maxLength = 3 },
            { .name = "valid_from", .type = ColumnType::DateTime },
            // Null: open-ended.
            { .name = "valid_until", .type = ColumnType::DateTime, .nullable = true },
        }),
        .entityName = "product_price",
    });

    // The products a product is made of, in thousandths; kept for synchronisation only.
    group.tables.push_back({
        .name = "product_components",
        .columns = withSyncColumns({
            { .name = "parent_product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "component_product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "quantity", .type = ColumnType::Integer },
        }),
        .entityName = "product_component",
    });

    // The product lists and searches of an establishment, by name, by scanned barcode, by SKU.
    group.statements.push_back({
        .name = "idx_products_est_name",
        .sql = "CREATE INDEX idx_products_est_name ON products (establishment_id, name);",
    });
    // The stock alerts read the flags and thresholds of every product from this index alone.
    group.statements.push_back({
        .name = "idx_products_stock_alerts",
        .sql = "CREATE INDEX IF NOT EXISTS idx_products_stock_alerts ON products (establishment_id, is_stockable, "
               "is_active, deleted_at, id, min_stock);",
    });
    group.statements.push_back({
        .name = "idx_products_barcode",
        .sql = "CREATE INDEX idx_products_barcode ON products (barcode);",
    });
    group.statements.push_back({
        .name = "idx_products_sku",
        .sql = "CREATE INDEX idx_products_sku ON products (sku);",
    });
    // The scale's item number (PLU) of a variable-weight label matches an all-digit reference by
    // its numeric value (42, 0042 and 00042 alike); the lookup repeats this index's condition.
    group.statements.push_back({
        .name = "idx_products_numeric_sku",
        .sql = "CREATE INDEX IF NOT EXISTS idx_products_numeric_sku ON products (establishment_id, "
               "CAST(sku AS INTEGER)) WHERE sku GLOB '[0-9]*' AND sku NOT GLOB '*[^0-9]*';",
    });

    // The contains-search over names and SKUs (kept by VACUUM and VACUUM INTO, being keyed by the
    // rowid of a table that has indexes). A search still tests each product it proposes.
    addTrigramIndex(group, "products_search", "products", { "name", "sku" });

    // A product is filed only under a category of its own establishment. A category id that names
    // no row gives a null sub-query, so the trigger lets it through to the foreign key.
    group.statements.push_back({
        .name = "trg_products_category_est",
        .sql = "CREATE TRIGGER trg_products_category_est BEFORE INSERT ON products "
               "WHEN NEW.category_id IS NOT NULL AND NEW.establishment_id <> "
               "(SELECT establishment_id FROM categories WHERE id = NEW.category_id) "
               "BEGIN SELECT RAISE(ABORT, 'Catégorie d''un autre établissement.'); END;",
    });
    // Only a write that names category_id is checked; moving the product alone is not.
    group.statements.push_back({
        .name = "trg_products_category_est_upd",
        .sql = "CREATE TRIGGER trg_products_category_est_upd BEFORE UPDATE OF category_id ON products "
               "WHEN NEW.category_id IS NOT NULL AND NEW.establishment_id <> "
               "(SELECT establishment_id FROM categories WHERE id = NEW.category_id) "
               "BEGIN SELECT RAISE(ABORT, 'Catégorie d''un autre établissement.'); END;",
    });

    return group;
}
