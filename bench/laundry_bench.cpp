// The laundry counter on the shared generated database with 100,000 deposits of four pieces
// each added (400,000 pieces, 20,000 customers): taking a deposit of 10 pieces paid in cash
// against the rows it writes by raw SQLite statements prepared once; a scanned tag's lookup; the
// "À traiter" list (300 deposits with their pieces) and a four-character search, each against
// the same statements run raw; searches of one and two characters and of a customer's name. Each iteration is timed alone; the counters give the median and
// the 99th percentile in milliseconds.

#include "features/cash/data/cash_service.h"
#include "features/laundry/data/laundry_service.h"

#include "bench/support/latency.h"
#include "bench/support/raw_row_json.h"
#include "bench/support/bench_database.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/schema_migration.h"
#include "core/database/watched_query.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times laundry deposits, tag lookups and searches through LaundryService, and some of them again
// through hand-written SQL. All benchmarks share one LaundryCounter, built by the first call to
// counter() before any timing starts. Raw runs use a second connection to the same file, opened
// once by rawConnection(). Deposits created by the first benchmarks stay in the database, so the
// lists and searches registered later run over them too. RawDeposit repeats a deposit's writes
// with fixed amounts, which must agree with the draft from tenShirts() for the comparison to hold.
constexpr int deposits = 100'000;
constexpr int piecesPerDeposit = 4;
constexpr int customers = 20'000;

// toStdString yields UTF-8, the encoding sqlite3_bind_text expects.
std::string text(const QString& value) { return value.toStdString(); }

// One prepared statement, bound by position with text or integer values.
class Statement
{
public:
    // The SQL is parsed once here; run() then only binds and steps, so a Statement built before
    // the timed part keeps parsing out of the figures.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    // Two copies would finalize the same handle twice. Deleting the copy also rules out moving, so
    // a Statement has to be constructed where it will live.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // One value to bind. The constructors are implicit so that a call can mix strings, integers
    // and nullptr in one braced list; a literal nullptr picks the last constructor, not the const
    // char* one.
    struct Arg {
        std::string text;
        qint64 integer = 0;
        bool isText = true;
        bool isNull = false;
        Arg(std::string value) : text(std::move(value)) {} // NOLINT
        Arg(const char* value) : text(value) {}              // NOLINT
        Arg(qint64 value) : integer(value), isText(false) {} // NOLINT
        Arg(int value) : integer(value), isText(false) {}    // NOLINT
        Arg(std::nullptr_t) : isText(false), isNull(true) {} // NOLINT
    };

    // Binds, steps through every row (handing each to `row`) and resets.
    void run(const std::vector<Arg>& args, const std::function<void(sqlite3_stmt*)>& row = {})
    {
        // Values are stored from 0 but SQLite counts parameters from 1. Earlier bindings survive a
        // reset, so a caller should pass the full list each time.
        for (int i = 0; i < int(args.size()); ++i) {
            // Null has to be tested first: a null Arg also has isText false and would otherwise be
            // bound as the integer 0.
            if (args[i].isNull)
                sqlite3_bind_null(m_statement, i + 1);
            else if (args[i].isText)
                sqlite3_bind_text(m_statement, i + 1, args[i].text.data(), int(args[i].text.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(m_statement, i + 1, args[i].integer);
        }
        // Rows are stepped through even without a callback, so a read whose result is ignored
        // still costs its full run. Text pointers a callback obtains are valid only until the next
        // step.
        while (sqlite3_step(m_statement) == SQLITE_ROW)
            if (row)
                row(m_statement);
        // Makes the statement ready for new bindings and ends its read, which would otherwise hold
        // a transaction open on the connection.
        sqlite3_reset(m_statement);
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// The row a RETURNING statement gave, as the JSON payload a tracked write queues.
// The shared database with the laundry's rows, written raw in one transaction, then opened
// through the application's connection. Built once for every benchmark of this file.
struct LaundryCounter {
    // Declared before the AppDatabase, so it is destroyed after it: members go in reverse order,
    // and the application's connection uses this object's file.
    BenchDatabase bench;
    std::unique_ptr<AppDatabase> database;
    AppSession session;
    QString cashMethod;
    // The cash session opened at the end of construction; the raw deposits write their cash
    // movement and balance update against it.
    QString cashSession;
    // Id of "Prestation 0", the service priced at 1000 that every generated piece and both deposit
    // benchmarks use.
    QString shirt;
    QString customer;
    QStringList tags; // a sample of stored tags, in upper case

    // The order matters: the products and the payment method are taken from the open database,
    // which is then closed for the raw fill and opened again. fill() needs the shirt's id, and the
    // cash session can be opened only on the reopened database.
    LaundryCounter()
    {
        session = bench.session();
        // Only this copy of the session gains the permissions; it is the one handed to the
        // services.
        session.permissions += { QStringLiteral("laundry.create"), QStringLiteral("sales.create"), QStringLiteral("cash.create") };
        const QString shop = session.establishment.id;
        AppDatabase& generated = bench.database();
        for (int i = 0; i < 10; ++i) {
            ProductsCompanion values = ProductsCompanion::insert(newId(), shop, QStringLiteral("Prestation %1").arg(i));
            // Prices run from 1000 to 3250 in steps of 250. The first, 1000, is the price repeated
            // as a literal in the raw statements.
            values.salePrice = 1000 + 250 * i;
            values.productType = QStringLiteral("service");
            // These are services without stock, in line with the raw deposit, which writes no
            // stock movement.
            values.isStockable = false;
            const QString id = generated.products().insertReturning(values).id;
            if (i == 0)
                shirt = id;
        }
        cashMethod = generated.connection()
                         .selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE establishment_id = ? AND affects_cash = 1"),
                                      { shop })
                         .toString();
        // Kept in a local because the path is needed after the close, and the lambda below
        // captures it by value so that it does not depend on this constructor's frame.
        const QString path = bench.path();
        bench.closeDatabase();
        fill(path);
        database = std::make_unique<AppDatabase>(std::make_unique<DatabaseConnection>(
            [path] { return path; }, benchDatabaseKey(), [](DatabaseConnection& c) { SchemaMigration::run(c); }));
        cashSession = CashService(*database).open(session, 0).id;
    }

    // Inserts 20,000 customers, 100,000 deposits and 400,000 pieces in one transaction; committing
    // each row separately would make the set-up far slower. It also sets customer and tags.
    void fill(const QString& path)
    {
        sqlite3* db = openRawConnection(path);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        {
            const std::string shop = text(session.establishment.id);
            const std::string user = text(session.user.id);
            Statement customerRow(db, "INSERT INTO customers (id, created_at, updated_at, establishment_id, full_name, phone) "
                                      "VALUES (?, ?, ?, ?, ?, ?)");
            // No sale is named for these deposits, which is why the raw list reaches sales through
            // a LEFT JOIN: an inner join would drop them.
            Statement orderRow(db, "INSERT INTO laundry_orders (id, created_at, updated_at, establishment_id, reference, "
                                   "customer_id, received_at, promised_day, status, delivery_mode, total_amount, user_id) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'pickup', ?, ?)");
            Statement pieceRow(db, "INSERT INTO laundry_items (id, created_at, updated_at, order_id, product_id, description, "
                                   "tag_code, unit_price, status, sort_order) VALUES (?, ?, ?, ?, ?, 'Prestation 0', ?, 1000, ?, ?)");
            // A fixed seed repeats the same sequence of statuses, customers and promised days in
            // each run. Ids and dates still differ, as they come from newId() and the current
            // time.
            std::mt19937 random(2026);
            const QDateTime now = QDateTime::currentDateTime();
            std::vector<std::string> customerIds;
            for (int i = 0; i < customers; ++i) {
                customerIds.push_back(text(newId()));
                // 400 days back puts every customer before the oldest deposit, which is about 347
                // days old.
                const std::string at = text(DateTimeCodec::toSql(now.addDays(-400)));
                // Zero padding gives fixed widths: customer 42 is "Client 00042" with the phone
                // "+237 600000042". The name search relies on this pattern.
                customerRow.run({ customerIds.back(), at, at, shop, text(QStringLiteral("Client %1").arg(i, 5, 10, QLatin1Char('0'))),
                                  text(QStringLiteral("+237 6%1").arg(i, 8, 10, QLatin1Char('0'))) });
            }
            customer = QString::fromStdString(customerIds.front());
            // One of ten slots is drawn evenly, so about 60% of the deposits are delivered and
            // about 10% have each of the other four statuses.
            const char* statuses[] = { "delivered", "delivered", "delivered", "delivered", "delivered", "delivered",
                                       "cancelled", "received", "in_progress", "ready" };
            for (int i = 0; i < deposits; ++i) {
                const std::string id = text(newId());
                // Deposits are 300 seconds apart, oldest first: the first lies 100,000 * 300 =
                // 30,000,000 seconds back, the last five minutes.
                const QDateTime received = now.addSecs(-qint64(deposits - i) * 300);
                const std::string at = text(DateTimeCodec::toSql(received));
                const std::string status = statuses[random() % 10];
                // For i = 122 this gives PR-2025-P99-000123. The prefix differs from the
                // PR-2026-P01 series of the raw deposits, so the two cannot collide.
                const QString reference = QStringLiteral("PR-2025-P99-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
                // Braced lists are evaluated from left to right, so the customer is drawn before
                // the promised day, after the status above. Changing the order of the draws
                // changes the generated data.
                orderRow.run({ id, at, at, shop, text(reference), customerIds[random() % customers], at,
                               text(CalendarDay::add(CalendarDay::of(received), 2 + int(random() % 5))), status,
                               qint64(piecesPerDeposit * 1000), user });
                for (int piece = 1; piece <= piecesPerDeposit; ++piece) {
                    const QString tag = laundryTagCode(reference, piece);
                    // Pieces follow a delivered or ready deposit; under the three other statuses,
                    // in_progress and cancelled included, they are stored as received.
                    pieceRow.run({ text(newId()), at, at, id, text(shirt), text(tag),
                                   status == "delivered" ? "delivered" : (status == "ready" ? "ready" : "received"),
                                   qint64(piece) });
                    // Picks deposits 0, 997, 1994 and so on up to 99,700: 101 deposits with four
                    // tags each, so 404 tags spread over the whole table.
                    if (i % 997 == 0)
                        tags << tag;
                }
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // The three statements were finalized when the inner block ended; with one still open,
        // sqlite3_close would refuse to close.
        sqlite3_close(db);
    }

    AppDatabase& db() { return *database; }
};

// The static is built on the first call and reused afterwards. Benchmarks must call this before
// their timed part, or the first one would include the whole fill.
LaundryCounter& counter()
{
    static LaundryCounter shared;
    return shared;
}

// One line of quantity 10 at 1000 each, paid by a single cash payment of 10000 that covers the
// total. RawDeposit writes the same amounts as literals, so a change here must be made there too.
LaundryDraft tenShirts()
{
    LaundryCounter& shop = counter();
    return { .customerId = shop.customer, .promisedDay = CalendarDay::add(CalendarDay::of(QDateTime::currentDateTime()), 2),
             .items = { { .productId = shop.shirt, .quantity = 10, .color = QStringLiteral("Bleu") } },
             .payments = { { .paymentMethodId = shop.cashMethod, .amount = 10000, .affectsCash = true } } };
}

void createOrderTenPiecesInCash(benchmark::State& state)
{
    LaundryCounter& shop = counter();
    LaundryService laundry(shop.db());
    // Built once, outside the timing; each iteration submits the same draft and creates a new
    // deposit from it.
    const LaundryDraft draft = tenShirts();
    timedIterations(state, [&] { benchmark::DoNotOptimize(laundry.createOrder(shop.session, draft)); });
}
BENCHMARK(createOrderTenPiecesInCash)->Iterations(300)->Unit(benchmark::kMillisecond);

// The raw side: the reads the rules need (customer, product, the first tag still free) and the
// rows a deposit writes (two numbers, the sale with its one merged line, payment, link, cash
// movement and session balance, invoice, the sale's audit, the deposit, its ten pieces, its
// audit, and a queued change per synchronised row), by statements prepared once on the same
// connection. It checks nothing: the floor the service is measured against.
struct RawDeposit {
    // Has to stay the first member: members are initialized in declaration order, and each
    // statement below is prepared on it. The connection is borrowed and is not closed here.
    sqlite3* db;
    Statement number, tagTaken, customerRow, productRow, sale, item, payment, link, cash, session, invoice, audit, order,
        piece, queue;

    // The number statement inserts 1 for a new sequence and otherwise adds 1, returning the result
    // either way. In the sale line, the ten pieces are stored as quantity 10000, in thousandths:
    // 10000 * 1000 / 1000 gives the line total 10000.
    explicit RawDeposit(sqlite3* connection)
        : db(connection)
        , number(db, "INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) VALUES (?, ?, ?, 1) "
                     "ON CONFLICT (establishment_id, document_type, scope) DO UPDATE SET last_number = last_number + 1 "
                     "RETURNING last_number")
        , tagTaken(db, "SELECT 1 FROM laundry_items WHERE tag_code = ?")
        , customerRow(db, "SELECT * FROM customers WHERE id = ?")
        , productRow(db, "SELECT * FROM products WHERE id IN (?)")
        , sale(db, "INSERT INTO sales (id, created_at, updated_at, establishment_id, customer_id, user_id, cash_session_id, "
                   "invoice_number, sale_date, currency_code, subtotal, discount_amount, tax_amount, total_amount, paid_amount, "
                   "balance_due, status, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'XAF', 10000, 0, 0, 10000, 10000, 0, 'paid', ?) "
                   "RETURNING *")
        , item(db, "INSERT INTO sale_items (id, created_at, updated_at, sale_id, product_id, product_name_snapshot, quantity, "
                   "unit_price, discount_amount, tax_rate_bp, tax_amount, line_total) "
                   "VALUES (?, ?, ?, ?, ?, 'Prestation 0', 10000, 1000, 0, 0, 0, 10000) RETURNING *")
        , payment(db, "INSERT INTO payments (id, created_at, updated_at, establishment_id, payment_method_id, amount, "
                      "currency_code, payment_date, direction) VALUES (?, ?, ?, ?, ?, 10000, 'XAF', ?, 'in') RETURNING *")
        , link(db, "INSERT INTO sale_payments (id, created_at, updated_at, sale_id, payment_id, amount) "
                   "VALUES (?, ?, ?, ?, ?, 10000) RETURNING *")
        , cash(db, "INSERT INTO cash_transactions (id, created_at, updated_at, cash_session_id, transaction_type, reference_type, "
                   "reference_id, amount, description, transaction_date) VALUES (?, ?, ?, ?, 'in', 'sale', ?, 10000, ?, ?) "
                   "RETURNING *")
        , session(db, "UPDATE cash_sessions SET expected_balance = expected_balance + 10000, version = version + 1, "
                      "updated_at = ?, sync_status = 'pending' WHERE id = ? RETURNING *")
        , invoice(db, "INSERT INTO invoices (id, created_at, updated_at, sale_id, invoice_number, issue_date, status) "
                      "VALUES (?, ?, ?, ?, ?, ?, 'paid') RETURNING *")
        , audit(db, "INSERT INTO audit_logs (id, organization_id, establishment_id, user_id, action, entity_type, entity_id, "
                    "new_values, device_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        , order(db, "INSERT INTO laundry_orders (id, created_at, updated_at, establishment_id, reference, customer_id, "
                    "received_at, promised_day, sale_id, total_amount, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 10000, ?) "
                    "RETURNING *")
        , piece(db, "INSERT INTO laundry_items (id, created_at, updated_at, order_id, product_id, description, tag_code, color, "
                    "unit_price, sort_order) VALUES (?, ?, ?, ?, ?, 'Prestation 0', ?, 'Bleu', 1000, ?) RETURNING *")
        , queue(db, "INSERT INTO sync_queue (id, device_id, entity_type, entity_id, operation, payload, created_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)")
    {
    }

    // Runs a RETURNING write and queues its row, as a tracked write does.
    void tracked(Statement& statement, const std::vector<Statement::Arg>& args, const std::string& device, const char* entity,
                 const char* operation = "create")
    {
        nlohmann::ordered_json json;
        // The callback turns the row into JSON while the statement is still on it, before run()
        // resets it.
        statement.run(args, [&json](sqlite3_stmt* s) { json = rawRowJson(s); });
        queue.run({ text(newId()), device, entity, json["id"].get<std::string>(), operation, json.dump(),
                    json["updated_at"].get<std::string>() });
    }

    // Takes the next number of a document type. Each call advances the stored sequence, so a
    // number that is then passed over is not handed out again. The scope is the same "2026-P01"
    // that appears in the formatted references.
    qint64 next(const std::string& shop, const char* type)
    {
        qint64 value = 0;
        number.run({ shop, type, "2026-P01" }, [&value](sqlite3_stmt* s) { value = sqlite3_column_int64(s, 0); });
        return value;
    }

    void deposit(const LaundryCounter& counter)
    {
        const AppSession& s = counter.session;
        const std::string now = text(DateTimeCodec::toSql(QDateTime::currentDateTime()));
        const std::string device = text(s.deviceId);
        const std::string shop = text(s.establishment.id);
        const std::string user = text(s.user.id);
        const std::string customer = text(counter.customer);
        const std::string product = text(counter.shirt);
        // Takes the write lock before the first read, so the reads, the numbering and all the
        // writes belong to one transaction.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The customer and product rows are stepped over and dropped; these two reads are here for
        // their cost.
        customerRow.run({ customer });
        productRow.run({ product });
        std::string reference;
        // Draws numbers until one is found whose first tag is unused. Number 7 gives
        // PR-2026-P01-000007 and tests PR-2026-P01-000007-01; the callback runs only if that tag
        // exists, and then number 8 is tried.
        for (bool taken = true; taken;) {
            reference = text(QStringLiteral("PR-2026-P01-%1").arg(next(shop, "laundry_order"), 6, 10, QLatin1Char('0')));
            taken = false;
            tagTaken.run({ reference + "-01" }, [&taken](sqlite3_stmt*) { taken = true; });
        }
        const std::string saleNumber = text(QStringLiteral("FAC-2026-P01-%1").arg(next(shop, "sale"), 6, 10, QLatin1Char('0')));
        const std::string saleId = text(newId());
        // Parents are written before the rows that refer to them: the sale before its line, link
        // and invoice, the payment before its link, and further down the deposit before its
        // pieces.
        tracked(sale, { saleId, now, now, shop, customer, user, text(counter.cashSession), saleNumber, now, "Dépôt pressing " + reference },
                device, "sale");
        tracked(item, { text(newId()), now, now, saleId, product }, device, "sale_item");
        const std::string paymentId = text(newId());
        tracked(payment, { paymentId, now, now, shop, text(counter.cashMethod), now }, device, "payment");
        tracked(link, { text(newId()), now, now, saleId, paymentId }, device, "sale_payment");
        tracked(cash, { text(newId()), now, now, text(counter.cashSession), saleId, "Vente " + saleNumber, now }, device,
                "cash_transaction");
        // The one tracked write that changes an existing row, hence the operation "update". The
        // balance grows by 10000 with each deposit.
        tracked(session, { now, text(counter.cashSession) }, device, "cash_session", "update");
        tracked(invoice, { text(newId()), now, now, saleId, saleNumber, now }, device, "invoice");
        // Audit rows bypass tracked(), so no queue row is written for them. The nested braces of
        // key and value pairs make nlohmann build an object, not an array.
        audit.run({ text(newId()), text(s.organization.id), shop, user, "sale_validated", "sale", saleId,
                    nlohmann::ordered_json { { "invoice_number", saleNumber }, { "total", 10000 }, { "paid", 10000 }, { "lines", 1 } }.dump(),
                    device, now });
        const std::string orderId = text(newId());
        // Two days ahead, the same promise as in the draft of tenShirts().
        const std::string promised = text(CalendarDay::add(CalendarDay::of(QDateTime::currentDateTime()), 2));
        tracked(order, { orderId, now, now, shop, reference, customer, now, promised, saleId, user }, device, "laundry_order");
        // Suffixes are padded to two digits: -01 to -09, then -10. With these ten pieces, one
        // deposit queues 18 changes: eight for the other tracked rows and ten here.
        for (int i = 1; i <= 10; ++i)
            tracked(piece, { text(newId()), now, now, orderId, product, reference + (i < 10 ? "-0" : "-") + std::to_string(i), qint64(i) },
                    device, "laundry_item");
        audit.run({ text(newId()), text(s.organization.id), shop, user, "laundry_received", "laundry_order", orderId,
                    nlohmann::ordered_json { { "reference", reference }, { "customer", "Client 00000" }, { "items", 10 },
                                             { "total", 10000 }, { "paid", 10000 } }
                        .dump(),
                    device, now });
        // The commit lies inside the timed call, so each deposit pays for its own.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// A raw connection to the counter's file beside the application's, for the raw sides.
sqlite3* rawConnection()
{
    static sqlite3* connection = [] {
        LaundryCounter& shop = counter();
        // Moves what the write-ahead log holds into the database file and empties the log, so the
        // raw connection starts from an up-to-date file.
        shop.db().connection().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return openRawConnection(shop.bench.path());
    }();
    return connection;
}

void rawCreateOrderTenPiecesInCash(benchmark::State& state)
{
    LaundryCounter& shop = counter();
    // Constructed before the timing, so preparing its fifteen statements is not counted.
    RawDeposit raw(rawConnection());
    timedIterations(state, [&] { raw.deposit(shop); });
}
BENCHMARK(rawCreateOrderTenPiecesInCash)->Iterations(300)->Unit(benchmark::kMillisecond);

void findScannedTag(benchmark::State& state)
{
    LaundryCounter& shop = counter();
    LaundryService laundry(shop.db());
    int next = 0;
    timedIterations(state, [&] {
        // The stored tags are in upper case; lower case with a trailing space makes the service
        // normalize its input before it can find the tag. The 2000 iterations go round the 404
        // sample tags about five times.
        const QString tag = shop.tags.at(next++ % shop.tags.size()).toLower() + QStringLiteral(" ");
        if (!laundry.findTag(shop.session.establishment.id, tag))
            state.SkipWithError("a stored tag was not found");
    });
}
BENCHMARK(findScannedTag)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The list as the screen reads it: the watched query's first run and the views with their pieces.
void listOf(benchmark::State& state, const QString& search, const std::optional<QStringList>& statuses)
{
    LaundryCounter& shop = counter();
    LaundryService laundry(shop.db());
    qsizetype listed = 0;
    timedIterations(state, [&] {
        // Created and destroyed inside the timed call, so each iteration pays for a first run and
        // not for a result already held.
        std::unique_ptr<WatchedQuery> query(laundry.watchOrders(shop.session.establishment.id, search, statuses, nullptr));
        listed = qsizetype(laundry.ordersOf(*query).size());
    });
    // rawListOf reports the same counter; differing values would mean that the two sides are not
    // doing the same work.
    state.counters["deposits"] = double(listed);
}

// The raw side of the list: the same two statements (deposits with their customer and sale,
// then the pieces of the listed deposits), prepared once, the rows read column by column.
void rawListOf(benchmark::State& state, const QString& search, const std::optional<QStringList>& statuses)
{
    LaundryCounter& shop = counter();
    sqlite3* db = rawConnection();
    // ?1 is the establishment and ?2 the search pattern. Numbered parameters let one bound value
    // serve several places in the text.
    QString where = QStringLiteral("f.establishment_id = ?1");
    // For the open tab this adds: f.status IN ('received', 'in_progress').
    if (statuses)
        where += QStringLiteral(" AND f.status IN ('") + statuses->join(QStringLiteral("', '")) + QStringLiteral("')");
    // ?2 exists only when there is a search, so the arguments below are built under the same
    // condition. INDEXED BY makes tag matching go through the named index; if that index were
    // missing, the statement would not prepare.
    if (!search.trimmed().isEmpty())
        where += QStringLiteral(" AND (lower(f.reference) LIKE ?2 OR f.customer_id IN (SELECT fc.id FROM customers fc "
                                "WHERE fc.establishment_id = ?1 AND (lower(fc.full_name) LIKE ?2 OR fc.phone LIKE ?2)) "
                                "OR f.id IN (SELECT t.order_id FROM laundry_items t WHERE t.tag_code IN (SELECT x.tag_code "
                                "FROM laundry_items x INDEXED BY idx_laundry_items_tag WHERE lower(x.tag_code) LIKE ?2)))");
    // The inner query picks at most 300 ids, so joins and piece counts are done for those deposits
    // alone. The order is stated twice: inside, it decides which 300 are kept; outside, it sorts
    // the result, since IN guarantees no order.
    const std::string list = text(QStringLiteral("SELECT o.*, c.*, s.*, (SELECT count(*) FROM laundry_items n WHERE n.order_id = o.id) "
                                                 "FROM laundry_orders o JOIN customers c ON c.id = o.customer_id "
                                                 "LEFT JOIN sales s ON s.id = o.sale_id WHERE o.id IN (SELECT f.id FROM laundry_orders f WHERE ")
                                  + where
                                  + QStringLiteral(" ORDER BY f.promised_day, f.received_at, f.rowid LIMIT 300) "
                                                   "ORDER BY o.promised_day, o.received_at, o.rowid"));
    Statement orders(db, list.c_str());
    const std::string shopId = text(shop.session.establishment.id);
    // Trimmed and lower-cased to match the lower() calls in the SQL: "0123" becomes "%0123%".
    const std::string pattern = text(QLatin1Char('%') + search.trimmed().toLower() + QLatin1Char('%'));
    qsizetype listed = 0;
    timedIterations(state, [&] {
        std::vector<std::string> ids;
        std::vector<Statement::Arg> args { shopId };
        if (!search.trimmed().isEmpty())
            args.emplace_back(pattern);
        orders.run(args, [&ids](sqlite3_stmt* s) {
            // Column 0 is the deposit's id because o.* comes first in the select. It is copied at
            // once, as the pointer does not outlive the row.
            ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(s, i));
        });
        listed = qsizetype(ids.size());
        // With nothing listed there are no pieces to fetch. The return leaves only the lambda, so
        // the benchmark goes on with its next iteration.
        if (ids.empty())
            return;
        // One placeholder per listed deposit, so three ids give "?, ?, ?". The text depends on the
        // first result, so this statement is built and prepared within the timed body, with at
        // most 300 parameters because of the LIMIT.
        std::string sql = "SELECT * FROM laundry_items WHERE order_id IN (";
        for (std::size_t i = 0; i < ids.size(); ++i)
            sql += i == 0 ? "?" : ", ?";
        sql += ") ORDER BY sort_order, rowid";
        sqlite3_stmt* pieces = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &pieces, nullptr);
        for (std::size_t i = 0; i < ids.size(); ++i)
            sqlite3_bind_text(pieces, int(i + 1), ids[i].data(), int(ids[i].size()), SQLITE_TRANSIENT);
        while (sqlite3_step(pieces) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(pieces); ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(pieces, i));
        // The statement belongs to this iteration alone, while the connection lives on for the
        // next ones.
        sqlite3_finalize(pieces);
    });
    state.counters["deposits"] = double(listed);
}

// About 20% of the generated deposits have one of these two statuses, far more than 300, so the
// limit decides the length of the list.
const QStringList openTab { QStringLiteral("received"), QStringLiteral("in_progress") };
// Matches inside references such as PR-2025-P99-000123 and inside customer names such as "Client
// 00123".
const QString fourCharacters = QStringLiteral("0123");

// BENCHMARK registers a function that takes just the state, so each combination of search and
// statuses gets a small wrapper.
void openTabList(benchmark::State& state) { listOf(state, QString(), openTab); }
void rawOpenTabList(benchmark::State& state) { rawListOf(state, QString(), openTab); }
void fourCharacterSearch(benchmark::State& state) { listOf(state, fourCharacters, std::nullopt); }
void rawFourCharacterSearch(benchmark::State& state) { rawListOf(state, fourCharacters, std::nullopt); }
BENCHMARK(openTabList)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(rawOpenTabList)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(fourCharacterSearch)->Iterations(50)->Unit(benchmark::kMillisecond);
// The first keystrokes: one and two characters that no deposit, customer or tag holds, and a
// customer's name.
void oneCharacterSearch(benchmark::State& state) { listOf(state, QStringLiteral("z"), std::nullopt); }
void twoCharacterSearch(benchmark::State& state) { listOf(state, QStringLiteral("zq"), std::nullopt); }
// The names are stored as "Client 00120" to "Client 00129", so ten customers match. With five
// deposits per customer on average, about 50 deposits are listed.
void nameSearch(benchmark::State& state) { listOf(state, QStringLiteral("client 0012"), std::nullopt); }
BENCHMARK(oneCharacterSearch)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(twoCharacterSearch)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(nameSearch)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(rawFourCharacterSearch)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
