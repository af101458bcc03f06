/*
 * Loads a product by id and lets it through only if it is live and belongs to the given
 * establishment.
 */
#include "features/inventory/data/product_ownership.h"

#include "core/database/app_database.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"

#include <optional>

Product ownProduct(AppDatabase& database, const QString& establishmentId, const QString& productId)
{
    const std::optional<Product> product = database.products().findById(productId);
    // The three cases share one message, so a caller cannot tell another establishment's product
    // from an unknown id.
    if (!product || product->establishmentId != establishmentId || product->deletedAt)
        throw BusinessException(tr(QStringLiteral("Produit introuvable.")));
    return *product;
}
