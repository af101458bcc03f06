// The products screen: its list with chips, details and prices, the search, the buttons and
// line taps each right allows, and the category prompt.

#include "catalog_ui_test.h"

#include "support/list_lines.h"
#include "support/screenshots.h"

#include "features/catalog/presentation/pages/products_page.h"
#include "features/catalog/presentation/widgets/product_form_dialog.h"

#include "shared/widgets/empty_state.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fills a real database through the fixture, hosts a live products page over it and reads the page
// back through its own accessors. Tests that need rows call fillCatalogue, which also keeps two of
// the created products so that their lines can be found again by id. What the page depends on
// (rights, language) is set before openPage, and a new page is opened for each variant. Changes
// made while a page is open are awaited with waitUntil, whereas the effects of a search are read
// at once.
class ProductsPageTest : public CatalogUiTest
{
protected:
    ProductsPage* openPage()
    {
        auto* page = new ProductsPage(context());
        host(page, 960, 640);
        return page;
    }

    static QStringList shownNames(const ProductsPage& page)
    {
        QStringList names;
        for (const Product& product : page.products())
            names << product.name;
        return names;
    }

    static QStringList chipsOf(const CardLine& line)
    {
        QStringList texts;
        for (const CardChip& chip : line.titleChips)
            texts << chip.text;
        return texts;
    }

    // The index within products() is handed to clickLinePart as the line number, so the list must
    // draw its lines in that same order. After fillCatalogue the rice is at 1, between "Livraison"
    // and "Savon"; an id that is not shown gives -1.
    int rowOf(const ProductsPage& page, const QString& id)
    {
        const std::vector<Product>& shown = page.products();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].id == id)
                return int(i);
        return -1;
    }

    // A filled catalogue: a family, a product in it with a promo price, an inactive service.
    void fillCatalogue()
    {
        // The family is created first because the product's lambda captures its id.
        const QString food = addCategory(QStringLiteral("Épicerie"));
        m_rice = addProduct(QStringLiteral("Riz parfumé 5 kg"), 4500, [&](ProductsCompanion& v) {
            v.categoryId = food;
            v.sku = QStringLiteral("RIZ-5");
            v.barcode = QStringLiteral("6151100000017");
            v.promoPrice = 4200;
        });
        m_delivery = addProduct(QStringLiteral("Livraison à domicile"), 1000, [](ProductsCompanion& v) {
            v.productType = QStringLiteral("service");
            v.isStockable = false;
            v.isActive = false;
        });
        // The letters "eau" occur in this sku and in no name of the catalogue, so a search for
        // them can only succeed through the reference.
        addProduct(QStringLiteral("Savon de Marseille"), 350, [](ProductsCompanion& v) { v.sku = QStringLiteral("SAV-EAU"); });
    }

    // Both stay default-constructed until fillCatalogue runs, so their ids mean nothing in a test
    // that skips it.
    Product m_rice;
    Product m_delivery;
};

TEST_F(ProductsPageTest, ListsProductsWithTheirChipsDetailsAndPrice)
{
    fillCatalogue();
    ProductsPage* page = openPage();
    // The order is by name, not by creation: the rice was added first and comes second.
    EXPECT_EQ(shownNames(*page), (QStringList { "Livraison à domicile", "Riz parfumé 5 kg", "Savon de Marseille" }));

    const CardLine rice = page->lineOf(m_rice.id);
    ASSERT_EQ(rice.title, m_rice.name);
    EXPECT_EQ(rice.details, QStringLiteral("Produit physique  •  Épicerie  •  Réf. RIZ-5  •  EAN 6151100000017"));
    // The promo price 4200 is expected in place of the base price 4500, formatted with the page's
    // own session.
    EXPECT_EQ(rice.amount, formatMoney(&context().requireSession(), 4200));
    EXPECT_EQ(chipsOf(rice), QStringList { QStringLiteral("Promo") });
    const CardLine delivery = page->lineOf(m_delivery.id);
    // With no family, sku or barcode, the type stands alone and no separator is left behind.
    EXPECT_EQ(delivery.details, QStringLiteral("Service"));
    EXPECT_EQ(chipsOf(delivery), QStringList { QStringLiteral("Inactif") });

    // Name, reference (the sku "SAV-EAU") and exact barcode; nothing matching shows the empty state.
    struct Case {
        QString search;
        QStringList names;
    };
    // One page serves all cases in turn. "615110" only begins the rice's barcode and must find
    // nothing, since a barcode has to match whole; the empty search after it must bring back all
    // three lines and hide the empty state.
    const Case cases[] = {
        { QStringLiteral("eau"), { "Savon de Marseille" } },
        { QStringLiteral("6151100000017"), { "Riz parfumé 5 kg" } },
        { QStringLiteral("615110"), {} },
        { QString(), { "Livraison à domicile", "Riz parfumé 5 kg", "Savon de Marseille" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        page->searchField()->setText(c.search);
        EXPECT_EQ(shownNames(*page), c.names);
        auto* empty = page->findChild<EmptyState*>(QStringLiteral("productsEmpty"));
        EXPECT_EQ(empty->isVisible(), c.names.isEmpty());
        // A shop with products says that nothing answers the search, not to create a first one.
        if (c.names.isEmpty()) {
            EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("Aucun produit ne répond à « %1 ».").arg(c.search));
        }
    }
    // The list follows the database.
    addProduct(QStringLiteral("Allumettes"), 25);
    // The search field was left empty by the last case, so the new product is not filtered out: 3
    // + 1 = 4.
    EXPECT_TRUE(waitUntil([page] { return page->products().size() == 4; }));
}

TEST_F(ProductsPageTest, ShowsTheButtonsAndLineTapsTheRightsAllow)
{
    fillCatalogue();
    struct Case {
        const char* name;
        QStringList withdrawn;
        bool create;
        bool tappable;
    };
    const Case cases[] = {
        { "every right", {}, true, true },
        { "no creation", { "catalog.create" }, false, true },
        { "no update", { "catalog.update" }, true, false },
    };
    // A copy of the full set, taken before the loop because narrowSession replaces the rights.
    // Each case starts from it again; otherwise "no update" would also lack the creation right
    // withdrawn just before.
    const QSet<QString> all = context().requireSession().permissions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSet<QString> rights = all;
        for (const QString& code : c.withdrawn)
            rights.remove(code);
        narrowSession(context(), rights);
        ProductsPage* page = openPage();
        EXPECT_NE(page->labelsButton(), nullptr);
        EXPECT_EQ(page->importButton() != nullptr, c.create);
        EXPECT_EQ(page->categoryButton() != nullptr, c.create);
        EXPECT_EQ(page->newProductButton() != nullptr, c.create);

        bool opened = false;
        if (c.tappable) {
            // Armed before the tap, so that the answer is ready when the form opens. A dialog of
            // another type leaves opened false, and it is rejected all the same so that it does
            // not stay over the page.
            answerNextDialog([&](QWidget* dialog) {
                auto* form = qobject_cast<ProductFormDialog*>(dialog);
                opened = form && form->nameField()->text() == m_rice.name;
                static_cast<QDialog*>(dialog)->reject();
            });
        }
        clickLinePart(*page->productsList(), rowOf(*page, m_rice.id), CardLinePart::line);
        if (c.tappable) {
            EXPECT_TRUE(waitUntil([&] { return opened; }));
        } else {
            // Here the wait is expected to run out: no modal window may appear within 200 ms,
            // which also catches a form that would open late.
            EXPECT_FALSE(waitUntil([&] { return QApplication::activeModalWidget() != nullptr; }, std::chrono::milliseconds(200)));
        }
    }
}

TEST_F(ProductsPageTest, CreatesACategoryThroughThePrompt)
{
    ProductsPage* page = openPage();
    struct Case {
        QString typed;
        QString notice;
        int categories;
    };
    // The cases share one database, so the counts are cumulative: the blank name is refused and
    // the count stays at the 1 left by "Boissons".
    const Case cases[] = {
        { QStringLiteral("  Boissons "), QStringLiteral("Catégorie créée."), 1 },
        { QStringLiteral("   "), QStringLiteral("Le nom est obligatoire."), 1 },
    };
    for (const Case& c : cases) {
        // Without this, the notice of the previous case could be read as the answer to this one.
        clearNotices();
        answerNextDialog([&](QWidget* dialog) {
            QLineEdit* field = dialog->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            field->setText(c.typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
        page->createCategory();
        EXPECT_EQ(noticeText(), c.notice);
        EXPECT_EQ(count(QStringLiteral("categories"), QStringLiteral("establishment_id = ?"), { m_shop }), c.categories);
    }
    // No filter is needed since a single row exists; its name must have been stored without the
    // typed spaces.
    EXPECT_EQ(database().connection().selectValue(QStringLiteral("SELECT name FROM categories")).toString(),
              QStringLiteral("Boissons"));
}

TEST_F(ProductsPageTest, TheListMakesNoWidgetPerLine)
{
    fillCatalogue();
    ProductsPage* page = openPage();
    // Counted while the list holds three lines, as the reference for the same count at 303.
    const int widgets = widgetsUnder(page);
    // The number is padded to three digits: i = 7 gives "Article 007" at 107.
    for (int i = 0; i < 300; ++i)
        addProduct(QStringLiteral("Article %1").arg(i, 3, 10, QLatin1Char('0')), 100 + i);
    // The second count has a meaning only once the page has taken in all the new products.
    ASSERT_TRUE(waitUntil([page] { return page->products().size() == 303; }));
    EXPECT_EQ(widgetsUnder(page), widgets);
}

TEST_F(ProductsPageTest, Screenshots)
{
    fillCatalogue();
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page is built, so that its texts are created in this language.
        I18n::setCurrent(language);
        openPage();
        saveScreenshot(m_window.get(), QStringLiteral("products_%1.png").arg(language == AppLanguage::fr ? "fr" : "en"));
    }
}

} // namespace
