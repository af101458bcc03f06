// Which products each list of the trades offers, read where the cashier, the waiter, the
// receptionist, the mechanic, the buyer, the service desk and the laundry see them: the till (its
// tiles, its search, a typed code, a scanned code read through the supermarket, its favourites),
// the table menu, the room charge, the work-order lines, the purchase lines, the quote and contract
// lines and the laundry's articles, over one product of every kind a shop holds.

#include "features/sales/pos_page_fixture.h"

#include "features/catalog/data/product_import_service.h"
#include "features/hotel/presentation/widgets/charge_dialog.h"
#include "features/laundry/presentation/widgets/laundry_order_dialog.h"
#include "features/purchases/presentation/pages/new_purchase_page.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/pages/order_page.h"
#include "features/restaurant/presentation/widgets/menu_tile.h"
#include "features/services/presentation/widgets/contract_dialog.h"
#include "features/services/presentation/widgets/lines_editor.h"
#include "features/services/presentation/widgets/quote_editor_dialog.h"
#include "features/settings/data/module_service.h"
#include "features/workshop/data/workshop_service.h"

#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/services_tables.h"

#include <functional>
#include <map>

namespace {

// The products of every kind, each with the code a cashier would type or scan.
struct Kind {
    const char* label;
    QString name;
    QString code;
};

} // namespace

class TradeListsTest : public PosPageTest
{
protected:
    QStringList modules() const override { return { QStringLiteral("retail"), QStringLiteral("supermarket") }; }

    void SetUp() override
    {
        PosPageTest::SetUp();
        const AppSession& session = m_context->requireSession();
        AppDatabase& db = m_context->database();
        m_shop = session.establishment.id;
        add(QStringLiteral("Savon de ménage"), QStringLiteral("physical"), QStringLiteral("3000000000017"));
        add(QStringLiteral("Livraison à domicile"), QStringLiteral("service"), QStringLiteral("LIV-1"));
        add(QStringLiteral("Chemise (lavage)"), QStringLiteral("service"), QStringLiteral("LAV-CH"));
        add(QStringLiteral("Vidange moteur"), QStringLiteral("service"), QStringLiteral("VID-1"));
        const QString braids = add(QStringLiteral("Tresses africaines"), QStringLiteral("service"), QStringLiteral("TRS"));
        db.beautyServices().insertReturning(BeautyServicesCompanion::insert(newId(), m_shop, braids, 90));
        // The hotel's products as it makes them, here with a price, so that no list leaves them
        // out for having none.
        m_night = QStringLiteral("Nuitée — Standard");
        m_tax = QStringLiteral("Taxe de séjour");
        add(m_night, QStringLiteral("service"), QStringLiteral("NUIT-STANDARD"));
        add(m_tax, QStringLiteral("service"), QStringLiteral("TAXE-SEJOUR"));
        add(QStringLiteral("Poulet DG"), QStringLiteral("composite"), QStringLiteral("PDG"));
        // The shop's own goods whose reference begins as a night's: goods all the same.
        add(QStringLiteral("Veilleuse"), QStringLiteral("physical"), QStringLiteral("NUIT-VEILLEUSE"));
        const QString medicine = add(QStringLiteral("Amoxicilline 500 mg"), QStringLiteral("physical"), QStringLiteral("3400930000011"));
        PharmacyProductsCompanion record = PharmacyProductsCompanion::insert(newId(), medicine);
        record.requiresPrescription = true;
        db.pharmacyProducts().insertReturning(record);
        m_kinds = {
            { "goods", QStringLiteral("Savon de ménage"), QStringLiteral("3000000000017") },
            { "catalogue service", QStringLiteral("Livraison à domicile"), QStringLiteral("LIV-1") },
            { "laundry article", QStringLiteral("Chemise (lavage)"), QStringLiteral("LAV-CH") },
            { "prestation", QStringLiteral("Vidange moteur"), QStringLiteral("VID-1") },
            { "salon service", QStringLiteral("Tresses africaines"), QStringLiteral("TRS") },
            { "night", m_night, QStringLiteral("NUIT-STANDARD") },
            { "tourist tax", m_tax, QStringLiteral("TAXE-SEJOUR") },
            { "composite dish", QStringLiteral("Poulet DG"), QStringLiteral("PDG") },
            { "goods of a night's reference", QStringLiteral("Veilleuse"), QStringLiteral("NUIT-VEILLEUSE") },
            { "prescription-only medicine", QStringLiteral("Amoxicilline 500 mg"), QStringLiteral("3400930000011") },
        };
    }

    // A product of the shop with a price, the code stored as its barcode when it is all digits,
    // else as its reference.
    QString add(const QString& name, const QString& type, const QString& code)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.productType = type;
        values.isStockable = type == u"physical";
        values.salePrice = 1500;
        values.purchasePrice = 700;
        const bool digits = std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); });
        if (digits)
            values.barcode = code;
        else
            values.sku = code;
        const QString id = m_context->database().products().insertReturning(values).id;
        m_names[id] = name;
        return id;
    }

    // The names among `names` that are the kinds' products, sorted.
    QStringList ours(QStringList names) const
    {
        QStringList kept;
        for (const QString& name : names)
            for (const Kind& kind : m_kinds)
                if (kind.name == name)
                    kept << name;
        kept.sort();
        return kept;
    }

    static QStringList namesOf(const std::vector<Product>& products)
    {
        QStringList names;
        for (const Product& product : products)
            names << product.name;
        return names;
    }

    // The name of every kind but those left out, sorted.
    QStringList allBut(const QStringList& left) const
    {
        QStringList names;
        for (const Kind& kind : m_kinds)
            if (!left.contains(kind.name))
                names << kind.name;
        names.sort();
        return names;
    }

    // The search field's text replaced by `text`, and its search answered.
    void typeInto(PosPage* till, const QString& text)
    {
        till->searchField()->setText(text);
        ASSERT_TRUE(waitUntil([&] { return !till->searching(); }));
    }

    // The quantity of the cart's line named `name`; 0 without one.
    static qint64 inCart(PosPage* till, const QString& name)
    {
        for (const CartLine& line : till->cart())
            if (line.name == name)
                return line.quantity;
        return 0;
    }

    // Switches the establishment's supermarket module, once the till knows it.
    void withSupermarket(bool on)
    {
        ModuleService& modules = m_context->service<ModuleService>();
        if (on)
            modules.enable(m_context->requireSession(), QStringLiteral("supermarket"));
        else
            modules.disable(m_context->requireSession(), QStringLiteral("supermarket"));
        EXPECT_TRUE(waitUntil([&] {
            const std::optional<QSet<QString>>& codes = m_context->enabledModules().codes();
            return codes && codes->contains(QStringLiteral("supermarket")) == on;
        }));
    }

    // Each kind's code typed or scanned at the till, then Enter: the names of the products added.
    QStringList addedAtTill(PosPage* till)
    {
        QStringList added;
        for (const Kind& kind : m_kinds) {
            const qint64 before = inCart(till, kind.name);
            till->searchField()->clear();
            typeInto(till, kind.code);
            QTest::keyClick(till->searchField(), Qt::Key_Return);
            if (inCart(till, kind.name) > before)
                added << kind.name;
            clearNotices();
        }
        added.sort();
        return added;
    }

    QString m_shop;
    QString m_night;
    QString m_tax;
    std::map<QString, QString> m_names;
    std::vector<Kind> m_kinds;
};

TEST_F(TradeListsTest, EachListOffersWhatItsTradeSells)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    const AppSession& session = m_context->requireSession();

    // The till's favourites hold every product first: the till shows only those it offers.
    for (const auto& [id, name] : m_names)
        m_context->service<RetailService>().toggleFavorite(session, id);

    auto tiles = [&] {
        till->searchField()->clear();
        EXPECT_TRUE(waitUntil([&] { return !till->searching(); }));
        return ours(namesOf(till->results()));
    };
    auto searched = [&] {
        QStringList found;
        for (const Kind& kind : m_kinds) {
            till->searchField()->clear();
            typeInto(till, kind.name.left(6));
            found << ours(namesOf(till->results()));
        }
        found.removeDuplicates();
        found.sort();
        return found;
    };
    auto favourites = [&] {
        EXPECT_TRUE(waitUntil([&] { return !till->favorites().empty(); }));
        return ours(namesOf(till->favorites()));
    };
    auto tableMenu = [&] {
        const RestaurantOrder order = m_context->service<RestaurantService>().openOrder(session, 2, std::nullopt);
        OrderPage menu(*m_context, order.id, m_app.get());
        EXPECT_TRUE(waitUntil([&] { return !menu.tiles().isEmpty(); }));
        QStringList names;
        for (const MenuTile* tile : menu.tiles())
            names << tile->product().name;
        return ours(names);
    };
    auto roomCharge = [&] {
        ChargeDialog dialog(*m_context, QStringLiteral("reservation"), m_app.get());
        return ours(namesOf(dialog.products()));
    };
    auto workOrderLines = [&] { return ours(namesOf(m_context->service<WorkshopService>().products(m_shop))); };
    auto purchaseLines = [&] {
        NewPurchasePage purchase(*m_context, m_app.get());
        EXPECT_TRUE(waitUntil([&] { return purchase.searchesShown() > 0; }));
        return ours(namesOf(purchase.results()));
    };
    auto quoteLines = [&] {
        QuoteEditorDialog editor(*m_context, std::nullopt, m_app.get());
        return ours(namesOf(editor.linesEditor()->services()));
    };
    auto contractLines = [&] {
        ContractDialog contract(*m_context, m_app.get());
        return ours(namesOf(contract.linesEditor()->services()));
    };
    auto laundryArticles = [&] {
        LaundryOrderDialog deposit(*m_context, m_app.get());
        return ours(namesOf(deposit.catalog()));
    };
    // Every service of the establishment, a salon's and the stays included.
    const QStringList everyService = allBut({ QStringLiteral("Savon de ménage"), QStringLiteral("Poulet DG"),
                                              QStringLiteral("Veilleuse"), QStringLiteral("Amoxicilline 500 mg") });

    // Only the hotel bills its nights, by its stays; the tourist tax is added to a room by hand;
    // nothing is bought from a supplier that is a service.
    const QStringList tillOffers = allBut({ m_night, m_tax });
    struct Case {
        const char* list;
        std::function<QStringList()> read;
        QStringList offered;
    };
    const Case cases[] = {
        { "till tiles", tiles, tillOffers },
        { "till search", searched, tillOffers },
        { "typed code",
          [&] {
              withSupermarket(false);
              const QStringList added = addedAtTill(till);
              withSupermarket(true);
              return added;
          },
          tillOffers },
        // The supermarket reads every code the catalogue does not take for the till: a night's
        // reference is one it finds, and the till must not add it.
        { "supermarket scan", [&] { return addedAtTill(till); }, tillOffers },
        { "favourites", favourites, tillOffers },
        { "table menu", tableMenu, allBut({ m_night, m_tax }) },
        { "room charge", roomCharge, allBut({ m_night, QStringLiteral("Veilleuse") }) },
        { "work-order lines", workOrderLines, allBut({}) },
        { "purchase lines", purchaseLines,
          { QStringLiteral("Amoxicilline 500 mg"), QStringLiteral("Poulet DG"), QStringLiteral("Savon de ménage"),
            QStringLiteral("Veilleuse") } },
        { "quote lines", quoteLines, everyService },
        { "contract lines", contractLines, everyService },
        { "laundry articles", laundryArticles, everyService },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(c.read(), c.offered);
    }
}

// The till of a shop with goods of its own and nothing else yet.
using ImportedServiceTest = PosPageTest;

TEST_F(ImportedServiceTest, TheTemplatesDeliveryIsSoldAtTheTillWithGoodsOnOneReceipt)
{
    const AppSession& session = m_context->requireSession();
    ProductImportService& import = m_context->service<ProductImportService>();
    const ImportPreview preview = import.analyze(session, ProductImportService::templateWorkbook());
    // The shop already sells the template's rice: its delivery alone is imported.
    ASSERT_EQ(preview.valid().size(), 1u);
    ASSERT_EQ(preview.valid().front().draft->name, QStringLiteral("Livraison à domicile"));
    import.import(session, preview);

    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->searchField()->setText(QStringLiteral("Livraison à dom"));
    ASSERT_TRUE(waitUntil([&] { return !till->searching(); }));
    QStringList found;
    for (const Product& product : till->results())
        found << product.name;
    ASSERT_EQ(found, QStringList { QStringLiteral("Livraison à domicile") });
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    typeAndWait(till, QString::fromLatin1(oilBarcode));
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    ASSERT_EQ(till->cart().size(), 2u);
    payCash(till, QStringLiteral("5000"));

    const std::vector<Sale> sales = m_context->database().sales().select();
    ASSERT_EQ(sales.size(), 1u);
    QStringList lines;
    for (const SaleItem& item : m_context->database().saleItems().select(QStringLiteral("sale_id = ?"), { sales.front().id }))
        lines << item.productNameSnapshot + QLatin1Char(' ') + QString::number(item.unitPrice);
    lines.sort();
    EXPECT_EQ(lines, (QStringList { QStringLiteral("Huile végétale 1 l 1200"), QStringLiteral("Livraison à domicile 1000") }));
    EXPECT_EQ(sales.front().totalAmount, 2200);
}
