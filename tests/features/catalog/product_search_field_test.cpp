// The product search field: the options a text offers from the products given (filter, name in
// any case, reference lower-cased, barcode, an empty text, at most 30), its label, hint and icon
// in both languages, choosing with the keyboard, and a list cut at its limit whose typed texts
// are looked up in the whole catalogue.

#include "catalog_ui_test.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/presentation/widgets/product_search_field.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

class ProductSearchFieldTest : public CatalogUiTest
{
protected:
    static Product offered(const QString& name, const QString& sku = {}, const QString& barcode = {},
                           const QString& type = QStringLiteral("physical"))
    {
        Product product;
        product.id = newId();
        product.name = name;
        if (!sku.isEmpty())
            product.sku = sku;
        if (!barcode.isEmpty())
            product.barcode = barcode;
        product.productType = type;
        return product;
    }

    static QStringList names(const std::vector<Product>& products)
    {
        QStringList found;
        for (const Product& product : products)
            found << product.name;
        return found;
    }

    static bool notService(const Product& product) { return product.productType != QStringLiteral("service"); }
};

TEST_F(ProductSearchFieldTest, OffersTheProductsTheTextMatches)
{
    std::vector<Product> products {
        offered(QStringLiteral("Eau minérale"), QStringLiteral("EAU-1"), QStringLiteral("3000000000011")),
        offered(QStringLiteral("ÉCLAIR au café"), QStringLiteral("Ecl-9")),
        offered(QStringLiteral("Livraison en ville"), QStringLiteral("LIV"), {}, QStringLiteral("service")),
        offered(QStringLiteral("Riz brisé"), {}, QStringLiteral("AbC-77")),
    };
    for (int i = 0; i < 40; ++i)
        products.push_back(offered(QStringLiteral("Lot %1").arg(i, 2, 10, QLatin1Char('0'))));
    ProductSearchField field(products, QStringLiteral("Ajouter un article"), notService);

    const struct {
        const char* text;
        std::vector<const char*> names;
    } cases[] = {
        { "eau", { "Eau minérale" } },
        { "  MINÉRALE ", { "Eau minérale" } },
        { "éclair", { "ÉCLAIR au café" } },
        { "ecl-9", { "ÉCLAIR au café" } },
        { "ECL-9", { "ÉCLAIR au café" } },
        { "clair", { "ÉCLAIR au café" } },
        { "ecl", { "ÉCLAIR au café" } },  // in the name, accents folded
        { "ecl-", {} },                   // the start of a reference is not the reference
        { "eau-", {} },                   // a reference is equal or nothing
        { "3000000000011", { "Eau minérale" } },
        { "AbC-77", { "Riz brisé" } },
        { "livraison", {} },  // left out by the filter, whatever matches it
        { "liv", {} },
        { "lot 3", { "Lot 30", "Lot 31", "Lot 32", "Lot 33", "Lot 34", "Lot 35", "Lot 36", "Lot 37", "Lot 38", "Lot 39" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList expected;
        for (const char* name : c.names)
            expected << QString::fromUtf8(name);
        EXPECT_EQ(names(field.matches(QString::fromUtf8(c.text))), expected);
    }
    // An empty text offers the first 30 the filter keeps, in the list's order; so does "lot".
    QStringList first { QStringLiteral("Eau minérale"), QStringLiteral("ÉCLAIR au café"), QStringLiteral("Riz brisé") };
    for (int i = 0; i < 27; ++i)
        first << QStringLiteral("Lot %1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(names(field.matches(QStringLiteral("  "))), first);
    EXPECT_EQ(field.matches(QStringLiteral("lot")).size(), 30u);
}

TEST_F(ProductSearchFieldTest, ShowsItsLabelHintAndIconInBothLanguages)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        ProductSearchField field({}, ::tr(QStringLiteral("Ajouter un article")), {});
        const bool english = language == AppLanguage::en;
        EXPECT_EQ(field.label()->text(), english ? QStringLiteral("Add an item") : QStringLiteral("Ajouter un article"));
        EXPECT_EQ(field.label()->buddy(), field.lineEdit());
        EXPECT_EQ(field.lineEdit()->placeholderText(),
                  english ? QStringLiteral("Name, reference or barcode") : QStringLiteral("Nom, référence ou code-barres"));
        EXPECT_EQ(field.lineEdit()->actions().size(), 1);
        EXPECT_FALSE(field.lineEdit()->actions().front()->icon().isNull());
    }
}

TEST_F(ProductSearchFieldTest, TheKeyboardOpensTheOptionsAndChoosesOne)
{
    std::vector<Product> products;
    for (int i = 0; i < 35; ++i)
        products.push_back(offered(QStringLiteral("Article %1").arg(i, 2, 10, QLatin1Char('0'))));
    auto* field = new ProductSearchField(products, QStringLiteral("Article"), {});
    QWidget* window = host(field, 480, 360);
    QStringList chosen;
    QObject::connect(field, &ProductSearchField::chosen, [&](const Product& product) { chosen << product.name; });
    QAbstractItemView* popup = field->lineEdit()->completer()->popup();

    // Coming to the empty field offers the first 30, in a list at most 200 pixels high.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    field->lineEdit()->clearFocus();
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(popup->model()->rowCount(), 30);
    EXPECT_LE(popup->height(), 200);
    // Below the line (from its lower edge), not above it.
    EXPECT_GT(popup->mapToGlobal(QPoint()).y(), field->lineEdit()->mapToGlobal(QPoint(0, field->lineEdit()->height() / 2)).y());

    QTest::keyClicks(field->lineEdit(), QStringLiteral("article 3"));
    ASSERT_TRUE(waitUntil([&] { return popup->model()->rowCount() == 5; }));
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList { QStringLiteral("Article 31") });
    EXPECT_TRUE(waitUntil([&] { return field->lineEdit()->text().isEmpty(); }));
}

// A list of active products cut at its limit: a product past it by name is offered through the
// catalogue, by the same rule and filter; a list that is not full offers only its own products.
TEST_F(ProductSearchFieldTest, PastAFullListTheCatalogueIsAsked)
{
    database().connection().transaction([&] {
        for (int i = 0; i < activeProductsLimit; ++i)
            database().products().insert(
                ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Article %1").arg(i, 4, 10, QLatin1Char('0'))));
    });
    addProduct(QStringLiteral("Zèbre en bois"), 1500, [](ProductsCompanion& values) {
        values.sku = QStringLiteral("ZB-1");
        values.barcode = QStringLiteral("2000000000015");
    });
    addProduct(QStringLiteral("Zèbre, pose"), 900, [](ProductsCompanion& values) { values.productType = QStringLiteral("service"); });
    addProduct(QStringLiteral("Zèbre retiré"), 900, [](ProductsCompanion& values) { values.isActive = false; });

    CatalogService& catalog = context().service<CatalogService>();
    const std::unique_ptr<WatchedQuery> active(catalog.watchProducts(m_shop, nullptr, {}, false, activeProductsLimit));
    const std::vector<Product> listed = CatalogService::productsOf(*active);
    ASSERT_EQ(listed.size(), std::size_t(activeProductsLimit));
    ProductSearchField field(listed, QStringLiteral("Article"), notService);
    EXPECT_TRUE(field.matches(QStringLiteral("zèbre")).empty());

    field.setCatalogue(catalog, m_shop);
    for (const char* text : { "ZÈBRE", "zb-1", "2000000000015" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(names(field.matches(QString::fromUtf8(text))), QStringList { QStringLiteral("Zèbre en bois") });
    }
    EXPECT_EQ(field.matches(QStringLiteral("article 0")).size(), std::size_t(searchOptionsLimit));
    EXPECT_EQ(names(field.matches({})), names(std::vector<Product>(listed.begin(), listed.begin() + searchOptionsLimit)));

    ProductSearchField few(std::vector<Product>(listed.begin(), listed.begin() + 10), QStringLiteral("Article"), {});
    few.setCatalogue(catalog, m_shop);
    EXPECT_TRUE(few.matches(QStringLiteral("zèbre")).empty());
}

} // namespace
