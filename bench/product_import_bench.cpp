// The analysis and the import of a full workbook (5,000 products, the most a file may hold) into
// a freshly set-up shop: what a user waits for between choosing the file and the closing notice.
// Each iteration starts from a new installation, built outside the timing.

#include "bench/support/bench_database.h"

#include "features/auth/data/auth_service.h"
#include "features/catalog/data/product_import_service.h"
#include "features/catalog/domain/barcode_rule.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"

#include "core/database/app_database.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/schema_migration.h"
#include "core/modules/module_registry.h"
#include "core/security/app_session.h"
#include "core/security/password_hasher.h"
#include "core/synchronization/sync_queue_writer.h"
#include "core/utils/xlsx_writer.h"
#include "modules/modules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {


// Every column filled (EAN-13 barcodes with their check digit), a category per 50 rows, an opening
// stock on the physical products.
QByteArray fullWorkbook(int rows)
{
    XlsxSheet sheet;
    sheet.name = QStringLiteral("Produits");
    sheet.rows << QList<QVariant> { "Nom *", "Catégorie", "Type", "Référence", "Code-barres", "Unité", "Prix de vente *",
                                    "Prix d'achat", "Prix promo", "TVA (%)", "Stock initial", "Stock minimum", "Description" };
    for (int i = 1; i <= rows; ++i) {
        const bool service = i % 10 == 0;
        const QString barcode = QStringLiteral("615%1").arg(i, 9, 10, QChar(u'0'));
        sheet.rows << QList<QVariant> { QStringLiteral("Article %1").arg(i), QStringLiteral("Famille %1").arg(i / 50),
                                        service ? "Service" : "Produit", QStringLiteral("REF-%1").arg(i),
                                        barcode + QString::number(eanCheckDigit(barcode)), service ? QVariant() : "pce",
                                        1000 + i, 800 + i, QVariant(), 19.25, service ? 0 : 12, 2,
                                        QStringLiteral("Description de l'article %1").arg(i) };
    }
    return buildXlsx({ sheet });
}

struct Installation {
    QTemporaryDir folder;
    std::unique_ptr<AppDatabase> database;
    AppSession session;

    explicit Installation(const ModuleRegistry& registry)
    {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("bench.sqlite"));
        database = std::make_unique<AppDatabase>(std::make_unique<DatabaseConnection>(
            [path] { return path; }, benchDatabaseKey(), [](DatabaseConnection& c) { SchemaMigration::run(c); }));
        ReferenceDataSeeder(*database, registry).run();
        SetupRequest request;
        request.name = QStringLiteral("Boutique du banc");
        request.country = QStringLiteral("Cameroun");
        request.currencyCode = QStringLiteral("XAF");
        request.adminFullName = QStringLiteral("Awa Diallo");
        request.adminPassword = QStringLiteral("secret123");
        request.paymentMethods = { QStringLiteral("cash") };
        const QString admin =
            SetupService(*database, registry, PasswordHasher(4), SystemClock {}, SyncQueueWriter(*database)).setup(request);
        session = AuthService(*database, registry, PasswordHasher(4)).buildSession(admin);
    }
};

void productImport(benchmark::State& state)
{
    const ModuleRegistry registry = buildModuleRegistry();
    const QByteArray workbook = fullWorkbook(int(state.range(0)));
    qint64 analyzing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto installation = std::make_unique<Installation>(registry);
        ProductImportService service(*installation->database);
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const ImportPreview preview = service.analyze(installation->session, workbook);
        analyzing += clock.nsecsElapsed();
        const ImportResult result = service.import(installation->session, preview);
        benchmark::DoNotOptimize(result);

        state.PauseTiming();
        if (result.products != state.range(0))
            state.SkipWithError("not every row was imported");
        installation.reset();
        state.ResumeTiming();
    }
    // The analysis' share of the time, in milliseconds per iteration.
    state.counters["analyze_ms"] = benchmark::Counter(double(analyzing) / 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(productImport)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

} // namespace
