// Periodic contracts on the shared generated database with 2,000 contracts added, none due: one
// run of the invoicing catching up 100 periods over 50 contracts (two overdue periods each),
// every period its own transaction and sale, beside the same rows written by raw statements.
// The 50 contracts are added before each run, off the clock. The counters give the median and
// the 99th percentile of a run in milliseconds.

#include "features/services/data/services_service.h"

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"
#include "bench/support/raw_writer.h"

#include "features/sales/domain/sale_calculator.h"
#include "core/database/date_time_codec.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Qt gives UTF-8 here, so accented titles and descriptions reach the raw statements unchanged.
std::string text(const QString& value) { return value.toStdString(); }

// Shared state of both benchmarks: one database, a session with the extra permissions, one
// customer and one service product. What a run adds stays in it, so later runs work on a slightly
// larger book.
struct ContractBook {
    BenchDatabase bench;
    AppSession session;
    QString customer;
    QString service;

    ContractBook()
    {
        // The session is a copy, so the permissions added next belong to this book's session.
        session = bench.session();
        session.permissions += { QStringLiteral("services.create"), QStringLiteral("services.validate"), QStringLiteral("sales.create") };
        const QString shop = session.establishment.id;
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop, QStringLiteral("Maintenance"));
        values.salePrice = 25000;
        values.productType = QStringLiteral("service");
        service = bench.database().products().insertReturning(values).id;
        customer = bench.database().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Client"))).id;
        ServicesService services(bench.database());
        // A start 400 days ahead keeps these contracts beyond the due query's `next_invoice_day <=
        // today`; they give the table its size without adding periods to invoice.
        const QString later = CalendarDay::add(CalendarDay::of(SystemClock().now()), 400);
        for (int i = 0; i < 2000; ++i)
            services.createContract(session, draft(later));
    }

    // Fifty contracts started on `start`, then the log's checkpoint waited for, off the clock.
    void addOverdue(ServicesService& services, const QString& start)
    {
        // Contracts of earlier runs have been invoiced past today by now, so the new fifty are
        // what the next run finds due.
        for (int i = 0; i < 50; ++i)
            services.createContract(session, draft(start));
        // Otherwise log pages written by these inserts could still be moving into the database
        // file while the timed run writes.
        bench.database().connection().waitForCheckpoint();
    }

    // Both kinds of contract come from this draft and differ by their start day alone. It sets no
    // end day, which the raw loop over due periods relies on.
    ContractDraft draft(const QString& start) const
    {
        return { .customerId = customer, .title = QStringLiteral("Entretien"), .period = ContractPeriod::monthly, .startDay = start,
                 .lines = { { .productId = service, .quantity = 1000, .unitPrice = 25000 },
                            { .productId = service, .description = QStringLiteral("Déplacement"), .quantity = 1000, .unitPrice = 5000 } } };
    }
};

ContractBook& contractBook()
{
    // Built at the first call and kept until the program ends, so the 2,000 contracts are created
    // once, and not at all when a filter leaves out both benchmarks.
    static ContractBook book;
    return book;
}

// Two due days up to today: 40 days back gives the periods of day −40 and of day −40 + 1 month.
QString overdueStart()
{
    // The second due day falls about 10 days ago and the third about 20 days ahead, so a contract
    // has exactly two periods to invoice. A start 70 days back would give three.
    return CalendarDay::add(CalendarDay::of(SystemClock().now()), -40);
}

// Each iteration first makes fifty overdue contracts with the clock paused, then lets the service
// invoice them. The loop keeps its own samples because a percentile needs the separate times, not
// the library's average.
void invoiceDueHundredPeriodsOfFiftyContracts(benchmark::State& state)
{
    ContractBook& book = contractBook();
    ServicesService services(book.bench.database());
    // Taken once for all runs. If midnight passes meanwhile, the start is 41 days back, which
    // still gives two periods.
    const QString start = overdueStart();
    std::vector<double> milliseconds;
    std::size_t periods = 0;
    for (auto _ : state) {
        state.PauseTiming();
        book.addOverdue(services, start);
        state.ResumeTiming();
        // Read after the timer is resumed, so the cost of pausing and resuming stays out of the
        // sample.
        const auto begin = std::chrono::steady_clock::now();
        periods = services.invoiceDue(book.session).size();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    // Holds the count of the last run; a value other than 100 means that the two sides no longer
    // do the same work.
    state.counters["periods"] = double(periods);
    reportLatency(state, milliseconds);
}
// The count is fixed because each iteration leaves 50 contracts and their sales behind: five add
// 250 contracts. Benchmarks run by default in the order they are registered, so the raw one starts
// on a book that already holds these.
BENCHMARK(invoiceDueHundredPeriodsOfFiftyContracts)->Iterations(5)->Unit(benchmark::kMillisecond);

// The raw side of the run: the due contracts read once, then per period one transaction with
// the reads the invoicing needs (the contract's lines, the customer, the open till session, the
// default warehouse, the loyalty settings, the last sale number) and the rows it writes: the sale
// number, the sale wholly due, its two lines, the invoice, the audit entry, the period's link and
// the contract's next due day, each synchronised row queued. Statements are prepared once.
struct RawInvoicing : RawWriter {
    // Prepared once in the constructor on the base class's connection and reused for every period,
    // so parsing the SQL is not part of the timed run.
    sqlite3_stmt* due = nullptr;
    sqlite3_stmt* items = nullptr;
    sqlite3_stmt* customer = nullptr;
    sqlite3_stmt* till = nullptr;
    sqlite3_stmt* warehouse = nullptr;
    sqlite3_stmt* loyalty = nullptr;
    sqlite3_stmt* sale = nullptr;
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* invoice = nullptr;
    sqlite3_stmt* link = nullptr;
    sqlite3_stmt* nextDue = nullptr;

    explicit RawInvoicing(const QString& path)
        : RawWriter(path)
    {
        // A contract whose next due day lies after its end day is left out; one without an end day
        // stays in. The rowid settles the order between contracts due on the same day.
        due = prepare("SELECT * FROM service_contracts WHERE establishment_id = ? AND deleted_at IS NULL AND status = 'active' "
                      "AND next_invoice_day <= ? AND (end_day IS NULL OR end_day >= next_invoice_day) ORDER BY next_invoice_day, rowid");
        items = prepare("SELECT * FROM service_contract_items WHERE contract_id = ? AND deleted_at IS NULL ORDER BY rowid");
        customer = prepare("SELECT * FROM customers WHERE id = ?");
        till = prepare("SELECT * FROM cash_sessions WHERE user_id = ? AND status = 'open' "
                       "AND cash_register_id IN (SELECT id FROM cash_registers WHERE establishment_id = ?) LIMIT 1");
        // The default warehouse sorts first, and `period` reads one row, so another active
        // warehouse is used when none is marked as default.
        warehouse = prepare("SELECT * FROM warehouses WHERE establishment_id = ? AND is_active = 1 AND deleted_at IS NULL "
                            "ORDER BY is_default DESC");
        loyalty = prepare("SELECT value FROM app_settings WHERE key = 'loyalty.settings' AND establishment_id = ''");
        // `paid_amount` and `status` are literals, which leaves sixteen values to bind. The total
        // is bound twice, as `total_amount` and as `balance_due`. RETURNING gives the stored row,
        // column defaults included.
        sale = prepare("INSERT INTO sales (id, created_at, updated_at, establishment_id, user_id, customer_id, warehouse_id, "
                       "invoice_number, sale_date, currency_code, subtotal, discount_amount, tax_amount, total_amount, "
                       "paid_amount, balance_due, status, notes) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 'validated', ?) RETURNING *");
        item = prepare("INSERT INTO sale_items (id, created_at, updated_at, sale_id, product_id, product_name_snapshot, "
                       "quantity, unit_price, discount_amount, tax_rate_bp, tax_amount, line_total) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING *");
        invoice = prepare("INSERT INTO invoices (id, created_at, updated_at, sale_id, invoice_number, issue_date, status) "
                          "VALUES (?, ?, ?, ?, ?, ?, 'issued') RETURNING *");
        link = prepare("INSERT INTO service_contract_invoices (id, created_at, updated_at, contract_id, sale_id, period_start, "
                       "period_end) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING *");
        // RETURNING gives the row after the change, so the version it carries is the raised one.
        nextDue = prepare("UPDATE service_contracts SET next_invoice_day = ?, version = version + 1, updated_at = ?, "
                           "sync_status = 'pending' WHERE id = ? RETURNING *");
    }

    // A copy of what `period` needs from a contract, independent of the statement it was read
    // from. `nextDay` moves on as periods are invoiced.
    struct Due {
        std::string id, reference, title, customer, startDay, nextDay, period;
    };

    // Every due period of every due contract up to today; gives the number of periods invoiced.
    std::size_t invoiceDue(const AppSession& session)
    {
        // One moment serves the whole run: the day limit, the timestamps and the year in the sale
        // numbers all come from it, so they agree even if midnight passes during the run.
        const QDateTime moment = QDateTime::currentDateTime();
        const std::string shop = text(session.establishment.id);
        const std::string today = text(CalendarDay::of(moment));
        std::vector<Due> contracts;
        bind(due, { shop, today });
        // The due rows are all copied before the first write. `period` changes `next_invoice_day`,
        // the column this query filters and sorts on, so a cursor left open could meet rows that
        // have moved.
        while (sqlite3_step(due) == SQLITE_ROW) {
            const nlohmann::ordered_json row = rawRowJson(due);
            // Reading a JSON null as a string throws, so these seven columns must hold text.
            const auto field = [&](const char* name) { return row[name].get<std::string>(); };
            contracts.push_back({ field("id"), field("reference"), field("title"), field("customer_id"), field("start_day"),
                                  field("next_invoice_day"), field("period") });
        }
        sqlite3_reset(due);
        std::size_t periods = 0;
        for (Due& contract : contracts) {
            // Days are compared as text, which is right as long as the text sorts in date order.
            // `period` moves `nextDay` forward, and that ends the loop: 40 days back, about 10
            // days back, then about 20 days ahead, which stops it after two.
            while (contract.nextDay <= today) {
                period(session, contract, moment);
                ++periods;
            }
        }
        return periods;
    }

    // Writes one period in a transaction of its own, starting at `contract.nextDay`, then advances
    // that field for the caller's loop.
    void period(const AppSession& session, Due& contract, const QDateTime& moment)
    {
        const std::string now = text(DateTimeCodec::toSql(moment));
        const std::string shop = text(session.establishment.id);
        const std::string device = text(session.deviceId);
        const std::string user = text(session.user.id);
        const ContractPeriod kind = ContractPeriods::parse(QString::fromStdString(contract.period));
        const QString start = QString::fromStdString(contract.nextDay);
        const QString startDay = QString::fromStdString(contract.startDay);
        // The next due day is counted from the contract's start and the period's index. Adding a
        // month to the current due day instead could carry a day shortened by a short month into
        // later periods.
        const QString next = ContractPeriods::dueDay(startDay, kind, ContractPeriods::indexOf(startDay, kind, start) + 1);
        // The period's end is inclusive: from 5 March, with the next due day on 5 April, it runs
        // to 4 April.
        const QString end = CalendarDay::add(next, -1);
        // IMMEDIATE takes the write lock before the reads, so no other connection can write
        // between reading the contract's lines, drawing the number and storing the sale.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        std::vector<ServiceLineRecord> records;
        bind(items, { contract.id });
        while (sqlite3_step(items) == SQLITE_ROW) {
            const nlohmann::ordered_json row = rawRowJson(items);
            records.push_back({ .description = QString::fromStdString(row["description"].get<std::string>()),
                                .productId = QString::fromStdString(row["product_id"].get<std::string>()),
                                .quantity = row["quantity"].get<qint64>(), .taxRateBp = row["tax_rate_bp"].get<qint64>(),
                                .unitPrice = row["unit_price"].get<qint64>() });
        }
        sqlite3_reset(items);
        // Prices come from the program's own calculator, so no second set of pricing rules has to
        // be kept in step here.
        const SaleTotals totals = saleCalculator.compute(serviceCart(records), 0);
        // Nothing in the rows of the customer, the till session or the loyalty settings is used
        // below; they are read for their cost.
        run(customer, { contract.customer });
        run(till, { user, shop });
        bind(warehouse, { shop });
        // Column 0 is taken as the id, so this depends on the table's column order. The text is
        // copied before the reset, which ends the life of SQLite's pointer. Without an active
        // warehouse the id is empty.
        const std::string warehouseId = sqlite3_step(warehouse) == SQLITE_ROW
            ? reinterpret_cast<const char*>(sqlite3_column_text(warehouse, 0)) : std::string();
        sqlite3_reset(warehouse);
        run(loyalty, {});
        // Numbers run per year and device code. In 2025 on a device coded A1 the scope is
        // "2025-A1", and a drawn 7 gives "FAC-2025-A1-000007". Six digits is a minimum width, so
        // larger numbers are not cut.
        const std::string scope = std::to_string(moment.date().year()) + "-" + text(session.deviceShortCode);
        const qint64 drawn = nextNumber(shop, "sale", scope);
        const std::string invoiceNumber =
            text(QStringLiteral("FAC-%1-%2").arg(QString::fromStdString(scope)).arg(drawn, 6, 10, QChar(u'0')));
        const std::string saleId = text(newId());
        const std::string notes = text(QStringLiteral("Contrat ") + QString::fromStdString(contract.reference) + QStringLiteral(" — ")
                                       + QString::fromStdString(contract.title) + QStringLiteral(" — période du ")
                                       + CalendarDay::display(start) + QStringLiteral(" au ") + CalendarDay::display(end));
        // The sale is written first because its lines, the invoice and the contract's link all
        // carry its id.
        tracked(sale, { saleId, now, now, shop, user, contract.customer, warehouseId, invoiceNumber, now,
                        text(session.organization.currencyCode), totals.gross, totals.discount, totals.tax, totals.total,
                        totals.total, notes },
                device, "sale");
        for (const PricedLine& priced : totals.lines)
            tracked(item, { text(newId()), now, now, saleId, text(priced.line.productId), text(priced.line.name), priced.line.quantity,
                            priced.line.unitPrice, priced.discount, priced.line.taxRateBp, priced.tax, priced.total },
                    device, "sale_item");
        tracked(invoice, { text(newId()), now, now, saleId, invoiceNumber, now }, device, "invoice");
        // `lines` counts the contract's lines as read, and the keys keep the order written here.
        audit({ text(session.organization.id), shop, user, "sale_validated", "sale", saleId,
                     nlohmann::ordered_json { { "invoice_number", invoiceNumber }, { "total", totals.total }, { "paid", 0 },
                                              { "lines", qint64(records.size()) } }.dump(),
                     device, now });
        tracked(link, { text(newId()), now, now, contract.id, saleId, text(start), text(end) }, device, "service_contract_invoice");
        tracked(nextDue, { text(next), now, contract.id }, device, "service_contract", "update");
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // Without this the caller's loop would invoice the same period again without end.
        contract.nextDay = text(next);
    }
};

// The service still creates the contracts and checks the result; the raw statements do just the
// timed part.
void rawInvoiceDueHundredPeriodsOfFiftyContracts(benchmark::State& state)
{
    ContractBook& book = contractBook();
    ServicesService services(book.bench.database());
    const QString start = overdueStart();
    // Opened before the loop, so connecting and preparing are not timed.
    RawInvoicing raw(book.bench.path());
    std::vector<double> milliseconds;
    std::size_t periods = 0;
    for (auto _ : state) {
        state.PauseTiming();
        book.addOverdue(services, start);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        periods = raw.invoiceDue(book.session);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["periods"] = double(periods);
    reportLatency(state, milliseconds);
    // Checks through the service's own query that the raw updates moved every due day past today.
    // It covers the due days, not the contents of the sales.
    if (!services.dueContracts(book.session.establishment.id, CalendarDay::of(SystemClock().now())).empty())
        state.SkipWithError("the raw statements left a period due");
}
BENCHMARK(rawInvoiceDueHundredPeriodsOfFiftyContracts)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
