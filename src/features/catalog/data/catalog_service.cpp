/*
 * Creates and updates products, creates categories, and reads products, categories and units. Each
 * write checks the session's right first, then does its database work in one transaction; for
 * products that covers the uniqueness check, the tracked write, any initial stock movement and the
 * log entry. Watched reads come in pairs: one method starts the query, and a matching one turns
 * its current result into objects. One-off reads return their products directly and can be
 * narrowed to a product list or a caller's filter.
 */
#include "features/catalog/data/catalog_service.h"

#include "features/catalog/data/product_list_query.h"
#include "features/catalog/data/product_offer_sql.h"
#include "features/catalog/domain/barcode_rule.h"
#include "features/catalog/domain/product_text_match.h"

#include "features/inventory/data/product_ownership.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/database_connection.h"
#include "core/database/statement_row.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/input_bounds.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

#include <algorithm>

namespace {

// The one product type for which createProducts records an initial stock; it is compared as text
// with the draft's type.
const QString physical = QStringLiteral("physical");

// `stored` is the product before an update: a barcode or a promotion kept as it was is not checked
// again (an earlier build, a peer or a scan may have stored one that would be refused today).
void validate(const ProductDraft& draft, const Product* stored = nullptr)
{
    if (draft.name.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom est obligatoire.")));
    if (draft.salePrice < 0 || draft.purchasePrice < 0)
        throw ValidationException(tr(QStringLiteral("Les prix ne peuvent pas être négatifs.")));
    // A promotion lowers the price: one at the price itself would be badged « Promo » for nothing.
    const bool promotionKept =
        stored && stored->promoPrice == draft.promoPrice && stored->salePrice == draft.salePrice;
    // The exemption needs both the promotion and the sale price unchanged. A stored product at
    // 1500 with a promotion of 1500 can still be renamed, but moving its price to 1400 while
    // keeping that promotion is refused, as is creating it that way. A negative promotion is
    // refused even when it was already stored.
    if (draft.promoPrice && (*draft.promoPrice < 0 || (*draft.promoPrice >= draft.salePrice && !promotionKept)))
        throw ValidationException(tr(QStringLiteral("Le prix promotionnel doit être inférieur au prix de vente.")));
    // Both ends are accepted: 0 and 10000 pass, 10001 does not.
    if (draft.taxRateBp < 0 || draft.taxRateBp > 10000)
        throw ValidationException(tr(QStringLiteral("Taux de taxe invalide.")));
    Bounds::requireAmount(draft.salePrice);
    Bounds::requireAmount(draft.purchasePrice);
    if (draft.promoPrice)
        Bounds::requireAmount(*draft.promoPrice);
    if (draft.minStock < 0)
        throw ValidationException(tr(QStringLiteral("Le seuil d'alerte ne peut pas être négatif.")));
    if (draft.initialStock < 0)
        throw ValidationException(tr(QStringLiteral("Le stock initial ne peut pas être négatif.")));
    Bounds::requireQuantity(draft.minStock);
    Bounds::requireQuantity(draft.initialStock);
    const std::optional<QString> barcode = trimmedOrAbsent(draft.barcode);
    // Both sides are trimmed before comparing, so added spaces alone do not count as a new
    // barcode. A product stored without a barcode compares as absent, so the first one it is given
    // is checked.
    if (barcode && (!stored || barcode != (stored->barcode ? trimmedOrAbsent(*stored->barcode) : std::nullopt)))
        requireValidBarcode(*barcode);
    Bounds::requireText(tr(QStringLiteral("Nom")), draft.name, productNameLength);
    Bounds::requireText(tr(QStringLiteral("Référence")), draft.sku);
    Bounds::requireText(tr(QStringLiteral("Code-barres")), draft.barcode);
    Bounds::requireText(tr(QStringLiteral("Description")), draft.description);
}

// The columns a draft sets on both creation and update.
void applyDraft(ProductsCompanion& values, const ProductDraft& draft)
{
    // Each column is assigned even when the draft has no value for it, so clearing a field in an
    // update clears the column rather than leaving the old value. newProduct reads these same
    // columns back with value(), so one dropped from here would be unset there too. The product
    // type and the initial stock are left out on purpose of this shared part: only a creation uses
    // them.
    values.categoryId = draft.categoryId;
    values.unitId = draft.unitId;
    values.sku = trimmedOrAbsent(draft.sku);
    values.barcode = trimmedOrAbsent(draft.barcode);
    values.name = draft.name.trimmed();
    values.description = trimmedOrAbsent(draft.description);
    values.purchasePrice = draft.purchasePrice;
    values.salePrice = draft.salePrice;
    values.promoPrice = draft.promoPrice;
    values.taxRateBp = draft.taxRateBp;
    values.minStock = draft.minStock;
    values.isActive = draft.isActive;
}

// Refuses the draft when its reference or barcode is already used, the reference first; then
// counts both as used, for the drafts after it. The labels stay French in every language.
void requireUnique(const ProductDraft& draft, QSet<QString>& skus, QSet<QString>& barcodes)
{
    // Keys are compared trimmed, as applyDraft stores them, and with their case: "A1 " collides
    // with "A1" but not with "a1". References and barcodes are held in separate sets, so one
    // product's reference may equal another's barcode.
    const std::optional<QString> sku = trimmedOrAbsent(draft.sku);
    const std::optional<QString> barcode = trimmedOrAbsent(draft.barcode);
    const auto refuse = [](const QString& label) {
        throw ValidationException(tr(QStringLiteral("Cette {a} est déjà utilisée par un autre produit."),
                                     { { QStringLiteral("a"), label } }));
    };
    if (sku && skus.contains(*sku))
        refuse(QStringLiteral("référence"));
    if (barcode && barcodes.contains(*barcode))
        refuse(QStringLiteral("code-barres"));
    // Adding the keys here is what catches duplicates inside one batch: if two new drafts both
    // carry "A1", the look-up in the database finds nothing, the first draft adds it and the
    // second is refused.
    if (sku)
        skus.insert(*sku);
    if (barcode)
        barcodes.insert(*barcode);
}

// The row a draft creates, every column set: nothing is read back after the insert, so no
// column default of the table applies (the bookkeeping columns are the tracked write's).
Product newProduct(const QString& establishmentId, const ProductDraft& draft)
{
    // The draft's columns as an update sets them, so that both read a draft by one rule.
    ProductsCompanion values = ProductsCompanion::insert(newId(), establishmentId, draft.name.trimmed());
    applyDraft(values, draft);
    Product product;
    product.id = values.id.value();
    product.establishmentId = establishmentId;
    product.categoryId = values.categoryId.value();
    product.unitId = values.unitId.value();
    product.sku = values.sku.value();
    product.barcode = values.barcode.value();
    product.name = values.name.value();
    product.description = values.description.value();
    // Taken from the draft directly, like isStockable below, because applyDraft does not carry
    // them.
    product.productType = draft.productType;
    product.purchasePrice = values.purchasePrice.value();
    product.salePrice = values.salePrice.value();
    product.promoPrice = values.promoPrice.value();
    product.taxRateBp = values.taxRateBp.value();
    product.minStock = values.minStock.value();
    product.isStockable = draft.isStockable();
    product.isActive = values.isActive.value();
    return product;
}

} // namespace

CatalogService::CatalogService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_inventory(database, clock)
{
}

CatalogService::UsedKeys CatalogService::usedKeys(const QString& establishmentId, const std::vector<ProductDraft>& drafts,
                                                  const std::optional<QString>& excludedId)
{
    // Holds only those of the drafts' own keys that are already taken, not every key of the
    // establishment.
    UsedKeys used;
    // One look-up per column for all the drafts, each value found through the column's index
    // (named, so that the shop's own index never makes it walk the whole catalogue).
    const auto lookUp = [&](const QString& column, std::optional<QString> ProductDraft::*key, QSet<QString>& found) {
        // All the values travel as one JSON text bound to a single parameter, which json_each
        // unpacks, so the statement stays the same however many drafts there are. toStdString
        // gives UTF-8, the encoding the JSON library expects.
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        for (const ProductDraft& draft : drafts) {
            if (const std::optional<QString> value = trimmedOrAbsent(draft.*key))
                values.push_back(value->toStdString());
        }
        if (values.empty())
            return;
        // The column name fills each %1, so "sku" reads through idx_products_sku. SQLite refuses a
        // statement whose INDEXED BY names an index that does not exist, so renaming either index
        // means changing this text too. Deleted products are skipped, which frees their reference
        // and barcode for reuse.
        const SqlRows rows = m_database.connection().select(
            QStringLiteral("SELECT %1 FROM products INDEXED BY idx_products_%1 "
                           "WHERE %1 IN (SELECT value FROM json_each(?)) "
                           "AND establishment_id = ? AND deleted_at IS NULL AND id <> ?")
                .arg(column),
            { QString::fromStdString(values.dump()), establishmentId, excludedId.value_or(QString()) });
        for (const SqlRow& row : rows)
            found.insert(row.at(0).toString());
    };
    lookUp(QStringLiteral("sku"), &ProductDraft::sku, used.skus);
    lookUp(QStringLiteral("barcode"), &ProductDraft::barcode, used.barcodes);
    return used;
}

Product CatalogService::createProduct(const AppSession& session, const ProductDraft& draft)
{
    // front() relies on createProducts returning one product for each draft.
    return createProducts(session, { draft }).front();
}

std::vector<Product> CatalogService::createProducts(const AppSession& session, const std::vector<ProductDraft>& drafts)
{
    session.require(QStringLiteral("catalog.create"));
    // Every draft is validated before the transaction opens, so one invalid draft refuses the
    // whole batch before anything is written.
    for (const ProductDraft& draft : drafts)
        validate(draft);

    return m_database.transaction([&] {
        // Read inside the transaction, so the keys are checked against the same state the inserts
        // are made on.
        UsedKeys used = usedKeys(session.establishment.id, drafts, std::nullopt);
        std::vector<Product> products;
        products.reserve(drafts.size());
        for (const ProductDraft& draft : drafts) {
            requireUnique(draft, used.skus, used.barcodes);
            products.push_back(newProduct(session.establishment.id, draft));
        }
        // The rows must come back in the order of the drafts, since the loop below pairs drafts[i]
        // with products[i]. They are inserted before any stock movement because each movement
        // refers to its product's id.
        products = m_writes.insertAll(m_database.products(), std::move(products), session.deviceId, QStringLiteral("product"));

        std::optional<Warehouse> warehouse;
        for (std::size_t i = 0; i < drafts.size(); ++i) {
            const ProductDraft& draft = drafts[i];
            // A physical draft with an initial stock of 12 gets one movement of 12 in, valued at
            // its purchase price. Another type, or a stock of 0, gets no movement and is not an
            // error.
            if (draft.productType != physical || draft.initialStock <= 0)
                continue;
            // Looked up once, at the first draft that needs it, so a batch without initial stock
            // never depends on a default warehouse.
            if (!warehouse)
                warehouse = m_inventory.defaultWarehouse(session.establishment.id);
            const QString& productId = products[i].id;
            m_inventory.applyMovement(session, { .warehouseId = warehouse->id, .productId = productId,
                                                 .movementType = MovementType::initial,
                                                 .referenceType = ReferenceType::product, .referenceId = productId,
                                                 .quantityIn = draft.initialStock, .unitCost = draft.purchasePrice });
        }
        for (const Product& product : products)
            m_logger.log(session, QStringLiteral("create"), QStringLiteral("product"),
                         { .entityId = product.id, .newValues = product.toJson() });
        return products;
    });
}

Product CatalogService::updateProduct(const AppSession& session, const QString& productId,
                                      const ProductDraft& draft)
{
    session.require(QStringLiteral("catalog.update"));

    return m_database.transaction([&] {
        // Another establishment's product is not this session's to change, nor to know about.
        const Product before = ownProduct(m_database, session.establishment.id, productId);
        validate(draft, &before);
        // The product's own id is excluded; otherwise saving it with its reference unchanged would
        // collide with itself.
        UsedKeys used = usedKeys(session.establishment.id, { draft }, productId);
        requireUnique(draft, used.skus, used.barcodes);

        ProductsCompanion changes;
        // The draft's product type and initial stock are not applied: an update changes neither
        // the type nor the stock.
        applyDraft(changes, draft);
        const Product after =
            m_writes.update(m_database.products(), productId, changes, session.deviceId, QStringLiteral("product"));
        m_logger.log(session, QStringLiteral("update"), QStringLiteral("product"),
                     { .entityId = productId, .oldValues = before.toJson(), .newValues = after.toJson() });
        return after;
    });
}

Category CatalogService::createCategory(const AppSession& session, const QString& name)
{
    session.require(QStringLiteral("catalog.create"));
    // Trimmed before both checks, so a name of spaces counts as empty and surrounding spaces do
    // not use up the allowed length.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom est obligatoire.")));
    Bounds::requireText(tr(QStringLiteral("Nom")), trimmed, categoryNameLength);

    return m_database.transaction([&] {
        // Read once so that both timestamps of the new row are identical.
        const QDateTime now = m_clock.now();
        CategoriesCompanion values = CategoriesCompanion::insert(newId(), session.establishment.id, trimmed);
        // Assigning an empty optional sets the column to null explicitly, which differs from
        // leaving it unset: the category is created without a parent.
        values.parentId = std::optional<QString>();
        values.createdAt = now;
        values.updatedAt = now;
        return m_writes.insert(m_database.categories(), values, session.deviceId, QStringLiteral("category"));
    });
}

WatchedQuery* CatalogService::watchProducts(const QString& establishmentId, QObject* parent, const QString& search,
                                            bool includeInactive, int limit)
{
    const ProductListQuery query = productListQuery(m_database, establishmentId, search, includeInactive, limit);
    return m_database.watch(query.sql, query.params, parent);
}

// For the queries of watchProducts, whose rows Product::fromRow can read. Those of
// watchMenuProducts are decoded on their own and go through menuProductsOf.
std::vector<Product> CatalogService::productsOf(const WatchedQuery& query)
{
    std::vector<Product> products;
    products.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        products.push_back(Product::fromRow(row));
    return products;
}

WatchedQuery* CatalogService::watchMenuProducts(const QString& establishmentId, QObject* parent, const QString& search,
                                                int limit, std::optional<ProductList> list)
{
    // The false leaves inactive products out, as in search below.
    const ProductListQuery query = productListQuery(m_database, establishmentId, search, false, limit,
                                                    QString::fromLatin1(productMenuColumns), list);
    // The rows of productMenuColumns decoded straight from the statement.
    auto decode = [limit](DatabaseConnection& connection, const QString& sql, const SqlParams& params) {
        std::vector<Product> products;
        // The clamp bounds only the memory reserved in advance: a limit of 5000 reserves 1000
        // places and the vector grows as needed, while a negative limit reserves none instead of
        // turning into a huge unsigned size.
        products.reserve(static_cast<size_t>(std::clamp(limit, 0, 1000)));
        connection.each(sql, params, [&](const StatementRow& row) {
            Product& product = products.emplace_back();
            product.id = row.text(0);
            product.categoryId = row.isNull(1) ? std::nullopt : std::optional<QString>(row.sharedText(1));
            product.name = row.text(2);
            product.productType = row.sharedText(3);
            product.salePrice = row.integer(4);
            product.promoPrice = row.optionalInteger(5);
        });
        return std::any(std::move(products));
    };
    return new WatchedQuery(m_database.connection(), query.sql, query.params, std::move(decode), parent);
}

const std::vector<Product>& CatalogService::menuProductsOf(const WatchedQuery& query)
{
    static const std::vector<Product> none;
    // The pointer form of any_cast gives null instead of throwing when the query holds no decoded
    // product list. The shared empty vector then stands in, so that the returned reference stays
    // valid. Otherwise the reference points to the result held by the query: copy it to keep it
    // longer.
    const auto* products = std::any_cast<std::vector<Product>>(&query.decoded());
    return products ? *products : none;
}

std::vector<Product> CatalogService::search(const QString& establishmentId, const QString& text, int limit,
                                            std::optional<ProductList> list)
{
    // Selects whole product rows, as Product::fromRow needs, unlike the menu query with its few
    // columns.
    const ProductListQuery query = productListQuery(m_database, establishmentId, text, false, limit,
                                                    QStringLiteral("p.*"), list);
    std::vector<Product> products;
    for (const SqlRow& row : m_database.connection().select(query.sql, query.params))
        products.push_back(Product::fromRow(row));
    return products;
}

std::vector<Product> CatalogService::matchingProducts(const QString& establishmentId, const QString& text, int count,
                                                     const std::function<bool(const Product&)>& keep)
{
    // The loop stops when the number kept equals the count, a test made after a row is added or
    // passed over. A negative count would never be met, and with 0 a first row that is kept would
    // step past it.
    if (count <= 0)
        return {};
    const ProductTextMatch match(text);
    // Read more each time the rows read leave fewer than `count` kept, until there are no more.
    int limit = std::max(2 * count, 60);
    while (true) {
        const ProductListQuery query = productMatchQuery(m_database, establishmentId, text, limit);
        const SqlRows rows = m_database.connection().select(query.sql, query.params);
        // Each pass reads again from the first row with a fresh list, so products kept in the
        // previous pass do not appear twice.
        std::vector<Product> found;
        for (const SqlRow& row : rows) {
            Product product = Product::fromRow(row);
            // The text match is applied again in memory, so the rows read are only candidates. A
            // null filter keeps every match.
            if (match(product) && (!keep || keep(product)))
                found.push_back(std::move(product));
            if (static_cast<int>(found.size()) == count)
                return found;
        }
        // Fewer rows than the limit means the query has nothing more to give, so a larger limit
        // would not help; this also ends the loop when too few products match.
        if (static_cast<int>(rows.size()) < limit)
            return found;
        limit *= 4;
    }
}

std::optional<Product> CatalogService::findByBarcode(const QString& establishmentId, const QString& code,
                                                     std::optional<ProductList> list)
{
    const QString trimmed = code.trimmed();
    // One lookup per column, each on its own index: "barcode = ? OR sku = ?" makes SQLite walk
    // every product of the establishment instead.
    for (const QString& column : { QStringLiteral("barcode"), QStringLiteral("sku") }) {
        const std::vector<Product> found = m_database.products().select(
            QStringLiteral("%1 = ? AND establishment_id = ? AND deleted_at IS NULL AND is_active = 1").arg(column),
            { trimmed, establishmentId });
        if (!found.empty()) {
            // A match that the list does not offer ends the search: the code has been recognised,
            // so the reference column is not tried for another product.
            if (list && !productOffered(m_database, *list, found.front().id))
                return std::nullopt;
            return found.front();
        }
    }
    return std::nullopt;
}

bool CatalogService::offers(ProductList list, const QString& productId)
{
    return productOffered(m_database, list, productId);
}

WatchedQuery* CatalogService::watchCategories(const QString& establishmentId, QObject* parent)
{
    // The rowid settles the order of categories with the same name, so the list does not shuffle
    // from one refresh to the next.
    return m_database.watch(QStringLiteral("SELECT * FROM categories WHERE establishment_id = ? AND deleted_at IS NULL "
                                           "ORDER BY name, rowid"),
                            { establishmentId }, parent);
}

std::vector<Category> CatalogService::categoriesOf(const WatchedQuery& query)
{
    std::vector<Category> categories;
    categories.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        categories.push_back(Category::fromRow(row));
    return categories;
}

std::vector<Unit> CatalogService::units()
{
    // Units are not filtered by establishment: the same list is returned whichever one is asking,
    // without the deleted ones.
    return m_database.units().select(QStringLiteral("deleted_at IS NULL"), {}, QStringLiteral("rowid"));
}
