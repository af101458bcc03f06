// Cost of one checkout of a 10-line cart paid in cash, on a small shop of its own (10 stocked
// products, an open cash session), against the same rows written by raw SQLite statements,
// prepared once, in one transaction. Each iteration is timed alone; the counters report the
// median and the 99th percentile in milliseconds.

#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/sales/data/sales_service.h"

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"
#include "bench/support/raw_writer.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/schema_migration.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Times one ten-line cash sale two ways: through SalesService on an AppDatabase, and through
// hand-written SQLite statements on a database prepared in the same way. A shop type prepares the
// data and exposes its session, ids and cart; the benchmark templates accept any type with those
// members, so the same bodies serve the small shop and the generated databases. A raw run first
// calls close() on the shop, then opens its path() with RawCheckout. The raw side writes fixed
// amounts for ten lines of 3,000, so cartLines, the quantity and the price must change together
// with them.
constexpr int cartLines = 10;

// Members are destroyed in reverse order, so the database closes before the temporary folder that
// holds its file is removed. Keep folder declared first.
struct Shop {
    QTemporaryDir folder;
    std::unique_ptr<AppDatabase> database;
    AppSession session;
    QString cashMethod;
    QString warehouse;
    QString cashSession;
    std::vector<CartLine> cart;

    Shop()
    {
        const QString file = path();
        database = std::make_unique<AppDatabase>(std::make_unique<DatabaseConnection>(
            [file] { return file; }, benchDatabaseKey(), [](DatabaseConnection& c) { SchemaMigration::run(c); }));
        // The rows go in from parent to child, since each one stores the id of a row inserted
        // before it: the organization, then its establishment, then the user and the shop's own
        // rows.
        const Organization organization = database->organizations().insertReturning(
            OrganizationsCompanion::insert(newId(), QStringLiteral("Boutique"), QStringLiteral("XAF")));
        const Establishment establishment = database->establishments().insertReturning(
            EstablishmentsCompanion::insert(newId(), organization.id, QStringLiteral("Boutique"), QStringLiteral("EST01")));
        const User user = database->users().insertReturning(UsersCompanion::insert(
            newId(), organization.id, QStringLiteral("Awa Diallo"), QStringLiteral("awa"), QStringLiteral("$2b$12$hash")));
        // Filled before any service is called, because receive() and open() below take this
        // session, as does each later checkout.
        session = { .user = user, .organization = organization, .establishment = establishment,
                    .roleName = QStringLiteral("Gérant"),
                    .permissions = { QStringLiteral("sales.create"), QStringLiteral("cash.create"),
                                     QStringLiteral("inventory.create") },
                    .deviceId = newId(), .deviceShortCode = QStringLiteral("P01") };
        WarehousesCompanion store = WarehousesCompanion::insert(newId(), establishment.id, QStringLiteral("Magasin"),
                                                                QStringLiteral("MAG"));
        // The receive() calls below name no warehouse; this one is marked as the default and its
        // id is kept for the raw writer, which must name it in its rows.
        store.isDefault = true;
        warehouse = database->warehouses().insertReturning(store).id;
        database->cashRegisters().insertReturning(CashRegistersCompanion::insert(
            newId(), establishment.id, QStringLiteral("Caisse principale"), QStringLiteral("CAISSE01")));
        PaymentMethodsCompanion cash =
            PaymentMethodsCompanion::insert(newId(), establishment.id, QStringLiteral("Espèces"), QStringLiteral("cash"));
        cash.affectsCash = true;
        cashMethod = database->paymentMethods().insertReturning(cash).id;
        InventoryService inventory(*database);
        for (int i = 0; i < cartLines; ++i) {
            ProductsCompanion values =
                ProductsCompanion::insert(newId(), establishment.id, QStringLiteral("Produit %1").arg(i));
            values.isStockable = true;
            const QString id = database->products().insertReturning(values).id;
            // A thousand million thousandths is a million units. A sale takes 2,000 thousandths of
            // each product, so 500 sales use 1,000,000, a thousandth of the stock, and no run
            // comes near to emptying it.
            inventory.receive(session, id, 1'000'000'000, 400, QStringLiteral("Stock"));
            // Two units at 1,500 make 3,000 a line, tax included at 19.25 %: 3000 x 1925 / 11925
            // gives 484 after rounding, the figures the raw writer puts in sale_items. The unit
            // cost repeats the 400 of the receipt above.
            cart.push_back({ .productId = id, .name = QStringLiteral("Produit %1").arg(i), .quantity = 2000,
                             .unitPrice = 1500, .taxRateBp = 1925, .isStockable = true, .unitCost = 400 });
        }
        // Opened after the cash register exists, with a balance of 0. Both the engine's sales and
        // the raw ones then belong to this session.
        cashSession = CashService(*database).open(session, 0).id;
    }
    QString path() const { return QDir(folder.path()).filePath(QStringLiteral("shop.sqlite")); }
    AppDatabase& db() { return *database; }
    // After this db() must not be called, as it would dereference a null pointer. The ids, the
    // cart, the session and path() stay usable, which is all the raw writer needs.
    void close() { database.reset(); }
};

// The shop's cart paid 40,000 in cash.
template <typename AnyShop>
CheckoutRequest cashCheckoutOf(const AnyShop& shop)
{
    // The ten lines come to 10 x 3,000 = 30,000, so the customer hands over 10,000 too much. The
    // raw side records 30,000, the amount kept, and not the 40,000 given.
    return { .lines = shop.cart,
             .payments = { { .paymentMethodId = shop.cashMethod, .amount = 40000, .affectsCash = true } } };
}

// The shop, the service and the request are made before timedIterations() and stay outside its
// timings. The same request is sold again and again, so each pass adds a sale to the same file and
// lowers the same ten balances.
template <typename AnyShop>
void checkoutTenLinesInCash(benchmark::State& state)
{
    AnyShop shop;
    SalesService sales(shop.db());
    const CheckoutRequest request = cashCheckoutOf(shop);
    timedIterations(state, [&] { benchmark::DoNotOptimize(sales.checkout(shop.session, request)); });
}
// With a fixed count the library makes no trial runs to choose one, so the shop is built once and
// the file grows by a known number of sales.
BENCHMARK(checkoutTenLinesInCash<Shop>)->Iterations(500)->Unit(benchmark::kMillisecond);

// The raw side: the rows one checkout writes (number, sale, lines, movements, balances, payment,
// link, cash movement, session balance, invoice, audit, and a queued change per synchronised
// row), by statements prepared once, values bound by hand. It checks nothing and reads nothing
// but what the writes return: the floor the engine is measured against.
struct RawCheckout : RawWriter {
    // Each statement is prepared once in the constructor and reused by every checkout(). The
    // values are bound by position, so the list given in checkout() must follow the order of the
    // question marks in the SQL.
    sqlite3_stmt* number = nullptr;
    sqlite3_stmt* sale = nullptr;
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* movement = nullptr;
    sqlite3_stmt* balance = nullptr;
    sqlite3_stmt* payment = nullptr;
    sqlite3_stmt* link = nullptr;
    sqlite3_stmt* cashMovement = nullptr;
    sqlite3_stmt* sessionBalance = nullptr;
    sqlite3_stmt* invoice = nullptr;
    sqlite3_stmt* audit = nullptr;

    explicit RawCheckout(const QString& path)
        : RawWriter(path)
    {
        // One statement both creates and advances the counter: the first sale of a scope inserts
        // 1, and a later one finds the row and adds 1. RETURNING hands the new number back without
        // a separate read.
        number = prepare("INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) "
                         "VALUES (?, 'sale', ?, 1) ON CONFLICT (establishment_id, document_type, scope) "
                         "DO UPDATE SET last_number = last_number + 1 RETURNING last_number");
        sale = prepare("INSERT INTO sales (id, created_at, updated_at, establishment_id, user_id, cash_session_id, "
                       "warehouse_id, invoice_number, sale_date, currency_code, subtotal, discount_amount, tax_amount, "
                       "total_amount, paid_amount, balance_due, status) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'XAF', ?, 0, ?, ?, ?, 0, 'paid') RETURNING *");
        item = prepare("INSERT INTO sale_items (id, created_at, updated_at, sale_id, product_id, product_name_snapshot, "
                       "quantity, unit_price, discount_amount, tax_rate_bp, tax_amount, line_total) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?) RETURNING *");
        movement = prepare("INSERT INTO stock_movements (id, created_at, updated_at, establishment_id, warehouse_id, "
                           "product_id, movement_type, reference_type, reference_id, quantity_in, quantity_out, "
                           "unit_cost, movement_date, user_id, notes) "
                           "VALUES (?, ?, ?, ?, ?, ?, 'sale', 'sale', ?, 0, ?, ?, ?, ?, ?) RETURNING *");
        // The quantity bound here is a change and not a level. With 1,000,000,000 in stock and
        // -2000 bound, the conflict branch leaves 999,998,000. The insert branch would store the
        // change itself as the first balance.
        balance = prepare("INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity, updated_at) "
                          "VALUES (?, ?, ?, '', ?, ?) ON CONFLICT (warehouse_id, product_id, variant_id) "
                          "DO UPDATE SET quantity = quantity + excluded.quantity, updated_at = excluded.updated_at");
        payment = prepare("INSERT INTO payments (id, created_at, updated_at, establishment_id, payment_method_id, amount, "
                          "currency_code, payment_date, direction) VALUES (?, ?, ?, ?, ?, ?, 'XAF', ?, 'in') RETURNING *");
        link = prepare("INSERT INTO sale_payments (id, created_at, updated_at, sale_id, payment_id, amount) "
                       "VALUES (?, ?, ?, ?, ?, ?) RETURNING *");
        cashMovement = prepare("INSERT INTO cash_transactions (id, created_at, updated_at, cash_session_id, "
                               "transaction_type, reference_type, reference_id, amount, description, transaction_date) "
                               "VALUES (?, ?, ?, ?, 'in', 'sale', ?, ?, ?, ?) RETURNING *");
        // The only tracked write that updates an existing row. Amounts accumulate, so three sales
        // on a session opened at 0 leave 90,000 expected, and RETURNING gives the row with its
        // raised version.
        sessionBalance = prepare("UPDATE cash_sessions SET expected_balance = expected_balance + ?, version = version + 1, "
                                 "updated_at = ?, sync_status = 'pending' WHERE id = ? RETURNING *");
        invoice = prepare("INSERT INTO invoices (id, created_at, updated_at, sale_id, invoice_number, issue_date, status) "
                          "VALUES (?, ?, ?, ?, ?, ?, 'paid') RETURNING *");
        audit = prepare("INSERT INTO audit_logs (id, organization_id, establishment_id, user_id, action, entity_type, "
                        "entity_id, new_values, device_id, created_at) "
                        "VALUES (?, ?, ?, ?, 'sale_validated', 'sale', ?, ?, ?, ?)");
    }

    template <typename AnyShop>
    void checkout(const AnyShop& shop)
    {
        // One timestamp serves every row of the sale, so its dates agree with each other and the
        // conversion is paid for once.
        const std::string now = DateTimeCodec::toSql(QDateTime::currentDateTime()).toStdString();
        const std::string device = shop.session.deviceId.toStdString();
        const std::string shopId = shop.session.establishment.id.toStdString();
        const std::string userId = shop.session.user.id.toStdString();
        const std::string warehouse = shop.warehouse.toStdString();
        // IMMEDIATE takes the write lock at the start rather than at the first write. Everything
        // up to COMMIT is one transaction, so the sale pays for a single commit however many rows
        // it writes.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bind(number, { shopId, "2026-P01" });
        sqlite3_step(number);
        // The column must be read while the statement stands on its row, before the reset. The
        // reset then frees the statement for the next sale and keeps it from staying active at
        // COMMIT.
        const qint64 counter = sqlite3_column_int64(number, 0);
        sqlite3_reset(number);
        // Padded with zeros to six digits: counter 7 gives FAC-2026-P01-000007. The sale, the
        // invoice, the cash movement and the audit entry all reuse this text.
        const std::string invoiceNumber = QStringLiteral("FAC-2026-P01-%1").arg(counter, 6, 10, QChar(u'0')).toStdString();
        const std::string saleId = newId().toStdString();
        // The writes given to tracked() are those whose SQL ends in RETURNING *, and each passes
        // the device and an entity name. Balances and the audit entry return nothing and go
        // through run().
        tracked(sale, { saleId, now, now, shopId, userId, shop.cashSession.toStdString(), warehouse, invoiceNumber, now,
                        qint64(30000), qint64(4838), qint64(30000), qint64(30000) },
                device, "sale");
        for (const CartLine& line : shop.cart) {
            const std::string itemId = newId().toStdString();
            const std::string product = line.productId.toStdString();
            tracked(item, { itemId, now, now, saleId, product, line.name.toStdString(), line.quantity, line.unitPrice,
                            line.taxRateBp, qint64(484), qint64(3000) },
                    device, "sale_item");
            // The item's id goes into the notes column, which ties the stock movement to its sale
            // line; reference_id holds only the sale.
            tracked(movement, { newId().toStdString(), now, now, shopId, warehouse, product, saleId, line.quantity,
                                line.unitCost, now, userId, itemId },
                    device, "stock_movement");
            // The minus sign turns the sold quantity into a withdrawal, since the statement adds
            // what it is given.
            run(balance, { newId().toStdString(), warehouse, product, -line.quantity, now });
        }
        const std::string paymentId = newId().toStdString();
        // The payment comes before the link, which stores the ids of both the sale and this
        // payment.
        tracked(payment, { paymentId, now, now, shopId, shop.cashMethod.toStdString(), qint64(30000), now }, device, "payment");
        tracked(link, { newId().toStdString(), now, now, saleId, paymentId, qint64(30000) }, device, "sale_payment");
        tracked(cashMovement, { newId().toStdString(), now, now, shop.cashSession.toStdString(), saleId, qint64(30000),
                                "Vente " + invoiceNumber, now },
                device, "cash_transaction");
        tracked(sessionBalance, { qint64(30000), now, shop.cashSession.toStdString() }, device, "cash_session");
        tracked(invoice, { newId().toStdString(), now, now, saleId, invoiceNumber, now }, device, "invoice");
        // ordered_json keeps the keys in the order written here, where the plain json type would
        // sort them by name.
        const std::string values =
            nlohmann::ordered_json { { "invoice_number", invoiceNumber }, { "total", 30000 }, { "paid", 30000 }, { "lines", 10 } }
                .dump();
        run(audit, { newId().toStdString(), shop.session.organization.id.toStdString(), shopId, userId, saleId, values,
                     device, now });
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

template <typename AnyShop>
void rawCheckoutTenLinesInCash(benchmark::State& state)
{
    AnyShop shop;
    // The engine's connection is closed first, so that the raw writer works on the file without
    // it.
    shop.close();
    RawCheckout raw(shop.path());
    sqlite3_stmt* written = raw.prepare("SELECT count(*) FROM sales");
    sqlite3_step(written);
    // A generated shop already holds sales, so the check after the loop works on a difference:
    // 200,000 before and 200,500 after 500 passes. The reset makes the next step run the count
    // again instead of continuing this one.
    const qint64 before = sqlite3_column_int64(written, 0);
    sqlite3_reset(written);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        raw.checkout(shop);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportLatency(state, milliseconds);
    sqlite3_step(written);
    // checkout() ignores the result codes of BEGIN and COMMIT, so a sale that was not stored would
    // otherwise look like a fast one. One missing row marks the whole run as failed.
    if (sqlite3_column_int64(written, 0) - before != qint64(milliseconds.size()))
        state.SkipWithError("the raw statements did not write every sale");
}
BENCHMARK(rawCheckoutTenLinesInCash<Shop>)->Iterations(500)->Unit(benchmark::kMillisecond);

// The same pair on a generated database of `Products` products with 20 movements each and
// `Sales` sales (the shared one: 50,000 products, 1,000,000 movements, 200,000 sales): the ten
// cart products are the first ten generated, given ample stock first.
template <int Products, int Sales>
struct GeneratedShop {
    BenchDatabase bench { { .products = Products, .movements = 20 * Products, .sales = Sales } };
    AppSession session;
    QString cashMethod;
    QString warehouse;
    QString cashSession;
    std::vector<CartLine> cart;

    GeneratedShop()
    {
        session = bench.session();
        warehouse = bench.warehouseId();
        // The method is looked up by its flags, because the generated database supplies its id and
        // this code did not choose it.
        cashMethod = db().connection()
                         .selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE establishment_id = ? "
                                                     "AND affects_cash = 1 AND is_active = 1"),
                                      { session.establishment.id })
                         .toString();
        InventoryService inventory(db());
        for (int i = 0; i < cartLines; ++i) {
            const QString& id = bench.productIds().at(std::size_t(i));
            inventory.receive(session, id, 1'000'000'000, 400, QStringLiteral("Stock"));
            // The same quantity, price, rate and cost as in Shop, so that only the size of the
            // database differs between the two. The name is written here and not read from the
            // product.
            cart.push_back({ .productId = id, .name = QStringLiteral("Produit %1").arg(i), .quantity = 2000,
                             .unitPrice = 1500, .taxRateBp = 1925, .isStockable = true, .unitCost = 400 });
        }
        cashSession = CashService(db()).open(session, 0).id;
    }
    AppDatabase& db() { return bench.database(); }
    void close() { bench.closeDatabase(); }
    QString path() const { return bench.path(); }
};
using SharedShop = GeneratedShop<50'000, 200'000>;
BENCHMARK(checkoutTenLinesInCash<SharedShop>)->Name("checkoutTenLinesInCashOnSharedDatabase")->Iterations(500)->Unit(benchmark::kMillisecond);

// The same on the connection as it was set before commits were synchronised in full: synchronous
// NORMAL and the engine's automatic checkpoint (every 1,000 pages, inside the commit that crosses
// them). The difference with the line above is the price of surviving a power cut.
struct SharedShopWithNormalSync : SharedShop {
    SharedShopWithNormalSync()
    {
        // The base constructor has already stocked the products and opened the cash session, so
        // these settings affect only what follows. They are set through db(), the connection the
        // sales use, because synchronous applies to one connection and is not stored in the file.
        db().connection().execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        db().connection().execute(QStringLiteral("PRAGMA wal_autocheckpoint = 1000"));
    }
};
BENCHMARK(checkoutTenLinesInCash<SharedShopWithNormalSync>)
    ->Name("checkoutTenLinesInCashOnSharedDatabaseWithNormalSync")
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(rawCheckoutTenLinesInCash<SharedShop>)->Name("rawCheckoutTenLinesInCashOnSharedDatabase")->Iterations(500)->Unit(benchmark::kMillisecond);

// A sale every two seconds, the event loop turning between them as in the program (the idle
// checkpoint runs there, on its own connection): the till's pace on a busy day, for 120 sales.
// The raw writer sells at the same pace on a second shop of its own, each of its sales a second
// after the engine's, so that both sides meet the same load on the machine in the same run; the
// counters give both sides' median, 99th percentile and worst sale, and "wal_mib" the engine's
// log after the last sale (how far the bound is).
template <typename AnyShop>
void checkoutEveryTwoSeconds(benchmark::State& state)
{
    // Two separate shops, so neither side adds rows to the other's file or waits for its lock.
    // Only the raw one is closed; the engine's stays open for the whole run.
    AnyShop shop;
    AnyShop rawShop;
    rawShop.close();
    RawCheckout raw(rawShop.path());
    SalesService sales(shop.db());
    const CheckoutRequest request = cashCheckoutOf(shop);
    std::vector<double> milliseconds;
    std::vector<double> rawMilliseconds;
    // processEvents() returns as soon as nothing is pending, so this loop keeps polling until the
    // deadline instead of sleeping. A pass that starts just before the deadline can end a little
    // after it. If the deadline has already gone by, no event is handled.
    const auto turnUntil = [](std::chrono::steady_clock::time_point until) {
        while (std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sales.checkout(shop.session, request));
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        // Both deadlines count from the start of the engine's sale and not from its end, so a slow
        // sale does not stretch the pace. A sale of 30 ms leaves about 970 ms of event loop before
        // the raw one.
        turnUntil(start + std::chrono::seconds(1));
        rawMilliseconds.push_back(millisecondsOf([&] { raw.checkout(rawShop); }));
        turnUntil(start + std::chrono::seconds(2));
        state.ResumeTiming();
    }
    // The first sale prepares the statements and reads the pages cold: reported alone, it would be
    // the 99th percentile by itself.
    state.counters["first_ms"] = milliseconds.front();
    state.counters["raw_first_ms"] = rawMilliseconds.front();
    // Must come after front() has been read. It also needs at least two passes, or the vectors
    // would be empty when back() is called below.
    milliseconds.erase(milliseconds.begin());
    rawMilliseconds.erase(rawMilliseconds.begin());
    reportLatency(state, milliseconds);
    reportLatency(state, rawMilliseconds, "raw_");
    // back() is the worst sale only if the times are in ascending order, so these lines depend on
    // reportLatency() leaving them sorted and must stay after both calls.
    state.counters["worst_ms"] = milliseconds.back();
    state.counters["raw_worst_ms"] = rawMilliseconds.back();
    // Both medians must already be among the counters, since reading a missing one would create it
    // as zero. Medians of 6 ms and 2 ms give 3.
    state.counters["p50_over_raw"] = state.counters["p50_ms"] / state.counters["raw_p50_ms"];
    // Read while the shop is still open: SQLite normally removes this log when the last connection
    // closes. A missing file counts as size 0, and 4,194,304 bytes give 4.
    state.counters["wal_mib"] = double(QFileInfo(shop.path() + QStringLiteral("-wal")).size()) / (1024.0 * 1024.0);
}
// The first sale is set apart, so 121 passes leave 120 in the percentiles. At two seconds each the
// run lasts about four minutes.
BENCHMARK(checkoutEveryTwoSeconds<Shop>)->Name("checkoutTenLinesInCashEveryTwoSeconds")->Iterations(121)->Unit(benchmark::kMillisecond);
BENCHMARK(checkoutEveryTwoSeconds<SharedShop>)
    ->Name("checkoutTenLinesInCashOnSharedDatabaseEveryTwoSeconds")
    ->Iterations(121)
    ->Unit(benchmark::kMillisecond);

// Growth: the same sale as the catalogue grows (no sales generated, 20 movements per product).
BENCHMARK(checkoutTenLinesInCash<GeneratedShop<12'500, 0>>)->Name("growthCheckout/12500")->Iterations(300)->Unit(benchmark::kMillisecond);
// The cart stays at ten lines, so a rise in time from one size to the next comes from the larger
// database and not from the sale.
BENCHMARK(checkoutTenLinesInCash<GeneratedShop<25'000, 0>>)->Name("growthCheckout/25000")->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(checkoutTenLinesInCash<GeneratedShop<50'000, 0>>)->Name("growthCheckout/50000")->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(checkoutTenLinesInCash<GeneratedShop<100'000, 0>>)->Name("growthCheckout/100000")->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
