// A list screen's list over a watched query of N products, painted as card lines (the stock
// and products screens' look): from the model's first read to the first paint of the view,
// at 50 and 50,000 products. The view asks only for the lines on screen, so the two should
// cost about the same beyond reading the rows; the widgets under the list are counted too.

#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/open_database_connection.h"
#include "core/database/watched_query.h"
#include "core/startup/app_directories.h"
#include "core/utils/ids.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/watched_table_model.h"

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

} // namespace

BENCHMARK(listOpensAndPaints)->Arg(50)->Arg(50'000)->Unit(benchmark::kMillisecond);
