// The reservation dialog opened for real (over the application context, the hotel service and
// its worker-thread reads) on the shared generated database given a hotel's year (200 rooms,
// about 24,000 reservations with their stays, charges and deposits). Each iteration changes the
// stay's dates, as the date picker does, and waits until the free rooms are back and the quote of
// the chosen room is applied and drawn: the counters give the median and the 99th percentile in
// milliseconds. The dates move by one day at each iteration over two months, three nights each.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/hotel_bench_data.h"
#include "bench/support/latency.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/widgets/reservation_dialog.h"

#include "app/app_composition.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "modules/modules.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct HotelApplication {
    BenchDatabase database;
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    HotelBenchData hotel;

    HotelApplication()
    {
        const AppSession session = hotelSession(database.session());
        hotel = seedHotel(database.database(), session);
        context = composeBenchApplication(database, folder.path(), session);
    }
};

HotelApplication& application()
{
    static HotelApplication shared;
    return shared;
}

void reservationDialogDateChange(benchmark::State& state)
{
    HotelApplication& app = application();
    HotelService& service = app.context->service<HotelService>();
    const QString today = service.today();
    ReservationDialog dialog(*app.context, std::nullopt, std::nullopt, std::nullopt);
    dialog.resize(560, 760);
    dialog.show();
    while (dialog.loadingRooms() || (dialog.roomId() && !dialog.quote()))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::size_t rooms = 0;
    timedIterations(state, [&](int iteration) {
        bool answered = false;
        const QMetaObject::Connection done = QObject::connect(&dialog, &ReservationDialog::quoted, [&answered] { answered = true; });
        const QString arrival = HotelDay::add(today, 1 + iteration % 60);
        dialog.applyRange(arrival, HotelDay::add(arrival, 3));
        // Done once the rooms are back and, when one is free, its quote applied.
        while (!answered && (dialog.loadingRooms() || dialog.roomId()))
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        QApplication::processEvents();
        QObject::disconnect(done);
        rooms = dialog.rooms().size();
    });
    state.counters["free_rooms"] = double(rooms);
    state.counters["reservations"] = double(app.hotel.reservations);
}

BENCHMARK(reservationDialogDateChange)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();

} // namespace
