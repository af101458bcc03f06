#pragma once

// The statement text of the kinds and lists of domain/product_offer.h, for the queries that read
// a selling list: a condition over the products row, with nothing to bind.

#include "features/catalog/domain/product_offer.h"

#include <QString>

class AppDatabase;

// The kind's name (productKindName) of the products row called `row` in the statement: its alias,
// or "products" for a table read without one.
QString productKindExpression(const QString& row);

// The condition that keeps the products `list` offers, over the products row called `row`.
QString productOfferCondition(ProductList list, const QString& row = QStringLiteral("p"));

// True when `list` offers the product `productId` (false for a product that is not there).
bool productOffered(AppDatabase& database, ProductList list, const QString& productId);
