#pragma once

// The statement of the catalogue's product list for a search text: the establishment's not deleted
// products whose lower-cased name or SKU contains the text ("%" and "_" typed act as wildcards) or
// whose barcode equals it, by name.
//
// A text with a run of three characters that are not wildcards is looked up first in the trigram
// index products_search, which proposes the products worth testing; the statement still tests each
// of them with the condition above, so the answer is the same as a walk over every product. A text
// without such a run, or one the index proposes for many products (where walking the products by
// name fills the page sooner), is tested on the products in name order.

#include "core/database/sql_value.h"

#include <QString>

class AppDatabase;

struct ProductListQuery {
    QString sql;
    SqlParams params;
};

// Above this many proposals the walk by name is chosen.
inline constexpr int productSearchProposalLimit = 1000;

// Whether `text` (trimmed) can be looked up in the trigram index.
bool searchableByTrigrams(const QString& text);

ProductListQuery productListQuery(AppDatabase& database, const QString& establishmentId, const QString& search,
                                  bool includeInactive, int limit);
