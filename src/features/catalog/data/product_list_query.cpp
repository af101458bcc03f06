#include "features/catalog/data/product_list_query.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/utils/text.h"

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

// `lowered` with every character that a LIKE pattern of it might not match as ProductTextMatch
// does (a non-ASCII letter, whose case SQLite does not fold) or that a pattern reads otherwise
// ("%", "_", the backslash) turned into "_": a pattern of it matches at least what the rule keeps.
QString coarsePattern(const QString& lowered)
{
    QString pattern = lowered;
    for (QChar& c : pattern)
        if (c.unicode() > 0x7f || c == u'%' || c == u'_' || c == u'\\')
            c = u'_';
    return pattern;
}

// The same with "%", "_" and the backslash escaped (for ESCAPE) and only non-ASCII letters widened.
QString literalPattern(const QString& lowered)
{
    QString pattern = likeLiteral(lowered);
    for (QChar& c : pattern)
        if (c.unicode() > 0x7f)
            c = u'_';
    return pattern;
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

namespace {

// The establishment's not deleted products, read from the trigram index's proposals for the
// patterns when the text can be looked up there and they are few, else walked by name; the
// caller adds its conditions, the order and the limit.
ProductListQuery shopProducts(AppDatabase& database, const QString& establishmentId, const QString& namePattern,
                              const QString& skuPattern, const QString& barcode, bool searchable, int limit,
                              const QString& columns = QStringLiteral("p.*"))
{
    const int cap = std::max(productSearchProposalLimit, 4 * limit);
    ProductListQuery query;
    if (searchable && proposals(database, namePattern, cap) < cap) {
        // CROSS JOIN keeps the proposals as the outer loop: each is read by its rowid.
        query.sql = QStringLiteral("SELECT ") + columns + QStringLiteral(
            " FROM (SELECT rowid AS hit FROM products_search WHERE name LIKE ? "
            "UNION SELECT rowid FROM products_search WHERE sku LIKE ? "
            "UNION SELECT rowid FROM products WHERE barcode = ?) AS hits "
            "CROSS JOIN products AS p ON p.rowid = hits.hit "
            "WHERE p.establishment_id = ? AND p.deleted_at IS NULL");
        query.params = { namePattern, skuPattern, barcode, establishmentId };
    } else {
        query.sql = QStringLiteral("SELECT ") + columns
            + QStringLiteral(" FROM products AS p WHERE p.establishment_id = ? AND p.deleted_at IS NULL");
        query.params = { establishmentId };
    }
    return query;
}

} // namespace

ProductListQuery productListQuery(AppDatabase& database, const QString& establishmentId, const QString& search,
                                  bool includeInactive, int limit, const QString& columns)
{
    const QString text = search.trimmed();
    const QString pattern = QStringLiteral("%") + text.toLower() + QStringLiteral("%");
    ProductListQuery query =
        shopProducts(database, establishmentId, pattern, pattern, text, searchableByTrigrams(text), limit, columns);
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

ProductListQuery productMatchQuery(AppDatabase& database, const QString& establishmentId, const QString& text, int limit)
{
    const QString typed = text.trimmed();
    const QString lowered = typed.toLower();
    const QString coarse = coarsePattern(lowered);
    ProductListQuery query = shopProducts(database, establishmentId, QStringLiteral("%") + coarse + QStringLiteral("%"),
                                          coarse, typed, searchableByTrigrams(coarse), limit);
    const QString literal = literalPattern(lowered);
    // The text itself is only ever a bound value.
    query.sql += QStringLiteral(" AND p.is_active = 1 AND (lower(p.name) LIKE ? ESCAPE '\\' OR lower(p.sku) LIKE ? "
                                "ESCAPE '\\' OR p.barcode = ?) ORDER BY p.name, p.rowid LIMIT ?");
    query.params << QStringLiteral("%") + literal + QStringLiteral("%") << literal << typed << limit;
    return query;
}
