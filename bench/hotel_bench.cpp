// The hotel's reads on the shared generated database (50,000 products, 1,000,000 movements,
// 200,000 sales) given a hotel of 200 rooms and a year of reservations with their stays, charges
// and deposits: the rooms free for a week, and a search of the reservations list as the list
// screen asks for it (a watched query and its views), each beside one raw statement returning the
// same rows with every column read. Each iteration is timed alone; the counters give the median
// and the 99th percentile in milliseconds.

#include "bench/support/bench_database.h"
#include "bench/support/hotel_bench_data.h"
#include "bench/support/latency.h"
#include "bench/support/raw_statements.h"

#include "features/hotel/data/hotel_service.h"

#include "core/database/watched_query.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Hotel {
    BenchDatabase bench { { .sales = 200'000 } };
    AppSession session = hotelSession(bench.session());
    HotelBenchData data = seedHotel(bench.database(), session);
};

Hotel& hotel()
{
    static Hotel shared;
    return shared;
}

// A week starting in ten days: most rooms are booked some night of it.
QString weekStart() { return HotelDay::add(HotelDay::fromDate(SystemClock().today()), 10); }
QString weekEnd() { return HotelDay::add(weekStart(), 7); }

// Guests "Hôte 01230" to "Hôte 01239".
const QString guestSearch = QStringLiteral("hôte 0123");

void availableRoomsService(benchmark::State& state)
{
    Hotel& shop = hotel();
    HotelService service(shop.bench.database());
    const QString establishment = shop.session.establishment.id;
    std::size_t found = 0;
    timedIterations(state, [&] { found = service.availableRooms(establishment, weekStart(), weekEnd()).size(); });
    state.counters["rooms"] = double(found);
    state.counters["reservations"] = shop.data.reservations;
}

void availableRoomsRaw(benchmark::State& state)
{
    Hotel& shop = hotel();
    RawStatements raw(shop.bench.path());
    sqlite3_stmt* statement = raw.prepare(
        "SELECT * FROM hotel_rooms r WHERE r.establishment_id = ? AND r.deleted_at IS NULL "
        "AND r.status NOT IN ('inactive', 'maintenance') AND NOT EXISTS (SELECT 1 FROM hotel_reservations x "
        "WHERE x.room_id = r.id AND x.deleted_at IS NULL AND x.status IN ('confirmed', 'checked_in') "
        "AND x.check_in < ? AND x.check_out > ?) ORDER BY r.room_number");
    const std::string establishment = shop.session.establishment.id.toStdString();
    int found = 0;
    timedIterations(state, [&] {
        found = RawStatements::run(statement, { establishment, weekEnd().toStdString(), weekStart().toStdString() });
    });
    state.counters["rooms"] = found;
}

void reservationSearchService(benchmark::State& state)
{
    Hotel& shop = hotel();
    HotelService service(shop.bench.database());
    const QString establishment = shop.session.establishment.id;
    std::size_t found = 0;
    timedIterations(state, [&] {
        std::unique_ptr<WatchedQuery> query(
            service.watchReservations(establishment, std::nullopt, std::nullopt, std::nullopt, guestSearch, nullptr));
        found = HotelService::reservationsOf(*query).size();
    });
    state.counters["reservations"] = double(found);
}

// The re-run of the same watched list after a change, its statement already prepared.
void reservationSearchRefresh(benchmark::State& state)
{
    Hotel& shop = hotel();
    HotelService service(shop.bench.database());
    std::unique_ptr<WatchedQuery> query(service.watchReservations(shop.session.establishment.id, std::nullopt, std::nullopt,
                                                                  std::nullopt, guestSearch, nullptr));
    timedIterations(state, [&] { query->refresh(); });
}

void reservationSearchRaw(benchmark::State& state)
{
    Hotel& shop = hotel();
    AppDatabase& database = shop.bench.database();
    RawStatements raw(shop.bench.path());
    const std::string sql = ("SELECT " + database.hotelReservations().prefixedColumns(QStringLiteral("r")) + ", "
                             + database.hotelRooms().prefixedColumns(QStringLiteral("rm")) + ", "
                             + database.customers().prefixedColumns(QStringLiteral("c"))
                             + " FROM hotel_reservations r NOT INDEXED JOIN hotel_rooms rm ON rm.id = r.room_id "
                               "JOIN customers c ON c.id = r.customer_id WHERE r.establishment_id = ?1 AND r.deleted_at IS NULL "
                               "AND (r.customer_id IN (SELECT id FROM customers WHERE establishment_id = ?1 "
                               "AND (full_name LIKE ?2 OR phone LIKE ?2)) OR r.room_id IN (SELECT id FROM hotel_rooms "
                               "WHERE establishment_id = ?1 AND room_number LIKE ?2) OR r.reservation_number LIKE ?2) "
                               "ORDER BY r.check_in, rm.room_number")
                                .toStdString();
    sqlite3_stmt* statement = raw.prepare(sql.c_str());
    const std::string establishment = shop.session.establishment.id.toStdString();
    const std::string pattern = ("%" + guestSearch + "%").toStdString();
    int found = 0;
    timedIterations(state, [&] { found = RawStatements::run(statement, { establishment, pattern }); });
    state.counters["reservations"] = found;
}

BENCHMARK(availableRoomsService)->Name("HotelAvailableRooms/service")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(availableRoomsRaw)->Name("HotelAvailableRooms/raw")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(reservationSearchService)->Name("HotelReservationSearch/service")->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(reservationSearchRefresh)->Name("HotelReservationSearch/refresh")->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(reservationSearchRaw)->Name("HotelReservationSearch/raw")->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
