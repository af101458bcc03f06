#pragma once

// Copies a shop's catalogue (its live categories and products) into a new shop, inside the
// caller's transaction, each row through TrackedWrites so that it is queued for
// synchronisation. Units and brands are shared, never copied: a copy keeps the source
// product's unit and brand ids.
//
// Not copied: variants, prices by list, components, packagings, batches, stock (a copied product
// starts with no balance, so zero in every warehouse), promotional prices, aisles.

#include "core/database/generated/catalog_tables.h"

#include <QString>

#include <optional>

class AppDatabase;
class TrackedWrites;

class CatalogCopy final
{
public:
    // Both are borrowed for the copy's life.
    CatalogCopy(AppDatabase& database, TrackedWrites& writes);

    // Every live category of `sourceShopId` under a new id, its parent remapped to the copy of
    // the parent (none when the parent is not copied); then every live product through
    // copyProduct, filed under the copy of its category (none when that is not copied).
    void copy(const QString& sourceShopId, const QString& targetShopId, const QString& deviceId);

    // One new product of `targetShopId` with the source's codes, texts, type, prices, tax rate,
    // threshold and flags, the same unit and brand, and `categoryId`, which must be a category
    // of the target shop (the products table refuses another shop's); under `id`, or a new id
    // when it is empty.
    Product copyProduct(const Product& source, const QString& targetShopId, const QString& deviceId,
                        const std::optional<QString>& categoryId = std::nullopt, const QString& id = {});

private:
    AppDatabase& m_database;
    TrackedWrites& m_writes;
};
