// The analysis and the import of a full workbook (5,000 products, the most a file may hold) into
// a freshly set-up shop: what a user waits for between choosing the file and the closing notice.
// Each iteration starts from a new installation, built outside the timing.
//
// rawProductImport is its floor: the same sheet read by the same reader, then the same rows (the
// categories, the products, their opening movements and balances, their queued changes and audit
// entries) written with plain statements prepared once on a raw connection through the same
// cipher, one row per statement, in one transaction, with nothing checked.

#include "bench/support/bench_database.h"
#include "bench/support/raw_row_json.h"
#include "bench/support/raw_writer.h"

#include "features/auth/data/auth_service.h"
#include "features/catalog/data/product_import_service.h"
#include "features/catalog/domain/barcode_rule.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/schema_migration.h"
#include "core/database/sync_queue_writer.h"
#include "core/modules/module_registry.h"
#include "core/security/app_session.h"
#include "core/security/password_hasher.h"
#include "core/utils/ids.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/xlsx_writer.h"
#include "modules/modules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <QHash>

#include <cmath>
#include <memory>

namespace {


// Every column filled (EAN-13 barcodes with their check digit), a category per 50 rows, an opening
// stock on the physical products.
QByteArray fullWorkbook(int rows)
{
    XlsxSheet sheet;
    sheet.name = QStringLiteral("Produits");
    // This header takes index 0, and RawImport::run addresses the cells below it by position: 0 is
    // the name, 1 the category, 6 the sale price, 9 the tax rate, 10 the opening stock. Moving a
    // column here means changing those indexes as well.
    sheet.rows << QList<QVariant> { "Nom *", "Catégorie", "Type", "Référence", "Code-barres", "Unité", "Prix de vente *",
                                    "Prix d'achat", "Prix promo", "TVA (%)", "Stock initial", "Stock minimum", "Description" };
    // Counting from 1 makes the groups of i / 50 uneven at both ends: rows 1 to 49 fall in
    // "Famille 0", rows 50 to 99 in "Famille 1", and row 5,000 stands alone in "Famille 100". A
    // workbook of 5,000 rows therefore holds 101 categories.
    for (int i = 1; i <= rows; ++i) {
        // One row in ten is a service, so 5,000 rows give 500 services and 4,500 physical
        // products; only the latter lead to stock writes.
        const bool service = i % 10 == 0;
        // The prefix and nine padded digits make the twelve digits that the check digit completes.
        // Row 1 gives 615000000001, whose weighted sum is 6 + 5 + 3 × (1 + 1) = 17, hence a check
        // digit of 3.
        const QString barcode = QStringLiteral("615%1").arg(i, 9, 10, QChar(u'0'));
        sheet.rows << QList<QVariant> { QStringLiteral("Article %1").arg(i), QStringLiteral("Famille %1").arg(i / 50),
                                        service ? "Service" : "Produit", QStringLiteral("REF-%1").arg(i),
                                        barcode + QString::number(eanCheckDigit(barcode)), service ? QVariant() : "pce",
                                        1000 + i, 800 + i, QVariant(), 19.25, service ? 0 : 12, 2,
                                        QStringLiteral("Description de l'article %1").arg(i) };
    }
    return buildXlsx({ sheet });
}

// Members are destroyed in reverse order, so the database closes before the temporary folder that
// holds its file is removed. Keep `folder` declared first.
struct Installation {
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<AppDatabase> database;
    AppSession session;

    explicit Installation(const ModuleRegistry& registry)
    {
        path = QDir(folder.path()).filePath(QStringLiteral("bench.sqlite"));
        // The path is captured by copy, so the callback does not depend on this object. The
        // migration is handed over as a callback too, which lets the connection build the schema
        // of the new file.
        database = std::make_unique<AppDatabase>(std::make_unique<DatabaseConnection>(
            [file = path] { return file; }, benchDatabaseKey(), [](DatabaseConnection& c) { SchemaMigration::run(c); }));
        ReferenceDataSeeder(*database, registry).run();
        SetupRequest request;
        request.name = QStringLiteral("Boutique du banc");
        request.country = QStringLiteral("Cameroun");
        request.currencyCode = QStringLiteral("XAF");
        request.adminFullName = QStringLiteral("Awa Diallo");
        request.adminPassword = QStringLiteral("secret123");
        request.paymentMethods = { QStringLiteral("cash") };
        // The setup returns the identifier of the administrator it created, and the session is
        // then built for that user. Both need the schema and the reference data written above.
        const QString admin =
            SetupService(*database, registry, PasswordHasher(4), SystemClock {}, SyncQueueWriter(*database)).setup(request);
        session = AuthService(*database, registry, PasswordHasher(4)).buildSession(admin);
    }
};

void productImport(benchmark::State& state)
{
    // The registry and the workbook are the same for all iterations, so they are built once,
    // before the loop. Only the installation has to be new, since an import changes it.
    const ModuleRegistry registry = buildModuleRegistry();
    const QByteArray workbook = fullWorkbook(int(state.range(0)));
    qint64 analyzing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed by hand below while the timer is paused; as
        // a plain local it would be torn down at the end of the scope, with the timer running
        // again.
        auto installation = std::make_unique<Installation>(registry);
        ProductImportService service(*installation->database);
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const ImportPreview preview = service.analyze(installation->session, workbook);
        // Nanoseconds add up over the iterations and are averaged at the end: three analyses of
        // 600,000,000 ns give 1.8e9 / 1e6 / 3 = 600 ms.
        analyzing += clock.nsecsElapsed();
        const ImportResult result = service.import(installation->session, preview);
        benchmark::DoNotOptimize(result);

        state.PauseTiming();
        // A partial import would look faster than a full one, so a count that differs from the
        // rows generated turns the run into an error instead of a figure.
        if (result.products != state.range(0))
            state.SkipWithError("not every row was imported");
        installation.reset();
        state.ResumeTiming();
    }
    // The analysis' share of the time, in milliseconds per iteration.
    state.counters["analyze_ms"] = benchmark::Counter(double(analyzing) / 1e6, benchmark::Counter::kAvgIterations);
}
// Three iterations repeated three times build nine installations in all. The raw benchmark uses
// the same argument and counts, which keeps the two figures comparable.
BENCHMARK(productImport)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// The rows of fullWorkbook's sheet written by hand into the installation at `path`.
class RawImport final
{
public:
    // Converts the session's identifiers once, looks up the warehouse and the unit, and prepares
    // the statements. The benchmark constructs this object while the timer is paused, so none of
    // that counts in the floor.
    RawImport(const QString& path, const AppSession& session)
        : m_raw(path)
        , m_organization(session.organization.id.toStdString())
        , m_establishment(session.establishment.id.toStdString())
        , m_user(session.user.id.toStdString())
        , m_device(session.deviceId.toStdString())
    {
        // The text SQLite returns is valid only until the statement is stepped again or reset, so
        // it is copied into the member before the reset. The reset also ends the read, which would
        // otherwise stay open.
        sqlite3_stmt* lookUp = m_raw.prepare("SELECT id FROM warehouses WHERE establishment_id = ? AND is_default = 1");
        RawStatements::bind(lookUp, { m_establishment });
        if (sqlite3_step(lookUp) == SQLITE_ROW)
            m_warehouse = reinterpret_cast<const char*>(sqlite3_column_text(lookUp, 0));
        sqlite3_reset(lookUp);
        // One lookup serves the whole sheet, because "pce" is the only unit fullWorkbook writes.
        lookUp = m_raw.prepare("SELECT id FROM units WHERE symbol = 'pce'");
        if (sqlite3_step(lookUp) == SQLITE_ROW)
            m_unit = reinterpret_cast<const char*>(sqlite3_column_text(lookUp, 0));
        sqlite3_reset(lookUp);
        // RETURNING hands back the complete stored row, including columns filled by the schema, so
        // it can be turned into JSON without a second query.
        m_category = m_raw.prepare("INSERT INTO categories (id, created_at, updated_at, establishment_id, name) "
                                   "VALUES (?, ?, ?, ?, ?) RETURNING *");
        // NULLIF turns the empty unit bound for a service into NULL, so one statement serves both
        // kinds of product. The sixteen values must be bound in the order of the columns;
        // is_active is the literal 1.
        m_product = m_raw.prepare(
            "INSERT INTO products (id, created_at, updated_at, establishment_id, category_id, unit_id, sku, barcode, "
            "name, description, product_type, purchase_price, sale_price, tax_rate_bp, min_stock, is_stockable, "
            "is_active) VALUES (?, ?, ?, ?, ?, NULLIF(?, ''), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1) RETURNING *");
        m_movement = m_raw.prepare(
            "INSERT INTO stock_movements (id, created_at, updated_at, establishment_id, warehouse_id, product_id, "
            "movement_type, reference_type, reference_id, quantity_in, unit_cost, movement_date, user_id) "
            "VALUES (?, ?, ?, ?, ?, ?, 'initial', 'product', ?, ?, ?, ?, ?) RETURNING *");
        m_queue = m_raw.prepare("INSERT INTO sync_queue (id, device_id, entity_type, entity_id, operation, payload, "
                                "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
        // A product without a balance gets a new row; an existing balance is increased instead.
        // Adding 12,000 to a stored 12,000 would leave 24,000, not replace it.
        m_balance = m_raw.prepare(
            "INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity, updated_at) "
            "VALUES (?, ?, ?, '', ?, ?) ON CONFLICT (warehouse_id, product_id, variant_id) "
            "DO UPDATE SET quantity = quantity + excluded.quantity, updated_at = excluded.updated_at");
    }

    // Returns the number of products written.
    int run(const QByteArray& workbook)
    {
        // Reading the workbook belongs to the timed part, as it does on the application's side,
        // where the analysis receives the same bytes.
        const QList<XlsxRow> sheet = readXlsxSheet(workbook);
        const std::string now = DateTimeCodec::toSql(SystemClock {}.now()).toStdString();
        // A row may be shorter than the header and a cell may hold no value; both read as an empty
        // string here and as 0 in `number`.
        const auto text = [](const XlsxRow& row, int column) {
            return column < row.size() && row[column] ? row[column]->toStdString() : std::string();
        };
        // Scales a decimal to the stored integer: a rate of 19.25 with scale 100 becomes 1925, a
        // stock of 12 with scale 1000 becomes 12,000. Rounding matters because a product such as
        // 0.29 × 100 falls just under 29 in floating point and would be truncated to 28.
        const auto number = [](const XlsxRow& row, int column, double scale) {
            return column < row.size() && row[column] ? qint64(std::llround(row[column]->toDouble() * scale)) : qint64(0);
        };
        // Remembers the identifier given to each category name, so a name is inserted on its first
        // row and reused by the later ones without a query.
        QHash<QString, std::string> categories;
        int products = 0;
        m_raw.begin();
        // Starts at 1 to skip the header row.
        for (qsizetype i = 1; i < sheet.size(); ++i) {
            const XlsxRow& row = sheet[i];
            const QString categoryName = QString::fromStdString(text(row, 1));
            auto category = categories.constFind(categoryName);
            // The iterator is looked up again for each row, because an insertion may rehash the
            // table and invalidate earlier ones. After an insertion it points at the new entry, so
            // `*category` is valid below in both cases.
            if (category == categories.constEnd()) {
                const std::string id = newId().toStdString();
                m_raw.tracked(m_category, { id, now, now, m_establishment, categoryName.toStdString() }, m_device,
                              "category");
                category = categories.insert(categoryName, id);
            }
            const bool service = text(row, 2) == "Service";
            const std::string id = newId().toStdString();
            const qint64 purchase = number(row, 7, 1);
            RawStatements::bind(m_product, { id, now, now, m_establishment, *category, service ? std::string() : m_unit,
                                             text(row, 3), text(row, 4), text(row, 0), text(row, 12),
                                             service ? "service" : "physical", purchase, number(row, 6, 1),
                                             number(row, 9, 100), number(row, 11, 1000), service ? 0 : 1 });
            // The returned row is kept because it is used twice, as the payload of the queued
            // change and as the content of the audit entry. It must be read before the reset,
            // which discards it. SQLite completes the insertion during the first step, so a single
            // step is enough.
            nlohmann::ordered_json product;
            if (sqlite3_step(m_product) == SQLITE_ROW)
                product = rawRowJson(m_product);
            sqlite3_reset(m_product);
            RawStatements::run(m_queue, { newId().toStdString(), m_device, "product", id, "create", product.dump(), now });
            const qint64 stock = number(row, 10, 1000);
            // Services and products without opening stock get neither a movement nor a balance. A
            // physical row of the workbook gives 12 × 1000 = 12,000 for both, and the movement
            // carries the purchase price as its unit cost.
            if (!service && stock > 0) {
                m_raw.tracked(m_movement, { newId().toStdString(), now, now, m_establishment, m_warehouse, id, id, stock,
                                            purchase, now, m_user },
                              m_device, "stock_movement");
                RawStatements::run(m_balance, { newId().toStdString(), m_warehouse, id, stock, now });
            }
            m_raw.audit({ m_organization, m_establishment, m_user, "create", "product", id, product.dump(), m_device, now });
            ++products;
        }
        // One closing entry sums up the import, with no single product as its subject. For 5,000
        // rows it records 5,000 products and 101 categories.
        m_raw.audit({ m_organization, m_establishment, m_user, "import", "product", std::string(),
                      nlohmann::ordered_json { { "products", products }, { "categories", categories.size() } }.dump(),
                      m_device, now });
        m_raw.commit();
        return products;
    }

private:
    RawWriter m_raw;
    std::string m_organization;
    std::string m_establishment;
    std::string m_user;
    std::string m_device;
    std::string m_warehouse;
    std::string m_unit;
    sqlite3_stmt* m_category = nullptr;
    sqlite3_stmt* m_product = nullptr;
    sqlite3_stmt* m_movement = nullptr;
    sqlite3_stmt* m_queue = nullptr;
    sqlite3_stmt* m_balance = nullptr;
};

void rawProductImport(benchmark::State& state)
{
    const ModuleRegistry registry = buildModuleRegistry();
    const QByteArray workbook = fullWorkbook(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto installation = std::make_unique<Installation>(registry);
        // Closes the application's connection before the raw one opens, so the raw writer does not
        // share the file with it. The folder, the path and the session stay usable.
        installation->database.reset();
        auto raw = std::make_unique<RawImport>(installation->path, installation->session);
        state.ResumeTiming();

        const int products = raw->run(workbook);
        benchmark::DoNotOptimize(products);

        state.PauseTiming();
        if (products != state.range(0))
            state.SkipWithError("not every row was written");
        // The raw connection goes first, since destroying the installation removes the folder
        // containing its file.
        raw.reset();
        installation.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(rawProductImport)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

} // namespace
