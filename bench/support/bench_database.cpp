/*
 * Generates encrypted SQLite databases holding a year of shop data, caches them on disk by size
 * and version, and opens private copies for benchmarks. A missing cache file is built in two
 * stages: the application's seeder and set-up service create the shop, then a raw SQLite
 * connection loads products, movements and sales in one transaction. The build happens under a
 * side name and is renamed at the end, so a cache file that exists counts as complete.
 * BenchDatabase copies that file, opens it through the application's classes and reads back the
 * session, warehouse and product ids.
 */
#include "bench/support/bench_database.h"

#include "features/auth/data/auth_service.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"

#include "core/database/database_connection.h"
#include "core/database/date_time_codec.h"
#include "core/database/encrypted_file.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/schema.h"
#include "core/database/schema_migration.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/text_fold_function.h"
#include "core/modules/module_registry.h"
#include "core/security/password_hasher.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "modules/modules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// Raise when the generated contents change, so that cached files of the old form are rebuilt.
constexpr int generatorFormat = 6;
constexpr int categoryCount = 50;
constexpr qint64 unit = 1000;  // one unit in thousandths

// Built on the first call and kept until the program ends, so seeding, set-up and sign-in work
// with the same modules.
const ModuleRegistry& registry()
{
    static const ModuleRegistry modules = buildModuleRegistry();
    return modules;
}

// The lambda captures the path by value, so it stays usable after the caller's string is gone.
std::unique_ptr<AppDatabase> openDatabase(const QString& path)
{
    return std::make_unique<AppDatabase>(std::make_unique<DatabaseConnection>(
        [path] { return path; }, benchDatabaseKey(), [](DatabaseConnection& c) { SchemaMigration::run(c); }));
}

// The side files go with the main one: a leftover log or journal could otherwise be applied to a
// new database of the same name.
void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(path + QLatin1String(suffix));
}

// The bulk side: one raw connection, statements prepared once, values bound by position.
class RawWriter final
{
public:
    explicit RawWriter(const QString& path)
        : m_db(openRawDatabase(path))
    {
        // A failed build is thrown away whole, so the bulk load needs no journal.
        exec("PRAGMA journal_mode = OFF");
        exec("PRAGMA synchronous = OFF");
        // A negative size counts KiB, so this is 128 MiB.
        exec("PRAGMA cache_size = -131072");
        // SQLite ignores this setting inside a transaction, so it must come before writeBulk's
        // BEGIN. With it on, parent rows have to be inserted before the rows that refer to them.
        exec("PRAGMA foreign_keys = ON");
    }
    ~RawWriter()
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocated the message, so it is copied before being freed.
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("bench database: " + sql + ": " + message);
        }
    }

    // Returns the first column of the first row. A missing row and an empty text both throw,
    // because the bulk inserts can't go on without these values.
    std::string text(const char* sql)
    {
        sqlite3_stmt* statement = prepare(sql);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The column text belongs to the statement and ends with the reset, so the copy above has
        // to come first.
        sqlite3_reset(statement);
        if (value.empty())
            throw std::runtime_error(std::string("bench database: nothing for ") + sql);
        return value;
    }

    // The writer owns the returned statement and finalizes it in its destructor; callers must not.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            fail(sql);
        m_statements.push_back(statement);
        return statement;
    }

    // Binds `values` in order (text or integer) and runs the statement once.
    template <typename... Values>
    void run(sqlite3_stmt* statement, const Values&... values)
    {
        // The comma fold runs left to right, so the first value goes to parameter 1, the next to
        // 2. The values must match the placeholders in number and order.
        int index = 0;
        (bind(statement, ++index, values), ...);
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail(sqlite3_sql(statement));
        sqlite3_reset(statement);
    }

private:
    static void bind(sqlite3_stmt* s, int index, const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding doesn't depend on how long
        // the caller's string lives.
        sqlite3_bind_text(s, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    static void bind(sqlite3_stmt* s, int index, qint64 value) { sqlite3_bind_int64(s, index, value); }
    static void bind(sqlite3_stmt* s, int index, std::nullptr_t) { sqlite3_bind_null(s, index); }

    // The error text describes the connection's latest call, so call this before anything else
    // uses the connection.
    [[noreturn]] void fail(const char* what)
    {
        throw std::runtime_error(std::string("bench database: ") + what + ": " + sqlite3_errmsg(m_db));
    }

    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

std::string sqlTime(const QDateTime& at) { return DateTimeCodec::toSql(at).toStdString(); }
std::string idText() { return newId().toStdString(); }

// Pads with zeros, so that text order follows number order up to the width: numbered("REF-", 42)
// gives "REF-000042". Longer numbers are not cut.
std::string numbered(const char* prefix, int number, int width = 6)
{
    return prefix + QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')).toStdString();
}

// Expects a file that set-up has already filled, since the shop, user, default warehouse, currency
// and cash method are looked up rather than made. An exception leaves the transaction uncommitted,
// and build() then deletes the file.
void writeBulk(const QString& path, const BenchDatabaseParameters& parameters)
{
    RawWriter raw(path);
    // One transaction spans the load; without it each insert would commit on its own.
    raw.exec("BEGIN IMMEDIATE");
    const std::string shop = raw.text("SELECT id FROM establishments LIMIT 1");
    const std::string user = raw.text("SELECT id FROM users LIMIT 1");
    const std::string warehouse =
        raw.text("SELECT id FROM warehouses WHERE is_default = 1 AND deleted_at IS NULL LIMIT 1");
    const std::string currency = raw.text("SELECT currency_code FROM organizations LIMIT 1");
    const std::string cash = raw.text("SELECT id FROM payment_methods WHERE code = 'cash' LIMIT 1");

    // The fixed seed repeats the same sequence of random numbers on each build, while the dates
    // still follow the clock.
    std::mt19937_64 random(20260101);
    const auto between = [&random](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(random);
    };
    const QDateTime now = SystemClock {}.now();
    const QDateTime start = now.addDays(-365);
    const qint64 span = start.msecsTo(now);
    const std::string created = sqlTime(start);

    sqlite3_stmt* category = raw.prepare(
        "INSERT INTO categories (id, created_at, updated_at, establishment_id, name) VALUES (?, ?, ?, ?, ?)");
    std::vector<std::string> categories;
    for (int c = 1; c <= categoryCount; ++c) {
        categories.push_back(idText());
        raw.run(category, categories.back(), created, created, shop, numbered("Famille ", c, 2));
    }

    // Kept in memory so that movements can reuse the cost, and sale lines the name, SKU and price,
    // without querying products again.
    struct Item {
        std::string id;
        std::string name;
        std::string sku;
        qint64 cost;
        qint64 price;
    };
    sqlite3_stmt* product = raw.prepare(
        "INSERT INTO products (id, created_at, updated_at, establishment_id, category_id, sku, barcode, name, "
        "purchase_price, sale_price, tax_rate_bp, min_stock) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    std::vector<Item> items;
    items.reserve(parameters.products);
    for (int p = 1; p <= parameters.products; ++p) {
        const qint64 cost = between(1, 400) * 25;
        // The price adds 10 to 60 percent in whole numbers, rounding down: a cost of 75 with 25
        // percent gives 75 + 1875 / 100 = 93.
        Item item { idText(), numbered("Produit ", p), numbered("REF-", p), cost, cost + cost * between(10, 60) / 100 };
        // The modulo deals products out evenly: product 1 takes index 1, "Famille 02", and product
        // 50 wraps to index 0, "Famille 01". Adding the number to a 13-digit base keeps the
        // barcodes distinct.
        raw.run(product, item.id, created, created, shop, categories[static_cast<std::size_t>(p % categoryCount)],
                item.sku, std::to_string(2000000000000LL + p), item.name, item.cost, item.price, qint64(1925),
                qint64(5 * unit));
        items.push_back(std::move(item));
    }

    sqlite3_stmt* movement = raw.prepare(
        "INSERT INTO stock_movements (id, created_at, updated_at, establishment_id, warehouse_id, product_id, "
        "movement_type, reference_type, reference_id, quantity_in, quantity_out, unit_cost, movement_date, user_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* balance = raw.prepare(
        "INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity, updated_at) "
        "VALUES (?, ?, ?, '', ?, ?)");
    const qint64 productCount = std::max(parameters.products, 1);
    // Ten movements over three products are shared as 4, 3 and 3.
    for (qint64 p = 0; p < static_cast<qint64>(items.size()); ++p) {
        const Item& item = items[static_cast<std::size_t>(p)];
        // An even share of the movements, the first products taking the remainder.
        const qint64 count = parameters.movements / productCount + (p < parameters.movements % productCount ? 1 : 0);
        qint64 stock = 0;
        std::string last = created;
        // The products' movements interleave in time instead of sharing instants: each product's
        // m-th movement falls at its own place in the m-th slice of the year.
        const qint64 slice = span / (count + 1);
        for (qint64 m = 0; m < count; ++m) {
            // With a slice of 200 ms and three products, the first movements fall at 50, 100 and
            // 150 and the second ones at 250, 300 and 350. Dividing by one more than the product
            // count keeps each offset inside its slice.
            const std::string at = sqlTime(start.addMSecs(slice * m + slice * (p + 1) / (productCount + 1)));
            last = at;
            const char* type;
            const char* reference;
            qint64 in = 0;
            qint64 out = 0;
            // The first movement gives the opening stock and refers to the product itself, so
            // later sales have something to draw on.
            if (m == 0) {
                type = "initial";
                reference = "product";
                in = between(50, 500) * unit;
            } else if (const qint64 sold = between(1, 5) * unit; between(0, 2) > 0 && stock - sold >= 10 * unit) {
                // Two draws in three ask for a sale, but at least 10 units must remain. With 12000
                // in stock, selling 3000 would leave 9000, so a purchase is written instead.
                type = "sale";
                reference = "sale";
                out = sold;
            } else {
                type = "purchase";
                reference = "purchase";
                in = between(20, 100) * unit;
            }
            stock += in - out;
            raw.run(movement, idText(), at, at, shop, warehouse, item.id, std::string(type), std::string(reference),
                    m == 0 ? item.id : idText(), in, out, item.cost, at, user);
        }
        // The balance is the sum of the movements just written, dated by the last one. A product
        // without movements gets no balance row.
        if (count > 0)
            raw.run(balance, idText(), warehouse, item.id, stock, last);
    }

    // Without products there is nothing for a line to refer to, and the index range below would
    // end at -1. These sales leave the movements and balances above unchanged.
    if (parameters.sales > 0 && !items.empty()) {
        sqlite3_stmt* sale = raw.prepare(
            "INSERT INTO sales (id, created_at, updated_at, establishment_id, user_id, warehouse_id, invoice_number, "
            "sale_date, currency_code, subtotal, tax_amount, total_amount, paid_amount, balance_due, status) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'paid')");
        sqlite3_stmt* line = raw.prepare(
            "INSERT INTO sale_items (id, created_at, updated_at, sale_id, product_id, product_name_snapshot, "
            "sku_snapshot, quantity, unit_price, tax_rate_bp, tax_amount, line_total) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1925, ?, ?)");
        sqlite3_stmt* payment = raw.prepare(
            "INSERT INTO payments (id, created_at, updated_at, establishment_id, payment_method_id, amount, "
            "currency_code, payment_date, direction, party_type, party_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'in', NULL, NULL)");
        sqlite3_stmt* salePayment = raw.prepare(
            "INSERT INTO sale_payments (id, created_at, updated_at, sale_id, payment_id, amount) VALUES (?, ?, ?, ?, ?, ?)");
        sqlite3_stmt* invoice = raw.prepare(
            "INSERT INTO invoices (id, created_at, updated_at, sale_id, invoice_number, issue_date, status) "
            "VALUES (?, ?, ?, ?, ?, ?, 'paid')");
        // Sales in date order, so that numbers follow dates as the numbering would.
        std::vector<qint64> offsets(static_cast<std::size_t>(parameters.sales));
        for (qint64& offset : offsets)
            offset = between(0, span);
        std::sort(offsets.begin(), offsets.end());
        // The bounds of between() are inclusive, hence the last index and not the size.
        const qint64 lastProduct = static_cast<qint64>(items.size()) - 1;
        // No sale falls in year 0, so the first one starts the numbering.
        int year = 0;
        int numberInYear = 0;
        std::map<int, int> lastInYear;
        for (int s = 0; s < parameters.sales; ++s) {
            const QDateTime date = start.addMSecs(offsets[static_cast<std::size_t>(s)]);
            const std::string at = sqlTime(date);
            const std::string saleId = idText();
            // Numbered per year, as the document numbering scopes its counters.
            if (date.date().year() != year) {
                // Restarting at a change of year is enough because the dates are sorted: a year
                // that has passed doesn't come back.
                year = date.date().year();
                numberInYear = 0;
            }
            // The first sale of 2025 gets "FAC-2025-P01-000001". The invoice below takes the same
            // number.
            const std::string number = "FAC-" + std::to_string(year) + "-P01-" + numbered("", ++numberInYear);
            // Points into items, which no longer grows, so the pointers stay valid.
            struct Line {
                const Item* item;
                qint64 quantity;
                qint64 total;
                qint64 tax;
            };
            // Lines are gathered before anything is written, since the sale row carries their
            // totals and must exist before they refer to it.
            std::vector<Line> lines;
            qint64 total = 0;
            qint64 tax = 0;
            for (qint64 l = between(1, 3); l > 0; --l) {
                const Item& item = items[static_cast<std::size_t>(between(0, lastProduct))];
                const qint64 quantity = between(1, 4) * unit;
                // Quantities are in thousandths, so the product is divided back: 93 * 2000 / 1000
                // = 186.
                const qint64 lineTotal = item.price * quantity / unit;
                // The price includes tax, so the tax is taken out of the total: at 19.25 percent,
                // 186 * 1925 / 11925 gives 30, rounded down. Summing the rounded line taxes makes
                // the sale's tax match its lines exactly.
                const qint64 lineTax = lineTotal * 1925 / (10000 + 1925);
                lines.push_back({ &item, quantity, lineTotal, lineTax });
                total += lineTotal;
                tax += lineTax;
            }
            // The total is bound three times, as subtotal, total and paid amount, which fits the
            // fixed zero balance and 'paid' status.
            raw.run(sale, saleId, at, at, shop, user, warehouse, number, at, currency, total, tax, total, total);
            for (const Line& l : lines)
                raw.run(line, idText(), at, at, saleId, l.item->id, l.item->name, l.item->sku, l.quantity,
                        l.item->price, l.tax, l.total);
            const std::string paymentId = idText();
            // One cash payment covers the whole sale. It is written before the row that links it
            // to the sale.
            raw.run(payment, paymentId, at, at, shop, cash, total, currency, at);
            raw.run(salePayment, idText(), at, at, saleId, paymentId, total);
            raw.run(invoice, idText(), at, at, saleId, number, at);
            lastInYear[year] = numberInYear;
        }
        // The counters the numbering continues from, so that a new sale takes the next number.
        sqlite3_stmt* sequence = raw.prepare(
            "INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) VALUES (?, 'sale', ?, ?)");
        // If the last sale of 2025 was number 40, scope "2025-P01" is stored with 40.
        for (const auto& [counted, last] : lastInYear)
            raw.run(sequence, shop, std::to_string(counted) + "-P01", qint64(last));
    }
    // The commit must come first, because SQLite can't switch to the write-ahead log inside a
    // transaction.
    raw.exec("COMMIT");
    // Back to what the application opens: the write-ahead log.
    raw.exec("PRAGMA journal_mode = WAL");
}

// Works under the side name until both stages succeed, so a failure in either leaves the target
// untouched. Leftovers of an interrupted build are cleared first.
void build(const BenchDatabaseParameters& parameters, const QString& target)
{
    const QString partial = target + QStringLiteral(".partial");
    removeDatabaseFiles(partial);
    try {
        {
            // The installation path of a new computer: schema, reference rows, the set-up.
            const std::unique_ptr<AppDatabase> database = openDatabase(partial);
            ReferenceDataSeeder(*database, registry()).run();
            SetupRequest request;
            request.name = QStringLiteral("Boutique Bench");
            request.country = QStringLiteral("Cameroun");
            request.currencyCode = QStringLiteral("XAF");
            request.adminFullName = QStringLiteral("Awa Diallo");
            request.adminUsername = QStringLiteral("admin");
            request.adminPassword = QStringLiteral("secret123");
            // The same rate, in hundredths of a percent, that writeBulk puts on products and sale
            // lines; change them together.
            request.taxRateBp = 1925;
            // writeBulk looks this method up by its code to record payments.
            request.paymentMethods = { QStringLiteral("cash") };
            SetupService(*database, registry(), PasswordHasher(4), SystemClock {}, SyncQueueWriter(*database))
                .setup(request);
        }
        // The scope above has closed the application's connection, so the raw writer has the file
        // to itself, as changing the journal mode away from the write-ahead log requires.
        writeBulk(partial, parameters);
    } catch (...) {
        removeDatabaseFiles(partial);
        throw;
    }
    // QFile::rename doesn't overwrite, so the old target goes first. Moving the main file alone is
    // enough because writeBulk has closed its connection by now.
    removeDatabaseFiles(target);
    if (!QFile::rename(partial, target))
        throw std::runtime_error("bench database: cannot rename " + partial.toStdString());
}

} // namespace

// Shared by the application's connections and the raw ones, so either can open what the other
// wrote. The key isn't part of the cached file's name, so changing it calls for a new
// generatorFormat too.
QString benchDatabaseKey()
{
    return QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}

// The caller owns the returned handle and must close it. On failure it is closed here and an
// exception is thrown.
sqlite3* openRawDatabase(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, to carry the error, so it is
        // read and then closed. The handle is null only when memory ran out.
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("bench database: open " + path.toStdString() + ": " + message);
    }
    // The key has to be given before anything reads the file, as the pages can't be decrypted
    // without it.
    if (sqlite3_exec(db, keyPragma(benchDatabaseKey()).toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("bench database: key " + path.toStdString() + ": " + message);
    }
    // The search index triggers call it, as on the application's connection.
    registerTextFold(db);
    return db;
}

// Adds explicit settings to a raw connection: each commit syncs the log, and automatic checkpoints
// are off, so the log grows until a checkpoint is run or the last connection closes. The cache is
// 64 MiB. The caller closes the handle.
sqlite3* openRawConnection(const QString& path)
{
    sqlite3* db = openRawDatabase(path);
    char* error = nullptr;
    if (sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA wal_autocheckpoint = 0; "
                     "PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -65536",
                     nullptr, nullptr, &error)
        != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error("bench database: settings " + path.toStdString() + ": " + message);
    }
    return db;
}

QString benchDatabaseFile(const BenchDatabaseParameters& parameters)
{
    const QString folder = QStringLiteral(OSTREL_BENCH_CACHE_DIR);
    QDir().mkpath(folder);
    // Whatever shapes the contents is in the name, so a new schema version or generator format
    // leads to a new file instead of reusing an old one. With 1000 products, 5000 movements and
    // 200 sales it starts with "bench-p1000-m5000-s200".
    const QString path = QDir(folder).filePath(QStringLiteral("bench-p%1-m%2-s%3-v%4-g%5.sqlite")
                                                   .arg(parameters.products)
                                                   .arg(parameters.movements)
                                                   .arg(parameters.sales)
                                                   .arg(Schema::currentVersion)
                                                   .arg(generatorFormat));
    if (!QFileInfo::exists(path))
        build(parameters, path);
    return path;
}

// Works on a copy, so whatever a benchmark writes stays out of the cached file. A missing cache
// file is built here first, which can make the first construction much slower.
BenchDatabase::BenchDatabase(const BenchDatabaseParameters& parameters)
{
    const QString source = benchDatabaseFile(parameters);
    if (!m_folder.isValid() || !QFile::copy(source, path()))
        throw std::runtime_error("bench database: cannot copy " + source.toStdString());
    m_database = openDatabase(path());

    // Set-up linked the administrator to the shop, so the first row gives the ids the session
    // needs.
    const SqlRow shop = m_database->customSelect(QStringLiteral(
        "SELECT u.id, e.id FROM users u JOIN user_establishments l ON l.user_id = u.id "
        "JOIN establishments e ON e.id = l.establishment_id LIMIT 1")).at(0);
    m_session = AuthService(*m_database, registry(), PasswordHasher(4))
                    .buildSession(shop.at(0).toString(), shop.at(1).toString());
    // Uses the same default-warehouse condition as writeBulk, so the id is that of the warehouse
    // holding the generated stock.
    m_warehouseId = m_database->connection()
                        .selectValue(QStringLiteral("SELECT id FROM warehouses WHERE establishment_id = ? "
                                                    "AND is_default = 1 AND deleted_at IS NULL LIMIT 1"),
                                     { m_session.establishment.id })
                        .toString();
    // Row order is insertion order here, so the first id belongs to "Produit 000001" and an index
    // picks the same numbered product in each copy.
    const SqlRows products = m_database->customSelect(
        QStringLiteral("SELECT id FROM products WHERE establishment_id = ? ORDER BY rowid"), { m_session.establishment.id });
    m_productIds.reserve(products.size());
    for (const SqlRow& row : products)
        m_productIds.push_back(row.at(0).toString());
}

// Defined here, where AppDatabase is a complete type and can be destroyed.
BenchDatabase::~BenchDatabase() = default;

QString BenchDatabase::path() const
{
    return m_folder.filePath(QStringLiteral("bench.sqlite"));
}
