// The hotel's front-desk screens opened for real (their pages, the hotel service and its watched
// queries over the application context) on the shared generated database (50,000 products,
// 1,000,000 movements) given a hotel of 200 rooms on ten floors and a year of reservations
// (about 25,000: half a year behind today, half ahead, back to back with gaps, the past ones
// left or cancelled, those running today in house with their stays). Each iteration is timed
// alone; the counters give the median and the 99th percentile in milliseconds.
//   - the planning: the page built, shown and its grid painted;
//   - the reception: from a committed housekeeping change to the repaint of the room cards;
//   - the reservations list: the chip "Toutes" chosen until the table's rows are painted.

#include "bench/support/bench_database.h"
#include "bench/support/latency.h"

#include "features/hotel/domain/hotel_models.h"
#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/pages/planning_page.h"
#include "features/hotel/presentation/pages/reception_page.h"
#include "features/hotel/presentation/pages/reservations_page.h"
#include "features/hotel/presentation/widgets/planning_grid.h"
#include "features/hotel/presentation/widgets/room_card.h"

#include "app/app_composition.h"
#include "core/database/date_time_codec.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "modules/modules.h"
#include "shared/widgets/list_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int roomCount = 200;
constexpr int customerCount = 2'000;

// Adds the hotel to the shop of `session`; the reservations' count.
int seedHotel(AppDatabase& database, const AppSession& session)
{
    const QString shop = session.establishment.id;
    const QString today = HotelDay::fromDate(SystemClock().now().toLocalTime().date());
    std::mt19937 random(20260619);
    int reservations = 0;
    database.transaction([&] {
        std::vector<QString> customers;
        for (int i = 0; i < customerCount; ++i) {
            customers.push_back(newId());
            database.customStatement(QStringLiteral("INSERT INTO customers (id, establishment_id, full_name, phone) VALUES (?, ?, ?, ?)"),
                                     { customers.back(), shop, QStringLiteral("Client %1").arg(i, 5, 10, QLatin1Char('0')),
                                       QStringLiteral("699%1").arg(i, 6, 10, QLatin1Char('0')) });
        }
        for (int r = 0; r < roomCount; ++r) {
            const QString roomId = newId();
            const int floor = r / 20 + 1;
            const QString type = r % 5 == 0 ? QStringLiteral("Suite") : QStringLiteral("Double");
            const qint64 price = type == QLatin1String("Suite") ? 45000 : 20000;
            database.customStatement(QStringLiteral("INSERT INTO hotel_rooms (id, establishment_id, room_number, room_type, capacity, "
                                                    "price_per_night, floor, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                     { roomId, shop, QString::number(floor * 100 + r % 20 + 1), type, type == QLatin1String("Suite") ? 4 : 2,
                                       price, QString::number(floor),
                                       r % 17 == 0 ? QStringLiteral("dirty") : (r % 50 == 7 ? QStringLiteral("maintenance") : QStringLiteral("clean")) });
            QString day = HotelDay::add(today, -182 - int(random() % 3));
            while (day < HotelDay::add(today, 182)) {
                const int nights = 1 + int(random() % 4);
                const QString departure = HotelDay::add(day, nights);
                const QString id = newId();
                QString status = QStringLiteral("confirmed");
                if (departure <= today)
                    status = random() % 20 == 0 ? QStringLiteral("cancelled") : QStringLiteral("checked_out");
                else if (day <= today)
                    status = QStringLiteral("checked_in");
                database.customStatement(
                    QStringLiteral("INSERT INTO hotel_reservations (id, establishment_id, reservation_number, customer_id, room_id, "
                                   "check_in, check_out, nightly_rate, rate_plan, expected_amount, status, user_id) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'standard', ?, ?, ?)"),
                    { id, shop, QStringLiteral("RES-%1").arg(++reservations, 6, 10, QLatin1Char('0')),
                      customers[std::size_t(random() % customerCount)], roomId, day, departure, price, price * nights, status,
                      session.user.id });
                if (status == QLatin1String("checked_in") || status == QLatin1String("checked_out"))
                    database.customStatement(
                        QStringLiteral("INSERT INTO hotel_stays (id, establishment_id, reservation_id, actual_check_in, "
                                       "actual_check_out, status, user_id) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        { newId(), shop, id, DateTimeCodec::toSql(QDateTime(HotelDay::toDate(day), QTime(14, 0))),
                          status == QLatin1String("checked_out")
                              ? QVariant(DateTimeCodec::toSql(QDateTime(HotelDay::toDate(departure), QTime(11, 0))))
                              : QVariant(),
                          status == QLatin1String("checked_out") ? QStringLiteral("checked_out") : QStringLiteral("in_house"),
                          session.user.id });
                day = HotelDay::add(departure, int(random() % 3));
            }
        }
    });
    return reservations;
}

struct Hotel {
    BenchDatabase database;
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    int reservations = 0;

    Hotel()
    {
        const AppDirectories directories(folder.path());
        directories.ensureCreated();
        AppSession session = database.session();
        for (const char* code : { "hotel.view", "hotel.create", "hotel.update", "hotel.validate", "hotel.cancel", "settings.update" })
            session.permissions.insert(QString::fromLatin1(code));
        reservations = seedHotel(database.database(), session);
        context = composeApplication(database.releaseDatabase(), directories, std::nullopt, buildModuleRegistry(), true);
        context->sessionNotifier().setSession(session);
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
    // A free clean room: its card shows "À nettoyer" once it is dirty, and not once clean again.
    QString roomId;
    for (const RoomCard* card : page->cards())
        if (roomId.isEmpty() && card->content().occupancy == RoomOccupancy::free && !card->content().dirtyChip
            && card->content().chip.label == QLatin1String("Libre"))
            roomId = card->roomId();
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

BENCHMARK(planningBuiltAndPainted)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(receptionChangeToRepaint)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(reservationsListAll)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
