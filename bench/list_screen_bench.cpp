// A list screen's list over a watched query of N products, painted as card lines (the stock
// and products screens' look): from the model's first read to the first paint of the view,
// at 50 and 50,000 products. The view asks only for the lines on screen, so the two should
// cost about the same beyond reading the rows; the widgets under the list are counted too.
//
// The reorder screen with 5,000 suggestions (every product of a 5,000-product shop under its
// threshold, 4,000 of them last bought from one of 20 suppliers), opened for real: from the
// page's construction (the suggestions read) to the first paint of its list; then a tick, to
// the paint after it.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/latency.h"
#include "bench/support/paint_clock.h"

#include "app/app_composition.h"
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/open_database_connection.h"
#include "core/database/watched_query.h"
#include "core/startup/app_directories.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/utils/ids.h"
#include "features/purchases/data/purchase_service.h"
#include "features/purchases/presentation/pages/reorder_page.h"
#include "features/suppliers/data/supplier_service.h"
#include "modules/modules.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/watched_table_model.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// One database per size, filled once for every repetition.
struct ProductsDatabase {
    QTemporaryDir folder;
    std::unique_ptr<AppDatabase> database;
};

AppDatabase& productsDatabase(int products)
{
    static std::map<int, std::unique_ptr<ProductsDatabase>> cache;
    std::unique_ptr<ProductsDatabase>& entry = cache[products];
    if (!entry) {
        entry = std::make_unique<ProductsDatabase>();
        const AppDirectories directories(entry->folder.path());
        directories.ensureCreated();
        entry->database = std::make_unique<AppDatabase>(openDatabaseConnection(directories, QStringLiteral("list-screen-bench")));
        AppDatabase& database = *entry->database;
        const QString organization = newId();
        database.organizations().insert(
            OrganizationsCompanion::insert(organization, QStringLiteral("Bench"), QStringLiteral("XAF")));
        const QString shop = newId();
        database.establishments().insert(
            EstablishmentsCompanion::insert(shop, organization, QStringLiteral("Bench"), QStringLiteral("EST01")));
        database.connection().transaction([&] {
            for (int i = 0; i < products; ++i) {
                const QString name = QStringLiteral("Produit %1").arg(i, 6, 10, QLatin1Char('0'));
                ProductsCompanion product = ProductsCompanion::insert(newId(), shop, name);
                product.salePrice = 100 + i % 900;
                database.products().insert(product);
            }
        });
    }
    return *entry->database;
}

void listOpensAndPaints(benchmark::State& state)
{
    const int products = int(state.range(0));
    AppDatabase& database = productsDatabase(products);
    int widgets = 0;
    for (auto _ : state) {
        WatchedQuery query(database.connection(), QStringLiteral("SELECT * FROM products ORDER BY name"), {});
        WatchedTableModel<Product> model(
            query, { { .header = QStringLiteral("Produit"), .display = [](const Product& p) { return QVariant(p.name); } } },
            [](const WatchedQuery& watched) {
                std::vector<Product> lines;
                lines.reserve(watched.rows().size());
                for (const SqlRow& row : watched.rows())
                    lines.push_back(Product::fromRow(row));
                return lines;
            });
        ListTable list(AppIconKind::inventory, QStringLiteral("Aucun produit stockable."));
        list.showCardLines([&model](int row) {
            CardLine line;
            line.title = model.lineAt(row).name;
            line.details = QStringLiteral("Épicerie  •  Seuil : 5");
            line.chips.push_back({ QStringLiteral("Seuil bas"), QColor(0xF9A825) });
            line.amount = QString::number(model.lineAt(row).salePrice);
            line.menu = true;
            return line;
        });
        list.setModel(&model);
        list.resize(960, 640);
        // Painting the view offscreen is its first paint.
        benchmark::DoNotOptimize(list.grab());
        widgets = int(list.findChildren<QWidget*>().size());
    }
    state.counters["widgets"] = widgets;
}

constexpr int reorderProducts = 5000;
constexpr int reorderSuppliers = 20;
constexpr int boughtPerSupplier = 200;

struct ReorderShop {
    BenchDatabase database { { .products = reorderProducts, .movements = 50'000 } };
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    AppSession session;

    ReorderShop()
    {
        session = database.session();
        for (const char* permission : { "purchases.view", "purchases.create", "suppliers.create" })
            session.permissions.insert(QString::fromLatin1(permission));
        AppDatabase& db = database.database();
        // Every product under its threshold (each ends with at least 10 units).
        db.connection().execute(QStringLiteral("UPDATE products SET min_stock = 1000000"), {});
        SupplierService suppliers(db);
        PurchaseService purchases(db);
        db.connection().transaction([&] {
            for (int s = 0; s < reorderSuppliers; ++s) {
                const QString supplier = suppliers.create(session, { .name = QStringLiteral("Fournisseur %1").arg(s, 2, 10, QLatin1Char('0')) }).id;
                std::vector<PurchaseLineInput> lines;
                for (int i = 0; i < boughtPerSupplier; ++i)
                    lines.push_back({ database.productIds().at(std::size_t(s * boughtPerSupplier + i)), 1000, 500 + i });
                purchases.createOrder(session, lines, QString(), supplier);
            }
        });
        db.connection().waitForCheckpoint();
        context = composeBenchApplication(database, folder.path(), session);
    }

    static ReorderShop& shared()
    {
        static ReorderShop opened;
        return opened;
    }
};

void reorderPageOpens(benchmark::State& state)
{
    ReorderShop& shop = ReorderShop::shared();
    std::size_t suggestions = 0;
    int widgets = 0;
    timedIterations(state, [&] {
        QElapsedTimer clock;
        clock.start();
        auto page = std::make_unique<ReorderPage>(*shop.context);
        PaintClock paints(clock);
        page->list()->viewport()->installEventFilter(&paints);
        page->resize(1366, 800);
        page->show();
        waitForPaintAfter(paints, clock.nsecsElapsed());
        suggestions = page->suggestions() ? page->suggestions()->size() : 0;
        widgets = int(page->findChildren<QWidget*>().size());
        page.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    state.counters["suggestions"] = double(suggestions);
    state.counters["widgets"] = widgets;
}
BENCHMARK(reorderPageOpens)->Iterations(10)->Unit(benchmark::kMillisecond);

// The suggestions alone, as the page reads them: what the page's opening costs beyond its list.
void reorderSuggestionsRead(benchmark::State& state)
{
    ReorderShop& shop = ReorderShop::shared();
    ReorderService& service = shop.context->service<ReorderService>();
    timedIterations(state, [&] { benchmark::DoNotOptimize(service.suggestions(shop.session, {})); });
}
BENCHMARK(reorderSuggestionsRead)->Iterations(10)->Unit(benchmark::kMillisecond);

void reorderPageTick(benchmark::State& state)
{
    ReorderShop& shop = ReorderShop::shared();
    auto page = std::make_unique<ReorderPage>(*shop.context);
    QElapsedTimer clock;
    clock.start();
    PaintClock paints(clock);
    page->list()->viewport()->installEventFilter(&paints);
    page->resize(1366, 800);
    page->show();
    waitForPaintAfter(paints, 0);
    const QString first = page->suggestions()->front().productId;
    timedIterations(state, [&](int iteration) {
        const qint64 ticked = clock.nsecsElapsed();
        page->setTicked(first, iteration % 2 == 1);
        waitForPaintAfter(paints, ticked);
    });
}
BENCHMARK(reorderPageTick)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK(listOpensAndPaints)->Arg(50)->Arg(50'000)->Unit(benchmark::kMillisecond);
