// The hotel's front-desk screens opened for real (their pages, the hotel service and its watched
// queries over the application context) on the shared generated database (50,000 products,
// 1,000,000 movements) given the benchmarks' hotel year (hotel_bench_data.h: 200 rooms on ten
// floors, about 25,000 reservations with their stays, charges and deposits). Each iteration is
// timed alone; the counters give the median and the 99th percentile in milliseconds.
//   - the planning: the page built, shown and its grid painted;
//   - the reception: from a committed housekeeping change to the repaint of the room cards;
//   - the reservations list: the chip "Toutes" chosen until the table's rows (its first page) are
//     painted.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/hotel_bench_data.h"
#include "bench/support/latency.h"

#include "features/hotel/domain/hotel_models.h"
#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/pages/planning_page.h"
#include "features/hotel/presentation/pages/reception_page.h"
#include "features/hotel/presentation/pages/reservations_page.h"
#include "features/hotel/presentation/widgets/planning_grid.h"
#include "features/hotel/presentation/widgets/room_card.h"

#include "app/app_composition.h"
#include "core/database/watched_query.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "modules/modules.h"
#include "shared/widgets/list_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int roomCount = 200;

struct Hotel {
    BenchDatabase database;
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    int reservations = 0;

    Hotel()
    {
        const AppSession session = hotelSession(database.session());
        reservations = seedHotel(database.database(), session, roomCount).reservations;
        context = composeBenchApplication(database, folder.path(), session);
    }
};

Hotel& hotel()
{
    static Hotel shared;
    return shared;
}

// The instant (on `clock`) of the last paint of a widget that `matches`, anywhere in the program.
template <typename Matches>
class PaintClock final : public QObject
{
public:
    PaintClock(const QElapsedTimer& clock, Matches matches)
        : m_clock(clock)
        , m_matches(std::move(matches))
    {
        qApp->installEventFilter(this);
    }
    ~PaintClock() override { qApp->removeEventFilter(this); }

    qint64 lastPaint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_matches(watched))
            lastPaint = m_clock.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
    Matches m_matches;
};

void waitFor(const std::function<bool()>& condition)
{
    while (!condition())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void planningBuiltAndPainted(benchmark::State& state)
{
    Hotel& shared = hotel();
    std::vector<double> milliseconds;
    std::size_t bars = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        PaintClock paints(clock, [](QObject* watched) { return qobject_cast<PlanningGrid*>(watched) != nullptr; });
        auto page = std::make_unique<PlanningPage>(*shared.context);
        page->resize(1366, 800);
        page->show();
        waitFor([&] { return paints.lastPaint >= 0; });
        milliseconds.push_back(double(paints.lastPaint) / 1e6);
        bars = 0;
        for (const RoomRow& row : page->grid()->rows())
            bars += row.stays().size();
        state.PauseTiming();
        page.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rooms"] = roomCount;
    state.counters["bars"] = double(bars);
    reportLatency(state, milliseconds);
}

void receptionChangeToRepaint(benchmark::State& state)
{
    Hotel& shared = hotel();
    HotelService& service = shared.context->service<HotelService>();
    const AppSession session = shared.context->requireSession();
    auto page = std::make_unique<ReceptionPage>(*shared.context);
    page->resize(1366, 800);
    page->show();
    waitFor([&] { return !page->cards().isEmpty(); });
    QApplication::processEvents();
    // A free clean room on screen: its card shows "À nettoyer" once it is dirty, and not once
    // clean again (a card scrolled out of view is not painted).
    QString roomId;
    for (const RoomCard* card : page->cards())
        if (roomId.isEmpty() && card->content().occupancy == RoomOccupancy::free && !card->content().dirtyChip
            && card->content().chip.label == QLatin1String("Libre") && !card->visibleRegion().isEmpty())
            roomId = card->roomId();
    if (roomId.isEmpty()) {
        state.SkipWithError("no free clean room on screen");
        return;
    }
    const auto shown = [&page, &roomId]() -> const RoomCard* {
        for (const RoomCard* card : page->cards())
            if (card->roomId() == roomId)
                return card;
        return nullptr;
    };
    std::vector<double> milliseconds;
    int iteration = 0;
    for (auto _ : state) {
        const bool dirty = iteration++ % 2 == 0;
        service.setRoomStatus(session, roomId, dirty ? QStringLiteral("dirty") : QStringLiteral("clean"));
        QElapsedTimer clock;
        clock.start();
        PaintClock paints(clock, [](QObject* watched) { return qobject_cast<RoomCard*>(watched) != nullptr; });
        // The new card first, then a paint after it.
        qint64 redrawn = -1;
        waitFor([&] {
            const RoomCard* card = shown();
            if (redrawn < 0 && card && card->content().dirtyChip.has_value() == dirty)
                redrawn = clock.nsecsElapsed();
            return redrawn >= 0 && paints.lastPaint > redrawn;
        });
        milliseconds.push_back(double(paints.lastPaint) / 1e6);
    }
    state.counters["reservations"] = shared.reservations;
    reportLatency(state, milliseconds);
}

void reservationsListAll(benchmark::State& state)
{
    Hotel& shared = hotel();
    auto page = std::make_unique<ReservationsPage>(*shared.context);
    page->resize(1366, 800);
    page->show();
    std::vector<double> milliseconds;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page->chooseFilter(QStringLiteral("active"));
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QWidget* viewport = page->table()->viewport();
        PaintClock paints(clock, [viewport](QObject* watched) { return watched == viewport; });
        page->chooseFilter(QStringLiteral("all"));
        waitFor([&] { return paints.lastPaint >= 0; });
        milliseconds.push_back(double(paints.lastPaint) / 1e6);
        rows = page->rows().size();
    }
    state.counters["rows"] = double(rows);
    reportLatency(state, milliseconds);
}

// What the screens above read of the service, apart from their widgets.
void serviceReads(benchmark::State& state, int which)
{
    Hotel& shared = hotel();
    HotelService& service = shared.context->service<HotelService>();
    const QString establishment = shared.context->requireSession().establishment.id;
    timedIterations(state, [&] {
        if (which == 0) {
            benchmark::DoNotOptimize(service.boardOf(establishment).size());
        } else if (which == 1) {
            std::unique_ptr<WatchedQuery> movements(service.watchTodayMovements(establishment, nullptr));
            benchmark::DoNotOptimize(service.todayMovementsOf(*movements).size());
        } else if (which == 4) {
            // The first page of "Toutes", as the list reads it (one row more than shown).
            std::unique_ptr<WatchedQuery> page(service.watchReservations(establishment, std::nullopt, std::nullopt,
                                                                         std::nullopt, QString(), nullptr,
                                                                         ReservationsPage::pageRows + 1));
            benchmark::DoNotOptimize(HotelService::reservationsOf(*page).size());
        } else {
            std::unique_ptr<WatchedQuery> all(
                service.watchReservations(establishment, std::nullopt, std::nullopt, std::nullopt, QString(), nullptr));
            if (which == 2)
                benchmark::DoNotOptimize(HotelService::reservationsOf(*all).size());
        }
    });
}

BENCHMARK_CAPTURE(serviceReads, board, 0)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(serviceReads, todayMovements, 1)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(serviceReads, allReservations, 2)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(serviceReads, allReservationsQueryOnly, 3)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(serviceReads, allReservationsFirstPage, 4)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(planningBuiltAndPainted)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(receptionChangeToRepaint)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(reservationsListAll)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
