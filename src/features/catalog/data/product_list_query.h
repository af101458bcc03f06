#pragma once

// The statement of the catalogue's product list for a search text: the establishment's not deleted
// products whose name or SKU contains the text, both folded by the search fold (core/utils/
// text_fold.h; "%" and "_" typed act as wildcards), or whose barcode equals it, by name.
//
// A text the trigram index products_search can look up (core/database/trigram_search.h: a run of
// three characters that are not wildcards, or one or two characters) is read there first, which
// proposes the products worth testing; the statement still tests each of them with the condition
// above, so the answer is the same as a walk over every product. Any other text, or one the index
// proposes for many products (where walking the products by name fills the page sooner), is tested
// on the products in name order.

#include "features/catalog/domain/product_offer.h"

#include "core/database/sql_value.h"

#include <QString>

#include <optional>

class AppDatabase;

struct ProductListQuery {
    QString sql;
    SqlParams params;
};

// Above this many proposals the walk by name is chosen.
inline constexpr int productSearchProposalLimit = 1000;

// The columns of a product a menu's tiles show, in this order: id, category, name, type, sale and
// promotional price (productListQuery's `columns` for a menu).
inline constexpr const char* productMenuColumns = "p.id, p.category_id, p.name, p.product_type, p.sale_price, p.promo_price";

// `columns` lists what each row reads of the product "p": every column by default. A `list` keeps
// only the products that list offers (product_offer.h).
ProductListQuery productListQuery(AppDatabase& database, const QString& establishmentId, const QString& search,
                                  bool includeInactive, int limit, const QString& columns = QStringLiteral("p.*"),
                                  std::optional<ProductList> list = std::nullopt);

// The statement of a product search field's look-up for `text` (trimmed): the establishment's
// active, not deleted products by name whose name contains the text or whose reference equals
// it, both folded by the search fold, or whose barcode equals it, at most `limit`: ProductTextMatch's
// rule; a typed "%", "_" or backslash is itself. The trigram index proposes the products when the
// text allows, as for productListQuery.
ProductListQuery productMatchQuery(AppDatabase& database, const QString& establishmentId, const QString& text, int limit);
