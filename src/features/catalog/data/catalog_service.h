#pragma once

// The product and category master data of an establishment: creation and update of products
// with their validation and the uniqueness of reference and barcode, the opening stock, the
// categories, and the lists and lookups the screens and selling modules read.
//
// Contract
//   - A writing operation checks its permission first, then validates the draft before any
//     transaction; a refusal writes nothing.
//   - Product type and stockable flag are set at creation only.
//   - Every search text reaches SQL as a bound parameter.

#include "features/catalog/domain/product_offer.h"
#include "features/inventory/data/inventory_service.h"

#include "core/database/app_database.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// The input of a product's creation or update; prices in minor units, quantities in thousandths.
struct ProductDraft {
    QString name;
    std::optional<QString> sku {};
    std::optional<QString> barcode {};
    std::optional<QString> description {};
    std::optional<QString> categoryId {};
    std::optional<QString> unitId {};
    QString productType = QStringLiteral("physical");
    qint64 purchasePrice = 0;
    qint64 salePrice = 0;
    std::optional<qint64> promoPrice {};
    qint64 taxRateBp = 0;
    qint64 minStock = 0;
    bool isActive = true;
    // Used only at creation.
    qint64 initialStock = 0;

    bool isStockable() const { return productType == QStringLiteral("physical"); }
};

// The declared lengths of the catalogue's named columns (categories.name, products.name): the
// form, the import preview and the service refuse a longer text with the same rule.
inline constexpr qsizetype categoryNameLength = 120;
inline constexpr qsizetype productNameLength = 200;

class CatalogService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit CatalogService(AppDatabase& database, SystemClock clock = {});

    // Permission "catalog.create"; a physical product with an opening stock gets its "initial"
    // movement into the default warehouse in the same transaction. Refuses a draft that breaks a
    // rule of the catalogue with its sentence, and a reference or barcode that a live product of
    // the establishment uses with "Cette {a} est déjà utilisée par un autre produit."
    Product createProduct(const AppSession& session, const ProductDraft& draft);
    // Permission "catalog.create"; the products of `drafts`, in their order and in one
    // transaction, each checked and written as createProduct checks and writes it (the row, its
    // queued change, its opening movement, its audit entry "create"), a reference or barcode
    // taken by an earlier draft counting as used. Every draft is checked before anything is
    // written: the first refused one refuses them all with createProduct's sentence. Written in
    // one pass (a few statements for all the rows, none read back), for bulk work such as an
    // import.
    std::vector<Product> createProducts(const AppSession& session, const std::vector<ProductDraft>& drafts);
    // Permission "catalog.update"; a product that is not the session's establishment's is
    // refused as not found ("Produit introuvable.").
    Product updateProduct(const AppSession& session, const QString& productId, const ProductDraft& draft);
    // Permission "catalog.create"; no parent, no audit entry. A name past categoryNameLength is
    // refused with "Nom : texte trop long (120 caractères au plus).".
    Category createCategory(const AppSession& session, const QString& name);

    // The establishment's not deleted products by name; a non-blank search keeps those whose
    // lower-cased name or sku contains it, or whose barcode equals it.
    WatchedQuery* watchProducts(const QString& establishmentId, QObject* parent, const QString& search = {},
                                bool includeInactive = true, int limit = 500);
    static std::vector<Product> productsOf(const WatchedQuery& query);
    // A menu of tiles: watchProducts' active products for `search`, each row reading only the
    // columns a tile shows (productMenuColumns), so a list re-run on every typed letter converts
    // nothing else.
    // A `list` keeps only the products that list offers (product_offer.h).
    WatchedQuery* watchMenuProducts(const QString& establishmentId, QObject* parent, const QString& search = {},
                                    int limit = 500, std::optional<ProductList> list = std::nullopt);
    // The products of watchMenuProducts' last run, read in place from the statement: id, category,
    // name, type, sale and promotional price set, the other fields left at their defaults. Valid
    // until the query runs again.
    static const std::vector<Product>& menuProductsOf(const WatchedQuery& query);
    // The active products of watchProducts' first list for `text`; with a `list`, only those
    // that list offers.
    std::vector<Product> search(const QString& establishmentId, const QString& text, int limit,
                                std::optional<ProductList> list = std::nullopt);
    // The first `count` active, not deleted products of the establishment, by name, that match
    // `text` by ProductTextMatch's rule and that `keep` (when given) accepts: the look-up of a
    // product search past the products a screen holds. The text is only ever a bound value.
    std::vector<Product> matchingProducts(const QString& establishmentId, const QString& text, int count,
                                          const std::function<bool(const Product&)>& keep = {});
    // An active, not deleted product whose barcode or sku equals the trimmed code; with a `list`,
    // one that list offers.
    std::optional<Product> findByBarcode(const QString& establishmentId, const QString& code,
                                         std::optional<ProductList> list = std::nullopt);
    // True when `list` offers the product `productId`: the one test of a product that reached a
    // list some other way (a label read by a trade's scan, a favourite kept by id).
    bool offers(ProductList list, const QString& productId);

    WatchedQuery* watchCategories(const QString& establishmentId, QObject* parent);
    static std::vector<Category> categoriesOf(const WatchedQuery& query);
    std::vector<Unit> units();

private:
    // The references and barcodes (trimmed) of the drafts that a live product of the
    // establishment, other than `excludedId`, already uses.
    struct UsedKeys {
        QSet<QString> skus;
        QSet<QString> barcodes;
    };
    UsedKeys usedKeys(const QString& establishmentId, const std::vector<ProductDraft>& drafts,
                      const std::optional<QString>& excludedId);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    InventoryService m_inventory;
};
