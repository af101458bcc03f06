// Database rules of the catalog and inventory tables: the category check of products, the
// stock ledger's triggers, the balance key and its upsert, references, length limits, the
// column added with the aisles, and the defaults read back through the row classes.

#include "support/database_test.h"
#include "support/refusals.h"

#include "core/database/database_error.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/schema_migration.h"
#include "core/utils/ids.h"

#include <QFile>

#include <functional>
#include <optional>

namespace {

// These texts are compared whole with what the database reports, so a change to the wording in a
// trigger has to be repeated here. They also tell which rule refused a write, not just that one
// did.
const QString otherShopCategory = QStringLiteral("Catégorie d'un autre établissement.");
const QString invalidMovement = QStringLiteral("Mouvement de stock invalide.");
const QString movementNotDeletable = QStringLiteral("Un mouvement de stock ne peut pas être supprimé.");
const QString movementImmutable = QStringLiteral("Un mouvement de stock est immuable.");
// SQLite's own message, which names neither table nor column. The cases that expect it therefore
// start from a valid row and spoil a single reference.
const QString foreignKeyFailed = QStringLiteral("FOREIGN KEY constraint failed");

// The balance upsert, the one statement that writes stock balances.
const QString balanceUpsert = QStringLiteral(
    "INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (warehouse_id, product_id, variant_id) "
    "DO UPDATE SET quantity = quantity + excluded.quantity, updated_at = excluded.updated_at");

// Gives each test two establishments, with a category in each, and a warehouse and an
// uncategorised product in the first. The helpers write further rows through the table accessors
// and return their ids. Tests compare the refusal text and then the stored rows, so a write that
// is refused but leaves a trace is noticed as well.
class CatalogInventoryRulesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the rows below need its database. Establishments come before
        // the categories, warehouse and product, which refer to them by foreign key.
        DatabaseTest::SetUp();
        m_shop = seedEstablishment();
        m_otherShop = seedEstablishment();
        m_category = addCategory(m_shop);
        m_otherCategory = addCategory(m_otherShop);
        m_warehouse = addWarehouse(m_shop);
        m_product = addProduct(m_shop, std::nullopt);
    }

    // The id is returned only once the row is stored; a refused insert throws out of here. The
    // reference tests use this on purpose, with an establishment that does not exist.
    QString addCategory(const QString& shop)
    {
        const QString id = newId();
        m_database->categories().insert(CategoriesCompanion::insert(id, shop, QStringLiteral("Boissons")));
        return id;
    }

    QString addProduct(const QString& shop, const std::optional<QString>& category)
    {
        const QString id = newId();
        ProductsCompanion product = ProductsCompanion::insert(id, shop, QStringLiteral("Jus d'orange"));
        // An empty optional is stored as NULL, which means a product filed under no category.
        product.categoryId = category;
        m_database->products().insert(product);
        return id;
    }

    // Name and code are the same on each call, so a second call for one shop also makes a
    // warehouse with a code already in use there. The reference test relies on that being
    // accepted.
    QString addWarehouse(const QString& shop)
    {
        const QString id = newId();
        m_database->warehouses().insert(
            WarehousesCompanion::insert(id, shop, QStringLiteral("Magasin principal"), QStringLiteral("MAG01")));
        return id;
    }

    // Builds a row without writing it, so a test can spoil one field first. Both quantities are
    // set even when 0; leaving them to their defaults is a case of its own.
    StockMovementsCompanion movement(qint64 quantityIn, qint64 quantityOut) const
    {
        StockMovementsCompanion row = StockMovementsCompanion::insert(
            newId(), m_shop, m_warehouse, m_product, QStringLiteral("initial"), QStringLiteral("manual"),
            QDateTime::currentDateTimeUtc(), QStringLiteral("user-1"));
        row.quantityIn = quantityIn;
        row.quantityOut = quantityOut;
        return row;
    }

    // An entry of 5 units with a reference, notes and a cost.
    QString addMovement()
    {
        // Quantities are stored in thousandths of a unit, so 5 units are 5000. The cost and texts
        // are filled in so that a change to them can be seen later.
        StockMovementsCompanion row = movement(5000, 0);
        row.referenceId = std::optional<QString>(QStringLiteral("ref-1"));
        row.notes = std::optional<QString>(QStringLiteral("Inventaire d'ouverture"));
        row.unitCost = 250;
        m_database->stockMovements().insert(row);
        return row.id.value();
    }

    int countOf(const QString& table)
    {
        // Counts rows marked deleted as well, since it sets no condition. The table name is joined
        // to the text because it cannot be bound.
        return m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

    // Runs "UPDATE <table> SET <set> WHERE id = ?" with `params` then the id.
    void updateById(const QString& table, const QString& set, SqlParams params, const QString& id)
    {
        // The id has to come last because its placeholder follows those of the SET clause. The
        // list is taken by value, so appending leaves the caller's case as it was.
        params.append(id);
        m_database->customStatement(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, set), params);
    }

    QString m_shop;
    QString m_otherShop;
    QString m_category;
    QString m_otherCategory;
    QString m_warehouse;
    QString m_product;
};

TEST_F(CatalogInventoryRulesTest, ProductIsFiledOnlyUnderACategoryOfItsOwnEstablishment)
{
    struct Case {
        const char* label;
        std::optional<QString> category;
        QString refusal;  // empty: stored
    };
    const Case cases[] = {
        { "no category", std::nullopt, {} },
        { "category of the same establishment", m_category, {} },
        { "category of another establishment", m_otherCategory, otherShopCategory },
        // The sub-query finds no row, so the trigger stays silent and the reference refuses it.
        { "category that names no row", newId(), foreignKeyFailed },
    };
    for (const Case& c : cases) {
        // The table keeps the rows of earlier cases, so each case is measured by the difference:
        // one more row when stored, none when refused.
        const int before = countOf(QStringLiteral("products"));
        const QString id = newId();
        ProductsCompanion product = ProductsCompanion::insert(id, m_shop, QStringLiteral("Savon"));
        product.categoryId = c.category;
        EXPECT_EQ(refusalOf([&] { m_database->products().insert(product); }), c.refusal) << c.label;
        EXPECT_EQ(countOf(QStringLiteral("products")), before + (c.refusal.isEmpty() ? 1 : 0)) << c.label;
        if (c.refusal.isEmpty()) {
            // Read only for a stored product, since a refused one has no row to look at.
            EXPECT_EQ(m_database->products().findById(id)->categoryId, c.category) << c.label;
        }
    }
}

TEST_F(CatalogInventoryRulesTest, CategoryUpdateIsCheckedOnTheNewValues)
{
    // A second category of the same shop, so that one case changes the category to another
    // permitted value.
    const QString secondOwnCategory = addCategory(m_shop);
    struct Case {
        const char* label;
        QString set;     // SET clause of the update
        SqlParams params;
        QString refusal;  // empty: passes
        QString establishment;            // afterwards
        std::optional<QString> category;  // afterwards
    };
    // The trigger judges the row as it will be after the statement. Moving to the other shop with
    // that shop's category passes, while the same move with category_id = category_id keeps the
    // first shop's category and is refused.
    const Case cases[] = {
        { "another category of the same establishment", QStringLiteral("category_id = ?"), { secondOwnCategory }, {},
          m_shop, secondOwnCategory },
        { "category of another establishment", QStringLiteral("category_id = ?"), { m_otherCategory },
          otherShopCategory, m_shop, m_category },
        { "category cleared", QStringLiteral("category_id = NULL"), {}, {}, m_shop, std::nullopt },
        // The trigger watches category_id only: moving the product alone is not checked.
        { "establishment changed alone", QStringLiteral("establishment_id = ?"), { m_otherShop }, {}, m_otherShop,
          m_category },
        // Both changed together are checked as the row will be.
        { "moved with a category of the new establishment", QStringLiteral("establishment_id = ?, category_id = ?"),
          { m_otherShop, m_otherCategory }, {}, m_otherShop, m_otherCategory },
        { "moved while assigning the old category", QStringLiteral("establishment_id = ?, category_id = category_id"),
          { m_otherShop }, otherShopCategory, m_shop, m_category },
    };
    for (const Case& c : cases) {
        // A new product for each case, because the accepted cases move it or change its category
        // and would alter the starting point of the next.
        const QString id = addProduct(m_shop, m_category);
        const Product before = *m_database->products().findById(id);
        EXPECT_EQ(refusalOf([&] { updateById(QStringLiteral("products"), c.set, c.params, id); }), c.refusal) << c.label;
        const Product after = *m_database->products().findById(id);
        EXPECT_EQ(after.establishmentId, c.establishment) << c.label;
        EXPECT_EQ(after.categoryId, c.category) << c.label;
        if (!c.refusal.isEmpty()) {
            // Compares all columns, so a refused statement must have left the establishment alone
            // too, even where it set both.
            EXPECT_TRUE(after == before) << c.label;
        }
    }

    // A product left under a category of its former establishment: assigning the category it
    // already holds fires the trigger all the same, while a write that leaves category_id out
    // does not.
    const QString stray = addProduct(m_shop, m_category);
    // Accepted because category_id is not in the statement. The product now belongs to the second
    // shop and keeps a category of the first.
    updateById(QStringLiteral("products"), QStringLiteral("establishment_id = ?"), { m_otherShop }, stray);
    ProductsCompanion sameCategory;
    sameCategory.categoryId = std::optional<QString>(m_category);
    // The value does not change, yet the column is named in the update, and that is what fires the
    // trigger. Code that writes whole rows back would meet this refusal.
    EXPECT_EQ(refusalOf([&] { m_database->products().update(sameCategory, QStringLiteral("id = ?"), { stray }); }),
              otherShopCategory);
    ProductsCompanion renamed;
    renamed.name = QStringLiteral("Jus de mangue");
    // The companion sets the name alone, so category_id stays out of the statement and the stray
    // product can still be renamed. The result is the number of rows changed.
    EXPECT_EQ(m_database->products().update(renamed, QStringLiteral("id = ?"), { stray }), 1);
}

TEST_F(CatalogInventoryRulesTest, MovementIsExactlyOneEntryOrOneExit)
{
    struct Case {
        qint64 in;
        qint64 out;
        bool stored;
    };
    // The pairs with one negative side show why the sum is not enough: -1 in and 1000 out add up
    // to 999, which looks positive, but the movement is still refused. 1 in and 0 out is the
    // smallest entry accepted.
    const Case cases[] = {
        { 1000, 0, true },    { 0, 1000, true },     { 1, 0, true },       { 0, 1, true },
        { 0, 0, false },      { 1000, 1000, false }, { 1, 1, false },      { -1000, 0, false },
        { 0, -1000, false },  { -1, 1000, false },   { 1000, -1, false },
    };
    for (const Case& c : cases) {
        const int before = countOf(QStringLiteral("stock_movements"));
        const StockMovementsCompanion row = movement(c.in, c.out);
        EXPECT_EQ(refusalOf([&] { m_database->stockMovements().insert(row); }), c.stored ? QString() : invalidMovement)
            << c.in << " in, " << c.out << " out";
        EXPECT_EQ(countOf(QStringLiteral("stock_movements")), before + (c.stored ? 1 : 0))
            << c.in << " in, " << c.out << " out";
    }

    // Neither quantity given: both take their default 0.
    const StockMovementsCompanion bare = StockMovementsCompanion::insert(
        newId(), m_shop, m_warehouse, m_product, QStringLiteral("loss"), QStringLiteral("manual"),
        QDateTime::currentDateTimeUtc(), QStringLiteral("user-1"));
    // Defaults of 0 on both sides amount to a movement of nothing, which is refused like an
    // explicit 0 and 0. A writer must therefore give one of the two.
    EXPECT_EQ(refusalOf([&] { m_database->stockMovements().insert(bare); }), invalidMovement);
}

TEST_F(CatalogInventoryRulesTest, MovementIsNeverDeleted)
{
    const QString live = addMovement();
    const QString withdrawn = addMovement();
    // Marking a movement deleted is an ordinary update and is accepted; what the trigger refuses
    // is removing the row.
    updateById(QStringLiteral("stock_movements"), QStringLiteral("deleted_at = CURRENT_TIMESTAMP"), {}, withdrawn);
    // Sorted by id so that the two lists can be compared element by element.
    const std::vector<StockMovement> before = m_database->stockMovements().select({}, {}, QStringLiteral("id"));

    struct Case {
        const char* label;
        QString where;
        SqlParams params;
    };
    const Case cases[] = {
        { "a live movement", QStringLiteral("id = ?"), { live } },
        { "a movement marked deleted", QStringLiteral("id = ?"), { withdrawn } },
        { "every movement", QStringLiteral("1 = 1"), {} },
    };
    for (const Case& c : cases) {
        // The last case matches both rows with one statement, and neither may go. The rows are
        // compared afterwards to show that nothing was removed before the refusal.
        EXPECT_EQ(refusalOf([&] { m_database->stockMovements().deleteWhere(c.where, c.params); }), movementNotDeletable)
            << c.label;
        EXPECT_TRUE(m_database->stockMovements().select({}, {}, QStringLiteral("id")) == before) << c.label;
    }
    // A delete that matches no row fires nothing.
    EXPECT_EQ(m_database->stockMovements().deleteWhere(QStringLiteral("id = ?"), { newId() }), 0);
}

TEST_F(CatalogInventoryRulesTest, WhatMovedWhereHowMuchAndWhenNeverChanges)
{
    const QString id = addMovement();
    const StockMovement before = *m_database->stockMovements().findById(id);
    // Real rows for the warehouse and product cases: with unknown ids a foreign key could be the
    // one to refuse, and the test would not show the trigger at work.
    const QString otherWarehouse = addWarehouse(m_shop);
    const QString otherProduct = addProduct(m_shop, std::nullopt);

    struct Case {
        QString set;
        SqlParams params;
    };
    // The trigger goes by the columns named in the statement, not by whether their values differ.
    // The case with notes shows that a writable column beside a protected one is not saved either.
    const Case refused[] = {
        // Assigning the stored value is refused as firmly as a new one.
        { QStringLiteral("warehouse_id = warehouse_id"), {} },
        { QStringLiteral("product_id = product_id"), {} },
        { QStringLiteral("variant_id = variant_id"), {} },
        { QStringLiteral("quantity_in = quantity_in"), {} },
        { QStringLiteral("quantity_out = quantity_out"), {} },
        { QStringLiteral("movement_type = movement_type"), {} },
        { QStringLiteral("movement_date = movement_date"), {} },
        { QStringLiteral("warehouse_id = ?"), { otherWarehouse } },
        { QStringLiteral("product_id = ?"), { otherProduct } },
        { QStringLiteral("variant_id = 'v2'"), {} },
        { QStringLiteral("quantity_in = 0, quantity_out = 5000"), {} },
        { QStringLiteral("movement_type = 'loss'"), {} },
        { QStringLiteral("movement_date = CURRENT_TIMESTAMP"), {} },
        // One protected column among writable ones spoils the whole statement.
        { QStringLiteral("notes = 'corrigé', quantity_in = 4000"), {} },
    };
    for (const Case& c : refused) {
        EXPECT_EQ(refusalOf([&] { updateById(QStringLiteral("stock_movements"), c.set, c.params, id); }), movementImmutable)
            << c.set.toStdString();
        // Looks at the whole row after each refusal, so the following case starts from the same
        // movement.
        EXPECT_TRUE(*m_database->stockMovements().findById(id) == before) << c.set.toStdString();
    }

    // The references, the cost, the notes, the user and the bookkeeping stay writable.
    const Case allowed[] = {
        { QStringLiteral("establishment_id = ?"), { m_otherShop } },
        { QStringLiteral("reference_type = 'sale', reference_id = 'sale-1'"), {} },
        { QStringLiteral("unit_cost = 300"), {} },
        { QStringLiteral("user_id = 'user-2'"), {} },
        { QStringLiteral("notes = 'Ligne 3'"), {} },
        { QStringLiteral("deleted_at = CURRENT_TIMESTAMP, updated_at = CURRENT_TIMESTAMP, version = version + 1"), {} },
    };
    // The cases are applied one after another to the same movement and their effects add up; the
    // checks below read the final state.
    for (const Case& c : allowed)
        EXPECT_EQ(refusalOf([&] { updateById(QStringLiteral("stock_movements"), c.set, c.params, id); }), QString())
            << c.set.toStdString();
    const StockMovement after = *m_database->stockMovements().findById(id);
    EXPECT_EQ(after.establishmentId, m_otherShop);
    // The update replaced the reference the movement was created with, "ref-1".
    EXPECT_EQ(after.referenceId, std::optional<QString>(QStringLiteral("sale-1")));
    EXPECT_EQ(after.unitCost, 300);
    EXPECT_EQ(after.notes, std::optional<QString>(QStringLiteral("Ligne 3")));
    // The movement starts at version 1 and a single case adds 1. The other updates are plain
    // statements and leave the version alone, so 2 also shows that the table does not count it up
    // by itself.
    EXPECT_EQ(after.version, 2);
    // The protected columns are as written.
    EXPECT_EQ(after.warehouseId, before.warehouseId);
    EXPECT_EQ(after.productId, before.productId);
    EXPECT_EQ(after.quantityIn, before.quantityIn);
    EXPECT_EQ(after.quantityOut, before.quantityOut);
    EXPECT_EQ(after.movementType, before.movementType);
    EXPECT_EQ(after.movementDate, before.movementDate);
}

TEST_F(CatalogInventoryRulesTest, MarkingAPushedMovementSyncedChangesOnlyItsStatus)
{
    const QString id = addMovement();
    const StockMovement before = *m_database->stockMovements().findById(id);
    // Fields left unset in a companion stay out of the UPDATE, so the statement names sync_status
    // alone and the immutability trigger has no reason to fire.
    StockMovementsCompanion synced;
    synced.syncStatus = QStringLiteral("synced");
    // The version in the condition protects a newer change: if the row had moved on since it was
    // read, nothing would match, the result would be 0 and the row would remain to be sent.
    EXPECT_EQ(m_database->stockMovements().update(
                  synced, QStringLiteral("id = ? AND version = ? AND sync_status <> 'synced'"), { id, before.version }),
              1);
    // The expected row is a copy with one field changed, so comparing the whole row proves that
    // neither the version nor the update time moved with the status.
    StockMovement expected = before;
    expected.syncStatus = QStringLiteral("synced");
    EXPECT_TRUE(*m_database->stockMovements().findById(id) == expected);
    EXPECT_EQ(before.version, 1);
}

// The key is warehouse, product and variant together. The variant may not be NULL, because SQLite
// treats NULLs in a unique key as different from each other: the upsert would meet no conflict and
// add a second row for the same stock.
TEST_F(CatalogInventoryRulesTest, BalanceUpsertKeepsOneRowPerWarehouseProductAndVariant)
{
    // Fixed times one hour apart, so that the time kept by the row shows which of the two writes
    // set it.
    const QDateTime first(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
    const QDateTime second = first.addSecs(3600);
    // Warehouse and variant are taken as QVariant so that a case can pass a null one; the values
    // are bound in the order of the statement's columns.
    auto upsert = [&](const QString& id, const QVariant& warehouse, const QString& product, const QVariant& variant,
                      qint64 change, const QDateTime& at) {
        m_database->customStatement(balanceUpsert, { id, warehouse, product, variant, change, at });
    };
    // Sorted by variant and then by rowid, so rows that share a variant come in the order they
    // were written. The last check reads the first element and depends on this.
    auto balancesOf = [&](const QString& product) {
        return m_database->stockBalances().select(QStringLiteral("product_id = ?"), { product }, QStringLiteral("variant_id, rowid"));
    };

    // The first movement creates the row with its change and the new id.
    const QString firstId = newId();
    upsert(firstId, m_warehouse, m_product, QStringLiteral(""), 5000, first);
    std::vector<StockBalance> rows = balancesOf(m_product);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, firstId);
    EXPECT_EQ(rows[0].quantity, 5000);
    EXPECT_EQ(rows[0].reservedQuantity, 0);
    EXPECT_EQ(rows[0].updatedAt, first);

    // A second one adds to the same row, keeps its id and moves its time.
    upsert(newId(), m_warehouse, m_product, QStringLiteral(""), -2000, second);
    rows = balancesOf(m_product);
    ASSERT_EQ(rows.size(), 1u);
    // On a conflict the id offered by the second call is dropped, as the update part does not set
    // it. Whoever needs the row's id has to read it back.
    EXPECT_EQ(rows[0].id, firstId);
    // The bound quantity is a change and not a new total: 5000 with -2000 added gives 3000.
    EXPECT_EQ(rows[0].quantity, 3000);
    EXPECT_EQ(rows[0].reservedQuantity, 0);
    EXPECT_EQ(rows[0].updatedAt, second);

    // Another variant, or another warehouse, is a row of its own.
    const QString otherWarehouse = addWarehouse(m_shop);
    upsert(newId(), m_warehouse, m_product, QStringLiteral("v1"), 1000, second);
    upsert(newId(), otherWarehouse, m_product, QStringLiteral(""), 700, second);
    rows = balancesOf(m_product);
    ASSERT_EQ(rows.size(), 3u);
    // Two of the three rows differ by warehouse alone, so the original row is picked by its full
    // key to show that its quantity did not take in the 1000 or the 700 of the others.
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT quantity FROM stock_balances WHERE warehouse_id = ? AND product_id = ? "
                                              "AND variant_id = ''"),
                               { m_warehouse, m_product })
                  .toLongLong(),
              3000);

    // A first exit leaves a negative balance.
    const QString fresh = addProduct(m_shop, std::nullopt);
    // The inserted quantity is the change itself, so an exit without an earlier entry starts the
    // balance at -4000. The table sets no lower limit.
    upsert(newId(), m_warehouse, fresh, QStringLiteral(""), -4000, first);
    ASSERT_EQ(balancesOf(fresh).size(), 1u);
    EXPECT_EQ(balancesOf(fresh)[0].quantity, -4000);

    // Refused: a second row for the same key, an unknown warehouse, a null variant.
    const int stored = countOf(QStringLiteral("stock_balances"));
    // The write is kept as a function so that it runs inside refusalOf(), where its error can be
    // caught, and not while the table of cases is built.
    struct Case {
        const char* label;
        std::function<void()> write;
        QString refusal;
    };
    const Case refused[] = {
        { "same key without the upsert",
          [&] {
              // A plain insert that leaves variant_id to its default. The full key still matches a
              // stored row, and without the ON CONFLICT part the unique key refuses it.
              m_database->customStatement(
                  QStringLiteral("INSERT INTO stock_balances (id, warehouse_id, product_id) VALUES (?, ?, ?)"),
                  { newId(), m_warehouse, m_product });
          },
          QStringLiteral("UNIQUE constraint failed: stock_balances.warehouse_id, stock_balances.product_id, "
                         "stock_balances.variant_id") },
        { "unknown warehouse", [&] { upsert(newId(), newId(), m_product, QStringLiteral(""), 1000, first); },
          foreignKeyFailed },
        { "null variant", [&] { upsert(newId(), m_warehouse, m_product, QVariant(), 1000, first); },
          QStringLiteral("NOT NULL constraint failed: stock_balances.variant_id") },
    };
    for (const Case& c : refused)
        EXPECT_EQ(refusalOf(c.write), c.refusal) << c.label;
    // None of the refused writes may add a row, and the original quantity checked next must not
    // have taken in any of their changes.
    EXPECT_EQ(countOf(QStringLiteral("stock_balances")), stored);
    EXPECT_EQ(balancesOf(m_product)[0].quantity, 3000);
}

TEST_F(CatalogInventoryRulesTest, ReferencesAreEnforcedAndNothingElseIsRefused)
{
    const QString transfer = newId();
    // The destination belongs to the other establishment: the table accepts a transfer between
    // shops, since it checks that both warehouses exist and not whose they are.
    m_database->stockTransfers().insert(StockTransfersCompanion::insert(
        transfer, m_warehouse, addWarehouse(m_otherShop), QStringLiteral("in_transit"), QDateTime::currentDateTimeUtc(),
        QStringLiteral("user-1")));

    // A new id that is not stored anywhere, used by the cases as the reference that leads nowhere.
    const QString missing = newId();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case {
        const char* label;
        QString table;
        std::function<void()> write;
        QString refusal;  // empty: stored
    };
    // The cases run in order on the same database. Exactly one transfer line and one adjustment
    // get stored, and the statements after the loop count on that.
    const Case cases[] = {
        // Two warehouses of one establishment may share a code.
        { "warehouse with an existing code", QStringLiteral("warehouses"), [&] { addWarehouse(m_shop); }, {} },
        { "warehouse of an unknown establishment", QStringLiteral("warehouses"), [&] { addWarehouse(missing); },
          foreignKeyFailed },
        { "category of an unknown establishment", QStringLiteral("categories"), [&] { addCategory(missing); },
          foreignKeyFailed },
        { "product of an unknown brand", QStringLiteral("products"),
          [&] {
              // Shop and name are valid, so the unknown brand is the one reference that can fail.
              ProductsCompanion p = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Riz"));
              p.brandId = std::optional<QString>(missing);
              m_database->products().insert(p);
          },
          foreignKeyFailed },
        { "product of an unknown unit", QStringLiteral("products"),
          [&] {
              ProductsCompanion p = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Riz"));
              p.unitId = std::optional<QString>(missing);
              m_database->products().insert(p);
          },
          foreignKeyFailed },
        { "movement of an unknown warehouse", QStringLiteral("stock_movements"),
          [&] {
              // Starts from a valid entry of 1000 because the trigger on quantities would
              // otherwise answer first with its own message.
              StockMovementsCompanion m = movement(1000, 0);
              m.warehouseId = missing;
              m_database->stockMovements().insert(m);
          },
          foreignKeyFailed },
        { "movement of an unknown product", QStringLiteral("stock_movements"),
          [&] {
              StockMovementsCompanion m = movement(1000, 0);
              m.productId = missing;
              m_database->stockMovements().insert(m);
          },
          foreignKeyFailed },
        { "movement of an unknown establishment", QStringLiteral("stock_movements"),
          [&] {
              StockMovementsCompanion m = movement(1000, 0);
              m.establishmentId = missing;
              m_database->stockMovements().insert(m);
          },
          foreignKeyFailed },
        { "transfer to an unknown warehouse", QStringLiteral("stock_transfers"),
          [&] {
              m_database->stockTransfers().insert(StockTransfersCompanion::insert(
                  newId(), m_warehouse, missing, QStringLiteral("in_transit"), now, QStringLiteral("user-1")));
          },
          foreignKeyFailed },
        { "transfer line of an unknown transfer", QStringLiteral("stock_transfer_items"),
          [&] {
              // The product exists and the transfer does not; the product case further down turns
              // this round, so each of the two references is tested alone.
              m_database->stockTransferItems().insert(StockTransferItemsCompanion::insert(newId(), missing, m_product, 1000));
          },
          foreignKeyFailed },
        { "transfer line of an unknown product", QStringLiteral("stock_transfer_items"),
          [&] {
              m_database->stockTransferItems().insert(StockTransferItemsCompanion::insert(newId(), transfer, missing, 1000));
          },
          foreignKeyFailed },
        // The user ids carry no reference.
        { "transfer line", QStringLiteral("stock_transfer_items"),
          [&] {
              m_database->stockTransferItems().insert(StockTransferItemsCompanion::insert(newId(), transfer, m_product, 1000));
          },
          {} },
        { "adjustment of an unknown warehouse", QStringLiteral("stock_adjustments"),
          [&] {
              m_database->stockAdjustments().insert(StockAdjustmentsCompanion::insert(
                  newId(), missing, QStringLiteral("user-1"), QStringLiteral("Casse"), QStringLiteral("validated"), now));
          },
          foreignKeyFailed },
        { "adjustment", QStringLiteral("stock_adjustments"),
          [&] {
              // Accepted although no user "user-1" has been created here: the column holds the
              // text without a reference to check.
              m_database->stockAdjustments().insert(StockAdjustmentsCompanion::insert(
                  newId(), m_warehouse, QStringLiteral("user-1"), QStringLiteral("Casse"), QStringLiteral("validated"), now));
          },
          {} },
        { "component of an unknown product", QStringLiteral("product_components"),
          [&] {
              m_database->productComponents().insert(ProductComponentsCompanion::insert(newId(), m_product, missing, 250));
          },
          foreignKeyFailed },
        { "price of an unknown product", QStringLiteral("product_prices"),
          [&] {
              m_database->productPrices().insert(ProductPricesCompanion::insert(
                  newId(), missing, QStringLiteral("retail"), 1500, QStringLiteral("XAF"), now));
          },
          foreignKeyFailed },
        { "variant of an unknown product", QStringLiteral("product_variants"),
          [&] { m_database->productVariants().insert(ProductVariantsCompanion::insert(newId(), missing)); },
          foreignKeyFailed },
    };
    for (const Case& c : cases) {
        const int before = countOf(c.table);
        // The message shows why a write was refused, and the count taken from the case's own table
        // shows that no row stayed behind.
        EXPECT_EQ(refusalOf(c.write), c.refusal) << c.label;
        EXPECT_EQ(countOf(c.table), before + (c.refusal.isEmpty() ? 1 : 0)) << c.label;
    }

    // Transfers, their lines and adjustments have no rule of their own: updates and deletes pass.
    EXPECT_EQ(m_database->customStatement(QStringLiteral("UPDATE stock_transfers SET status = 'received' WHERE id = ?"), { transfer }), 1);
    // Each result is the number of rows touched. It is 1 here and for the adjustments because the
    // loop stored a single row of each kind.
    EXPECT_EQ(m_database->customStatement(QStringLiteral("DELETE FROM stock_transfer_items WHERE transfer_id = ?"), { transfer }), 1);
    EXPECT_EQ(m_database->customStatement(QStringLiteral("DELETE FROM stock_adjustments")), 1);
}

TEST_F(CatalogInventoryRulesTest, NameAndCurrencyLengthsAreCheckedBeforeWriting)
{
    // Returns a write to be run later. The length is copied since this parameter is gone once the
    // outer call returns; the fixture is still there when the case runs.
    auto category = [&](int length) {
        return [&, length] {
            m_database->categories().insert(CategoriesCompanion::insert(newId(), m_shop, QString(length, u'c')));
        };
    };
    auto product = [&](int length) {
        return [&, length] { m_database->products().insert(ProductsCompanion::insert(newId(), m_shop, QString(length, u'p'))); };
    };
    auto price = [&](int length) {
        return [&, length] {
            m_database->productPrices().insert(ProductPricesCompanion::insert(
                newId(), m_product, QStringLiteral("retail"), 1500, QString(length, u'X'), QDateTime::currentDateTimeUtc()));
        };
    };
    // Takes the update path, so the limits are shown to hold for a changed name and not for
    // inserts alone.
    auto renameCategory = [&](int length) {
        return [&, length] {
            CategoriesCompanion change;
            change.name = QString(length, u'r');
            m_database->categories().update(change, QStringLiteral("id = ?"), { m_category });
        };
    };
    struct Case {
        const char* label;
        std::function<void()> write;
        QString failure;  // the report's line; empty: written
    };
    // The lengths sit on both sides of each limit: a category name may have 1 to 120 characters, a
    // product name 1 to 200, and a currency code exactly 3, so 2 and 4 both fail.
    const Case cases[] = {
        { "category name of 1", category(1), {} },
        { "category name of 120", category(120), {} },
        { "empty category name", category(0), QStringLiteral("• name: Must at least be 1 characters long.") },
        { "category name of 121", category(121), QStringLiteral("• name: Must at most be 120 characters long.") },
        { "product name of 200", product(200), {} },
        { "empty product name", product(0), QStringLiteral("• name: Must at least be 1 characters long.") },
        { "product name of 201", product(201), QStringLiteral("• name: Must at most be 200 characters long.") },
        { "currency of 3", price(3), {} },
        { "currency of 2", price(2), QStringLiteral("• currencyCode: Must at least be 3 characters long.") },
        { "currency of 4", price(4), QStringLiteral("• currencyCode: Must at most be 3 characters long.") },
        { "category renamed to 120", renameCategory(120), {} },
        { "category renamed to 121", renameCategory(121), QStringLiteral("• name: Must at most be 120 characters long.") },
    };
    // Puts the category names, product names and price count into one text, so any write of the
    // cases shows as a difference. In SQL a NULL part would make the whole text NULL; the category
    // and product from SetUp keep group_concat from returning one.
    auto snapshot = [&] {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT (SELECT group_concat(name) FROM categories) || '|' || "
                                        "(SELECT group_concat(name) FROM products) || '|' || "
                                        "(SELECT count(*) FROM product_prices)"))
            .toString();
    };
    for (const Case& c : cases) {
        const QString before = snapshot();
        const QString failure = invalidDataOf(c.write);
        if (c.failure.isEmpty()) {
            EXPECT_EQ(failure, QString()) << c.label;
            // An accepted write must be visible, or a check that silently dropped the row would
            // pass. The rename counts as well because the text holds names and not just numbers.
            EXPECT_NE(snapshot(), before) << c.label;
        } else {
            // The report may have other lines before the one that names the field, so the end of
            // it is compared.
            EXPECT_TRUE(failure.endsWith(c.failure)) << c.label << ": " << failure.toStdString();
            // An unchanged text shows that the length was refused before anything reached the
            // table.
            EXPECT_EQ(snapshot(), before) << c.label;
        }
    }
}

// Rows are created with their required fields and read back, which ties three things together: the
// default in the table, the reading of it by the row class, and the difference between an absent
// value and a zero.
TEST_F(CatalogInventoryRulesTest, DefaultsReadBackThroughTheRowClasses)
{
    const Product product = *m_database->products().findById(m_product);
    EXPECT_EQ(product.productType, QStringLiteral("physical"));
    EXPECT_EQ(product.purchasePrice, 0);
    EXPECT_EQ(product.salePrice, 0);
    EXPECT_EQ(product.taxRateBp, 0);
    EXPECT_EQ(product.minStock, 0);
    EXPECT_FALSE(product.promoPrice.has_value());
    EXPECT_TRUE(product.isStockable);
    EXPECT_TRUE(product.isActive);
    // One check for all the optional columns: a single one that holds a value makes the expression
    // true and fails it.
    EXPECT_FALSE(product.categoryId || product.brandId || product.unitId || product.sku || product.barcode
                 || product.description || product.imagePath || product.deletedAt);
    EXPECT_EQ(product.version, 1);
    EXPECT_EQ(product.syncStatus, QStringLiteral("pending"));
    // The current time, given in the written form by the table layer.
    EXPECT_EQ(product.createdAt.timeSpec(), Qt::LocalTime);

    // A promotional price of 0 is a price, not an absence.
    ProductsCompanion free = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Échantillon"));
    // The optional is set and holds 0, which must come back as 0. Code that tests the price for
    // being nonzero instead of present would lose a free offer.
    free.promoPrice = std::optional<qint64>(0);
    EXPECT_EQ(m_database->products().insertReturning(free).promoPrice, std::optional<qint64>(0));

    const Category category = *m_database->categories().findById(m_category);
    EXPECT_TRUE(category.isActive);
    EXPECT_FALSE(category.parentId || category.description || category.aisleId);

    const Unit unit =
        m_database->units().insertReturning(UnitsCompanion::insert(newId(), QStringLiteral("Pièce"), QStringLiteral("pce")));
    EXPECT_EQ(unit.precision, 0);

    const ProductBrand brand =
        m_database->brands().insertReturning(BrandsCompanion::insert(newId(), m_shop, QStringLiteral("Maison")));
    EXPECT_EQ(brand.version, 1);
    EXPECT_EQ(brand.syncStatus, QStringLiteral("pending"));

    const Warehouse warehouse = *m_database->warehouses().findById(m_warehouse);
    EXPECT_FALSE(warehouse.isDefault);
    EXPECT_TRUE(warehouse.isActive);
    EXPECT_FALSE(warehouse.address.has_value());

    const QString balanceId = newId();
    // A raw statement that names three columns, so the others are filled in by the database itself
    // and not by the table layer.
    m_database->customStatement(QStringLiteral("INSERT INTO stock_balances (id, warehouse_id, product_id) VALUES (?, ?, ?)"),
                                { balanceId, m_warehouse, m_product });
    const StockBalance balance = *m_database->stockBalances().findById(balanceId);
    EXPECT_TRUE(balance.variantId.isEmpty());
    // Asks SQLite for the type it stored, which tells a text from a NULL whatever the row class
    // makes of either.
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT typeof(variant_id) FROM stock_balances")).toString(),
              QStringLiteral("text"));
    EXPECT_EQ(balance.quantity, 0);
    EXPECT_EQ(balance.reservedQuantity, 0);
    // This time came from the database's own default and reads back as UTC, unlike the product's
    // creation time above, which the table layer wrote and which reads back as local time.
    EXPECT_EQ(balance.updatedAt.timeSpec(), Qt::UTC);

    // The insert gives back the stored row, so defaults can be checked without a second query.
    const StockMovement entry = m_database->stockMovements().insertReturning(movement(1000, 0));
    EXPECT_EQ(entry.quantityOut, 0);
    EXPECT_EQ(entry.unitCost, 0);
    EXPECT_FALSE(entry.variantId || entry.referenceId || entry.notes || entry.deletedAt);
    EXPECT_EQ(entry.version, 1);

    const ProductVariant variant =
        m_database->productVariants().insertReturning(ProductVariantsCompanion::insert(newId(), m_product));
    // The default is an empty JSON object and not a NULL, so a reader can parse the column without
    // a special case.
    EXPECT_EQ(variant.attributes, QStringLiteral("{}"));
    EXPECT_TRUE(variant.isActive);
    // A variant without prices of its own has none at all, and not prices of 0.
    EXPECT_FALSE(variant.sku || variant.barcode || variant.purchasePrice || variant.salePrice);

    const ProductPrice price = m_database->productPrices().insertReturning(ProductPricesCompanion::insert(
        newId(), m_product, QStringLiteral("retail"), 1500, QStringLiteral("XAF"), QDateTime::currentDateTimeUtc()));
    EXPECT_FALSE(price.validUntil.has_value());
}

TEST_F(CatalogInventoryRulesTest, LookupIndexesCoverTheirColumnsInOrder)
{
    struct Case {
        const char* index;
        const char* table;
        QStringList columns;
    };
    // The order of the columns matters as much as their names: an index on establishment_id and
    // then name serves a search within one establishment, sorted by name, but is of little use for
    // a search by name alone.
    const Case cases[] = {
        { "idx_products_est_name", "products", { QStringLiteral("establishment_id"), QStringLiteral("name") } },
        { "idx_products_barcode", "products", { QStringLiteral("barcode") } },
        { "idx_products_sku", "products", { QStringLiteral("sku") } },
        { "idx_stock_mov_product", "stock_movements", { QStringLiteral("product_id"), QStringLiteral("movement_date") } },
        { "idx_stock_mov_ref", "stock_movements", { QStringLiteral("reference_type"), QStringLiteral("reference_id") } },
    };
    for (const Case& c : cases) {
        const QString index = QString::fromLatin1(c.index);
        EXPECT_EQ(m_database->connection()
                      .selectValue(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"), { index })
                      .toString(),
                  QString::fromLatin1(c.table))
            << c.index;
        QStringList columns;
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), { index }))
            columns.append(row.value(QStringLiteral("name")).toString());
        EXPECT_EQ(columns, c.columns) << c.index;
        // None of them is unique: two live products may share a barcode as far as the table goes.
        EXPECT_EQ(m_database->connection()
                      .selectValue(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"),
                                   { QString::fromLatin1(c.table), index })
                      .toInt(),
                  0)
            << c.index;
    }

    // SKU and barcode uniqueness is the catalog's business: the table stores duplicates.
    for (int i = 0; i < 2; ++i) {
        // Each round takes a new id but the same shop, name, SKU and barcode, so the second insert
        // is a true duplicate in all but the id.
        ProductsCompanion twin = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Eau 1,5 L"));
        twin.sku = std::optional<QString>(QStringLiteral("EAU15"));
        twin.barcode = std::optional<QString>(QStringLiteral("6001234567890"));
        EXPECT_EQ(refusalOf([&] { m_database->products().insert(twin); }), QString());
    }
    // Counts two rows to show that the second insert was stored beside the first and did not
    // replace it.
    EXPECT_EQ(m_database->products().select(QStringLiteral("barcode = '6001234567890' AND sku = 'EAU15'")).size(), 2u);
}

// A file made before the aisles existed: its categories gain aisle_id, empty, as the last column.
class CatalogInventoryUpgradeTest : public DatabaseTest
{
};

TEST_F(CatalogInventoryUpgradeTest, CategoriesOfAnOlderFileGainAnEmptyAisle)
{
    // The fixture's database object has to go before its file is deleted, and the file before an
    // older one can be built at the same path.
    m_database.reset();
    QFile::remove(databasePath());
    {
        // A bare connection, closed at the end of the scope, which can hold the file at an older
        // version; opening through the fixture would upgrade it at once.
        DatabaseConnection old([this] { return databasePath(); }, QString::fromLatin1(key));
        SchemaMigration::createAsOf(old, 8);
        // Proves the starting point: without this, a file that already had the column would pass
        // the test with no upgrade done.
        EXPECT_EQ(old.selectValue(QStringLiteral("SELECT count(*) FROM pragma_table_info('categories') WHERE name = 'aisle_id'")).toInt(), 0);
        // Written in plain SQL because the row classes describe the current tables, including the
        // column this file does not have yet. The organization comes first, then its
        // establishment, then the category, so each reference finds its row.
        old.execute(QStringLiteral("INSERT INTO organizations (id, name, currency_code) VALUES ('org', 'Boutique', 'XAF')"));
        old.execute(QStringLiteral(
            "INSERT INTO establishments (id, organization_id, name, code) VALUES ('est', 'org', 'Boutique', 'EST01')"));
        old.execute(QStringLiteral(
            "INSERT INTO categories (id, establishment_id, name, description) VALUES ('cat', 'est', 'Épicerie', 'Rayon sec')"));
    }

    m_database = openDatabase();
    // The first statement on the new object, so the upgrade runs within this call and the row is
    // already read in its new form.
    const std::optional<Category> category = m_database->categories().findById(QStringLiteral("cat"));
    // The checks below read through the optional, so the test stops here if the upgrade lost the
    // row.
    ASSERT_TRUE(category.has_value());
    EXPECT_FALSE(category->aisleId.has_value());
    EXPECT_EQ(category->name, QStringLiteral("Épicerie"));
    EXPECT_EQ(category->description, std::optional<QString>(QStringLiteral("Rayon sec")));
    EXPECT_TRUE(category->isActive);

    // cid is the column's position in the table. SQLite adds a new column at the end, so aisle_id
    // has to be the last one listed.
    const SqlRows columns = m_database->customSelect(QStringLiteral("SELECT name FROM pragma_table_info('categories') ORDER BY cid"));
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.back().value(QStringLiteral("name")).toString(), QStringLiteral("aisle_id"));
    // The added column must carry its reference too. A column added without it would read back
    // just the same, so the declared foreign keys are looked up directly.
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT \"table\" FROM pragma_foreign_key_list('categories') WHERE \"from\" = 'aisle_id'"))
                  .toString(),
              QStringLiteral("aisles"));
}

} // namespace
