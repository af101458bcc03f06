/*
 * Draws the hotel's front desk: counters, room cards by floor, and the arrivals and departures
 * due. A board query and a movements query announce changes; `scheduleRedraw` gathers them into
 * one `redraw`, which reads the day, the board and the movements afresh, then repaints the parts
 * that differ. The stack shows a failure, the empty state or the content. A status chosen on a
 * card is written through the service, and its effect comes back through the queries. A timer set
 * by each `redraw` brings in the next day.
 */
#include "features/hotel/presentation/pages/reception_page.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/dialogs/rates_dialog.h"
#include "features/hotel/presentation/dialogs/rooms_dialog.h"
#include "features/hotel/presentation/new_reservation.h"
#include "features/hotel/presentation/widgets/desk_widgets.h"
#include "features/hotel/presentation/widgets/room_card.h"
#include "shared/widgets/tappable_line.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>


namespace {

constexpr int panelWidth = 340;

QString rgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Builds the widget tree once, then starts watching. The rights read here decide which buttons
// exist for the life of the page; those of the cards are read again at each drawing.
ReceptionPage::ReceptionPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("receptionPage"));
    const AppSession* session = m_context.currentSession();
    const AppTheme& theme = AppTheme::light();
    const bool canUpdate = session && session->can(QStringLiteral("hotel.update"));
    // Shared by the header button and the one of the empty state. `exec` blocks until the dialog
    // closes; rooms changed in it reach the page through the board query, so nothing is reloaded
    // here.
    const auto openRooms = [this] {
        RoomsDialog dialog(m_context, this);
        dialog.exec();
    };
    QList<QWidget*> actions;
    if (canUpdate) {
        m_roomsButton = new QPushButton(::tr(QStringLiteral("Gérer les chambres")));
        m_roomsButton->setObjectName(QStringLiteral("roomsButton"));
        m_roomsButton->setIcon(appIcon(AppIconKind::bed, theme.primary()));
        connect(m_roomsButton, &QPushButton::clicked, this, openRooms);
        actions << m_roomsButton;
    }
    // Either right is enough, so a user who may change the settings but not the hotel sees this
    // button without the rooms one.
    if (canUpdate || (session && session->can(QStringLiteral("settings.update")))) {
        m_ratesButton = new QPushButton(::tr(QStringLiteral("Tarifs")));
        m_ratesButton->setObjectName(QStringLiteral("ratesButton"));
        m_ratesButton->setIcon(appIcon(AppIconKind::priceTag, theme.primary()));
        connect(m_ratesButton, &QPushButton::clicked, this, [this] {
            RatesDialog dialog(m_context, this);
            dialog.exec();
        });
        actions << m_ratesButton;
    }
    // May append to `actions`, so it has to come before the scaffold takes the list.
    m_newButton = followNewReservations(m_context, this, actions);

    m_stack = new QStackedWidget;
    m_failure = new QLabel(m_stack);
    m_failure->setObjectName(QStringLiteral("receptionFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    // Without "hotel.update" `m_createRooms` stays null, and the empty state is built without an
    // action.
    if (canUpdate) {
        m_createRooms = new QPushButton(::tr(QStringLiteral("Créer les chambres")));
        m_createRooms->setObjectName(QStringLiteral("createRoomsButton"));
        m_createRooms->setProperty("variant", "filled");
        connect(m_createRooms, &QPushButton::clicked, this, openRooms);
    }
    m_empty = new EmptyState(AppIconKind::bed, QStringLiteral("Aucune chambre. Créez vos chambres pour prendre des réservations."),
                             m_createRooms, m_stack);

    m_content = new QWidget(m_stack);
    auto* scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 8, 0);
    leftLayout->setSpacing(12);
    m_summary = new QWidget(left);
    m_summary->setObjectName(QStringLiteral("receptionSummary"));
    // The layout installs itself on `m_summary`, which owns it from then on; `drawSummary` finds
    // it again through `m_summary->layout()`.
    new FlowLayout(m_summary, 10);
    m_floors = new QWidget(left);
    m_floorsLayout = new QVBoxLayout(m_floors);
    m_floorsLayout->setContentsMargins(0, 0, 0, 0);
    m_floorsLayout->setSpacing(8);
    leftLayout->addWidget(m_summary);
    leftLayout->addWidget(m_floors);
    leftLayout->addStretch(1);
    scroll->setWidget(left);

    auto* panel = new QFrame(m_content);
    panel->setObjectName(QStringLiteral("todayPanel"));
    panel->setProperty("role", "card");
    panel->setFixedWidth(panelWidth);
    auto* panelScroll = new QScrollArea(panel);
    panelScroll->setWidgetResizable(true);
    panelScroll->setFrameShape(QFrame::NoFrame);
    m_panelList = new QWidget;
    m_panelLayout = new QVBoxLayout(m_panelList);
    m_panelLayout->setContentsMargins(12, 12, 12, 12);
    m_panelLayout->setSpacing(6);
    panelScroll->setWidget(m_panelList);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(panelScroll);

    auto* columns = new QHBoxLayout(m_content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    columns->addWidget(scroll, 1);
    columns->addWidget(panel);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Réception"), QString(), actions, m_stack, this);
    layout->addWidget(m_scaffold);

    m_midnight = new QTimer(this);
    // Single shot, because the wait until midnight is different each time and `redraw` works it
    // out anew.
    m_midnight->setSingleShot(true);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        // The board and the movements are read for the day of the redraw.
        redraw();
    });
    // Comes last: it ends in `redraw` or `showFailure`, which use the stack, the scaffold, the
    // layouts and the timer built above.
    watch();
}

// Starts both queries and draws for the first time. What is thrown while they start ends on the
// failure page instead of leaving the constructor.
void ReceptionPage::watch()
{
    try {
        const AppSession& session = m_context.requireSession();
        HotelService& service = m_context.service<HotelService>();
        m_boardQuery = service.watchBoard(session.establishment.id, this);
        // One change of a room or a reservation re-runs both: one redraw serves them.
        connect(m_boardQuery, &WatchedQuery::resultsChanged, this, &ReceptionPage::scheduleRedraw);
        watchMovements(service.today());
        // The message takes the place of the content until a later `redraw` succeeds.
        connect(m_boardQuery, &WatchedQuery::failed, this, [this] { showFailure(m_boardQuery->errorText()); });
    } catch (...) {
        // `showFailure` writes the day in the subtitle, and `redraw`, which normally sets it, has
        // not run yet.
        m_today = m_context.service<HotelService>().today();
        showFailure(::failureText(std::current_exception()));
        return;
    }
    redraw();
}

void ReceptionPage::watchMovements(const QString& today)
{
    // The open reservations that began by today: the movements due today or earlier are among
    // them, and the bookings ahead are left out. Watched again for each new day.
    delete m_movementsQuery;
    // Remembered so that `redraw` can tell when the list belongs to a day gone by.
    m_movementsDay = today;
    // There is no lower bound, so late movements stay in: with today the 10th, a stay begun on the
    // 3rd and an arrival missed on the 9th are listed, an arrival on the 11th is not.
    m_movementsQuery = m_context.service<HotelService>().watchReservations(
        m_context.requireSession().establishment.id,
        QStringList { HotelReservationStatus::confirmed, HotelReservationStatus::checkedIn }, std::nullopt,
        HotelDay::add(today, 1), QString(), this);
    connect(m_movementsQuery, &WatchedQuery::resultsChanged, this, &ReceptionPage::scheduleRedraw);
}

// Lets one redraw wait at a time. It runs from the event loop, once the signal has returned,
// because `redraw` may delete the movements query that sent it.
void ReceptionPage::scheduleRedraw()
{
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a change announced during the drawing gets a redraw of its own.
        m_redrawPending = false;
        redraw();
    });
}

// Sets the timer for just after the next local midnight. Starting a running timer again replaces
// its delay, so the calls of successive redraws don't pile up.
void ReceptionPage::armMidnight()
{
    const QDateTime now = SystemClock().now().toLocalTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // The extra half second puts the timeout past midnight. At 22:00 the wait is 7,200,500 ms; at
    // 23:59:59.800 the sum is 700 ms and is raised to 1,000. The ceiling of 86,400,000 ms fits an
    // int; on a day of 25 hours it can end the wait before midnight, and `redraw` then sets the
    // timer again.
    m_midnight->start(int(std::clamp<qint64>(now.msecsTo(midnight) + 500, 1000, 24 * 3600 * 1000)));
}

// Needs `m_today` to be set. The cards stay built behind the failure page, and since the content
// is no longer in front, the next `redraw` paints the summary and the panel in full.
void ReceptionPage::showFailure(const QString& text)
{
    m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), text } }));
    m_stack->setCurrentWidget(m_failure);
    m_scaffold->subtitleLabel()->setText(HotelDay::withWeekday(m_today));
}

QString ReceptionPage::subtitle() const
{
    return m_scaffold->subtitleLabel() ? m_scaffold->subtitleLabel()->text() : QString();
}

// The label keeps its last message after a recovery, so the page in front decides. This member
// hides the free function of the same name, hence the `::failureText` in the calls to that one.
QString ReceptionPage::failureText() const
{
    return m_stack->currentWidget() == m_failure ? m_failure->text() : QString();
}

bool ReceptionPage::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

// Null when no card has the number. The pointer holds until `drawFloors` rebuilds the cards or the
// board becomes empty.
RoomCard* ReceptionPage::cardOf(const QString& roomNumber) const
{
    for (RoomCard* card : m_cards)
        if (card->number() == roomNumber)
            return card;
    return nullptr;
}

// Reads everything first and paints afterwards: a throw while reading leads to the failure page,
// and the content is not painted from a half-read state.
void ReceptionPage::redraw()
{
    HotelService& service = m_context.service<HotelService>();
    m_today = service.today();
    // Set before the reads that can fail, so that a failed drawing is still tried again at
    // midnight.
    armMidnight();
    // Copies of what is on screen: the members are overwritten below, then compared with these.
    const QString shownDay = m_shownDay;
    const std::vector<ReservationView> shownMovements = m_movements;
    const ReceptionCounts shownCounts = m_counts;
    try {
        const QString establishment = m_context.requireSession().establishment.id;
        // Yesterday's list lacks the arrivals of today, so it is replaced before `dueMovements`
        // reads it.
        if (m_movementsDay != m_today)
            watchMovements(m_today);
        m_board = service.boardOf(establishment);
        m_movements = dueMovements(HotelService::reservationsOf(*m_movementsQuery), m_today);
    } catch (...) {
        showFailure(::failureText(std::current_exception()));
        return;
    }
    m_counts = receptionCounts(m_board);
    QString subtitle = HotelDay::withWeekday(m_today);
    // With 3 rooms occupied out of 12, the day is followed by " — 3 chambre(s) occupée(s) sur 12".
    if (!m_board.empty())
        subtitle += QStringLiteral(" — ") + QString::number(m_counts.occupied) + ::tr(QStringLiteral(" chambre(s) occupée(s) sur "))
            + QString::number(m_board.size());
    m_scaffold->subtitleLabel()->setText(subtitle);
    // The card pointers and the list of rooms they stand for are dropped along with the cards, so
    // the next board with rooms builds new ones.
    if (m_board.empty()) {
        m_stack->setCurrentWidget(m_empty);
        clearLayout(m_floorsLayout);
        m_cards.clear();
        m_cardRooms.clear();
        m_headings.clear();
        return;
    }
    // What did not change since the last redraw of the same day stays as it is.
    const bool sameDay = shownDay == m_today && m_stack->currentWidget() == m_content;
    // `sameDay` is also false after a failure or an empty board, when another page was in front,
    // and at the first drawing, when `m_shownDay` is empty. The tiles are then made even if the
    // counts are equal.
    if (!sameDay || shownCounts != m_counts)
        drawSummary();
    // Called each time, since a card can change while the counts and the movements don't; it has a
    // short path of its own.
    drawFloors();
    // The wording of the lines depends on today as well, so a new day redraws them even when the
    // movements are the same.
    if (!sameDay || shownMovements != m_movements)
        drawPanel();
    // Noted once the content is drawn; the early returns above leave the former day in place.
    m_shownDay = m_today;
    m_stack->setCurrentWidget(m_content);
}

void ReceptionPage::drawSummary()
{
    clearLayout(m_summary->layout());
    m_summaryTexts.clear();
    // The labels are still French here and are translated as each tile is made.
    const struct {
        QString label;
        int count;
        QColor color;
        AppIconKind icon;
    } tiles[] = {
        { QStringLiteral("Libres"), m_counts.free, HotelColors::green, AppIconKind::checkCircle },
        { QStringLiteral("Occupées"), m_counts.occupied, HotelColors::orange, AppIconKind::bed },
        { QStringLiteral("Arrivées attendues"), m_counts.arrivals, HotelColors::blue, AppIconKind::arrowRight },
        { QStringLiteral("À nettoyer"), m_counts.dirty, HotelColors::amber, AppIconKind::autorenew },
        { QStringLiteral("Maintenance"), m_counts.maintenance, HotelColors::red, AppIconKind::wrench },
    };
    for (const auto& tile : tiles) {
        auto* frame = new QFrame(m_summary);
        frame->setObjectName(QStringLiteral("summaryTile"));
        // The selector names the frame because a QLabel is itself a QFrame: a rule on that type
        // would also put the border around the icon, the number and the text.
        frame->setStyleSheet(QStringLiteral("#summaryTile { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                 .arg(rgba(tile.color, 0.08), rgba(tile.color, 0.30)));
        auto* icon = new QLabel(frame);
        icon->setPixmap(appIcon(tile.icon, tile.color).pixmap(22, 22));
        auto* count = new QLabel(QString::number(tile.count), frame);
        QFont big = count->font();
        big.setBold(true);
        big.setPixelSize(20);
        count->setFont(big);
        count->setStyleSheet(QStringLiteral("color: %1;").arg(tile.color.name()));
        auto* label = new QLabel(::tr(tile.label), frame);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(12, 8, 14, 8);
        row->setSpacing(8);
        row->addWidget(icon);
        row->addWidget(count);
        row->addWidget(label);
        m_summary->layout()->addWidget(frame);
        // Creating a widget under a parent already on screen doesn't show it; this makes the tile
        // visible within the same redraw.
        frame->show();
        m_summaryTexts << QString::number(tile.count) + QLatin1Char(' ') + label->text();
    }
}

// Refills the existing cards when the board has the same rooms on the same floors, and otherwise
// rebuilds the headings and cards.
void ReceptionPage::drawFloors()
{
    const AppSession* session = m_context.currentSession();
    const bool canCreate = session && session->can(QStringLiteral("hotel.create"));
    const bool canValidate = session && session->can(QStringLiteral("hotel.validate"));
    const bool canUpdate = session && session->can(QStringLiteral("hotel.update"));
    QStringList rooms;
    QStringList floors;
    for (const RoomBoardEntry& entry : m_board) {
        rooms << entry.room.id;
        floors << entry.room.floor.value_or(QString());
    }
    // The ids come first, then the floors, both in board order. Room a on floor 1 and room b
    // without a floor give "a", "b", "1", "". Moving b to floor 1 changes the last item and forces
    // a rebuild; a new status doesn't.
    rooms << floors;
    if (rooms == m_cardRooms && m_cards.size() == qsizetype(m_board.size())) {
        // The same rooms on the same floors: the cards are refilled in place.
        for (std::size_t index = 0; index < m_board.size(); ++index) {
            const RoomBoardEntry& entry = m_board[index];
            m_cards[qsizetype(index)]->setContent(entry.room.id, entry.room.roomNumber, entry.room.status,
                                                  roomCardContent(entry, m_today, canCreate), canValidate, canUpdate);
        }
        return;
    }
    m_cardRooms = rooms;
    clearLayout(m_floorsLayout);
    m_cards.clear();
    m_headings.clear();
    // The groups may take the entries in another order than the board, so each card goes into the
    // slot of its entry. An index that no group lists would leave a null in `m_cards`.
    std::vector<RoomCard*> byEntry(m_board.size(), nullptr);
    for (const FloorGroup& group : floorGroups(m_board)) {
        if (group.heading) {
            auto* heading = boldLabel(*group.heading, m_floors);
            heading->setObjectName(QStringLiteral("floorHeading"));
            m_floorsLayout->addWidget(heading);
            heading->show();
            m_headings << *group.heading;
        }
        auto* cards = new QWidget(m_floors);
        auto* flow = new FlowLayout(cards, 12);
        flow->setContentsMargins(0, 0, 0, 0);
        for (std::size_t index : group.entries) {
            const RoomBoardEntry& entry = m_board[index];
            auto* card = new RoomCard(cards);
            card->setContent(entry.room.id, entry.room.roomNumber, entry.room.status,
                             roomCardContent(entry, m_today, canCreate), canValidate, canUpdate);
            // `tap` reads the content at the moment of the click, so a refilled card acts on its
            // present state.
            connect(card, &RoomCard::tapped, this, [this, card] { tap(card); });
            // The id is copied at creation and stays right through refills, which happen only
            // while the ids and their order are unchanged.
            connect(card, &RoomCard::statusChosen, this,
                    [this, id = entry.room.id](const QString& status) { setStatus(id, status); });
            flow->addWidget(card);
            byEntry[index] = card;
        }
        m_floorsLayout->addWidget(cards);
        cards->show();
    }
    // In board order, as the refill above expects.
    for (RoomCard* card : byEntry)
        m_cards << card;
}

// Splits the due movements by status: the confirmed ones are arrivals, those checked in are
// departures.
void ReceptionPage::drawPanel()
{
    clearLayout(m_panelLayout);
    m_arrivalTexts.clear();
    m_departureTexts.clear();
    m_panelHeadings.clear();
    // Pointers into `m_movements`, used only until this method returns: the next `redraw` replaces
    // that vector.
    std::vector<const ReservationView*> arrivals;
    std::vector<const ReservationView*> departures;
    for (const ReservationView& view : m_movements) {
        if (view.reservation.status == HotelReservationStatus::confirmed)
            arrivals.push_back(&view);
        else if (view.reservation.status == HotelReservationStatus::checkedIn)
            departures.push_back(&view);
    }
    const AppTheme& theme = AppTheme::light();
    // Draws one section and records in `texts` the words it shows. With no lines, the heading
    // still appears, ending in "(0)", with `none` under it.
    const auto section = [&](const QString& title, AppIconKind icon, const std::vector<const ReservationView*>& lines,
                             const QString& none, bool arriving, QStringList& texts) {
        const QString heading = ::tr(title) + QStringLiteral(" (") + QString::number(lines.size()) + QLatin1Char(')');
        m_panelHeadings << heading;
        auto* head = new QWidget(m_panelList);
        auto* headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 4, 0, 4);
        auto* mark = new QLabel(head);
        mark->setPixmap(appIcon(icon, theme.primary()).pixmap(18, 18));
        headRow->addWidget(mark);
        headRow->addWidget(boldLabel(heading, head), 1);
        m_panelLayout->addWidget(head);
        if (lines.empty()) {
            auto* empty = new QLabel(::tr(none), m_panelList);
            empty->setProperty("role", "secondary");
            m_panelLayout->addWidget(empty);
        }
        for (const ReservationView* view : lines) {
            const QString second = arriving ? arrivalLine(view->reservation, m_today) : departureLine(view->reservation, m_today);
            // Holds a copy of the id, because the line can be tapped long after the local pointers
            // are gone.
            auto* line = new TappableLine([this, id = view->reservation.id] { openReservation(id); }, m_panelList);
            line->setObjectName(QStringLiteral("movementLine"));
            auto* name = new QLabel(view->customer.fullName, line);
            auto* detail = new QLabel(second, line);
            detail->setProperty("role", "secondary");
            auto* words = new QVBoxLayout;
            words->setSpacing(0);
            words->addWidget(name);
            words->addWidget(detail);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(4, 4, 4, 4);
            row->addLayout(words, 1);
            row->addWidget(boldLabel(view->room.roomNumber, line));
            m_panelLayout->addWidget(line);
            texts << view->customer.fullName + QStringLiteral(" | ") + second + QStringLiteral(" | ") + view->room.roomNumber;
        }
    };
    section(QStringLiteral("Arrivées"), AppIconKind::arrowRight, arrivals, QStringLiteral("Aucune arrivée attendue."), true,
            m_arrivalTexts);
    auto* divider = new QFrame(m_panelList);
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("role", "divider");
    m_panelLayout->addWidget(divider);
    section(QStringLiteral("Départs"), AppIconKind::arrowUp, departures, QStringLiteral("Aucun départ prévu."), false,
            m_departureTexts);
    m_panelLayout->addStretch(1);
}

// A tap does nothing when the card has neither action, or should open a reservation but has no id.
// A booking starts on the day of the last redraw.
void ReceptionPage::tap(const RoomCard* card)
{
    const RoomCardContent& content = card->content();
    if (content.tap == CardTap::openReservation && content.reservationId)
        openReservation(*content.reservationId);
    else if (content.tap == CardTap::newReservation)
        emit newReservationRequested(card->roomId(), m_today);
}

// No card is changed here: an accepted status comes back through the board query, and a refused
// one leaves the page's data as it was.
void ReceptionPage::setStatus(const QString& roomId, const QString& status)
{
    const AppSession session = m_context.requireSession();
    HotelService& service = m_context.service<HotelService>();
    runGuarded(this, [&] { service.setRoomStatus(session, roomId, status); });
}

void ReceptionPage::openReservation(const QString& reservationId)
{
    m_context.navigation().go(QStringLiteral("/hotel/reservation/") + reservationId);
}
