#pragma once

// The one rule for "is this product the establishment's to act on": every operation that takes
// a product id from a screen (stock operations, product updates, shop transfers) checks it the
// same way, so that another shop's product is neither changed nor revealed.

#include "core/database/generated/catalog_tables.h"

#include <QString>

class AppDatabase;

// The live product `productId` of `establishmentId`. Another establishment's product, a deleted
// one or an unknown id: BusinessException "Produit introuvable.".
Product ownProduct(AppDatabase& database, const QString& establishmentId, const QString& productId);
