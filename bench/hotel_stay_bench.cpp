// The stay of a guest on the hotel of the shared benchmark database: 14 nights ending today,
// begun in one room, moved on the 5th night (rate kept) and on the 10th (the new room's prices),
// under three seasons of its room type, with the tourist tax, 30 charges and two card deposits.
//
//   hotelFolio         the folio of that stay, read again and again (hotelShowcaseFolio: the
//                      generated year's own in-house stay of the same shape);
//   hotelCheckOut      its check-out into one sale (the deposits as prepayments, the rest paid by
//                      card), a new stay prepared untimed before each one;
//   rawHotelCheckOut   the rows that check-out writes, written raw by statements prepared once:
//                      sale number, sale, its 34 lines, the card payment and its link, the two
//                      prepayment links, the invoice, the two deposits, the 30 charges, the
//                      stay, the reservation, the room, two audit entries and a queued change per
//                      synchronised row; "commit_p50_ms" tells how much of it is the commit.
// Each iteration is timed alone; the counters give the median and the 99th percentile in ms.

#include "bench/support/bench_database.h"
#include "bench/support/hotel_bench_data.h"
#include "bench/support/latency.h"
#include "bench/support/raw_invoiced_sale_writer.h"

#include "features/hotel/data/hotel_service.h"

#include "core/database/database_connection.h"
#include "core/database/date_time_codec.h"
#include "core/utils/ids.h"
#include "support/fixed_clock.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

constexpr int chargeCount = 30;
constexpr qint64 firstDeposit = 100000;
constexpr qint64 secondDeposit = 50000;
const QString stayType = QStringLiteral("Suite bench");

struct StayDesk {
    BenchDatabase bench { { .sales = 200'000 } };
    AppSession session = hotelSession(bench.session());
    HotelBenchData data = seedHotel(bench.database(), session, 200);
    HotelService hotel { bench.database() };
    QString today = HotelDay::fromDate(QDate::currentDate());
    FixedClock clock { QDateTime(QDate::currentDate(), QTime(12, 0)) };
    std::vector<QString> rooms;
    std::vector<QString> products;

    StayDesk()
    {
        for (const char* number : { "B1", "B2", "B3" })
            rooms.push_back(hotel.createRoom(session, 2, std::nullopt, QString::fromLatin1(number), 40000, stayType).id);
        const std::pair<int, int> seasons[] = { { -20, -10 }, { -9, -5 }, { -4, 5 } };
        int price = 45000;
        for (const auto& [start, end] : seasons) {
            hotel.saveSeason(session, std::nullopt, QStringLiteral("Saison bench %1").arg(price), stayType,
                             HotelDay::add(today, start), HotelDay::add(today, end), price);
            price += 5000;
        }
        hotel.setTouristTax(session, 200);
        // The products a first check-out creates, so that every measured one finds them.
        hotel.nightProduct(session, stayType);
        hotel.serviceProduct(session, QStringLiteral("TAXE-SEJOUR"), QStringLiteral("Taxe de séjour"),
                             QStringLiteral("Taxe de séjour (créée par le module Hôtel)"));
        for (int i = 0; i < 10; ++i) {
            ProductsCompanion values = ProductsCompanion::insert(newId(), session.establishment.id,
                                                                 QStringLiteral("Prestation bench %1").arg(i));
            values.salePrice = 1000 + 100 * i;
            values.taxRateBp = 1925;
            values.productType = QStringLiteral("service");
            values.isStockable = false;
            products.push_back(bench.database().products().insertReturning(values).id);
        }
    }

    void at(int daysFromToday) { clock.fixAt(QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(12, 0))); }

    // A guest leaving today after 14 nights, two moves, 30 charges and two deposits; the clock
    // is left on today.
    QString prepare()
    {
        at(-14);
        const QString id = hotel
                               .createReservation(session, { .customerId = data.customerIds.front(),
                                                             .roomId = rooms[0],
                                                             .checkIn = HotelDay::add(today, -14),
                                                             .checkOut = today,
                                                             .adults = 2 })
                               .id;
        hotel.checkIn(session, id);
        hotel.addDeposit(session, id, firstDeposit, data.cardMethodId, QString());
        at(-9);
        hotel.moveRoom(session, id, rooms[1], true, std::nullopt);
        at(-4);
        hotel.moveRoom(session, id, rooms[2], false, std::nullopt);
        hotel.addDeposit(session, id, secondDeposit, data.cardMethodId, QString());
        for (int i = 0; i < chargeCount; ++i)
            hotel.addCharge(session, id, products[std::size_t(i) % products.size()], 1000, 1500);
        at(0);
        // The preparation's commits may have started a checkpoint of the log: the timed part
        // starts once it has ended.
        bench.database().connection().waitForCheckpoint();
        return id;
    }
};

void hotelFolio(benchmark::State& state)
{
    StayDesk desk;
    const QString id = desk.prepare();
    timedIterations(state, [&] {
        const std::optional<StayFolio> folio = desk.hotel.folio(id);
        if (!folio || folio->segments.size() != 3 || folio->charges.size() != std::size_t(chargeCount))
            state.SkipWithError("unexpected folio");
        benchmark::DoNotOptimize(folio);
    });
}
BENCHMARK(hotelFolio)->Iterations(300)->Unit(benchmark::kMillisecond);

// The same read on the generated year's own in-house stay (14 nights planned from ten days ago).
void hotelShowcaseFolio(benchmark::State& state)
{
    StayDesk desk;
    timedIterations(state, [&] {
        const std::optional<StayFolio> folio = desk.hotel.folio(desk.data.showcaseReservationId);
        if (!folio || folio->charges.size() != std::size_t(chargeCount))
            state.SkipWithError("unexpected folio");
        benchmark::DoNotOptimize(folio);
    });
}
BENCHMARK(hotelShowcaseFolio)->Iterations(300)->Unit(benchmark::kMillisecond);

void hotelCheckOut(benchmark::State& state)
{
    StayDesk desk;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = desk.prepare();
        const qint64 rest = desk.hotel.folio(id)->balance();
        state.ResumeTiming();
        CheckoutResult result;
        milliseconds.push_back(millisecondsOf([&] {
            result = desk.hotel.checkOut(desk.session, id, { { .paymentMethodId = desk.data.cardMethodId, .amount = rest } });
        }));
        if (result.sale.balanceDue != 0 || result.items.size() != std::size_t(chargeCount + 4))
            state.SkipWithError("the check-out left a balance");
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(hotelCheckOut)->Iterations(100)->Unit(benchmark::kMillisecond);

// The raw side, on the raw writer's statements.
struct RawCheckOut : RawInvoicedSaleWriter {
    sqlite3_stmt* deposit = nullptr;
    sqlite3_stmt* charge = nullptr;
    sqlite3_stmt* stay = nullptr;
    sqlite3_stmt* reservation = nullptr;
    sqlite3_stmt* room = nullptr;
    sqlite3_stmt* audit = nullptr;

    explicit RawCheckOut(const QString& path)
        : RawInvoicedSaleWriter(path)
    {
        deposit = prepare("UPDATE hotel_deposits SET status = 'applied', sale_id = ?, version = version + 1, "
                          "updated_at = ?, sync_status = 'pending' WHERE id = ? RETURNING *");
        charge = prepare("UPDATE hotel_charges SET sale_id = ?, sale_item_id = ?, version = version + 1, updated_at = ?, "
                         "sync_status = 'pending' WHERE id = ? RETURNING *");
        stay = prepare("UPDATE hotel_stays SET actual_check_out = ?, status = 'checked_out', sale_id = ?, "
                       "version = version + 1, updated_at = ?, sync_status = 'pending' WHERE id = ? RETURNING *");
        reservation = prepare("UPDATE hotel_reservations SET check_out = ?, expected_amount = ?, status = 'checked_out', "
                              "version = version + 1, updated_at = ?, sync_status = 'pending' WHERE id = ? RETURNING *");
        room = prepare("UPDATE hotel_rooms SET status = 'dirty', version = version + 1, updated_at = ?, "
                       "sync_status = 'pending' WHERE id = ? RETURNING *");
        audit = prepare("INSERT INTO audit_logs (id, organization_id, establishment_id, user_id, action, entity_type, "
                        "entity_id, new_values, device_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // What the check-out of one prepared stay bills, read untimed.
    struct Prepared {
        StayFolio folio;
        std::vector<CartLine> lines;
        std::vector<HotelCharge> charges;
    };

    // Returns the milliseconds its commit took.
    double checkOut(const StayDesk& desk, const Prepared& prepared)
    {
        const std::string now = DateTimeCodec::toSql(QDateTime::currentDateTime()).toStdString();
        const std::string device = desk.session.deviceId.toStdString();
        const std::string shop = desk.session.establishment.id.toStdString();
        const std::string user = desk.session.user.id.toStdString();
        const std::string card = desk.data.cardMethodId.toStdString();
        const StayFolio& folio = prepared.folio;
        const qint64 total = folio.total;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bind(number, { shop, "2026-P01" });
        sqlite3_step(number);
        const qint64 counter = sqlite3_column_int64(number, 0);
        sqlite3_reset(number);
        const std::string invoiceNumber = QStringLiteral("FAC-2026-B01-%1").arg(counter, 6, 10, QChar(u'0')).toStdString();
        const std::string saleId = newId().toStdString();
        tracked(sale, { saleId, now, now, shop, user, folio.view.customer.id.toStdString(), invoiceNumber, now, total,
                        qint64(3000), total, total, "Chambre B3 — séjour" },
                device, "sale");
        std::vector<std::string> itemIds;
        for (const CartLine& line : prepared.lines) {
            itemIds.push_back(newId().toStdString());
            const qint64 amount = line.quantity * line.unitPrice / 1000;
            tracked(item, { itemIds.back(), now, now, saleId, line.productId.toStdString(), line.name.toStdString(),
                            line.quantity, line.unitPrice, line.taxRateBp, qint64(100), amount },
                    device, "sale_item");
        }
        const std::string paymentId = newId().toStdString();
        const qint64 rest = total - firstDeposit - secondDeposit;
        tracked(payment, { paymentId, now, now, shop, card, rest, now }, device, "payment");
        tracked(link, { newId().toStdString(), now, now, saleId, paymentId, rest }, device, "sale_payment");
        for (const FolioDeposit& held : folio.deposits)
            tracked(link, { newId().toStdString(), now, now, saleId, held.payment.id.toStdString(), held.deposit.amount },
                    device, "sale_payment");
        tracked(invoice, { newId().toStdString(), now, now, saleId, invoiceNumber, now }, device, "invoice");
        run(audit, { newId().toStdString(), desk.session.organization.id.toStdString(), shop, user, "sale_validated", "sale",
                     saleId, "{\"invoice_number\":\"" + invoiceNumber + "\"}", device, now });
        for (const FolioDeposit& held : folio.deposits)
            tracked(deposit, { saleId, now, held.deposit.id.toStdString() }, device, "hotel_deposit", "update");
        const std::size_t firstCharge = prepared.lines.size() - prepared.charges.size();
        for (std::size_t j = 0; j < prepared.charges.size(); ++j)
            tracked(charge, { saleId, itemIds[firstCharge + j], now, prepared.charges[j].id.toStdString() }, device,
                    "hotel_charge", "update");
        tracked(stay, { now, saleId, now, folio.stay->id.toStdString() }, device, "hotel_stay", "update");
        tracked(reservation, { desk.today.toStdString(), HotelService::sum(folio.segments), now,
                               folio.view.reservation.id.toStdString() },
                device, "hotel_reservation", "update");
        tracked(room, { now, folio.view.room.id.toStdString() }, device, "hotel_room", "update");
        run(audit, { newId().toStdString(), desk.session.organization.id.toStdString(), shop, user, "check_out",
                     "hotel_reservation", folio.view.reservation.id.toStdString(),
                     "{\"sale\":\"" + invoiceNumber + "\",\"nights\":14,\"balance_due\":0}", device, now });
        return millisecondsOf([&] { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); });
    }
};

void rawHotelCheckOut(benchmark::State& state)
{
    StayDesk desk;
    RawCheckOut raw(desk.bench.path());
    std::vector<double> milliseconds;
    std::vector<double> commits;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = desk.prepare();
        RawCheckOut::Prepared prepared { .folio = *desk.hotel.folio(id) };
        prepared.charges = prepared.folio.charges;
        // The lines as the check-out bills them, its products already created by a first one.
        const QString shop = desk.session.establishment.id;
        prepared.lines = desk.hotel.folioLines(
            prepared.folio.view.reservation, prepared.folio.segments, prepared.charges,
            [&](const QString& type) { return desk.hotel.findNightProduct(shop, type); },
            desk.hotel.findProduct(shop, QStringLiteral("TAXE-SEJOUR")), desk.hotel.touristTax(shop));
        state.ResumeTiming();
        milliseconds.push_back(millisecondsOf([&] { commits.push_back(raw.checkOut(desk, prepared)); }));
    }
    reportLatency(state, milliseconds);
    // Of which the commit: the encrypted pages written to the log and synchronised.
    reportLatency(state, commits, "commit_");
    const qint64 closed = desk.bench.database()
                              .connection()
                              .selectValue(QStringLiteral("SELECT count(*) FROM hotel_stays WHERE status = 'checked_out' "
                                                          "AND reservation_id IN (SELECT id FROM hotel_reservations "
                                                          "WHERE room_id = ?)"),
                                           { desk.rooms[2] })
                              .toLongLong();
    if (closed < qint64(milliseconds.size()))
        state.SkipWithError("the raw statements did not close every stay");
}
BENCHMARK(rawHotelCheckOut)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
