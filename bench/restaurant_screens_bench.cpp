// The restaurant's screens opened for real over the application context, on the shared generated
// database (50,000 products) with 60 dining tables in three zones, 25 of them with an open order
// of three lines:
//   - the order screen's menu for a three-letter search: the menu's watched list (the catalogue's
//     search for the text, inactive products left out, the columns a tile shows, then the products
//     with a price) beside the catalogue's statements for that text run raw with every column
//     read; and the screen itself
//     from the typed text to its tiles laid out;
//   - the floor's 30-second redraw of the 60 tables, from the last floor to its cards painted.
// Each iteration is timed alone; the counters give the median and the 99th percentile in
// milliseconds.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/latency.h"
#include "bench/support/raw_statements.h"

#include "features/catalog/data/catalog_service.h"
#include "features/catalog/data/product_list_query.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/pages/floor_page.h"
#include "features/restaurant/presentation/pages/order_page.h"

#include "app/app_composition.h"
#include "core/database/trigram_search.h"
#include "core/database/watched_query.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "core/utils/text_fold.h"
#include "modules/modules.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int diningTables = 60;
constexpr int occupiedTables = 25;

// Three-letter texts a waiter types, over the generated names ("Produit 000001" …) and references.
const QStringList threeLetterTexts { QStringLiteral("pro"), QStringLiteral("uit"), QStringLiteral("001"),
                                     QStringLiteral("odu"), QStringLiteral("t 0") };

struct DiningRoom {
    BenchDatabase bench;
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    AppSession session;
    QString order;

    DiningRoom()
    {
        session = bench.session();
        for (const char* action : { "view", "create", "update", "validate", "cancel" })
            session.permissions.insert(QStringLiteral("restaurant.") + QString::fromLatin1(action));
        {
            RestaurantService service(bench.database());
            const std::vector<QString>& products = bench.productIds();
            const QStringList zones { QStringLiteral("Salle"), QStringLiteral("Terrasse"), QStringLiteral("Bar") };
            for (int i = 0; i < diningTables; ++i) {
                const RestaurantTable table = service.createTable(session, QStringLiteral("T%1").arg(i + 1), 4,
                                                                  zones[i * zones.size() / diningTables]);
                if (i % 12 >= 5)
                    continue;
                const RestaurantOrder opened = service.openOrder(session, 2 + i % 3, table.id);
                for (int k = 0; k < 3; ++k)
                    service.addItem(session, opened.id, products[std::size_t(i * 3 + k)]);
                if (order.isEmpty())
                    order = opened.id;
            }
        }
        context = composeBenchApplication(bench, folder.path(), session);
    }
};

DiningRoom& diningRoom()
{
    static DiningRoom shared;
    return shared;
}

// Lets the screen lay out what it built (posted layout requests) and drops what it replaced.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The menu's watched list for a text, as the order screen reads it.
void orderMenuSearch(benchmark::State& state)
{
    DiningRoom& room = diningRoom();
    CatalogService& catalog = room.context->service<CatalogService>();
    const QString shop = room.session.establishment.id;
    std::size_t shown = 0;
    timedIterations(state, [&](int iteration) {
        const std::unique_ptr<WatchedQuery> query(
            catalog.watchMenuProducts(shop, nullptr, threeLetterTexts[iteration % threeLetterTexts.size()]));
        std::vector<Product> menu = CatalogService::menuProductsOf(*query);
        std::erase_if(menu, [](const Product& product) { return product.salePrice <= 0; });
        shown = menu.size();
        benchmark::DoNotOptimize(menu);
    });
    state.counters["products"] = double(shown);
}
BENCHMARK(orderMenuSearch)->Iterations(300)->Unit(benchmark::kMillisecond);

// The statements the catalogue runs for the same texts (the index's proposal count, then the
// menu's list with the columns its tiles show), prepared once and stepped raw with every column
// read.
void rawOrderMenuSearch(benchmark::State& state)
{
    DiningRoom& room = diningRoom();
    const QString shop = room.session.establishment.id;
    RawStatements raw(room.bench.path());
    struct Prepared {
        sqlite3_stmt* proposals;
        std::vector<RawStatements::Arg> proposalArgs;
        sqlite3_stmt* list;
        std::vector<RawStatements::Arg> args;
    };
    const auto argsOf = [](const SqlParams& params) {
        std::vector<RawStatements::Arg> args;
        for (const QVariant& value : params) {
            if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                args.emplace_back(value.toLongLong());
            else
                args.emplace_back(value.toString().toStdString());
        }
        return args;
    };
    std::vector<Prepared> lists;
    // The count stops where the catalogue's does for a list of 500.
    const int proposalCap = std::max(productSearchProposalLimit, 4 * 500);
    for (const QString& text : threeLetterTexts) {
        const ProductListQuery query =
            productListQuery(room.context->database(), shop, text, false, 500, QString::fromLatin1(productMenuColumns));
        // The index's proposals over the folded name and reference, counted up to the cap.
        const std::optional<TrigramLookup> lookup =
            trigramLookup(QStringLiteral("products_search"), { QStringLiteral("folded_name"), QStringLiteral("folded_sku") },
                          foldedText(text));
        if (!lookup)
            throw std::runtime_error("the menu's search texts are looked up in the index");
        SqlParams counted = lookup->params;
        counted << proposalCap;
        lists.push_back({ raw.prepare((QStringLiteral("SELECT count(*) FROM (") + lookup->sql + QStringLiteral(" LIMIT ?)"))
                                          .toUtf8()
                                          .constData()),
                          argsOf(counted), raw.prepare(query.sql.toUtf8().constData()), argsOf(query.params) });
    }
    timedIterations(state, [&](int iteration) {
        const Prepared& text = lists[std::size_t(iteration) % lists.size()];
        benchmark::DoNotOptimize(RawStatements::value(text.proposals, text.proposalArgs));
        benchmark::DoNotOptimize(RawStatements::run(text.list, text.args));
    });
}
BENCHMARK(rawOrderMenuSearch)->Iterations(300)->Unit(benchmark::kMillisecond);

// The order screen from a typed three-letter text to its tiles laid out.
void orderScreenSearch(benchmark::State& state)
{
    DiningRoom& room = diningRoom();
    OrderPage page(*room.context, room.order);
    page.resize(1366, 800);
    page.show();
    settle();
    timedIterations(state, [&](int iteration) {
        page.searchField()->setText(threeLetterTexts[iteration % threeLetterTexts.size()]);
        settle();
    });
    state.counters["tiles"] = double(page.tiles().size());
}
BENCHMARK(orderScreenSearch)->Iterations(100)->Unit(benchmark::kMillisecond);

// The floor's periodic redraw: its cards rebuilt from the last floor and painted.
void floorRedraw(benchmark::State& state)
{
    DiningRoom& room = diningRoom();
    FloorPage page(*room.context);
    page.resize(1366, 800);
    page.show();
    settle();
    if (page.floor().size() != std::size_t(diningTables))
        state.SkipWithError("the floor does not hold every table");
    timedIterations(state, [&] {
        page.redraw();
        settle();
        page.repaint();
    });
    state.counters["cards"] = double(page.cards().size());
}
BENCHMARK(floorRedraw)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
