// The catalogue's contains-search read through the trigram index gives what the walk over every
// product gives, text by text: capitals and accents folded alike on both sides, digits, typed
// wildcards, one and two letters; and the index follows the products' writes, and reaches a file
// made with its former definition. The look-up of the product search field keeps its own rule
// (name contained, reference or barcode equal, typed characters literal) with the same fold.

#include "support/database_test.h"
#include "support/sessions.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/data/product_list_query.h"
#include "features/catalog/domain/product_text_match.h"

#include "core/database/database_connection.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/schema.h"
#include "core/database/schema_migration.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"
#include "core/utils/text_fold.h"

#include <memory>

namespace {

// Holds the two sides the tests compare: walked() runs plain SQL over the products table, and
// searched() goes through the service. Both use the same order and the same limit of 60, so their
// id lists can be compared as they are.
class ProductSearchTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_shop = seedSession(*m_database, QStringLiteral("Gérant"), {}).establishment.id;
        m_other = seedEstablishment();
        m_service = std::make_unique<CatalogService>(*m_database);
        // Sixteen active products, the number expected when a text matches everything. Adding one
        // here can change the counts pinned in the tests below. A nullptr leaves the reference or
        // the barcode null.
        const struct {
            const char* name;
            const char* sku;
            const char* barcode;
        } products[] = {
            { "Crème fraîche", "CR-001", "3017620422003" },
            { "CRÈME glacée", "cr-002", nullptr },
            { "crème brûlée", nullptr, nullptr },
            { "Éclair au café", "ECL_9", nullptr },
            { "éclair vanille", "ecl-10", "0042" },
            { "Jus 100% pur", "JUS%1", nullptr },
            { "Cuisson sous_vide", "SV 12", nullptr },
            { "Eau minérale 1,5 L", "EAU-150", "123456" },
            { "Ab", "AB", nullptr },
            { "Straße", "STR-1", nullptr },
            { "İstanbul lokum", "IST-1", nullptr },
            { "Élodie savon", nullptr, nullptr },
            { "ÉLODIE gel", nullptr, nullptr },
            { "Ça va thé", nullptr, nullptr },
            { "Œuf dur", nullptr, nullptr },
            { "État des lieux", nullptr, nullptr },
        };
        for (const auto& product : products)
            add(m_shop, QString::fromUtf8(product.name), product.sku, product.barcode);
        // Three more products named "Crème…" that a search of this shop must not give: one of
        // another establishment, one deleted and one inactive. This is why "crème" finds 3 and not
        // 6.
        add(m_other, QStringLiteral("Crème d'ailleurs"), "CR-003", nullptr);
        const QString deleted = add(m_shop, QStringLiteral("Crème effacée"), "CR-004", nullptr);
        // The row stays in the table with a deletion date, so a search has to test deleted_at to
        // leave it out.
        m_database->customStatement(QStringLiteral("UPDATE products SET deleted_at = '2026-01-01 00:00:00' WHERE id = ?"),
                                    { deleted });
        add(m_shop, QStringLiteral("Crème inactive"), "CR-005", nullptr, false);
    }

    QString add(const QString& establishment, const QString& name, const char* sku, const char* barcode,
                bool active = true)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), establishment, name);
        if (sku)
            values.sku = QString::fromUtf8(sku);
        if (barcode)
            values.barcode = QString::fromUtf8(barcode);
        values.isActive = active;
        return m_database->products().insertReturning(values).id;
    }

    // The ids the walk over every product finds: the statement the index stands in for.
    QStringList walked(const QString& search, bool includeInactive = false)
    {
        // The name and the reference are compared folded and as a pattern, the barcode as typed
        // and whole. Trimming comes first, so "  crème  " is looked up as "crème".
        const QString text = search.trimmed();
        const QString pattern = foldedContainsPattern(text);
        QStringList ids;
        // The rowid settles the order of equal names; without it the two lists could differ on
        // ties, and also in which rows the limit keeps.
        for (const SqlRow& row : m_database->customSelect(
                 QStringLiteral("SELECT id FROM products WHERE establishment_id = ? AND deleted_at IS NULL%1 "
                                "AND (fold(name) LIKE ? OR fold(sku) LIKE ? OR barcode = ?) ORDER BY name, rowid LIMIT 60")
                     .arg(includeInactive ? QString() : QStringLiteral(" AND is_active = 1")),
                 { m_shop, pattern, pattern, text }))
            ids << row.at(0).toString();
        return ids;
    }

    QStringList searched(const QString& text, bool includeInactive = false)
    {
        const std::unique_ptr<WatchedQuery> query(m_service->watchProducts(m_shop, nullptr, text, includeInactive, 60));
        QStringList ids;
        for (const Product& product : CatalogService::productsOf(*query))
            ids << product.id;
        return ids;
    }

    // Judges the statement that would be run, not its result: the name of the index table has to
    // appear in the SQL. This tells which path a text takes, since both paths should give the same
    // products.
    bool readsTheIndex(const QString& text)
    {
        return productListQuery(*m_database, m_shop, text, false, 60).sql.contains(QStringLiteral("products_search"));
    }

    QString m_shop;
    QString m_other;
    // Built on *m_database, so the tests that open the file again reset it before they replace the
    // database.
    std::unique_ptr<CatalogService> m_service;
};

TEST_F(ProductSearchTest, TheIndexFindsWhatTheWalkOverEveryProductFinds)
{
    const struct {
        const char* text;
        bool indexed;
        // The number of active products the walk must find, or -1 when the test asks only for at
        // least one.
        int found;
    } cases[] = {
        // The same fold on both sides: capitals and accents alike.
        { "Élodie", true, 2 },
        { "élodie", true, 2 },
        { "ELODIE", true, 2 },
        { "elodie", true, 2 },
        { "ca", true, 2 },
        { "Ça", true, 2 },
        { "œuf", true, 1 },
        { "Œuf", true, 1 },
        { "oeuf", true, 0 },
        { "etat", true, 1 },
        { "crème", true, 3 },
        { "CRÈME", true, 3 },
        { "creme", true, 3 },
        { "RÈM", true, 3 },
        { "éclair", true, 2 },
        { "ÉCLAIR", true, 2 },
        { "brul", true, 1 },
        { "straße", true, 1 },
        { "STRASSE", true, -1 },
        { "istanbul", true, 1 },
        { "İstanbul", true, 1 },
        { "İ", true, -1 },
        // Digits, in names, SKUs and barcodes.
        { "001", true, 1 },
        { "100", true, 1 },
        { "1,5", true, 1 },
        { "3017620422003", true, 1 },
        { "0042", true, 1 },
        { "123456", true, 1 },
        // Typed wildcards keep their meaning.
        { "100%", true, 1 },
        { "s%e", false, -1 },
        { "crè_e", true, 3 },
        { "%ème%", true, 3 },
        { "cr_me", false, 3 },
        { "sous_vide", true, 1 },
        { "ecl_", true, 2 },
        { "%%%", false, 16 },
        { "_", false, 16 },
        { "a%b%c", false, 0 },
        // One and two letters, read in the index's terms.
        { "a", true, -1 },
        { "é", true, -1 },
        { "É", true, -1 },
        { "ab", true, 1 },
        { "b", true, -1 },
        { "1", true, -1 },
        { "zq", true, 0 },
        { "q", true, 0 },
        // Nothing matches; a quote is only a value.
        { "zzz", true, 0 },
        { "' OR 1=1 --", true, 0 },
        { "  crème  ", true, 3 },
    };
    // "ca" finds "Éclair au café" and "Ça va thé", as é and ç lose their marks, while "oeuf" finds
    // nothing because the fold keeps œ as one letter. "100" finds only the juice: it is contained
    // in the name, whereas a barcode has to be equal.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        // A trigram index needs three letters in a row. "crè_e" has "crè" and reads the index, but
        // "cr_me" leaves only "cr" and "me" around its wildcard and walks the products. "%%%" has
        // no letter at all, so it walks too and finds all 16.
        EXPECT_EQ(readsTheIndex(text), c.indexed);
        const QStringList expected = walked(text);
        // The walk is checked against a fixed count first; otherwise a fault in the fold, which
        // both sides use, could make them agree on a wrong answer.
        if (c.found >= 0) {
            EXPECT_EQ(expected.size(), c.found);
        } else {
            // Keeps the comparison below from passing on two empty lists.
            EXPECT_FALSE(expected.isEmpty());
        }
        EXPECT_EQ(searched(text), expected);
        // With inactive products included, "crème" also gives "Crème inactive", but still neither
        // the deleted product nor the other establishment's.
        EXPECT_EQ(searched(text, true), walked(text, true));
    }
}

// A menu's list reads only the tile's columns: the same products, in the same order, as the full
// list of active products, with those columns as the full rows have them.
TEST_F(ProductSearchTest, TheMenuListsTheActiveProductsWithTheTileColumns)
{
    const Category desserts =
        m_database->categories().insertReturning(CategoriesCompanion::insert(newId(), m_shop, QStringLiteral("Desserts")));
    // Gives one product a category, a promotional price and another type. Without it the columns
    // compared below could hold the same defaults on both sides and show nothing.
    m_database->customStatement(QStringLiteral("UPDATE products SET category_id = ?, promo_price = 450, sale_price = 500, "
                                               "product_type = 'composite' WHERE name = 'crème brûlée'"),
                                { desserts.id });
    // The texts take the different paths: a word, no text, a single letter, wildcards alone, a
    // barcode and a text that matches nothing.
    for (const char* text : { "crème", "", "a", "%%%", "0042", "zzz" }) {
        SCOPED_TRACE(text);
        const std::unique_ptr<WatchedQuery> full(m_service->watchProducts(m_shop, nullptr, QString::fromUtf8(text), false, 60));
        const std::unique_ptr<WatchedQuery> menu(m_service->watchMenuProducts(m_shop, nullptr, QString::fromUtf8(text), 60));
        const std::vector<Product> expected = CatalogService::productsOf(*full);
        const std::vector<Product> tiles = CatalogService::menuProductsOf(*menu);
        // ASSERT, because the loop indexes both lists by the same position.
        ASSERT_EQ(tiles.size(), expected.size());
        // Only these six columns are compared; the other fields of Product are not part of what
        // the menu promises.
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].id, expected[i].id);
            EXPECT_EQ(tiles[i].categoryId, expected[i].categoryId);
            EXPECT_EQ(tiles[i].name, expected[i].name);
            EXPECT_EQ(tiles[i].productType, expected[i].productType);
            EXPECT_EQ(tiles[i].salePrice, expected[i].salePrice);
            EXPECT_EQ(tiles[i].promoPrice, expected[i].promoPrice);
        }
    }
    const std::unique_ptr<WatchedQuery> menu(m_service->watchMenuProducts(m_shop, nullptr, QStringLiteral("brûlée")));
    const std::vector<Product> tiles = CatalogService::menuProductsOf(*menu);
    ASSERT_EQ(tiles.size(), 1u);
    // Fixed values, so the columns are checked against what was written above and not only against
    // the other list.
    EXPECT_EQ(tiles[0].categoryId, std::optional<QString>(desserts.id));
    EXPECT_EQ(tiles[0].promoPrice, std::optional<qint64>(450));
    EXPECT_EQ(tiles[0].productType, QStringLiteral("composite"));
}

TEST_F(ProductSearchTest, TheIndexFollowsRenamesSkuChangesAndRemovals)
{
    const QString renamed = add(m_shop, QStringLiteral("Farine de blé"), "FAR-1", nullptr);
    // The change is written directly to the table and not through the service, so only the
    // database's own triggers can bring the index up to date. The old name and the old reference
    // must stop matching, and the new ones must start.
    m_database->customStatement(QStringLiteral("UPDATE products SET name = 'Sucre roux', sku = 'SUC-9' WHERE id = ?"),
                                { renamed });
    EXPECT_TRUE(searched(QStringLiteral("farine")).isEmpty());
    EXPECT_TRUE(searched(QStringLiteral("far-1")).isEmpty());
    EXPECT_EQ(searched(QStringLiteral("sucre")), QStringList { renamed });
    EXPECT_EQ(searched(QStringLiteral("suc-9")), QStringList { renamed });

    // A real deletion, unlike the deletion date used in the set-up: the product's row goes, and
    // its index row has to go with it.
    m_database->customStatement(QStringLiteral("DELETE FROM products WHERE id = ?"), { renamed });
    EXPECT_TRUE(searched(QStringLiteral("sucre")).isEmpty());
    // The index has one row for each product of the table, whatever its establishment or state, so
    // the two counts must be equal. A row left behind or added twice would show here.
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM products_search")).toInt(),
              m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM products")).toInt());
}

// A file whose products were written before the index existed gets them all when it is opened.
TEST_F(ProductSearchTest, AFileWithoutTheIndexIsFilledWhenOpened)
{
    // Taken before the index is removed. The walk does not read the index, so this is the answer
    // the refilled one must give again.
    const QStringList expected = walked(QStringLiteral("crème"));
    ASSERT_FALSE(expected.isEmpty());
    // The triggers belong to the products table and would outlive products_search. Left in place,
    // they would make the next write to a product fail on the missing table.
    for (const char* trigger : { "trg_products_search_ins", "trg_products_search_upd", "trg_products_search_del" })
        m_database->customStatement(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
    m_database->customStatement(QStringLiteral("DROP TABLE products_search"));
    // The service goes before the database it was built on. The file is then opened again, and
    // that opening has to create the index and fill it from the products already there.
    m_service.reset();
    m_database = openDatabase();
    m_service = std::make_unique<CatalogService>(*m_database);
    EXPECT_TRUE(readsTheIndex(QStringLiteral("crème")));
    EXPECT_EQ(searched(QStringLiteral("crème")), expected);

    // Opening again adds nothing twice.
    m_service.reset();
    m_database = openDatabase();
    m_service = std::make_unique<CatalogService>(*m_database);
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM products_search")).toInt(),
              m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM products")).toInt());
}

// A file whose index was made with its former definition (the names as stored, the tokenizer's own
// folding) gets the folded index at its next opening, once: accented names are then found.
TEST_F(ProductSearchTest, AFileWithTheFormerIndexFindsAccentedNamesAfterOneStart)
{
    for (const char* trigger : { "trg_products_search_ins", "trg_products_search_upd", "trg_products_search_del" })
        m_database->customStatement(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
    m_database->customStatement(QStringLiteral("DROP TABLE products_search_terms"));
    m_database->customStatement(QStringLiteral("DROP TABLE products_search"));
    // Index rows share the rowid of their product, which is how an update or a deletion finds the
    // row to replace. Names go in as stored: this tokenizer ignores case but keeps accents, so
    // "elodie" would not match "Élodie".
    for (const char* statement : {
             "CREATE VIRTUAL TABLE products_search USING fts5(name, sku, tokenize = 'trigram')",
             "INSERT INTO products_search (rowid, name, sku) SELECT rowid, name, sku FROM products",
             "CREATE TRIGGER trg_products_search_ins AFTER INSERT ON products BEGIN "
             "INSERT INTO products_search (rowid, name, sku) VALUES (NEW.rowid, NEW.name, NEW.sku); END",
             "CREATE TRIGGER trg_products_search_upd AFTER UPDATE OF name, sku ON products BEGIN "
             "DELETE FROM products_search WHERE rowid = OLD.rowid; "
             "INSERT INTO products_search (rowid, name, sku) VALUES (NEW.rowid, NEW.name, NEW.sku); END",
             "CREATE TRIGGER trg_products_search_del AFTER DELETE ON products BEGIN "
             "DELETE FROM products_search WHERE rowid = OLD.rowid; END" })
        m_database->customStatement(QString::fromUtf8(statement));
    // The deletion trigger is not listed, so the text above counts as unchanged for it. The list
    // names the changed definitions in this exact order.
    EXPECT_EQ(SchemaMigration::changedEnsuredDefinitions(m_database->connection(), Schema::currentVersion),
              (std::vector<std::string> { "products_search", "trg_products_search_ins", "trg_products_search_upd" }));

    m_service.reset();
    m_database = openDatabase();
    m_service = std::make_unique<CatalogService>(*m_database);
    // An empty list means that one opening brought the definitions up to date, so nothing is left
    // to change at the next.
    EXPECT_TRUE(SchemaMigration::changedEnsuredDefinitions(m_database->connection(), Schema::currentVersion).empty());
    EXPECT_EQ(searched(QStringLiteral("elodie")).size(), 2);
    EXPECT_EQ(searched(QStringLiteral("ÉLODIE")).size(), 2);
    EXPECT_EQ(searched(QStringLiteral("Ça va")).size(), 1);
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM products_search")).toInt(),
              m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM products")).toInt());
    // A product written after the start is kept by the new triggers.
    add(m_shop, QStringLiteral("Noël à Maïwenn"), nullptr, nullptr);
    // Typed without accents, and still found: ë, à and ï were folded when the trigger wrote the
    // new name to the index.
    EXPECT_EQ(searched(QStringLiteral("noel a mai")).size(), 1);
}

// A text the index proposes for very many products walks them by name, with the same answer.
TEST_F(ProductSearchTest, ACommonTextWalksTheProductsByName)
{
    // One transaction for all the rows: otherwise each insertion would be committed on its own,
    // which is far slower.
    m_database->connection().transaction([&] {
        for (int i = 0; i < productSearchProposalLimit + 10; ++i)
            add(m_shop, QStringLiteral("Lot %1").arg(i, 5, 10, QLatin1Char('0')), nullptr, nullptr);
    });
    // "lot" is in every product added above, ten more than the limit, so it leaves the index. "lot
    // 0099" can match at most the ten names from "Lot 00990" to "Lot 00999" and stays with it.
    EXPECT_FALSE(readsTheIndex(QStringLiteral("lot")));
    EXPECT_TRUE(readsTheIndex(QStringLiteral("lot 0099")));
    // "ot 01" begins inside a word. When more products match than the limit of 60, both sides must
    // also keep the same first ones by name.
    for (const char* text : { "lot", "lot 0099", "ot 01" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(searched(QString::fromUtf8(text)), walked(QString::fromUtf8(text)));
    }
}

// The look-up of the product search field gives, in name order, exactly the establishment's
// active products that the field's rule keeps.
TEST_F(ProductSearchTest, TheFieldLookUpKeepsWhatTheFieldRuleKeeps)
{
    // The reference for this test: the active products are read without any search, in the order
    // the look-up must give, and the rule itself then picks among them in C++.
    std::vector<Product> everyActive;
    for (const SqlRow& row : m_database->customSelect(QStringLiteral("SELECT * FROM products WHERE establishment_id = ? "
                                                                     "AND is_active = 1 AND deleted_at IS NULL "
                                                                     "ORDER BY name, rowid"),
                                                      { m_shop }))
        everyActive.push_back(Product::fromRow(row));
    const struct {
        const char* text;
        // Exact for each text. "%" finds only "Jus 100% pur" and "_" only "Cuisson sous_vide",
        // where the list's search gives all 16 for "_". "ECL_9" does not answer to "_", since a
        // reference must be equal. "1_0" finds nothing, although as a wildcard it would match
        // "100".
        int found;
    } cases[] = {
        // Case and accents folded alike.
        { "crème", 3 },
        { "CRÈME", 3 },
        { "creme", 3 },
        { "éclair", 2 },
        { "eclair", 2 },
        { "straße", 1 },
        { "istanbul", 1 },
        { "İstanbul", 1 },
        { "Élodie", 2 },
        { "elodie", 2 },
        { "ELODIE", 2 },
        { "ca", 2 },
        { "Ça", 2 },
        { "œuf", 1 },
        { "Œuf", 1 },
        { "etat", 1 },
        // The reference is equal, not contained; the barcode equal.
        { "cr-002", 1 },
        { "CR-002", 1 },
        { "cr-00", 0 },
        { "jus%1", 1 },
        { "0042", 1 },
        { "3017620422003", 1 },
        // Typed "%" and "_" are themselves.
        { "ecl_9", 1 },
        { "ecl-9", 0 },
        { "100%", 1 },
        { "%", 1 },
        { "_", 1 },
        { "1_0", 0 },
        { "' OR 1=1 --", 0 },
        { "  eau  ", 1 },
        { "a", 11 },
        { "", 16 },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        QStringList expected;
        for (const Product& product : everyActive)
            if (ProductTextMatch(text)(product))
                expected << product.id;
        EXPECT_EQ(expected.size(), c.found);
        QStringList found;
        // The limit of 60 is above the 16 products, so nothing is cut and the two lists must be
        // equal in content and in order.
        for (const Product& product : m_service->matchingProducts(m_shop, text, 60))
            found << product.id;
        EXPECT_EQ(found, expected);
    }
}

// The look-up reads on, page after page, until enough products pass the caller's filter.
TEST_F(ProductSearchTest, TheFieldLookUpReadsOnUntilEnoughAreKept)
{
    // 450 names numbered on three digits, so that name order is number order and the five ending
    // in "07" lie a hundred apart.
    m_database->connection().transaction([&] {
        for (int i = 0; i < 450; ++i)
            add(m_shop, QStringLiteral("Lot %1").arg(i, 3, 10, QLatin1Char('0')), nullptr, nullptr);
    });
    // The names are not sorted here, so the comparisons below also check the order of the look-up.
    // The filter is the caller's own and is not part of the text searched.
    const auto names = [&](int count) {
        QStringList found;
        for (const Product& product : m_service->matchingProducts(
                 m_shop, QStringLiteral("lot"), count, [](const Product& p) { return p.name.endsWith(QStringLiteral("07")); }))
            found << product.name;
        return found;
    };
    // Only five products pass, so the look-up has to read to the end and return fewer than the 30
    // asked for. If it took 30 matches first and filtered them afterwards, it would give "Lot 007"
    // alone.
    EXPECT_EQ(names(30), (QStringList { QStringLiteral("Lot 007"), QStringLiteral("Lot 107"), QStringLiteral("Lot 207"),
                                        QStringLiteral("Lot 307"), QStringLiteral("Lot 407") }));
    // With enough products kept, the result stops at the number asked for. The second one is the
    // 108th match, far beyond the first two rows.
    EXPECT_EQ(names(2), (QStringList { QStringLiteral("Lot 007"), QStringLiteral("Lot 107") }));
    EXPECT_TRUE(names(0).isEmpty());
}

} // namespace
