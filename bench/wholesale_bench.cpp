// Wholesale over the shared generated database (50,000 products): a price list with a 10 %
// discount and two tiers (from 0 and from 24 units) on 2,000 products, 20 cartons of 12, a
// customer on that list and 2,000 wholesale sales of that customer. Each engine operation is
// set against the raw SQLite statements that read the same rows; every iteration is timed
// alone and the counters give the median and the 99th percentile in milliseconds.

#include "features/wholesale/data/wholesale_service.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/presentation/widgets/product_search_field.h"

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"
#include "bench/support/raw_statements.h"

#include "core/database/app_database.h"
#include "core/database/watched_query.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/security/app_session.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <QSet>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// These counts lean on the 5,000 products the fixture loads: tiers go to every second one, up to
// index 1999 * 2 = 3998, and the order takes every third, up to 49 * 3 = 147. Above 2,500 listed
// products the index would run past the vector.
constexpr int listedProducts = 2000;
constexpr int orderLines = 50;
constexpr int packedLines = 20;
constexpr int wholesaleSales = 2000;

// The wholesale shop that the benchmarks read. The constructor fills it in order of need: the
// session, the products, the list with its tiers, the customer who points at that list, the
// order's lines, then the sales that carry the customer's id. Quantities are in thousandths of a
// unit, so 24000 is 24 units.
struct Distributor {
    BenchDatabase bench { { .products = 50'000, .movements = 100'000 } };
    AppSession session;
    QString list;
    QString customer;
    std::vector<Product> products;
    std::vector<WholesaleLineInput> lines;

    Distributor()
    {
        session = bench.session();
        for (const char* action : { "view", "create", "update", "delete", "cancel", "validate" })
            session.permissions.insert(QStringLiteral("wholesale.") + QString::fromLatin1(action));
        AppDatabase& db = bench.database();
        WholesaleService service(db);
        // The last argument carries the order and the limit together. Ordering by rowid keeps the
        // picks by index below the same for the same generated data.
        products = db.products().select(QStringLiteral("establishment_id = ?"), { session.establishment.id },
                                        QStringLiteral("rowid LIMIT 5000"));
        // The discount is in basis points: 1000 is 10 %.
        list = service.savePriceList(session, 1000, std::nullopt, QStringLiteral("Revendeurs"), {}).id;
        std::vector<TierInput> tiers;
        for (int i = 0; i < listedProducts; ++i) {
            const Product& product = products[std::size_t(i) * 2];
            // Multiplying before dividing stays in integers and drops the fraction: a sale price
            // of 1999 gives 1999 * 95 / 100 = 1899 from 0 units and 1999 * 90 / 100 = 1799 from
            // 24.
            tiers.push_back({ product.id, 0, product.salePrice * 95 / 100 });
            tiers.push_back({ product.id, 24000, product.salePrice * 90 / 100 });
        }
        service.setTiers(session, list, tiers);
        CustomersCompanion values = CustomersCompanion::insert(newId(), session.establishment.id, QStringLiteral("Grossiste"));
        // This link is what leads pricing to the list: priceOrder hands the service the customer's
        // id and no list.
        values.priceListId = list;
        customer = db.customers().insertReturning(values).id;

        // 50 lines over products with and without tiers; 20 of them by the carton (12 or 36 units,
        // each side of the minimum of 24), the others by unit (10 or 30).
        for (int i = 0; i < orderLines; ++i) {
            // A step of 3 against the tiers' step of 2 mixes the order: the products at 0, 6 and
            // 12 have tiers, those at 3, 9 and 15 have none.
            const Product& product = products[std::size_t(i) * 3];
            if (i < packedLines) {
                // Each packed line gets a carton of its own, 12000 thousandths or 12 units.
                // rawPriceOrder repeats that 12000 as a literal, so the two must change together.
                const QString carton = service
                                           .savePackaging(session, { .productId = product.id, .name = QStringLiteral("Carton"),
                                                                     .quantity = 12000 })
                                           .id;
                lines.push_back({ .productId = product.id, .packagingId = carton, .packs = i % 2 == 0 ? 1 : 3 });
            } else {
                lines.push_back({ .productId = product.id, .quantity = i % 2 == 0 ? 10000 : 30000 });
            }
        }
        addSales(db);
    }

    // The wholesale sales, one goods line each, written by plain statements (nothing queued).
    void addSales(AppDatabase& db)
    {
        // Read once, so the dates step back evenly: sale i is 60 * i seconds old, which puts the
        // last one 1,999 minutes before the first.
        const QDateTime now = SystemClock().now();
        // One transaction around the 4,000 inserts lets SQLite commit once instead of after each
        // statement.
        db.transaction([&] {
            for (int i = 0; i < wholesaleSales; ++i) {
                const QString saleId = newId();
                SalesCompanion sale = SalesCompanion::insert(saleId, session.establishment.id, session.user.id,
                                                             QStringLiteral("FAC-W-%1").arg(i), now.addSecs(-60 * i),
                                                             QStringLiteral("XAF"), 10000, 10000, QStringLiteral("validated"));
                sale.customerId = std::optional<QString>(customer);
                sale.notes = std::optional<QString>(QStringLiteral("Vente en gros — grille Revendeurs"));
                db.sales().insert(sale);
                const Product& product = products[std::size_t(i % 5000)];
                db.saleItems().insert(SaleItemsCompanion::insert(newId(), saleId, product.id, product.name, 10000, 1000, 10000));
            }
        });
    }
};

Distributor& distributor()
{
    // Built by the first benchmark that calls it, ahead of its timed iterations, and shared by the
    // later ones. A benchmark that wrote to it would change what the next ones measure.
    static Distributor shared;
    return shared;
}

// ---- Pricing a 50-line order ----

void priceOrder(benchmark::State& state)
{
    Distributor& d = distributor();
    WholesaleService service(d.bench.database());
    timedIterations(state, [&] {
        const std::vector<PricedWholesaleLine> priced = service.price(d.customer, d.lines);
        // Guards the figure: an order priced with lines missing would look faster than it is.
        if (priced.size() != std::size_t(orderLines))
            state.SkipWithError("the order is not priced whole");
        benchmark::DoNotOptimize(priced);
    });
}
BENCHMARK(priceOrder)->Iterations(500)->Unit(benchmark::kMillisecond);

// The same statements prepared once and stepped raw, then the pure rules over rows already read.
void rawPriceOrder(benchmark::State& state)
{
    Distributor& d = distributor();
    // The rules run over the order's tiers only, as the service reads them.
    CustomerPriceList prices = WholesaleService(d.bench.database()).priceListOf(d.customer);
    QSet<QString> ordered;
    for (const WholesaleLineInput& line : d.lines)
        ordered.insert(line.productId);
    // Keeps for the rules what the tiers statement below selects: of the list's 4,000 tiers, two
    // for each of the 25 ordered products that have any, 50 in all.
    std::erase_if(prices.tiers, [&](const PriceListItem& tier) { return !ordered.contains(tier.productId); });
    QHash<QString, Product> byId;
    for (const Product& product : d.products)
        byId.insert(product.id, product);
    RawStatements raw(d.bench.path());
    // One mark per bound value: 50 for the products, 20 for the packagings. The argument lists
    // built below must have the same lengths.
    std::string marks;
    for (int i = 0; i < orderLines; ++i)
        marks += i == 0 ? "?" : ", ?";
    std::string packMarks;
    for (int i = 0; i < packedLines; ++i)
        packMarks += i == 0 ? "?" : ", ?";
    // The service's statements: the columns pricing and the order's cart lines read.
    sqlite3_stmt* customerList = raw.prepare(
        "SELECT l.id, l.name, l.discount_bp, l.is_active FROM customers c LEFT JOIN price_lists l "
        "ON l.id = c.price_list_id AND l.deleted_at IS NULL WHERE c.id = ?");
    // The list's id takes the first mark and the product ids the next 50; tierArgs follows that
    // order with its 51 values.
    const std::string tiersSql = "SELECT id, product_id, min_quantity, price FROM price_list_items WHERE price_list_id = ? "
                                 "AND deleted_at IS NULL AND product_id IN (" + marks + ")";
    sqlite3_stmt* tiers = raw.prepare(tiersSql.c_str());
    const std::string productsSql = "SELECT id, establishment_id, name, sku, purchase_price, sale_price, promo_price, "
                                    "tax_rate_bp, is_stockable FROM products WHERE id IN (" + marks + ")";
    sqlite3_stmt* products = raw.prepare(productsSql.c_str());
    const std::string packsSql = "SELECT id, product_id, name, quantity FROM product_packagings WHERE id IN (" + packMarks + ")";
    sqlite3_stmt* packagings = raw.prepare(packsSql.c_str());
    std::vector<RawStatements::Arg> productIds;
    std::vector<RawStatements::Arg> packagingIds;
    for (const WholesaleLineInput& line : d.lines) {
        productIds.emplace_back(line.productId.toStdString());
        if (line.packagingId)
            packagingIds.emplace_back(line.packagingId->toStdString());
    }
    std::vector<RawStatements::Arg> tierArgs { d.list.toStdString() };
    tierArgs.insert(tierArgs.end(), productIds.begin(), productIds.end());
    const WholesalePricing pricing;
    timedIterations(state, [&] {
        // The four statements' results go unused here. The rules below work on the copies loaded
        // above, so turning rows into products or tiers is not part of the timing.
        RawStatements::run(customerList, { d.customer.toStdString() });
        RawStatements::run(tiers, tierArgs);
        RawStatements::run(products, productIds);
        RawStatements::run(packagings, packagingIds);
        qint64 total = 0;
        for (const WholesaleLineInput& line : d.lines) {
            // The lookup finds each product because the lines were made from the same d.products;
            // an unknown id would insert an empty product instead.
            const Product& product = byId[line.productId];
            const qint64 quantity = line.packagingId ? line.packs * 12000 : line.quantity;
            // The sum of unit prices is no real amount; it keeps the resolved prices in use, so
            // the compiler cannot drop the calls.
            total += pricing.resolve(prices.tiers, prices.list, product, quantity).price;
            benchmark::DoNotOptimize(pricing.nextTier(prices.tiers, prices.list, product, quantity));
        }
        benchmark::DoNotOptimize(total);
    });
}
BENCHMARK(rawPriceOrder)->Iterations(500)->Unit(benchmark::kMillisecond);

// ---- The product search field's options over the 5,000 active products ----

void searchThreeLetters(benchmark::State& state)
{
    Distributor& d = distributor();
    ProductSearchField field(d.products, QStringLiteral("Ajouter un article"),
                             [](const Product& product) { return product.productType != QStringLiteral("service"); });
    timedIterations(state, [&] {
        const std::vector<Product> found = field.matches(QStringLiteral("uit"));
        // The letters fall inside a word, as in "Produit 050000", not at its start. The expected
        // count is fixed, so a change in how many options the field offers must be followed here.
        if (found.size() != 30)
            state.SkipWithError("three letters should offer 30 products");
        benchmark::DoNotOptimize(found);
    });
}
BENCHMARK(searchThreeLetters)->Iterations(1000)->Unit(benchmark::kMillisecond);

void searchExactBarcode(benchmark::State& state)
{
    Distributor& d = distributor();
    ProductSearchField field(d.products, QStringLiteral("Ajouter un article"), {});
    // Taken from the end of the list, the farthest place for a scan from the front. That product
    // must have a barcode, as the optional is read without a test.
    const QString barcode = *d.products.back().barcode;
    timedIterations(state, [&] {
        const std::vector<Product> found = field.matches(barcode);
        if (found.size() != 1)
            state.SkipWithError("the barcode should offer its product");
        benchmark::DoNotOptimize(found);
    });
}
BENCHMARK(searchExactBarcode)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The field over the screens' full list of active products (the first 5,000 by name of the
// 50,000), which asks the catalogue for every typed text.
void searchPastFullList(benchmark::State& state, const QString& text)
{
    Distributor& d = distributor();
    const QString shop = d.session.establishment.id;
    CatalogService catalog(d.bench.database());
    const std::unique_ptr<WatchedQuery> active(catalog.watchProducts(shop, nullptr, {}, false, activeProductsLimit));
    ProductSearchField field(CatalogService::productsOf(*active), QStringLiteral("Ajouter un article"),
                             [](const Product& product) { return product.productType != QStringLiteral("service"); });
    // Gives the field a way to products beyond the list it was built with. catalog is declared
    // before field, so it is destroyed after it.
    field.setCatalogue(catalog, shop);
    std::size_t offered = 0;
    timedIterations(state, [&] {
        const std::vector<Product> found = field.matches(text);
        offered = found.size();
        benchmark::DoNotOptimize(found);
    });
    state.counters["offered"] = double(offered);
}
// The last product by name, past the list: "Produit 050000", barcode "2000000050000".
BENCHMARK_CAPTURE(searchPastFullList, threeLetters, QStringLiteral("uit"))->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchPastFullList, exactBarcode, QStringLiteral("2000000050000"))->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchPastFullList, nameEnd, QStringLiteral("050000"))->Iterations(300)->Unit(benchmark::kMillisecond);

// ---- The sales still to deliver ----

void salesToDeliver(benchmark::State& state)
{
    Distributor& d = distributor();
    WholesaleService service(d.bench.database());
    timedIterations(state, [&] {
        const auto sales = service.salesToDeliver(d.session.establishment.id);
        // The count covers the whole establishment, not one customer. A further undelivered sale
        // in the fixture, or a delivery recorded by another benchmark, would stop this one with an
        // error.
        if (sales.size() != std::size_t(wholesaleSales))
            state.SkipWithError("every wholesale sale is still to deliver");
        benchmark::DoNotOptimize(sales);
    });
}
// With 50 iterations one sample is 2 % of the run, so the 99th percentile rests on the slowest of
// them.
BENCHMARK(salesToDeliver)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
