#pragma once

// The shared benchmark database: one encrypted file of a realistic size that benchmarks of
// stock, sales and reports reuse, built once and cached.
//
// What it holds
//   - a normal installation: the reference rows, then the first-run set-up (shop "Boutique
//     Bench", administrator "admin", cash payment method, default warehouse), exactly as the
//     wizard writes them;
//   - `products` physical, stockable products of that shop ("Produit 000001" …, SKU "REF-000001",
//     barcode "2000000000001" …) spread over 50 categories;
//   - `movements` stock movements of the default warehouse, as evenly as possible over the
//     products, dated over the last 365 days in ascending order per product, the products'
//     movements interleaved in time rather than sharing instants: an "initial" entry first, then
//     "sale" exits and "purchase" entries; every product ends with at least 10 units;
//   - one `stock_balances` row per product (default warehouse, no variant) equal to the sum of
//     its movements;
//   - on request, `sales` paid cash sales over the last 365 days with one to three lines each,
//     their `payments`, `sale_payments` and `invoices`. They write no stock movements: the
//     movement count stays exactly `movements`.
//   Nothing generated is queued for synchronisation (as on a computer that has synchronised).
//   Contents are drawn from a fixed seed; ids are new on each build; dates are relative to the
//   day the file was built.
//
// Cache
//   The file is built under OSTREL_BENCH_CACHE_DIR (the build folder's "bench-cache") with a
//   name made of its parameters, the schema version and the generator's format number, so that
//   a change to any of them builds a new file and repeated runs reuse the old one. The bulk rows
//   are written with raw prepared statements in one transaction; a build that fails leaves no
//   file under the final name. Delete the folder to force a new build.
//
// Use
//   BenchDatabase db({ .sales = 200'000 });   // a private copy, removed with the object
//   InventoryService inventory(db.database());
//   inventory.applyMovement(db.session(), …);

#include "core/database/app_database.h"
#include "core/security/app_session.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

struct sqlite3;

struct BenchDatabaseParameters {
    int products = 50'000;
    int movements = 1'000'000;
    int sales = 0;
};

// The passphrase of every benchmark database.
QString benchDatabaseKey();

// A raw connection to the benchmark database file at `path`, keyed with benchDatabaseKey(), with
// the search fold fold() that the file's triggers call, and nothing else set. Throws std::runtime_error when it cannot be opened. Close with sqlite3_close.
sqlite3* openRawDatabase(const QString& path);
// The same with the application connection's settings (WAL, full synchronisation, no automatic
// checkpoint, foreign keys, temporary store in memory, 64 MiB page cache), so that a raw side is
// measured against the engine on the same footing.
sqlite3* openRawConnection(const QString& path);

// The cached file for `parameters`, built first when it is missing. Not to be written: open a
// BenchDatabase (a copy) for that.
QString benchDatabaseFile(const BenchDatabaseParameters& parameters);

// A private working copy of the cached database, opened through the application's connection.
class BenchDatabase final
{
public:
    explicit BenchDatabase(const BenchDatabaseParameters& parameters = {});
    ~BenchDatabase();

    AppDatabase& database() { return *m_database; }
    // The copy's file, for a raw connection (close database() first with closeDatabase()).
    QString path() const;
    void closeDatabase() { m_database.reset(); }
    // Hands the open database over (to an application context); the copy's file stays until
    // this object goes.
    std::unique_ptr<AppDatabase> releaseDatabase() { return std::move(m_database); }

    // The administrator's session in the shop, as a sign-in builds it.
    const AppSession& session() const { return m_session; }
    const QString& warehouseId() const { return m_warehouseId; }
    // Every generated product id, in creation order.
    const std::vector<QString>& productIds() const { return m_productIds; }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<AppDatabase> m_database;
    AppSession m_session;
    QString m_warehouseId;
    std::vector<QString> m_productIds;
};
