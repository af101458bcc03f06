// Service quotes on the shared generated database with 50,000 quotes (three lines each) added:
// saving a quote of 20 lines beside the same rows written by raw statements, the quotes list
// searched with a few letters against the same statement run raw, and building the PDF of a
// 20-line quote. Each iteration is timed alone; the counters give the median and the 99th
// percentile in milliseconds.

#include "features/services/data/services_service.h"
#include "features/services/export/quote_document.h"

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"
#include "bench/support/raw_writer.h"

#include "features/sales/domain/sale_calculator.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/schema_migration.h"
#include "core/database/watched_query.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "shared/documents/pdf_assets.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Number of quotes added to the shared database. At three lines each that makes 150,000 quote
// lines.
constexpr int quotes = 50'000;

// SQLite's text bindings take UTF-8 bytes, which is what toStdString produces.
std::string text(const QString& value) { return value.toStdString(); }

// The shared database with the quotes written raw in one transaction, then opened through the
// application's connection.
struct QuoteBook {
    // Declared before `database` so that it is destroyed after it: the application's connection
    // closes while the object that provided the file still exists.
    BenchDatabase bench;
    std::unique_ptr<AppDatabase> database;
    AppSession session;
    QString customer;
    std::vector<QString> services;

    QuoteBook()
    {
        session = bench.session();
        // The two permissions are added to the session in memory, under which the benchmarks below
        // save their quotes; nothing here writes them to the database.
        session.permissions += { QStringLiteral("services.create"), QStringLiteral("services.update") };
        const QString shop = session.establishment.id;
        // Twenty services priced from 5,000 to 14,500, alternately taxed at 1925 and 0, so a quote
        // mixes both rates. They are created through the application's tables, hence before that
        // connection is closed.
        for (int i = 0; i < 20; ++i) {
            ProductsCompanion values = ProductsCompanion::insert(newId(), shop, QStringLiteral("Prestation %1").arg(i, 2, 10, QLatin1Char('0')));
            values.salePrice = 5000 + 500 * i;
            values.taxRateBp = i % 2 == 0 ? 1925 : 0;
            values.productType = QStringLiteral("service");
            services.push_back(bench.database().products().insertReturning(values).id);
        }
        const QString path = bench.path();
        bench.closeDatabase();
        sqlite3* db = openRawConnection(path);
        // The 5,000 customers, 50,000 quotes and 150,000 lines go into a single transaction;
        // committing 205,000 rows one at a time would make the preparation far longer. IMMEDIATE
        // takes the write lock at the start rather than at the first insertion.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* customerRow = nullptr;
        sqlite3_stmt* quoteRow = nullptr;
        sqlite3_stmt* itemRow = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO customers (id, created_at, updated_at, establishment_id, full_name) VALUES (?, ?, ?, ?, ?)",
                           -1, &customerRow, nullptr);
        // The fixed total agrees with the lines inserted below: three lines of quantity 1000,
        // which stands for one unit, at 5,500 each give 16,500. Change the lines and this figure
        // has to follow.
        sqlite3_prepare_v2(db, "INSERT INTO service_quotes (id, created_at, updated_at, establishment_id, quote_number, customer_id, title, "
                               "issue_date, valid_until, status, total_amount, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '2030-01-01', ?, 16500, ?)",
                           -1, &quoteRow, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO service_quote_items (id, created_at, updated_at, quote_id, product_id, description, quantity, "
                               "unit_price, sort_order) VALUES (?, ?, ?, ?, ?, 'Prestation', 1000, 5500, ?)",
                           -1, &itemRow, nullptr);
        // SQLITE_TRANSIENT makes SQLite copy the bytes. Many callers pass a temporary string that
        // is gone before the statement is stepped, so a pointer kept without a copy would dangle.
        const auto bind = [](sqlite3_stmt* s, int at, const std::string& value) {
            sqlite3_bind_text(s, at, value.data(), int(value.size()), SQLITE_TRANSIENT);
        };
        // The reset makes the statement ready for the next row but keeps its bindings, so a
        // parameter that is not bound again would carry over the previous row's value.
        const auto step = [](sqlite3_stmt* s) {
            sqlite3_step(s);
            sqlite3_reset(s);
        };
        std::vector<std::string> customers;
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 5000; ++i) {
            customers.push_back(text(newId()));
            // The customers date from 500 days ago, before the oldest quote: 50,000 steps of 600
            // seconds reach back about 347 days.
            const std::string at = text(DateTimeCodec::toSql(now.addDays(-500)));
            bind(customerRow, 1, customers.back());
            bind(customerRow, 2, at);
            bind(customerRow, 3, at);
            bind(customerRow, 4, text(shop));
            bind(customerRow, 5, text(QStringLiteral("Société %1").arg(i, 4, 10, QLatin1Char('0'))));
            step(customerRow);
        }
        // The drafts saved by the benchmarks are addressed to this first customer.
        customer = QString::fromStdString(customers.front());
        const char* statuses[] = { "draft", "sent", "accepted", "refused", "invoiced", "cancelled" };
        for (int i = 0; i < quotes; ++i) {
            const std::string id = text(newId());
            // Dates run forward ten minutes at a time, the last quote being ten minutes old. The
            // list's order, newest first, is therefore the reverse of the insertion order.
            const std::string at = text(DateTimeCodec::toSql(now.addSecs(-qint64(quotes - i) * 600)));
            bind(quoteRow, 1, id);
            bind(quoteRow, 2, at);
            bind(quoteRow, 3, at);
            bind(quoteRow, 4, text(shop));
            bind(quoteRow, 5, text(QStringLiteral("DVS-2025-P99-%1").arg(i + 1, 6, 10, QLatin1Char('0'))));
            // The remainder spreads the quotes evenly: each of the 5,000 customers gets ten.
            bind(quoteRow, 6, customers[std::size_t(i % 5000)]);
            bind(quoteRow, 7, text(QStringLiteral("Maintenance site %1").arg(i % 997)));
            bind(quoteRow, 8, at);
            bind(quoteRow, 9, statuses[i % 6]);
            bind(quoteRow, 10, text(session.user.id));
            step(quoteRow);
            for (int line = 0; line < 3; ++line) {
                bind(itemRow, 1, text(newId()));
                bind(itemRow, 2, at);
                bind(itemRow, 3, at);
                bind(itemRow, 4, id);
                bind(itemRow, 5, text(services[std::size_t(line)]));
                sqlite3_bind_int(itemRow, 6, line);
                step(itemRow);
            }
        }
        // Statements are finalized before the connection closes, because sqlite3_close refuses to
        // close one that still has prepared statements.
        sqlite3_finalize(customerRow);
        sqlite3_finalize(quoteRow);
        sqlite3_finalize(itemRow);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // `path` is a local of this constructor, so the callback must hold its own copy to stay
        // valid after it returns.
        database = std::make_unique<AppDatabase>(std::make_unique<DatabaseConnection>(
            [path] { return path; }, benchDatabaseKey(), [](DatabaseConnection& c) { SchemaMigration::run(c); }));
    }

    QuoteDraft twentyLines() const
    {
        QuoteDraft draft { .customerId = customer, .title = QStringLiteral("Contrat de maintenance annuel"),
                           .validUntil = QStringLiteral("2030-06-30"), .globalDiscount = 2500,
                           .notes = QStringLiteral("Intervention sous 48 heures.") };
        for (std::size_t i = 0; i < services.size(); ++i)
            draft.lines.push_back({ .productId = services[i], .quantity = 1000 + 500 * qint64(i % 3), .unitPrice = 5000 + 250 * qint64(i),
                                    .discount = i % 4 == 0 ? 200 : 0 });
        return draft;
    }
};

// The book is built on the first call, which each benchmark makes before its timed part, and is
// then shared by all of them. Quotes saved by one benchmark stay in the database for the next;
// their title does not contain the searched text, so they do not change the search results.
QuoteBook& book()
{
    static QuoteBook shared;
    return shared;
}

void saveQuoteOfTwentyLines(benchmark::State& state)
{
    QuoteBook& b = book();
    ServicesService services(*b.database);
    const QuoteDraft draft = b.twentyLines();
    // The draft is built beforehand, so an iteration measures the save alone. Each one adds a
    // quote, and the table grows by 200 over the run.
    timedIterations(state, [&] { benchmark::DoNotOptimize(services.saveQuote(b.session, draft)); });
}
BENCHMARK(saveQuoteOfTwentyLines)->Iterations(200)->Unit(benchmark::kMillisecond);

// The raw side of a save: in one transaction, the reads the save needs (the lines' products and
// the customer), the quote number drawn, the quote, its twenty lines and the audit entry, each
// synchronised row queued as a tracked write queues it. Statements are prepared once.
struct RawQuoteSave : RawWriter {
    sqlite3_stmt* products = nullptr;
    sqlite3_stmt* customer = nullptr;
    sqlite3_stmt* quote = nullptr;
    sqlite3_stmt* item = nullptr;

    // `lines` fixes the number of markers in the product query, so this object can only save
    // drafts with exactly that many lines. Three lines would give "?, ?, ?".
    explicit RawQuoteSave(const QString& path, std::size_t lines)
        : RawWriter(path)
    {
        std::string markers;
        for (std::size_t i = 0; i < lines; ++i)
            markers += i == 0 ? "?" : ", ?";
        products = prepare(("SELECT * FROM products WHERE id IN (" + markers + ")").c_str());
        customer = prepare("SELECT * FROM customers WHERE id = ?");
        // The status is not listed and is left to the schema; RETURNING brings it back with the
        // rest of the row for the queued change.
        quote = prepare("INSERT INTO service_quotes (id, created_at, updated_at, establishment_id, quote_number, customer_id, title, "
                        "issue_date, valid_until, global_discount, total_amount, notes, user_id) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING *");
        item = prepare("INSERT INTO service_quote_items (id, created_at, updated_at, quote_id, product_id, description, quantity, "
                       "unit_price, discount, tax_rate_bp, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING *");
    }

    // The total is passed in already computed, so the calculation is not part of the raw time.
    void save(const AppSession& session, const QuoteDraft& draft, qint64 total)
    {
        // A single moment provides the timestamps and the year in the quote number, so they cannot
        // disagree if a save runs across midnight at the end of the year.
        const QDateTime moment = QDateTime::currentDateTime();
        const std::string now = text(DateTimeCodec::toSql(moment));
        const std::string shop = text(session.establishment.id);
        const std::string device = text(session.deviceId);
        // The write lock is taken before the reads, so no other writer can come between drawing
        // the number and inserting the quote that uses it.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        std::vector<Arg> ids;
        for (const ServiceLineInput& line : draft.lines)
            ids.emplace_back(text(line.productId));
        bind(products, ids);
        // An IN query promises no order, so the products are kept with their identifiers and
        // matched to the lines below instead of being paired by position.
        std::vector<std::pair<std::string, std::pair<std::string, qint64>>> found;  // id, (name, tax rate)
        while (sqlite3_step(products) == SQLITE_ROW) {
            const nlohmann::ordered_json row = rawRowJson(products);
            found.push_back({ row["id"].get<std::string>(), { row["name"].get<std::string>(), row["tax_rate_bp"].get<qint64>() } });
        }
        sqlite3_reset(products);
        // The row is read for its cost only; nothing below uses its content.
        run(customer, { text(draft.customerId) });
        // The numbering runs per shop, year and device. With the year 2030, a short code "P01" and
        // a drawn value of 7, the quote number becomes "DVS-2030-P01-000007".
        const std::string scope = std::to_string(moment.date().year()) + "-" + text(session.deviceShortCode);
        const qint64 drawn = nextNumber(shop, "service_quote", scope);
        const std::string quoteNumber = text(QStringLiteral("DVS-%1-%2").arg(QString::fromStdString(scope)).arg(drawn, 6, 10, QChar(u'0')));
        const std::string id = text(newId());
        // The quote is written before its lines, which refer to its identifier. The same `now`
        // also serves as its issue date.
        tracked(quote, { id, now, now, shop, quoteNumber, text(draft.customerId), text(draft.title), now, text(draft.validUntil),
                         draft.globalDiscount, total, text(draft.notes.trimmed()), text(session.user.id) },
                device, "service_quote");
        for (std::size_t i = 0; i < draft.lines.size(); ++i) {
            const ServiceLineInput& line = draft.lines[i];
            const std::string productId = text(line.productId);
            // Looks up the line's name and tax rate, which are copied into the quote line. A scan
            // is enough for the twenty products of a draft; a product that was not found would
            // leave an empty name and a rate of 0.
            std::pair<std::string, qint64> product;
            for (const auto& [key, value] : found)
                if (key == productId)
                    product = value;
            tracked(item, { text(newId()), now, now, id, productId, product.first, line.quantity, line.unitPrice, line.discount,
                            product.second, qint64(i) },
                    device, "service_quote_item");
        }
        // One audit entry covers the whole quote with its number, total and line count; the lines
        // get none of their own.
        audit({ text(session.organization.id), shop, text(session.user.id), "quote_created", "service_quote", id,
                nlohmann::ordered_json { { "number", quoteNumber }, { "total", total }, { "lines", qint64(draft.lines.size()) } }.dump(),
                device, now });
        // The commit is inside the timed call, so the cost of making the save durable counts on
        // the raw side too.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

void rawSaveQuoteOfTwentyLines(benchmark::State& state)
{
    QuoteBook& b = book();
    const QuoteDraft draft = b.twentyLines();
    // The total the engine stores, computed the same way from the stored rates.
    std::vector<ServiceLineRecord> records;
    // Names and rates come from the stored products, through the application's connection and
    // before timing starts. The calculator needs the rate of each line, which the draft does not
    // carry.
    for (const ServiceLineInput& line : draft.lines) {
        const Product product = *b.database->products().findById(line.productId);
        records.push_back({ .description = product.name, .discount = line.discount, .productId = line.productId,
                            .quantity = line.quantity, .taxRateBp = product.taxRateBp, .unitPrice = line.unitPrice });
    }
    const qint64 total = saleCalculator.compute(serviceCart(records), draft.globalDiscount).total;
    const qint64 before = b.database->connection().selectValue(QStringLiteral("SELECT count(*) FROM service_quotes")).toLongLong();
    // A checkpoint still running from earlier writes would compete with the raw connection for the
    // file and inflate its times.
    b.database->connection().waitForCheckpoint();
    RawQuoteSave raw(b.bench.path(), draft.lines.size());
    timedIterations(state, [&] { raw.save(b.session, draft, total); });
    const qint64 after = b.database->connection().selectValue(QStringLiteral("SELECT count(*) FROM service_quotes")).toLongLong();
    // The raw save returns nothing, so the number of stored quotes is what proves its work: 200
    // iterations must add exactly 200 rows.
    if (after - before != qint64(state.iterations()))
        state.SkipWithError("the raw statements did not save every quote");
}
BENCHMARK(rawSaveQuoteOfTwentyLines)->Iterations(200)->Unit(benchmark::kMillisecond);

// Matches titles by substring: "site 12" and "site 120" to "site 129", eleven of the 997 site
// numbers. Each of these occurs 51 times among the 50,000 quotes, so 561 generated quotes match,
// more than the 300 rows the raw statement lists.
const QString searched = QStringLiteral("site 12");

void quotesListSearch(benchmark::State& state)
{
    QuoteBook& b = book();
    ServicesService services(*b.database);
    qsizetype listed = 0;
    timedIterations(state, [&] {
        // The query is created and destroyed within the iteration, so the time covers setting it
        // up, running it and converting its rows, not just the SQL.
        std::unique_ptr<WatchedQuery> query(services.watchQuotes(b.session.establishment.id, searched, std::nullopt, nullptr));
        listed = qsizetype(ServicesService::quotesOf(*query).size());
    });
    // Both list benchmarks report this counter; equal values show that the two sides listed the
    // same number of quotes.
    state.counters["quotes"] = double(listed);
}
BENCHMARK(quotesListSearch)->Iterations(50)->Unit(benchmark::kMillisecond);

// The raw side: the same statement prepared once on a connection of its own, every column read.
void rawQuotesListSearch(benchmark::State& state)
{
    QuoteBook& b = book();
    // Moves the content of the write-ahead log into the database file and empties the log, so the
    // raw connection reads from the main file instead of searching a log left by the saves.
    b.database->connection().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    sqlite3* db = openRawConnection(b.bench.path());
    sqlite3_stmt* list = nullptr;
    // The pattern is bound once as ?2 and used in three comparisons. The rowid settles the order
    // of quotes with the same issue date, so the 300 rows kept are always the same ones.
    // PERSISTENT tells SQLite that the statement will be reused many times.
    sqlite3_prepare_v3(db,
                       "SELECT q.*, c.* FROM service_quotes q JOIN customers c ON c.id = q.customer_id WHERE q.establishment_id = ?1 "
                       "AND (lower(q.quote_number) LIKE ?2 OR lower(q.title) LIKE ?2 OR lower(c.full_name) LIKE ?2) "
                       "ORDER BY q.issue_date DESC, q.rowid DESC LIMIT 300",
                       -1, SQLITE_PREPARE_PERSISTENT, &list, nullptr);
    const std::string shop = text(b.session.establishment.id);
    const std::string pattern = text(QLatin1Char('%') + searched + QLatin1Char('%'));
    qsizetype listed = 0;
    timedIterations(state, [&] {
        sqlite3_bind_text(list, 1, shop.data(), int(shop.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(list, 2, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
        // Starts again from zero so that the counter shows the rows of one search, not the sum of
        // all fifty.
        listed = 0;
        while (sqlite3_step(list) == SQLITE_ROW) {
            ++listed;
            // Fetching the text of each column makes SQLite decode the values; stepping alone
            // would leave out part of the cost of reading a row.
            for (int i = 0; i < sqlite3_column_count(list); ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(list, i));
        }
        // Needed before the next iteration, since SQLite rejects a binding on a statement that has
        // been stepped and not reset.
        sqlite3_reset(list);
    });
    state.counters["quotes"] = double(listed);
    sqlite3_finalize(list);
    sqlite3_close(db);
}
BENCHMARK(rawQuotesListSearch)->Iterations(50)->Unit(benchmark::kMillisecond);

void quotePdfOfTwentyLines(benchmark::State& state)
{
    QuoteBook& b = book();
    ServicesService services(*b.database);
    // The quote is saved, read back and given its fonts once, before the loop. The timed part is
    // only the work in memory: arranging the view as a document and producing the PDF from it.
    const ServiceQuote saved = services.saveQuote(b.session, b.twentyLines());
    const QuoteView view = services.quoteDetail(b.session, saved.id);
    const PdfFonts assets = loadPdfAssets(*b.database, b.session.organization.name);
    timedIterations(state, [&] {
        benchmark::DoNotOptimize(businessDocumentPdf(quoteDocument(view, b.session.currency()), assets, b.session.establishment,
                                                     b.session.organization));
    });
}
BENCHMARK(quotePdfOfTwentyLines)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
