#include "features/catalog/data/product_list_query.h"

#include "features/catalog/data/product_offer_sql.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/database/trigram_search.h"
#include "core/utils/text.h"
#include "core/utils/text_fold.h"

#include <algorithm>

namespace {

const QString searchIndex = QStringLiteral("products_search");
const QStringList searchColumns { QStringLiteral("folded_name"), QStringLiteral("folded_sku") };

// The establishment's not deleted products, read from the trigram index's proposals for `folded`
// when the text can be looked up there and they are few, else walked by name; the caller adds its
// conditions, the order and the limit.
ProductListQuery shopProducts(AppDatabase& database, const QString& establishmentId, const QString& folded,
                              const QString& barcode, int limit, const QString& columns = QStringLiteral("p.*"))
{
    const int cap = std::max(productSearchProposalLimit, 4 * limit);
    ProductListQuery query;
    const std::optional<TrigramLookup> lookup = trigramLookup(searchIndex, searchColumns, folded);
    if (lookup && trigramProposals(database.connection(), *lookup, cap) < cap) {
        // CROSS JOIN keeps the proposals as the outer loop: each is read by its rowid.
        query.sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM (") + lookup->sql
            + QStringLiteral(" UNION SELECT rowid FROM products WHERE barcode = ?) AS hits "
                             "CROSS JOIN products AS p ON p.rowid = hits.hit "
                             "WHERE p.establishment_id = ? AND p.deleted_at IS NULL");
        query.params = lookup->params;
        query.params << barcode << establishmentId;
    } else {
        query.sql = QStringLiteral("SELECT ") + columns
            + QStringLiteral(" FROM products AS p WHERE p.establishment_id = ? AND p.deleted_at IS NULL");
        query.params = { establishmentId };
    }
    return query;
}

} // namespace

ProductListQuery productListQuery(AppDatabase& database, const QString& establishmentId, const QString& search,
                                  bool includeInactive, int limit, const QString& columns,
                                  std::optional<ProductList> list)
{
    const QString text = search.trimmed();
    ProductListQuery query = shopProducts(database, establishmentId, foldedText(text), text, limit, columns);
    if (!includeInactive)
        query.sql += QStringLiteral(" AND p.is_active = 1");
    if (list)
        query.sql += QStringLiteral(" AND ") + productOfferCondition(*list);
    if (!text.isEmpty()) {
        // The text itself is only ever a bound value.
        const QString pattern = foldedContainsPattern(text);
        query.sql += QStringLiteral(" AND (fold(p.name) LIKE ? OR fold(p.sku) LIKE ? OR p.barcode = ?)");
        query.params << pattern << pattern << text;
    }
    query.sql += QStringLiteral(" ORDER BY p.name, p.rowid LIMIT ?");
    query.params << limit;
    return query;
}

ProductListQuery productMatchQuery(AppDatabase& database, const QString& establishmentId, const QString& text, int limit)
{
    const QString typed = text.trimmed();
    const QString folded = foldedText(typed);
    // The index reads a typed "%" or "_" as a wildcard, which only widens its proposals.
    ProductListQuery query = shopProducts(database, establishmentId, folded, typed, limit);
    // The text itself is only ever a bound value.
    query.sql += QStringLiteral(" AND p.is_active = 1 AND (fold(p.name) LIKE ? ESCAPE '\\' OR fold(p.sku) = ? "
                                "OR p.barcode = ?) ORDER BY p.name, p.rowid LIMIT ?");
    query.params << QStringLiteral("%") + likeLiteral(folded) + QStringLiteral("%") << folded << typed << limit;
    return query;
}
