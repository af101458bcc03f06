// The staff screen on the shared generated database (200,000 sales over a year) with 50 active
// employees, each linked to the user who made the sales: the payroll tab's month (one draft per
// employee) through the service and as the same raw statements, the attendance day of the 50,
// the payment of a month, and one payslip PDF.

#include "bench/support/bench_database.h"

#include "features/expenses/data/expense_service.h"
#include "features/staff/data/staff_service.h"
#include "features/staff/export/payslip_pdf.h"

#include "core/database/date_time_codec.h"
#include "core/database/date_time_conditions.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QDate>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Times staff work on one shared fixture, pairing some service calls with plain SQLite loops so
// that the cost of the service layer can be read off. The first benchmark that calls shared()
// builds the database and its employees; later benchmarks reuse them and see whatever earlier ones
// stored. The raw benchmarks open their own connection to the same database path and keep their
// prepared statements in RawPayroll. withQuantiles runs a benchmark in ten repetitions and adds
// p50 and p99 across them, so those figures describe repetition averages, not single iterations.
// The payment benchmark moves back through the months with static state, so its order relative to
// the others matters.
constexpr int employeeCount = 50;

// The q-th quantile (0..1) of the repetitions' times, nearest rank.
double quantile(std::vector<double> values, double q)
{
    // The vector is taken by value, so sorting leaves the library's own list of times untouched.
    std::sort(values.begin(), values.end());
    // With 10 repetitions, q = 0.5 gives rank 5 and index 4, the fifth smallest time. q = 0.99
    // gives ceil(9.9) = 10 and index 9, which is the slowest repetition.
    const std::size_t rank = std::size_t(std::ceil(q * double(values.size())));
    // Ranks count from 1 and indexes from 0. Rank 0, which q = 0 gives, is mapped to index 0
    // because subtracting 1 from an unsigned 0 would wrap. The list must hold at least one value.
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// Repetitions with their p50 and p99.
benchmark::internal::Benchmark* withQuantiles(benchmark::internal::Benchmark* benchmark)
{
    // Returns the same pointer it was given, so the call can end a registration chain through
    // Apply.
    return benchmark->Repetitions(10)
        ->ComputeStatistics("p50", [](const std::vector<double>& v) { return quantile(v, 0.5); })
        ->ComputeStatistics("p99", [](const std::vector<double>& v) { return quantile(v, 0.99); });
}

// Owns the database and the keys the benchmarks look rows up by. Members are initialised in
// declaration order, so the database and the period exist before the constructor body inserts rows
// with them.
struct StaffBench {
    std::unique_ptr<BenchDatabase> bench = std::make_unique<BenchDatabase>(BenchDatabaseParameters { .sales = 200'000 });
    std::vector<QString> employees;
    QString period = StaffService::periodKey(SystemClock().now());

    StaffBench()
    {
        AppDatabase& database = bench->database();
        const AppSession& session = bench->session();
        const QString today = CalendarDay::of(SystemClock().today());
        // One transaction around the inserts means a single commit instead of one per row, and a
        // failed insert does not leave half a staff behind.
        database.transaction([&] {
            for (int i = 0; i < employeeCount; ++i) {
                EmployeesCompanion values = EmployeesCompanion::insert(
                    newId(), session.establishment.id, QStringLiteral("Employé %1").arg(i + 1, 2, 10, QLatin1Char('0')));
                // Salaries run from 100000 for the first employee to 149000 for the fiftieth, so
                // the drafts are not identical.
                values.baseSalary = 100000 + i * 1000;
                values.commissionRateBp = 100;
                // The same user is given to the 50 employees, so the commission part of a payroll
                // has sales to add up for each of them.
                values.userId = std::optional<QString>(session.user.id);
                employees.push_back(database.employees().insertReturning(values).id);
                // Twenty marked days of the month and one advance to withhold.
                for (int day = 1; day <= 20; ++day) {
                    const QString key = period + QStringLiteral("-%1").arg(day, 2, 10, QLatin1Char('0'));
                    // Both strings are zero-padded and start with the year, so comparing text
                    // compares dates. Days after today are not marked: on the 6th of a month each
                    // employee gets 6 rows, and from the 20th on the full 20.
                    if (key > today)
                        break;
                    // Days 7 and 14 are absences and the others presences, so an employee has two
                    // absences once the 14th is reached.
                    database.staffAttendance().insertReturning(StaffAttendanceCompanion::insert(
                        newId(), session.establishment.id, employees.back(), key,
                        day % 7 == 0 ? QStringLiteral("absent") : QStringLiteral("present")));
                }
                database.salaryAdvances().insertReturning(SalaryAdvancesCompanion::insert(
                    newId(), session.establishment.id, employees.back(), 5000, SystemClock().now(), session.user.id));
            }
        });
    }
};

// One fixture for the whole run: the copy of the generated database is made once.
StaffBench& shared()
{
    // A function-local static is built on the first call, so listing the benchmarks, or filtering
    // these out, does not pay for the database.
    static StaffBench fixture;
    return fixture;
}

void payrollMonthThroughService(benchmark::State& state)
{
    StaffBench& fixture = shared();
    StaffService service(fixture.bench->database());
    const AppSession& session = fixture.bench->session();
    QStringList ids;
    // The id list is built before the loop, so the timing covers computeMonth and the summing of
    // its drafts.
    for (const QString& id : fixture.employees)
        ids << id;
    for (auto _ : state) {
        qint64 total = 0;
        for (const PayslipDraft& draft : service.computeMonth(session, ids, fixture.period))
            total += draft.netPay();
        // Handing the sum to the library keeps the compiler from dropping work whose result is
        // otherwise unused.
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(payrollMonthThroughService)->Iterations(20)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { withQuantiles(b); });

// The statements compute() runs for one employee, prepared once and stepped raw.
struct RawPayroll {
    // The struct takes ownership of this connection and closes it in its destructor, so the caller
    // must not close it as well.
    sqlite3* db;
    std::vector<sqlite3_stmt*> statements;
    std::vector<std::vector<std::string>> parameters;

    void add(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        // The UTF-8 temporary lives until the end of this full expression, which is long enough
        // since SQLite does not need the text after preparing. The persistent flag tells SQLite
        // that the statement will be kept and reused.
        if (sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        // The position in this vector is the statement's only name: callers use statements[0],
        // statements[1] and so on, in the order of their add() calls.
        statements.push_back(statement);
    }
    ~RawPayroll()
    {
        // Statements go before the connection, because sqlite3_close refuses to close a connection
        // that still has unfinalized ones.
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    // Binds the values as text, steps through the rows and folds every column into one number: the
    // byte length for text, the integer value for the rest, with NULL counting as 0. The sum has
    // no meaning beyond proving that the columns were read.
    qint64 run(sqlite3_stmt* statement, const std::vector<std::string>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(statement, int(i + 1), values[i].data(), int(values[i].size()), SQLITE_TRANSIENT);
        qint64 sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sum += sqlite3_column_type(statement, c) == SQLITE_TEXT ? sqlite3_column_bytes(statement, c)
                                                                         : sqlite3_column_int64(statement, c);
        // A statement must be reset before it can be bound again, and the next iteration binds the
        // same one.
        sqlite3_reset(statement);
        return sum;
    }
};

void payrollMonthRaw(benchmark::State& state)
{
    StaffBench& fixture = shared();
    const AppSession session = fixture.bench->session();
    const QString path = fixture.bench->path();
    RawPayroll raw { .db = openRawConnection(path) };
    const QDateTime from = CalendarDay::parse(fixture.period + QStringLiteral("-01"));
    // The month is a condition from its first day to the first day of the next month, as SQL text
    // with its own parameters. For period 2026-06 the two bounds are 1 June and 1 July.
    const SqlCondition month = dateTimeWithin(QStringLiteral("sale_date"), from, from.addMonths(1));
    // Builds a JSON array of strings, for example ["a","b"], without escaping, so it suits ids
    // that hold no quote or backslash.
    const auto list = [](const QStringList& values) {
        QStringList quoted;
        for (const QString& value : values)
            quoted << QLatin1Char('"') + value + QLatin1Char('"');
        return (QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']')).toStdString();
    };
    QStringList employeeIds;
    for (const QString& id : fixture.employees)
        employeeIds << id;
    // json_each turns one bound JSON array into rows, so the SQL text and its prepared plan stay
    // the same however many employees are asked for.
    raw.add(QStringLiteral("SELECT * FROM employees WHERE establishment_id = ? AND deleted_at IS NULL "
                           "AND id IN (SELECT value FROM json_each(?))"));
    raw.add(QStringLiteral("SELECT * FROM payslips WHERE period = ? AND deleted_at IS NULL "
                           "AND employee_id IN (SELECT value FROM json_each(?))"));
    // Absence is summed in tenths of a day to stay in integers: an absent day counts 10 and a half
    // day 5, so two absences give 20.
    raw.add(QStringLiteral("SELECT employee_id, SUM(CASE status WHEN 'absent' THEN 10 WHEN 'half' THEN 5 ELSE 0 END) "
                           "AS tenths FROM staff_attendance WHERE day LIKE ? AND deleted_at IS NULL "
                           "AND employee_id IN (SELECT value FROM json_each(?)) GROUP BY employee_id"));
    // The month condition is appended after the shop and the user list, so its parameters must
    // also be bound after those two.
    raw.add(QStringLiteral("SELECT user_id, SUM(total_amount) AS total FROM sales WHERE establishment_id = ? "
                           "AND user_id IN (SELECT value FROM json_each(?)) "
                           "AND status NOT IN ('cancelled', 'refunded', 'draft') AND deleted_at IS NULL AND ")
            + month.sql + QStringLiteral(" GROUP BY user_id"));
    // Selects advances not yet tied to a payslip, plus those tied to the listed payslips. The
    // benchmark passes an empty array for the second list, so that branch matches nothing.
    raw.add(QStringLiteral("SELECT * FROM salary_advances WHERE (payslip_id IS NULL AND deleted_at IS NULL "
                           "AND employee_id IN (SELECT value FROM json_each(?))) OR payslip_id IN (SELECT value FROM json_each(?)) "
                           "ORDER BY advance_date, rowid"));
    const std::string shop = session.establishment.id.toStdString();
    const std::string period = fixture.period.toStdString();
    const std::string ids = list(employeeIds);
    // Every employee is linked to the one user who made the sales.
    std::vector<std::string> salesParameters { shop, list(QStringList(employeeIds.size(), session.user.id)) };
    // The user list above repeats one id 50 times, but IN ignores duplicates, so the query still
    // yields one total for that user. Date bounds are turned into their stored text form before
    // they are bound.
    for (const QVariant& value : month.params)
        salesParameters.push_back(
            (value.metaType().id() == QMetaType::QDateTime ? DateTimeCodec::toSql(value.toDateTime()) : value.toString()).toStdString());
    for (auto _ : state) {
        qint64 total = 0;
        // One transaction lets the five reads share a snapshot and a single read lock, instead of
        // each statement taking and releasing its own.
        sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
        total += raw.run(raw.statements[0], { shop, ids });
        total += raw.run(raw.statements[1], { period, ids });
        total += raw.run(raw.statements[2], { period + "-%", ids });
        total += raw.run(raw.statements[3], salesParameters);
        total += raw.run(raw.statements[4], { ids, "[]" });
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(payrollMonthRaw)->Iterations(20)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { withQuantiles(b); });

void attendanceDayThroughService(benchmark::State& state)
{
    StaffBench& fixture = shared();
    StaffService service(fixture.bench->database());
    const QString shop = fixture.bench->session().establishment.id;
    // The first of the month is never later than today, so the fixture has marked it for each
    // employee whatever the date of the run.
    const QString day = fixture.period + QStringLiteral("-01");
    for (auto _ : state) {
        // The pointer dies at the end of each iteration, so creating and destroying the watched
        // query is part of this time.
        std::unique_ptr<WatchedQuery> query(service.watchDay(shop, day, nullptr));
        benchmark::DoNotOptimize(StaffService::attendanceOf(*query).size());
    }
}
BENCHMARK(attendanceDayThroughService)->Iterations(200)->Unit(benchmark::kMicrosecond)->Apply([](auto* b) { withQuantiles(b); });

// What the tab does on each change of the day's rows: the watched query run again and read.
void attendanceDayRefresh(benchmark::State& state)
{
    StaffBench& fixture = shared();
    StaffService service(fixture.bench->database());
    std::unique_ptr<WatchedQuery> query(
        service.watchDay(fixture.bench->session().establishment.id, fixture.period + QStringLiteral("-01"), nullptr));
    for (auto _ : state) {
        // The query was created before the loop, so this measures a rerun and a read, without the
        // set-up that attendanceDayThroughService includes.
        query->refresh();
        benchmark::DoNotOptimize(StaffService::attendanceOf(*query).size());
    }
}
BENCHMARK(attendanceDayRefresh)->Iterations(200)->Unit(benchmark::kMicrosecond)->Apply([](auto* b) { withQuantiles(b); });

void attendanceDayRaw(benchmark::State& state)
{
    StaffBench& fixture = shared();
    const std::string shop = fixture.bench->session().establishment.id.toStdString();
    const std::string day = (fixture.period + QStringLiteral("-01")).toStdString();
    const QString path = fixture.bench->path();
    // Reuses RawPayroll with a single statement, as the floor for the two attendance benchmarks
    // above.
    RawPayroll raw { .db = openRawConnection(path) };
    raw.add(QStringLiteral("SELECT * FROM staff_attendance WHERE establishment_id = ? AND day = ? AND deleted_at IS NULL"));
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.run(raw.statements[0], { shop, day }));
}
BENCHMARK(attendanceDayRaw)->Iterations(200)->Unit(benchmark::kMicrosecond)->Apply([](auto* b) { withQuantiles(b); });

void payMonthThroughService(benchmark::State& state)
{
    StaffBench& fixture = shared();
    AppDatabase& database = fixture.bench->database();
    StaffService service(database);
    const AppSession& session = fixture.bench->session();
    // The shared fixture keeps its card method from one repetition to the next.
    std::optional<PaymentMethod> card =
        database.paymentMethods().selectOne(QStringLiteral("establishment_id = ? AND code = 'card'"), { session.establishment.id });
    // The function is entered again for each repetition, so the method is looked up first and
    // inserted only if missing.
    if (!card) {
        PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), session.establishment.id,
                                                                        QStringLiteral("Carte"), QStringLiteral("card"));
        values.affectsCash = false;
        card = database.paymentMethods().insertReturning(values);
    }
    const QString method = card->id;
    // One month of each employee per iteration, going back from this one.
    static QDate month = SystemClock().today();
    // Month and position are static so that a repetition continues where the last one stopped,
    // instead of paying the same months again. Ten repetitions of 200 payments make 2,000, which
    // is 40 months of 50 employees.
    static std::size_t next = 0;
    for (auto _ : state) {
        // The draft is computed with the clock stopped, so the measured time is that of pay()
        // alone.
        state.PauseTiming();
        if (next == fixture.employees.size()) {
            next = 0;
            // addMonths shortens the day where needed (31 March becomes the last day of February),
            // which is harmless because only year and month are used.
            month = month.addMonths(-1);
        }
        const PayslipDraft draft = service.compute(session, fixture.employees[next++], month.toString(QStringLiteral("yyyy-MM")));
        state.ResumeTiming();
        benchmark::DoNotOptimize(service.pay(session, draft, method).netPay);
    }
}
BENCHMARK(payMonthThroughService)->Iterations(200)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { withQuantiles(b); });

void payslipPdfBuild(benchmark::State& state)
{
    StaffBench& fixture = shared();
    StaffService service(fixture.bench->database());
    const AppSession& session = fixture.bench->session();
    const PayslipDraft draft = service.compute(session, fixture.employees.front(), fixture.period, 5000);
    for (auto _ : state) {
        // The assets are loaded inside the loop, so their cost counts in each PDF, while the draft
        // is computed once before it.
        const PdfFonts assets = loadPdfAssets(fixture.bench->database(), session.organization.name);
        benchmark::DoNotOptimize(payslipPdf(draft, assets, session.currency(), session.establishment.name,
                                            session.organization.name).size());
    }
}
BENCHMARK(payslipPdfBuild)->Iterations(50)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { withQuantiles(b); });

} // namespace
