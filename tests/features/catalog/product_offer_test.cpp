// Which products each trade's lists offer: one shop holding goods, a medicine, a dish, the hotel's
// night and tourist tax, a salon service, a laundry article, a contract's prestation and goods of
// its own whose reference begins as a night's, read through the services' lists (the screens' own
// reading is in the till's tests).

#include "support/database_test.h"
#include "support/sessions.h"

#include "features/catalog/data/catalog_service.h"
#include "features/laundry/data/laundry_service.h"
#include "features/services/data/services_service.h"
#include "features/workshop/data/workshop_service.h"

#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/services_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"

#include <functional>
#include <memory>

namespace {

// Both tests read the same nine products, one or two for each way a product can be set apart: by
// its type, by its reference, or by a row in another table that points to it.
class ProductOfferTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: the session and the products below are written to
        // m_database.
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"), {});
        m_shop = m_session.establishment.id;
        add(QStringLiteral("Savon"), QStringLiteral("physical"));
        // By its own columns the medicine is goods like the soap. Only the pharmacy record that
        // points to its id tells them apart, which is why the id is kept here.
        const QString medicine = add(QStringLiteral("Doliprane"), QStringLiteral("physical"));
        PharmacyProductsCompanion record = PharmacyProductsCompanion::insert(newId(), medicine);
        record.requiresPrescription = true;
        m_database->pharmacyProducts().insertReturning(record);
        add(QStringLiteral("Poulet DG"), QStringLiteral("composite"));
        // The night and the tourist tax have no row in another table here, so a list can know them
        // only by what the product itself holds: the type "service" and the reference.
        add(QStringLiteral("Nuitée — Standard"), QStringLiteral("service"), QStringLiteral("NUIT-STANDARD"));
        add(QStringLiteral("Taxe de séjour"), QStringLiteral("service"), QStringLiteral("TAXE-SEJOUR"));
        // The salon's service is marked by its beautyServices row. "Chemise" and "Entretien clim"
        // below have neither a reference nor such a row: they are the plain services.
        const QString braids = add(QStringLiteral("Tresses"), QStringLiteral("service"), QStringLiteral("TRS"));
        m_database->beautyServices().insertReturning(BeautyServicesCompanion::insert(newId(), m_shop, braids, 90));
        add(QStringLiteral("Chemise"), QStringLiteral("service"));
        add(QStringLiteral("Entretien clim"), QStringLiteral("service"));
        // Goods, whatever their reference: the hotel's products are services.
        add(QStringLiteral("Veilleuse"), QStringLiteral("physical"), QStringLiteral("NUIT-VEILLEUSE"));
    }

    // Only "physical" products are stockable, so the dish and the services are not. Without a
    // reference the column stays null. The id is returned for the rows that point to the product.
    QString add(const QString& name, const QString& type, const std::optional<QString>& sku = std::nullopt)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.productType = type;
        values.isStockable = type == QStringLiteral("physical");
        values.salePrice = 1500;
        values.sku = sku;
        return m_database->products().insertReturning(values).id;
    }

    // Sorting makes the comparison independent of the order in which a list gives its products, so
    // the expected names have to be written in sorted order. A product given twice would still
    // show, as repeated names are kept.
    static QStringList names(const std::vector<Product>& products)
    {
        QStringList found;
        for (const Product& product : products)
            found << product.name;
        found.sort();
        return found;
    }

    AppSession m_session;
    QString m_shop;
};

TEST_F(ProductOfferTest, EachListLeavesOutOnlyWhatAnotherFlowAloneBills)
{
    CatalogService catalog(*m_database);
    // The limit of 100 is far above the nine products, so a name missing from a result was left
    // out by the list and not cut off.
    auto searched = [&](ProductList list) { return names(catalog.search(m_shop, QString(), 100, list)); };
    // Takes over the query and copies the names out before the query is destroyed on return.
    // `read` is a static function of the service that turns the query into products.
    auto watched = [](std::unique_ptr<WatchedQuery> query, auto read) { return names(read(*query)); };
    // The list the quote and contract editors offer.
    auto serviceLines = [&] {
        // The temporary service lives until the end of the whole expression, so it is still there
        // while the query is read.
        return watched(std::unique_ptr<WatchedQuery>(ServicesService(*m_database).watchCatalog(m_shop, nullptr, ProductList::serviceLines)),
                       &ServicesService::productsOf);
    };
    const QStringList everyService { "Chemise", "Entretien clim", "Nuitée — Standard", "Taxe de séjour", "Tresses" };
    // `read` is a std::function because each lambda has its own type. It is called only in the
    // loop, so a failure inside it is reported under the name of its case.
    struct Case {
        const char* list;
        std::function<QStringList()> read;
        QStringList offered;
    };
    // The till and the table menu drop the night and the tax, which leaves seven of nine. The room
    // charge keeps the tax but lacks the two products whose reference begins with NUIT-, the night
    // and "Veilleuse". Purchases drop the five services and keep the goods and the dish.
    const Case cases[] = {
        { "shop till tiles", [&] { return searched(ProductList::shopTill); },
          { "Chemise", "Doliprane", "Entretien clim", "Poulet DG", "Savon", "Tresses", "Veilleuse" } },
        { "table menu",
          [&] {
              return watched(std::unique_ptr<WatchedQuery>(
                                 catalog.watchMenuProducts(m_shop, nullptr, QString(), 500, ProductList::tableMenu)),
                             &CatalogService::menuProductsOf);
          },
          { "Chemise", "Doliprane", "Entretien clim", "Poulet DG", "Savon", "Tresses", "Veilleuse" } },
        { "room charge", [&] { return searched(ProductList::roomCharge); },
          { "Chemise", "Doliprane", "Entretien clim", "Poulet DG", "Savon", "Taxe de séjour", "Tresses" } },
        // Quotes and contracts (one lines editor, one list): every service of the establishment, a
        // salon's and the stays included.
        { "quote and contract lines", serviceLines, everyService },
        { "workshop lines", [&] { return names(WorkshopService(*m_database).products(m_shop)); },
          { "Chemise", "Doliprane", "Entretien clim", "Nuitée — Standard", "Poulet DG", "Savon", "Taxe de séjour",
            "Tresses", "Veilleuse" } },
        // The laundry: every active service.
        { "laundry articles", [&] { return names(LaundryService(*m_database).catalog(m_shop)); }, everyService },
        { "purchase lines", [&] { return searched(ProductList::purchaseLines); },
          { "Doliprane", "Poulet DG", "Savon", "Veilleuse" } },
        // The product list of the catalogue itself still holds every one.
        { "catalogue", [&] { return names(catalog.search(m_shop, QString(), 100)); },
          { "Chemise", "Doliprane", "Entretien clim", "Nuitée — Standard", "Poulet DG", "Savon", "Taxe de séjour",
            "Tresses", "Veilleuse" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(c.read(), c.offered);
    }
}

TEST_F(ProductOfferTest, ATypedOrScannedCodeFindsOnlyWhatTheListOffers)
{
    CatalogService catalog(*m_database);
    struct Case {
        QString text;
        ProductList list;
        QStringList found;
    };
    // The text may stand anywhere in a name: "Tr" finds "Entretien clim" as well as "Tresses". It
    // is also looked for in the reference, which is how "Nuit" finds "Veilleuse". An empty result
    // stands for a product that matches the text but is not in that list.
    const Case cases[] = {
        // The search index's path and the walk by name keep the same products.
        { QStringLiteral("Tresses"), ProductList::shopTill, { "Tresses" } },
        { QStringLiteral("Tr"), ProductList::shopTill, { "Entretien clim", "Tresses" } },
        { QStringLiteral("Nuit"), ProductList::roomCharge, {} },
        // The shop's goods coded NUIT-… are its own; the hotel's night is not.
        { QStringLiteral("Nuit"), ProductList::shopTill, { "Veilleuse" } },
        { QStringLiteral("Taxe"), ProductList::tableMenu, {} },
        { QStringLiteral("Taxe"), ProductList::roomCharge, { "Taxe de séjour" } },
        { QStringLiteral("Doli"), ProductList::tableMenu, { "Doliprane" } },
        { QStringLiteral("Doli"), ProductList::shopTill, { "Doliprane" } },
        { QStringLiteral("che"), ProductList::laundryArticles, { "Chemise" } },
        { QStringLiteral("che"), ProductList::shopTill, { "Chemise" } },
        { QStringLiteral("Tres"), ProductList::laundryArticles, { "Tresses" } },
        { QStringLiteral("Veil"), ProductList::shopTill, { "Veilleuse" } },
        { QStringLiteral("Veil"), ProductList::laundryArticles, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(names(catalog.search(m_shop, c.text, 40, c.list)), c.found);
    }
    // A code read at the till is looked up in what the till offers.
    EXPECT_TRUE(catalog.findByBarcode(m_shop, QStringLiteral("TRS"), ProductList::shopTill).has_value());
    // No product here has a barcode, so these look-ups succeed through the reference. Without a
    // list the night is found, which shows that the refusal on the next line comes from the till's
    // list and not from a missing product.
    EXPECT_TRUE(catalog.findByBarcode(m_shop, QStringLiteral("NUIT-STANDARD")).has_value());
    EXPECT_FALSE(catalog.findByBarcode(m_shop, QStringLiteral("NUIT-STANDARD"), ProductList::shopTill).has_value());
    EXPECT_FALSE(catalog.findByBarcode(m_shop, QStringLiteral("TAXE-SEJOUR"), ProductList::shopTill).has_value());
    EXPECT_TRUE(catalog.findByBarcode(m_shop, QStringLiteral("TAXE-SEJOUR"), ProductList::roomCharge).has_value());
    EXPECT_FALSE(catalog.findByBarcode(m_shop, QStringLiteral("NUIT-STANDARD"), ProductList::purchaseLines).has_value());
    // This reference begins like the night's, but the product is goods, so both the till and the
    // purchases accept it.
    EXPECT_TRUE(catalog.findByBarcode(m_shop, QStringLiteral("NUIT-VEILLEUSE"), ProductList::shopTill).has_value());
    EXPECT_TRUE(catalog.findByBarcode(m_shop, QStringLiteral("NUIT-VEILLEUSE"), ProductList::purchaseLines).has_value());
}

} // namespace
