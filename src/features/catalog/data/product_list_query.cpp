#include "features/catalog/data/product_list_query.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"

#include <algorithm>

namespace {

// The products the index proposes for a LIKE pattern, counted up to `cap`.
int proposals(AppDatabase& database, const QString& pattern, int cap)
{
    return database.connection()
        .selectValue(QStringLiteral("SELECT count(*) FROM (SELECT rowid FROM products_search WHERE name LIKE ? "
                                    "UNION ALL SELECT rowid FROM products_search WHERE sku LIKE ? LIMIT ?)"),
                     { pattern, pattern, cap })
        .toInt();
}

} // namespace

bool searchableByTrigrams(const QString& text)
{
    int run = 0;
    for (const QChar c : text) {
        run = (c == u'%' || c == u'_') ? 0 : run + 1;
        if (run >= 3)
            return true;
    }
    return false;
}

ProductListQuery productListQuery(AppDatabase& database, const QString& establishmentId, const QString& search,
                                  bool includeInactive, int limit)
{
    const QString text = search.trimmed();
    const QString pattern = QStringLiteral("%") + text.toLower() + QStringLiteral("%");
    const int cap = std::max(productSearchProposalLimit, 4 * limit);
    const bool indexed = searchableByTrigrams(text) && proposals(database, pattern, cap) < cap;

    ProductListQuery query;
    if (indexed) {
        // CROSS JOIN keeps the proposals as the outer loop: each is read by its rowid.
        query.sql = QStringLiteral(
            "SELECT p.* FROM (SELECT rowid AS hit FROM products_search WHERE name LIKE ? "
            "UNION SELECT rowid FROM products_search WHERE sku LIKE ? "
            "UNION SELECT rowid FROM products WHERE barcode = ?) AS hits "
            "CROSS JOIN products AS p ON p.rowid = hits.hit "
            "WHERE p.establishment_id = ? AND p.deleted_at IS NULL");
        query.params = { pattern, pattern, text, establishmentId };
    } else {
        query.sql = QStringLiteral("SELECT p.* FROM products AS p WHERE p.establishment_id = ? AND p.deleted_at IS NULL");
        query.params = { establishmentId };
    }
    if (!includeInactive)
        query.sql += QStringLiteral(" AND p.is_active = 1");
    if (!text.isEmpty()) {
        // The text itself is only ever a bound value.
        query.sql += QStringLiteral(" AND (lower(p.name) LIKE ? OR lower(p.sku) LIKE ? OR p.barcode = ?)");
        query.params << pattern << pattern << text;
    }
    query.sql += QStringLiteral(" ORDER BY p.name, p.rowid LIMIT ?");
    query.params << limit;
    return query;
}
