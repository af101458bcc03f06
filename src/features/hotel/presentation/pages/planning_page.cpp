/*
 * Shows the rooms on sale against a sliding window of days and keeps that picture current. Three
 * watched queries feed it: the rooms, the reservations of the window shown and those of tonight.
 * Their change signals go through `scheduleRedraw` to `redraw`, which rebuilds the grid's content,
 * the subtitle and the occupancy rate. Moving the window replaces its query alone; a new day found
 * by `redraw` replaces tonight's. Bookings leave as a signal that `followNewReservations` connects
 * to the reservation dialog.
 */
#include "features/hotel/presentation/pages/planning_page.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/domain/hotel_models.h"
#include "features/hotel/presentation/new_reservation.h"
#include "features/hotel/presentation/widgets/desk_widgets.h"
#include "features/hotel/presentation/widgets/planning_geometry.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace {

QDate todayOf(HotelService& service)
{
    return HotelDay::toDate(service.today());
}

QString shortLabel(const QDate& day)
{
    return HotelDay::shortLabel(HotelDay::fromDate(day));
}

// The planning's reservations: those that hold or held a room.
const QStringList shownStatuses { HotelReservationStatus::confirmed, HotelReservationStatus::checkedIn,
                                  HotelReservationStatus::checkedOut };

QToolButton* weekButton(AppIconKind icon, const QString& tip, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(appIcon(icon, AppTheme::light().primary()));
    button->setToolTip(tip);
    button->setProperty("variant", "outlined");
    return button;
}

} // namespace

PlanningPage::PlanningPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("planningPage"));
    HotelService& service = m_context.service<HotelService>();
    // The window opens on yesterday: with today the 10th, it covers the 9th to the 22nd.
    m_first = todayOf(service).addDays(-1);
    const AppSession* session = m_context.currentSession();

    QList<QWidget*> actions;
    m_previous = weekButton(AppIconKind::chevronLeft, ::tr(QStringLiteral("Semaine précédente")),
                            QStringLiteral("previousWeekButton"), this);
    // A step is half the window, so seven of the days shown stay in view.
    connect(m_previous, &QToolButton::clicked, this, [this] { showFrom(m_first.addDays(-7)); });
    m_today = new QPushButton(::tr(QStringLiteral("Aujourd'hui")), this);
    m_today->setObjectName(QStringLiteral("todayButton"));
    // Today is read at the click, not at construction, so the button still works on a screen left
    // open past midnight.
    connect(m_today, &QPushButton::clicked, this,
            [this] { showFrom(todayOf(m_context.service<HotelService>()).addDays(-1)); });
    m_next = weekButton(AppIconKind::chevronRight, ::tr(QStringLiteral("Semaine suivante")), QStringLiteral("nextWeekButton"), this);
    connect(m_next, &QToolButton::clicked, this, [this] { showFrom(m_first.addDays(7)); });
    actions << m_previous << m_today << m_next;
    // Has to run before the scaffold is built, since it may append the booking button to
    // `actions`. It connects the page's booking signal even when it returns null.
    m_new = followNewReservations(m_context, this, actions);

    m_stack = new QStackedWidget;
    m_empty = new EmptyState(AppIconKind::calendar, QStringLiteral("Aucune chambre."), nullptr, m_stack);
    m_card = new QFrame(m_stack);
    m_card->setObjectName(QStringLiteral("planningCard"));
    m_card->setProperty("role", "card");
    auto* scroll = new QScrollArea(m_card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new PlanningGrid;
    scroll->setWidget(m_grid);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(scroll);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_card);
    connect(m_grid, &PlanningGrid::reservationTapped, this,
            [this](const QString& id) { m_context.navigation().go(QStringLiteral("/hotel/reservation/") + id); });
    connect(m_grid, &PlanningGrid::dayTapped, this,
            [this](const QString& roomId, const QDate& day) { emit newReservationRequested(roomId, HotelDay::fromDate(day)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Planning"), QString(), actions, m_stack, this);
    layout->addWidget(m_scaffold);

    // Without a session no list is watched, and the page shows its empty state.
    if (session) {
        const QString establishment = session->establishment.id;
        m_rooms = service.watchRooms(establishment, this);
        connect(m_rooms, &WatchedQuery::resultsChanged, this, &PlanningPage::scheduleRedraw);
        watchTonight(todayOf(service));
    }
    // Ends with the first `redraw`, which writes to the scaffold, the stack and the grid: all
    // three have to exist by now.
    watchWindow();
}

void PlanningPage::watchTonight(const QDate& today)
{
    delete m_tonight;
    m_tonight = nullptr;
    // Recorded even without a session, so that `redraw` doesn't come back here until the date
    // changes.
    m_tonightDay = today;
    if (const AppSession* session = m_context.currentSession()) {
        m_tonight = m_context.service<HotelService>().watchReservations(
            session->establishment.id, QStringList { HotelReservationStatus::confirmed, HotelReservationStatus::checkedIn },
            HotelDay::fromDate(today), HotelDay::fromDate(today.addDays(1)), QString(), this);
        connect(m_tonight, &WatchedQuery::resultsChanged, this, &PlanningPage::scheduleRedraw);
    }
}

void PlanningPage::showFrom(const QDate& first)
{
    if (first == m_first)
        return;
    m_first = first;
    watchWindow();
}

void PlanningPage::watchWindow()
{
    // The old query goes first, and its connections with it, so it no longer announces changes for
    // days that are off screen.
    delete m_window;
    m_window = nullptr;
    if (const AppSession* session = m_context.currentSession()) {
        // The end passed is the day after the last one shown: from the 9th it is the 23rd.
        m_window = m_context.service<HotelService>().watchReservations(
            session->establishment.id, shownStatuses, HotelDay::fromDate(m_first),
            HotelDay::fromDate(m_first.addDays(Planning::dayCount)), QString(), this);
        connect(m_window, &WatchedQuery::resultsChanged, this, &PlanningPage::scheduleRedraw);
    }
    // Drawn at once, so that the subtitle and the day headings follow the click without waiting
    // for the new query's signal.
    redraw();
}

void PlanningPage::scheduleRedraw()
{
    // A change of a room or a reservation re-runs several of the lists: one redraw serves them.
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    // The zero timer fires from the event loop, so `redraw`, which may delete tonight's query,
    // doesn't run inside that query's own signal. The flag drops before the drawing, so a change
    // announced meanwhile gets another pass.
    QTimer::singleShot(0, this, [this] {
        m_redrawPending = false;
        redraw();
    });
}

QString PlanningPage::subtitle() const
{
    return m_scaffold->subtitleLabel() ? m_scaffold->subtitleLabel()->text() : QString();
}

bool PlanningPage::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

// Rebuilds what is shown from the current results of the queries. A list that is missing or in
// error counts as empty, and with no rooms the page falls back to the empty state.
void PlanningPage::redraw()
{
    HotelService& service = m_context.service<HotelService>();
    const QDate today = todayOf(service);
    const AppSession* session = m_context.currentSession();

    std::vector<HotelRoom> rooms;
    if (m_rooms && m_rooms->errorText().isEmpty())
        for (HotelRoom& room : HotelService::roomsOf(*m_rooms))
            if (room.status != HotelRoomStatus::inactive)
                rooms.push_back(std::move(room));
    const std::vector<ReservationView> window =
        m_window && m_window->errorText().isEmpty() ? HotelService::reservationsOf(*m_window) : std::vector<ReservationView> {};

    // Midnight has passed since the last drawing: the list is replaced before it is read below, or
    // the rate would be counted on yesterday's.
    if (today != m_tonightDay)
        watchTonight(today);
    int inForce = 0;
    if (m_tonight && m_tonight->errorText().isEmpty())
        for (const ReservationView& view : HotelService::reservationsOf(*m_tonight)) {
            const HotelReservation& stay = view.reservation;
            // The departure day is not a night of the stay: from the 5th to the 8th it counts on
            // the 5th, 6th and 7th, but not on the 8th.
            if (HotelDay::toDate(stay.checkIn) <= today && HotelDay::toDate(stay.checkOut) > today)
                ++inForce;
        }
    // Computed before the test for an empty list, so `occupancyRate` has to accept zero rooms.
    m_rate = Planning::occupancyRate(inForce, int(rooms.size()));

    QString text = shortLabel(m_first) + QStringLiteral(" — ") + shortLabel(m_first.addDays(Planning::dayCount - 1));
    if (!rooms.empty())
        text += ::tr(QStringLiteral("  ·  taux d'occupation ce soir : {a} %"), { { QStringLiteral("a"), m_rate } });
    m_scaffold->subtitleLabel()->setText(text);
    if (rooms.empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }

    PlanningGrid::Content content;
    content.today = today;
    content.canBook = session && session->can(QStringLiteral("hotel.create"));
    for (int index = 0; index < Planning::dayCount; ++index) {
        const QDate day = m_first.addDays(index);
        // "lun. 5 janv.": the weekday is the first word.
        content.days.push_back({ day, HotelDay::withWeekday(HotelDay::fromDate(day)).section(QLatin1Char(' '), 0, 0), shortLabel(day) });
    }
    // Maps a room to its row: the size read before the push is the index the room is about to
    // take.
    std::map<QString, std::size_t> rowOf;
    for (const HotelRoom& room : rooms) {
        rowOf.emplace(room.id, content.rooms.size());
        content.rooms.push_back({ room.id, room.roomNumber, room.roomType, room.status });
    }
    // One list of stays per row, at the same index as its room; a room without a reservation keeps
    // an empty one.
    content.stays.resize(content.rooms.size());
    for (const ReservationView& view : window) {
        const auto row = rowOf.find(view.reservation.roomId);
        // The room has no row, for instance because it was withdrawn, so its reservation is left
        // out of the grid.
        if (row == rowOf.end())
            continue;
        content.stays[row->second].push_back({ view.reservation.id, view.reservation.reservationNumber, view.customer.fullName,
                                               view.reservation.status, HotelDay::toDate(view.reservation.checkIn),
                                               HotelDay::toDate(view.reservation.checkOut) });
    }
    m_grid->setContent(std::move(content));
    m_stack->setCurrentWidget(m_card);
}
