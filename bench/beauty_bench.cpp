// The salon over the shared generated database (50,000 products, 1,000,000 movements) with a
// year of salon data added: 10 staff members, 12 services, 27 done appointments of 30 minutes a
// day per member over the last 365 days (98,550, one line each, one sale per day), and a day a
// week ahead with 60 booked two-line appointments. Each engine operation is set against the raw
// SQLite statements that read or write the same rows; every iteration is timed alone and the
// counters give the median and the 99th percentile in milliseconds.

#include "features/beauty/data/beauty_service.h"

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"
#include "bench/support/raw_statements.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/watched_query.h"
#include "core/security/app_session.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Rows are spread by index throughout: index modulo staffCount picks the member, index divided by
// staffCount picks the time slot, so no member gets two appointments at the same time.
constexpr int staffCount = 10;
// Half-hour slots from 07:00: slot 26 starts at 20:00 and ends at 20:30, before the day's sale at
// 21:00. 10 members x 27 slots x 365 days give the 98,550 appointments.
constexpr int slotsPerDay = 27;
constexpr int busyDayAppointments = 60;
// Each checkout uses up one appointment, so this is both the iteration count of the two checkout
// benchmarks and the length of each of their lists. Raising one without the other makes at()
// throw.
constexpr int checkouts = 300;

// The raw statements bind times through the same codec as addYear, so their text compares with the
// stored start_at values.
std::string sql(const QDateTime& at) { return DateTimeCodec::toSql(at).toStdString(); }

// The state shared by every benchmark below. Bookings and checkouts leave their rows behind, so
// each group works in its own period: the past year for the report, day +7 for the day list, day
// +30 onwards for bookings, day +60 onwards for checkouts. Moving one into another would change
// the row counts that the benchmarks check.
struct Salon {
    BenchDatabase bench;
    AppSession session;
    QString card;
    std::vector<QString> staff;
    std::vector<QString> services;
    QDate busyDay;
    QDateTime bookingStart;
    QDateTime checkoutStart;
    // Two separate lists, because a checkout closes its appointment: the service and the raw
    // statements can't take the same one.
    std::vector<QString> toCheckOut;
    std::vector<QString> rawToCheckOut;

    // The order matters: the rights come before the service calls, and staff and services before
    // addYear and book, which index into both vectors.
    Salon()
    {
        // The rights go into this member, the session that the service calls below receive.
        session = bench.session();
        for (const char* action : { "view", "create", "update", "delete", "cancel", "validate" })
            session.permissions.insert(QStringLiteral("beauty.") + QString::fromLatin1(action));
        // A checkout writes a sale as well, hence one right outside the beauty group.
        session.permissions.insert(QStringLiteral("sales.create"));
        AppDatabase& db = bench.database();
        PaymentMethodsCompanion method =
            PaymentMethodsCompanion::insert(newId(), session.establishment.id, QStringLiteral("Carte"), QStringLiteral("card"));
        // The raw checkout matches this method: it writes a payment and its link to the sale, and
        // no cash row.
        method.affectsCash = false;
        card = db.paymentMethods().insertReturning(method).id;

        BeautyService salon(db);
        // Rates are in hundredths of a percent and run from 500 (5%) for member 0 to 1400 (14%)
        // for member 9.
        for (int i = 0; i < staffCount; ++i)
            staff.push_back(salon.saveStaff(session, { .fullName = QStringLiteral("Employé %1").arg(i, 2, 10, QChar(u'0')),
                                                       .commissionBp = 500 + 100 * i })
                                .id);
        // The first three services cost 2000, 2500 and 3000, which add up to the 7500 paid in
        // checkoutThreeLines; changing these prices means changing that payment. At 15 minutes
        // each, two lines fill a half-hour slot exactly and three lines take 45 minutes. Even
        // services are taxed at 19.25%, odd ones not at all.
        for (int i = 0; i < 12; ++i)
            services.push_back(salon
                                   .createService(session, { .name = QStringLiteral("Prestation %1").arg(i, 2, 10, QChar(u'0')),
                                                             .price = 2000 + 500 * i, .durationMinutes = 15,
                                                             .taxRateBp = i % 2 == 0 ? 1925 : 0 })
                                   .service.id);
        addYear(db);

        const QDate today = SystemClock().today();
        busyDay = today.addDays(7);
        // Six rounds of ten members: i = 0 to 9 start at 08:00, i = 10 to 19 at 08:30, and i = 59
        // is member 9 at 10:30. The division is done on integers before the multiplication, which
        // keeps each round on a whole half-hour.
        for (int i = 0; i < busyDayAppointments; ++i)
            book(salon, staff[std::size_t(i % staffCount)], QDateTime(busyDay, QTime(8, 0)).addSecs(qint64(i / staffCount) * 1800), 2);
        bookingStart = QDateTime(today.addDays(30), QTime(7, 0));
        checkoutStart = QDateTime(today.addDays(60), QTime(7, 0));
        // Twice as many as one benchmark needs, dealt out in turn: even indexes go to the service,
        // odd ones to the raw statements. Starts are an hour apart per member, enough for the 45
        // minutes of three lines, and the last lies 59 hours after the first.
        for (int i = 0; i < 2 * checkouts; ++i) {
            const QString id = book(salon, staff[std::size_t(i % staffCount)],
                                    checkoutStart.addSecs(qint64(i / staffCount) * 3600), 3).id;
            (i % 2 == 0 ? toCheckOut : rawToCheckOut).push_back(id);
        }
    }

    // Takes the first services in creation order, so the same line count always gives the same
    // basket. lines must not exceed the 12 services created. bookTwoLines times this whole call,
    // the building of the draft included.
    BeautyAppointment book(BeautyService& salon, const QString& staffId, const QDateTime& start, int lines)
    {
        AppointmentDraft draft { .customerName = QStringLiteral("Cliente"), .staffId = staffId, .start = start };
        for (int i = 0; i < lines; ++i)
            draft.lines.push_back({ services[std::size_t(i)] });
        return salon.book(session, draft);
    }

    // The past year, written by plain statements in one transaction (nothing queued).
    void addYear(AppDatabase& db)
    {
        const QDate today = SystemClock().today();
        const QString shop = session.establishment.id;
        // One transaction for nearly 200,000 rows; a commit for each row would make the set-up far
        // slower.
        db.transaction([&] {
            // Starts at yesterday, so today stays empty and the history never meets the
            // appointments booked ahead.
            for (int day = 1; day <= 365; ++day) {
                const QDate date = today.addDays(-day);
                const QString saleId = newId();
                // One paid sale stands for all 270 appointments of the day. The report joins each
                // appointment to its sale and leaves out cancelled and refunded ones, so without
                // this row the day would count for nothing.
                db.sales().insert(SalesCompanion::insert(saleId, shop, session.user.id,
                                                         QStringLiteral("FAC-Y-%1").arg(day), QDateTime(date, QTime(21, 0)),
                                                         QStringLiteral("XAF"), 100000, 100000, QStringLiteral("paid")));
                for (int member = 0; member < staffCount; ++member) {
                    for (int slot = 0; slot < slotsPerDay; ++slot) {
                        const QString appointment = newId();
                        const QDateTime start = QDateTime(date, QTime(7, 0)).addSecs(qint64(slot) * 1800);
                        // The start of the appointment, not the current time; it also serves as
                        // the creation and update time of the appointment and its line.
                        const QString now = DateTimeCodec::toSql(start);
                        db.customStatement(
                            QStringLiteral("INSERT INTO beauty_appointments (id, created_at, updated_at, establishment_id, "
                                           "reference, customer_name, staff_id, start_at, duration_minutes, status, sale_id, "
                                           "user_id) VALUES (?, ?, ?, ?, ?, 'Cliente', ?, ?, 30, 'done', ?, ?)"),
                            { appointment, now, now, shop, QStringLiteral("RDV-Y-%1-%2-%3").arg(day).arg(member).arg(slot),
                              staff[std::size_t(member)], now, saleId, session.user.id });
                        // 27 slots over 12 services: services 0, 1 and 2 come up three times a day
                        // per member, the others twice.
                        const QString& service = services[std::size_t(slot % 12)];
                        // INSERT ... SELECT takes the product id from the service's own row, as
                        // only service ids are kept here; an unknown service would insert nothing.
                        // The amounts are fixed whatever the service or member: 5000 without its
                        // 19.25% tax is 4193, and 10% of that is 419.
                        db.customStatement(
                            QStringLiteral("INSERT INTO beauty_appointment_items (id, created_at, updated_at, appointment_id, "
                                           "service_id, product_id, staff_id, description, unit_price, duration_minutes, "
                                           "commission_bp, commission_base, commission_amount) SELECT ?, ?, ?, ?, s.id, "
                                           "s.product_id, ?, 'Prestation', 5000, 30, 1000, 4193, 419 FROM beauty_services s "
                                           "WHERE s.id = ?"),
                            { newId(), now, now, appointment, staff[std::size_t(member)], service });
                    }
                }
            }
        });
    }
};

// Built once, on the first call, which each benchmark makes before its timed part. The long set-up
// therefore falls outside the measurements, whichever benchmark runs first.
Salon& salon()
{
    static Salon shared;
    return shared;
}

// ---- The day list ----

void watchBusyDay(benchmark::State& state)
{
    Salon& s = salon();
    BeautyService service(s.bench.database());
    // Every iteration opens a new watched query and drops it at the end, so this measures opening
    // the day from nothing, against rerunBusyDay, which keeps one query.
    timedIterations(state, [&](int) {
        const std::unique_ptr<WatchedQuery> query(service.watchDay(s.session.establishment.id, s.busyDay, nullptr));
        const std::vector<AppointmentView> day = service.dayViewsOf(*query);
        // Guards against timing an empty or partial day. The count stays at 60 because no other
        // benchmark books on this date.
        if (day.size() != std::size_t(busyDayAppointments))
            state.SkipWithError("the day does not hold its appointments");
        benchmark::DoNotOptimize(day);
    });
}
BENCHMARK(watchBusyDay)->Iterations(300)->Unit(benchmark::kMillisecond);

// The re-run of a day already watched, as after a change of the appointments.
void rerunBusyDay(benchmark::State& state)
{
    Salon& s = salon();
    BeautyService service(s.bench.database());
    // Opened outside the timed part: the iterations pay only for the refresh and for building the
    // views.
    const std::unique_ptr<WatchedQuery> query(service.watchDay(s.session.establishment.id, s.busyDay, nullptr));
    timedIterations(state, [&](int) {
        query->refresh();
        benchmark::DoNotOptimize(service.dayViewsOf(*query));
    });
}
BENCHMARK(rerunBusyDay)->Iterations(300)->Unit(benchmark::kMillisecond);

// Reads the day in two statements, first the appointments with their staff member, then all their
// lines at once, rather than one query per appointment.
void rawBusyDay(benchmark::State& state)
{
    Salon& s = salon();
    RawStatements raw(s.bench.path());
    // The day is bounded twice. The plain text comparison on start_at is a coarse filter that an
    // index can serve; the julianday comparison is exact but wraps the column in a function, so it
    // can't use a plain index on it. The rowid settles the order of the ten appointments that
    // share each half-hour.
    sqlite3_stmt* day = raw.prepare(
        "SELECT a.*, s.* FROM beauty_appointments a JOIN beauty_staff s ON s.id = a.staff_id "
        "WHERE a.establishment_id = ? AND a.deleted_at IS NULL AND a.start_at >= ? AND a.start_at < ? "
        "AND julianday(a.start_at) >= julianday(?) AND julianday(a.start_at) < julianday(?) "
        "ORDER BY julianday(a.start_at), a.rowid");
    const std::string from = sql(QDateTime(s.busyDay, QTime(0, 0)));
    const std::string to = sql(QDateTime(s.busyDay.addDays(1), QTime(0, 0)));
    // The coarse bounds are a day wider on each side, so a start stored as text with another UTC
    // offset isn't lost before the exact test. For 10 March, the text range runs from 9 March up
    // to 12 March, and the exact one from midnight on the 10th to midnight on the 11th.
    const std::string lowDay = s.busyDay.addDays(-1).toString(Qt::ISODate).toStdString();
    const std::string highDay = s.busyDay.addDays(2).toString(Qt::ISODate).toStdString();
    const std::string shop = s.session.establishment.id.toStdString();
    timedIterations(state, [&](int) {
        // The order follows the placeholders: shop, the two coarse bounds, then the two exact
        // ones.
        RawStatements::bind(day, { shop, lowDay, highDay, from, to });
        std::vector<std::string> ids;
        while (sqlite3_step(day) == SQLITE_ROW) {
            // Reads every column, so that the raw side also pays for fetching whole rows and not
            // just for stepping over them.
            for (int i = 0; i < sqlite3_column_count(day); ++i)
                sqlite3_column_text(day, i);
            // Copied into a string at once, as SQLite's pointer is no longer valid after the next
            // step or reset.
            ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(day, 0)));
        }
        // A statement that has been stepped must be reset before the next iteration can bind it
        // again.
        sqlite3_reset(day);
        // The lines of the day, by the list of its ids, as the service reads them.
        std::string text = "SELECT * FROM beauty_appointment_items WHERE appointment_id IN (";
        // One placeholder per id: three ids give "?, ?, ?". With none, the list is "()", which
        // SQLite accepts and which matches nothing.
        for (std::size_t i = 0; i < ids.size(); ++i)
            text += i == 0 ? "?" : ", ?";
        text += ") AND deleted_at IS NULL ORDER BY rowid";
        sqlite3_stmt* lines = nullptr;
        // Prepared and finalized in each iteration because the text depends on the number of ids,
        // so its compilation is part of the measured time.
        sqlite3_prepare_v2(raw.connection(), text.c_str(), -1, &lines, nullptr);
        std::vector<RawStatements::Arg> args(ids.begin(), ids.end());
        RawStatements::run(lines, args);
        sqlite3_finalize(lines);
        if (ids.size() != std::size_t(busyDayAppointments))
            state.SkipWithError("the day does not hold its appointments");
    });
}
BENCHMARK(rawBusyDay)->Iterations(300)->Unit(benchmark::kMillisecond);

// ---- A booking of two lines ----

void bookTwoLines(benchmark::State& state)
{
    Salon& s = salon();
    BeautyService service(s.bench.database());
    // 500 iterations give each member 50 half-hours in a row, the last starting 24.5 hours after
    // the first, so no booking overlaps another of the same member.
    timedIterations(state, [&](int i) {
        benchmark::DoNotOptimize(s.book(service, s.staff[std::size_t(i % staffCount)],
                                        s.bookingStart.addSecs(qint64(i / staffCount) * 1800), 2));
    });
}
BENCHMARK(bookTwoLines)->Iterations(500)->Unit(benchmark::kMillisecond);

void rawBookTwoLines(benchmark::State& state)
{
    Salon& s = salon();
    RawStatements raw(s.bench.path());
    sqlite3_stmt* member = raw.prepare("SELECT * FROM beauty_staff WHERE id = ?");
    sqlite3_stmt* servicesOf = raw.prepare(
        "SELECT s.*, p.* FROM beauty_services s JOIN products p ON p.id = s.product_id WHERE s.id IN (?, ?)");
    // Draws the next number in one statement: the first call for a scope inserts 1, later ones add
    // 1, and RETURNING gives the new value without a second read.
    sqlite3_stmt* number = raw.prepare("INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) "
                                       "VALUES (?, 'beauty_appointment', ?, 1) ON CONFLICT (establishment_id, document_type, "
                                       "scope) DO UPDATE SET last_number = last_number + 1 RETURNING last_number");
    // The 30 minutes are written out here because the two lines below are fixed at 15 each; change
    // them together.
    sqlite3_stmt* appointment = raw.prepare(
        "INSERT INTO beauty_appointments (id, created_at, updated_at, establishment_id, reference, customer_name, staff_id, "
        "start_at, duration_minutes, user_id) VALUES (?, ?, ?, ?, ?, 'Cliente', ?, ?, 30, ?) RETURNING *");
    sqlite3_stmt* item = raw.prepare(
        "INSERT INTO beauty_appointment_items (id, created_at, updated_at, appointment_id, service_id, product_id, staff_id, "
        "description, unit_price, duration_minutes, commission_bp) VALUES (?, ?, ?, ?, ?, ?, ?, 'Prestation', 2000, 15, 500) "
        "RETURNING *");
    sqlite3_stmt* audit = raw.prepare("INSERT INTO audit_logs (id, organization_id, establishment_id, user_id, action, "
                                      "entity_type, entity_id, new_values, device_id, created_at) "
                                      "VALUES (?, ?, ?, ?, 'appointment_booked', 'beauty_appointment', ?, ?, ?, ?)");
    const std::string shop = s.session.establishment.id.toStdString();
    const std::string device = s.session.deviceId.toStdString();
    const std::string user = s.session.user.id.toStdString();
    const std::string organization = s.session.organization.id.toStdString();
    const std::string first = s.services[0].toStdString();
    const std::string second = s.services[1].toStdString();
    // Three days after the start of the service's bookings, which end within about a day, so the
    // two benchmarks fill separate periods.
    const QDateTime start = s.bookingStart.addDays(3);
    timedIterations(state, [&](int i) {
        const std::string now = sql(SystemClock().now());
        const std::string staff = s.staff[std::size_t(i % staffCount)].toStdString();
        // All reads and writes of a booking share one transaction, so each iteration pays for a
        // single commit and the number is drawn together with the row that uses it.
        raw.begin();
        RawStatements::run(member, { staff });
        RawStatements::run(servicesOf, { first, second });
        const qint64 counter = RawStatements::value(number, { shop, "2026-P01" });
        const std::string id = newId().toStdString();
        // Padded to six digits: counter 7 gives RDV-2026-P01-000007.
        const std::string reference = QStringLiteral("RDV-2026-P01-%1").arg(counter, 6, 10, QChar(u'0')).toStdString();
        raw.tracked(appointment, { id, now, now, shop, reference, staff, sql(start.addSecs(qint64(i / staffCount) * 1800)), user },
                    device, "beauty_appointment");
        for (const std::string& service : { first, second })
            raw.tracked(item, { newId().toStdString(), now, now, id, service, service, staff }, device,
                        "beauty_appointment_item");
        // ordered_json keeps the keys in the order written here, where the plain json type would
        // sort them.
        const std::string values = nlohmann::ordered_json { { "reference", reference }, { "customer", "Cliente" },
                                                            { "staff", "Employé" }, { "start", now }, { "duration", 30 } }
                                       .dump();
        RawStatements::run(audit, { newId().toStdString(), organization, shop, user, id, values, device, now });
        raw.commit();
    });
}
BENCHMARK(rawBookTwoLines)->Iterations(500)->Unit(benchmark::kMillisecond);

// ---- The checkout of a three-line appointment ----

void checkoutThreeLines(benchmark::State& state)
{
    Salon& s = salon();
    BeautyService service(s.bench.database());
    // Pays in full the three services of each prepared appointment: 2000 + 2500 + 3000.
    const std::vector<PaymentInput> payments { { .paymentMethodId = s.card, .amount = 7500 } };
    timedIterations(state, [&](int i) { benchmark::DoNotOptimize(service.checkout(s.session, s.toCheckOut.at(std::size_t(i)), payments)); });
}
// The fixed count also keeps the library from calling the function several times to find one,
// which would use up the prepared appointments. For the same reason, this benchmark can't be
// repeated within one process.
BENCHMARK(checkoutThreeLines)->Iterations(checkouts)->Unit(benchmark::kMillisecond);

// The rows the checkout reads and writes: the appointment, its lines and products; the number,
// the sale, its three lines, the payment and its link, the invoice and the sale's audit entry;
// the three frozen lines and the closed appointment, each change queued.
void rawCheckoutThreeLines(benchmark::State& state)
{
    Salon& s = salon();
    RawStatements raw(s.bench.path());
    sqlite3_stmt* appointment = raw.prepare("SELECT * FROM beauty_appointments WHERE id = ?");
    // Lines created at the same instant keep their order of entry through the rowid.
    sqlite3_stmt* lines = raw.prepare("SELECT id, product_id, unit_price, commission_bp FROM beauty_appointment_items "
                                      "WHERE appointment_id = ? AND deleted_at IS NULL ORDER BY julianday(created_at), rowid");
    // Written for exactly three products; another number of lines needs another statement.
    sqlite3_stmt* products = raw.prepare("SELECT * FROM products WHERE id IN (?, ?, ?)");
    sqlite3_stmt* number = raw.prepare("INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) "
                                       "VALUES (?, 'sale', ?, 1) ON CONFLICT (establishment_id, document_type, scope) "
                                       "DO UPDATE SET last_number = last_number + 1 RETURNING last_number");
    sqlite3_stmt* sale = raw.prepare(
        "INSERT INTO sales (id, created_at, updated_at, establishment_id, user_id, warehouse_id, invoice_number, sale_date, "
        "currency_code, subtotal, discount_amount, tax_amount, total_amount, paid_amount, balance_due, status, notes) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'XAF', 7500, 0, 640, 7500, 7500, 0, 'paid', ?) RETURNING *");
    // Quantities are in thousandths: 1000 at a unit price of 2500 gives a line total of 2500. The
    // tax of 404 is included in that price, which leaves 2096 before tax. Three such lines make
    // the 7500 of the sale.
    sqlite3_stmt* item = raw.prepare(
        "INSERT INTO sale_items (id, created_at, updated_at, sale_id, product_id, product_name_snapshot, quantity, unit_price, "
        "discount_amount, tax_rate_bp, tax_amount, line_total) VALUES (?, ?, ?, ?, ?, 'Prestation', 1000, 2500, 0, 1925, 404, "
        "2500) RETURNING *");
    sqlite3_stmt* payment = raw.prepare("INSERT INTO payments (id, created_at, updated_at, establishment_id, payment_method_id, "
                                        "amount, currency_code, payment_date, direction) "
                                        "VALUES (?, ?, ?, ?, ?, 7500, 'XAF', ?, 'in') RETURNING *");
    sqlite3_stmt* link = raw.prepare("INSERT INTO sale_payments (id, created_at, updated_at, sale_id, payment_id, amount) "
                                     "VALUES (?, ?, ?, ?, ?, 7500) RETURNING *");
    sqlite3_stmt* invoice = raw.prepare("INSERT INTO invoices (id, created_at, updated_at, sale_id, invoice_number, issue_date, "
                                        "status) VALUES (?, ?, ?, ?, ?, ?, 'paid') RETURNING *");
    sqlite3_stmt* audit = raw.prepare("INSERT INTO audit_logs (id, organization_id, establishment_id, user_id, action, "
                                      "entity_type, entity_id, new_values, device_id, created_at) "
                                      "VALUES (?, ?, ?, ?, 'sale_validated', 'sale', ?, ?, ?, ?)");
    // Stores the commission on the line, so that the report can add up amounts without looking up
    // rates: the base is 2500 less 404 of tax, and 5% of 2096 is 104.8, rounded to 105.
    sqlite3_stmt* freeze = raw.prepare(
        "UPDATE beauty_appointment_items SET version = version + 1, updated_at = ?, sync_status = 'pending', "
        "commission_base = 2096, commission_amount = 105, sale_item_id = ? WHERE id = ? RETURNING *");
    sqlite3_stmt* close = raw.prepare(
        "UPDATE beauty_appointments SET version = version + 1, updated_at = ?, sync_status = 'pending', status = 'done', "
        "sale_id = ? WHERE id = ? RETURNING *");
    const std::string shop = s.session.establishment.id.toStdString();
    const std::string device = s.session.deviceId.toStdString();
    const std::string user = s.session.user.id.toStdString();
    const std::string warehouse = s.bench.warehouseId().toStdString();
    const std::string method = s.card.toStdString();
    timedIterations(state, [&](int i) {
        const std::string now = sql(SystemClock().now());
        const std::string id = s.rawToCheckOut.at(std::size_t(i)).toStdString();
        // Within the transaction, each row is written before those that carry its id: the sale
        // before its lines, payment link and invoice, the sale lines before the appointment lines
        // that point to them, and the closing of the appointment last.
        raw.begin();
        RawStatements::run(appointment, { id });
        RawStatements::bind(lines, { id });
        std::vector<std::string> itemIds;
        std::vector<std::string> productIds;
        // Both vectors grow together, so one index stands for the same line in each.
        while (sqlite3_step(lines) == SQLITE_ROW) {
            itemIds.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(lines, 0)));
            productIds.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(lines, 1)));
        }
        sqlite3_reset(lines);
        RawStatements::run(products, { productIds.at(0), productIds.at(1), productIds.at(2) });
        const qint64 counter = RawStatements::value(number, { shop, "2026-P01" });
        // The same number goes on the sale and on its invoice.
        const std::string invoiceNumber = QStringLiteral("FAC-2026-P01-%1").arg(counter, 6, 10, QChar(u'0')).toStdString();
        const std::string saleId = newId().toStdString();
        raw.tracked(sale, { saleId, now, now, shop, user, warehouse, invoiceNumber, now, "Rendez-vous RDV — Cliente" }, device,
                    "sale");
        std::vector<std::string> saleItems;
        // Follows the order of productIds, so saleItems[n] belongs to itemIds[n]; the loop that
        // freezes the lines relies on this pairing.
        for (const std::string& product : productIds) {
            saleItems.push_back(newId().toStdString());
            raw.tracked(item, { saleItems.back(), now, now, saleId, product }, device, "sale_item");
        }
        const std::string paymentId = newId().toStdString();
        raw.tracked(payment, { paymentId, now, now, shop, method, now }, device, "payment");
        raw.tracked(link, { newId().toStdString(), now, now, saleId, paymentId }, device, "sale_payment");
        raw.tracked(invoice, { newId().toStdString(), now, now, saleId, invoiceNumber, now }, device, "invoice");
        const std::string values =
            nlohmann::ordered_json { { "invoice_number", invoiceNumber }, { "total", 7500 }, { "paid", 7500 }, { "lines", 3 } }
                .dump();
        RawStatements::run(audit, { newId().toStdString(), s.session.organization.id.toStdString(), shop, user, saleId, values,
                                    device, now });
        // The frozen lines and the closed appointment are changes to existing rows, hence "update"
        // as the last argument, which the inserts above leave out.
        for (std::size_t line = 0; line < itemIds.size(); ++line)
            raw.tracked(freeze, { now, saleItems[line], itemIds[line] }, device, "beauty_appointment_item", "update");
        raw.tracked(close, { now, saleId, id }, device, "beauty_appointment", "update");
        raw.commit();
    });
}
BENCHMARK(rawCheckoutThreeLines)->Iterations(checkouts)->Unit(benchmark::kMillisecond);

// ---- The month's commission report ----

void monthReport(benchmark::State& state)
{
    Salon& s = salon();
    BeautyService service(s.bench.database());
    const QDate today = SystemClock().today();
    // The whole previous calendar month, up to but not including the first of this one: on 15
    // March, from 1 February to 1 March. It lies wholly within the year added by addYear, while
    // the checkouts of the other benchmarks lie ahead and can't alter it.
    const QDateTime from(QDate(today.year(), today.month(), 1).addMonths(-1), QTime(0, 0));
    timedIterations(state, [&](int) {
        const std::vector<CommissionLine> lines = service.commissions(s.session, from, from.addMonths(1));
        // One line per member, since each of the ten works every day of the past year.
        if (lines.size() != std::size_t(staffCount))
            state.SkipWithError("the month holds every staff member");
        benchmark::DoNotOptimize(lines);
    });
}
BENCHMARK(monthReport)->Iterations(50)->Unit(benchmark::kMillisecond);

void rawMonthReport(benchmark::State& state)
{
    Salon& s = salon();
    RawStatements raw(s.bench.path());
    // Adds up the amounts stored on the lines. A 30-day month means 8,100 lines reduced to ten
    // rows. The join to the sales is there only to drop appointments whose sale was cancelled or
    // refunded.
    sqlite3_stmt* report = raw.prepare(
        "SELECT i.staff_id AS staff, COUNT(*) AS n, SUM(i.commission_base) AS base, SUM(i.commission_amount) AS c "
        "FROM beauty_appointment_items i JOIN beauty_appointments a ON a.id = i.appointment_id "
        "JOIN sales s ON s.id = a.sale_id WHERE a.establishment_id = ?1 AND a.status = 'done' AND i.deleted_at IS NULL "
        "AND s.status NOT IN ('cancelled', 'refunded') AND a.start_at >= ?2 AND a.start_at < ?3 GROUP BY i.staff_id");
    // The report's rows carry only staff ids, so the members are read once on their own instead of
    // being joined to every line.
    sqlite3_stmt* members = raw.prepare("SELECT * FROM beauty_staff WHERE establishment_id = ?");
    const QDate today = SystemClock().today();
    const QDateTime from(QDate(today.year(), today.month(), 1).addMonths(-1), QTime(0, 0));
    const std::string shop = s.session.establishment.id.toStdString();
    timedIterations(state, [&](int) {
        // run gives the number of rows read, here one per member, so the check is the same as in
        // monthReport.
        if (RawStatements::run(report, { shop, sql(from), sql(from.addMonths(1)) }) != staffCount)
            state.SkipWithError("the month holds every staff member");
        RawStatements::run(members, { shop });
    });
}
BENCHMARK(rawMonthReport)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
