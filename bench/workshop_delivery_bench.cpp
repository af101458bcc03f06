// The delivery of a completed work order of 10 lines (5 issued parts, 5 labour lines) with two
// held deposits into one sale, on the garage of the board benchmark (20,000 orders on the
// shared generated database), beside the rows the delivery writes, written raw by statements
// prepared once: sale number, sale, lines, the card payment for the rest and its link, the two
// prepayment links, the invoice, the two deposits, the ten lines' sale items, the order, two
// audit entries and a queued change per synchronised row. Orders are prepared untimed; each
// delivery is timed alone; the counters give the median and the 99th percentile in milliseconds.

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"
#include "bench/support/raw_invoiced_sale_writer.h"
#include "bench/support/workshop_bench_data.h"

#include "features/workshop/data/workshop_service.h"

#include "core/database/database_connection.h"
#include "core/database/date_time_codec.h"
#include "core/utils/ids.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int lineCount = 10;
// Both sides take these 35000 off the order total to find the rest paid by card, so the ten lines
// must come to at least that much or the rest turns negative.
constexpr qint64 firstDeposit = 20000;
constexpr qint64 secondDeposit = 15000;

// Members are built in declaration order and each reads those above it: the session comes from the
// database, the seed needs both. Moving one up would read a member not yet built.
struct Garage {
    BenchDatabase bench { { .sales = 200'000 } };
    AppSession session = workshopSession(bench.session());
    WorkshopBenchData data = seedWorkshop(bench.database(), session, bench.warehouseId(), 20'000);
    WorkshopService service { bench.database() };

    // A completed order of ten lines with its two deposits held.
    WorkOrder prepare()
    {
        // The raw benchmark's closing count selects orders by this description, so the two texts
        // must change together.
        const WorkOrder order = service.createOrder(
            session, { .customerId = data.customerIds.front(), .description = QStringLiteral("Révision complète") });
        for (int i = 0; i < lineCount; ++i)
            service.addItem(session, order.id, i % 2 == 0 ? data.partId : data.labourId, 1000, std::nullopt);
        service.start(session, order.id);
        service.complete(session, order.id);
        // The deposit of 20000 goes in before the one of 15000: the raw side reads them back by
        // rowid and pairs them by position with its amounts.
        service.addDeposit(session, order.id, firstDeposit, data.cardMethodId, QString());
        service.addDeposit(session, order.id, secondDeposit, data.cardMethodId, QString());
        // The preparation's commits may have started a checkpoint of the log: the timed part
        // starts once it has ended, on either side.
        bench.database().connection().waitForCheckpoint();
        // Read again because `order` is the row as createOrder gave it, before the lines were
        // added; both benchmarks work out the rest from the total returned here.
        return *bench.database().workOrders().findById(order.id);
    }
};

// The garage is seeded once, before the loop; each iteration then adds an order of its own and
// delivers it.
void deliverTenLinesWithTwoDeposits(benchmark::State& state)
{
    Garage garage;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        const WorkOrder order = garage.prepare();
        // An order totalling 100000 would leave 100000 - 20000 - 15000 = 65000 for the card.
        const qint64 rest = order.totalAmount - firstDeposit - secondDeposit;
        state.ResumeTiming();
        // The clock is read right beside the call, so the cost of pausing and resuming stays out
        // of the sample, and every delivery keeps its own figure for the percentiles.
        const auto start = std::chrono::steady_clock::now();
        const CheckoutResult result = garage.service.deliver(
            garage.session, order.id, { { .paymentMethodId = garage.data.cardMethodId, .amount = rest } });
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // The card pays 35000 less than the total, so a zero balance shows that the service
        // counted both held deposits.
        if (result.sale.balanceDue != 0)
            state.SkipWithError("the delivery left a balance");
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(deliverTenLinesWithTwoDeposits)->Iterations(200)->Unit(benchmark::kMillisecond);

// The raw side, on the raw writer's statements.
struct RawDelivery : RawInvoicedSaleWriter {
    // Filled once by the constructor and reused by every delivery; the other statements deliver
    // uses, such as number, sale and item, come with the raw writer.
    sqlite3_stmt* deposit = nullptr;
    sqlite3_stmt* line = nullptr;
    sqlite3_stmt* order = nullptr;
    sqlite3_stmt* audit = nullptr;

    explicit RawDelivery(const QString& path)
        : RawInvoicedSaleWriter(path)
    {
        // Values are bound by position, here sale id, time, deposit id; the list given in deliver
        // must keep that order.
        deposit = prepare("UPDATE work_order_deposits SET status = 'applied', sale_id = ?, version = version + 1, "
                          "updated_at = ?, sync_status = 'pending' WHERE id = ? RETURNING *");
        line = prepare("UPDATE work_order_items SET sale_item_id = ?, version = version + 1, updated_at = ?, "
                       "sync_status = 'pending' WHERE id = ? RETURNING *");
        // The time is bound twice, first as delivered_at and again as updated_at, with the total
        // and the sale id between them.
        order = prepare("UPDATE work_orders SET status = 'delivered', delivered_at = ?, total_amount = ?, sale_id = ?, "
                        "version = version + 1, updated_at = ?, sync_status = 'pending' WHERE id = ? RETURNING *");
        // Unlike the three updates, this insert returns no row, and deliver passes it to run
        // instead of tracked.
        audit = prepare("INSERT INTO audit_logs (id, organization_id, establishment_id, user_id, action, entity_type, "
                        "entity_id, new_values, device_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // What a delivery needs to know of its order, read before the clock starts so that deliver
    // does not have to query for it.
    struct Prepared {
        std::string orderId;
        std::vector<WorkOrderItem> lines;
        std::vector<std::pair<std::string, std::string>> deposits;  // deposit id, payment id
        qint64 total = 0;
    };

    // Writes one delivery as a single transaction. New rows come first, since their ids are needed
    // later: the sale's id goes into items, links, invoice and deposits, and each item's id into
    // its work order line.
    void deliver(const Garage& garage, const Prepared& prepared)
    {
        const std::string now = DateTimeCodec::toSql(QDateTime::currentDateTime()).toStdString();
        const std::string device = garage.session.deviceId.toStdString();
        const std::string shop = garage.session.establishment.id.toStdString();
        const std::string user = garage.session.user.id.toStdString();
        const std::string card = garage.data.cardMethodId.toStdString();
        // Takes the write lock at once, before the counter is read, so no other connection can
        // write between the number and the rows that use it.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bind(number, { shop, "2026-P01" });
        sqlite3_step(number);
        // The column has to be read before the reset, which ends the row it belongs to.
        const qint64 counter = sqlite3_column_int64(number, 0);
        sqlite3_reset(number);
        // Pads the counter with zeros to six digits: 42 gives FAC-2026-B01-000042. A longer
        // counter is not cut.
        const std::string invoiceNumber = QStringLiteral("FAC-2026-B01-%1").arg(counter, 6, 10, QChar(u'0')).toStdString();
        const std::string saleId = newId().toStdString();
        tracked(sale, { saleId, now, now, shop, user, garage.data.customerIds.front().toStdString(), invoiceNumber, now,
                        prepared.total, qint64(3000), prepared.total, prepared.total, "Ordre de travail" },
                device, "sale");
        // Filled in the order of prepared.lines, so itemIds[i] is the sale item made from line i
        // when the lines are updated further down.
        std::vector<std::string> itemIds;
        for (const WorkOrderItem& workLine : prepared.lines) {
            itemIds.push_back(newId().toStdString());
            tracked(item, { itemIds.back(), now, now, saleId, workLine.productId.toStdString(), workLine.description.toStdString(),
                            workLine.quantity, workLine.unitPrice, workLine.taxRateBp, qint64(300), workLine.unitPrice },
                    device, "sale_item");
        }
        const std::string paymentId = newId().toStdString();
        const qint64 rest = prepared.total - firstDeposit - secondDeposit;
        tracked(payment, { paymentId, now, now, shop, card, rest, now }, device, "payment");
        tracked(link, { newId().toStdString(), now, now, saleId, paymentId, rest }, device, "sale_payment");
        // Matched to the deposits by index, so there may be no more than two of them and they must
        // come in the order prepare added them. With the rest linked above, the three links add up
        // to the total.
        const qint64 amounts[] = { firstDeposit, secondDeposit };
        for (std::size_t i = 0; i < prepared.deposits.size(); ++i)
            tracked(link, { newId().toStdString(), now, now, saleId, prepared.deposits[i].second, amounts[i] }, device,
                    "sale_payment");
        tracked(invoice, { newId().toStdString(), now, now, saleId, invoiceNumber, now }, device, "invoice");
        // The JSON is joined by hand without escaping, which holds because the invoice number has
        // only letters, digits and hyphens.
        run(audit, { newId().toStdString(), garage.session.organization.id.toStdString(), shop, user, "sale_validated", "sale",
                     saleId, "{\"invoice_number\":\"" + invoiceNumber + "\"}", device, now });
        // From here on the tracked rows existed before the delivery, hence "update" as the last
        // argument.
        for (const auto& [depositId, paid] : prepared.deposits)
            tracked(deposit, { saleId, now, depositId }, device, "work_order_deposit", "update");
        for (std::size_t i = 0; i < prepared.lines.size(); ++i)
            tracked(line, { itemIds[i], now, prepared.lines[i].id.toStdString() }, device, "work_order_item", "update");
        tracked(order, { now, prepared.total, saleId, now, prepared.orderId }, device, "work_order", "update");
        // The balance is written as a fixed 0: the rest is computed as the total less both
        // deposits, so nothing stays due.
        run(audit, { newId().toStdString(), garage.session.organization.id.toStdString(), shop, user, "deliver", "work_order",
                     prepared.orderId, "{\"sale\":\"" + invoiceNumber + "\",\"balance_due\":0}", device, now });
        // Inside the timed call, so each sample includes the cost of the commit.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

void rawDeliverTenLinesWithTwoDeposits(benchmark::State& state)
{
    Garage garage;
    // A second connection to the garage's database file, opened once the seed is done. Declared
    // after the garage, it is destroyed first.
    RawDelivery raw(garage.bench.path());
    AppDatabase& database = garage.bench.database();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        const WorkOrder order = garage.prepare();
        RawDelivery::Prepared prepared { .orderId = order.id.toStdString(), .total = order.totalAmount };
        // Sorting by rowid gives the lines, and the deposits below, in the order they were added;
        // the deposits' amounts depend on it.
        prepared.lines = database.workOrderItems().select(QStringLiteral("work_order_id = ?"), { order.id }, QStringLiteral("rowid"));
        for (const WorkOrderDeposit& held :
             database.workOrderDeposits().select(QStringLiteral("work_order_id = ?"), { order.id }, QStringLiteral("rowid")))
            prepared.deposits.emplace_back(held.id.toStdString(), held.paymentId.toStdString());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        raw.deliver(garage, prepared);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportLatency(state, milliseconds);
    // Counted through the application's connection, which sees only what the raw one has
    // committed. The description leaves out other delivered orders, so 200 iterations must give
    // exactly 200.
    const qint64 delivered = database.connection()
                                 .selectValue(QStringLiteral("SELECT count(*) FROM work_orders WHERE status = 'delivered' "
                                                             "AND description = 'Révision complète'"))
                                 .toLongLong();
    if (delivered != qint64(milliseconds.size()))
        state.SkipWithError("the raw statements did not deliver every order");
}
BENCHMARK(rawDeliverTenLinesWithTwoDeposits)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
