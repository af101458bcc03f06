#include "features/hotel/presentation/pages/reception_page.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/dialogs/rates_dialog.h"
#include "features/hotel/presentation/dialogs/rooms_dialog.h"
#include "features/hotel/presentation/new_reservation.h"
#include "features/hotel/presentation/widgets/desk_widgets.h"
#include "features/hotel/presentation/widgets/room_card.h"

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
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/watched_table_model.h"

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

ReceptionPage::ReceptionPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("receptionPage"));
    const AppSession* session = m_context.currentSession();
    const AppTheme& theme = AppTheme::light();
    const bool canUpdate = session && session->can(QStringLiteral("hotel.update"));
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
    m_newButton = followNewReservations(m_context, this, actions);

    m_stack = new QStackedWidget;
    m_failure = new QLabel(m_stack);
    m_failure->setObjectName(QStringLiteral("receptionFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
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
    // Today's arrivals and departures: painted lines of two lists over the watched movements (no
    // widget per reservation), each under its heading.
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(12, 12, 12, 12);
    panelLayout->setSpacing(6);
    const auto section = [&](AppIconKind icon, const QString& none, QLabel*& heading, ListTable*& list) {
        auto* head = new QWidget(panel);
        auto* headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 4, 0, 4);
        auto* mark = new QLabel(head);
        mark->setPixmap(appIcon(icon, theme.primary()).pixmap(18, 18));
        headRow->addWidget(mark);
        heading = boldLabel(QString(), head);
        headRow->addWidget(heading, 1);
        panelLayout->addWidget(head);
        list = new ListTable(icon, none, panel);
        list->showCardLines([this, list](int row) { return movementLine(list, row); },
                            { .left = 4, .right = 4, .vertical = 4, .titleChips = false });
        connect(list, &ListTable::activated, this, [this, list](int row) {
            if (const auto* model = static_cast<const WatchedTableModel<ReservationView>*>(list->model());
                model && row >= 0 && row < model->rowCount())
                openReservation(model->lineAt(row).reservation.id);
        });
        panelLayout->addWidget(list, 1);
    };
    section(AppIconKind::arrowRight, QStringLiteral("Aucune arrivée attendue."), m_arrivalsHeading, m_arrivals);
    auto* divider = new QFrame(panel);
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("role", "divider");
    panelLayout->addWidget(divider);
    section(AppIconKind::arrowUp, QStringLiteral("Aucun départ prévu."), m_departuresHeading, m_departures);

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
    m_midnight->setSingleShot(true);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        // The board and the movements are read for the day of the redraw.
        redraw();
    });
    watch();
}

void ReceptionPage::watch()
{
    try {
        const AppSession& session = m_context.requireSession();
        HotelService& service = m_context.service<HotelService>();
        m_boardQuery = service.watchBoard(session.establishment.id, this);
        // One change of a room or a reservation re-runs both: one redraw serves them.
        connect(m_boardQuery, &WatchedQuery::resultsChanged, this, &ReceptionPage::scheduleRedraw);
        watchMovements(service.today());
        connect(m_boardQuery, &WatchedQuery::failed, this, [this] { showFailure(m_boardQuery->errorText()); });
    } catch (...) {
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
    m_arrivals->setModel(nullptr);
    m_departures->setModel(nullptr);
    delete m_arrivalLines;
    delete m_departureLines;
    m_arrivalLines = m_departureLines = nullptr;
    delete m_movementsQuery;
    m_movementsDay = today;
    m_movementsQuery = m_context.service<HotelService>().watchReservations(
        m_context.requireSession().establishment.id,
        QStringList { HotelReservationStatus::confirmed, HotelReservationStatus::checkedIn }, std::nullopt,
        HotelDay::add(today, 1), QString(), this);
    // The lines of each list: the movements due by that day, of the list's status.
    const auto due = [today](const QString& status) {
        return [today, status](const WatchedQuery& query) {
            std::vector<ReservationView> lines;
            for (ReservationView& view : dueMovements(HotelService::reservationsOf(query), today))
                if (view.reservation.status == status)
                    lines.push_back(std::move(view));
            return lines;
        };
    };
    const std::vector<WatchedColumn<ReservationView>> columns {
        { ::tr(QStringLiteral("Client")), [](const ReservationView& view) { return view.customer.fullName; } }
    };
    m_arrivalLines = new WatchedTableModel<ReservationView>(*m_movementsQuery, columns, due(HotelReservationStatus::confirmed), this);
    m_departureLines = new WatchedTableModel<ReservationView>(*m_movementsQuery, columns, due(HotelReservationStatus::checkedIn), this);
    m_arrivals->setModel(m_arrivalLines);
    m_departures->setModel(m_departureLines);
    connect(m_movementsQuery, &WatchedQuery::resultsChanged, this, &ReceptionPage::scheduleRedraw);
}

CardLine ReceptionPage::movementLine(const ListTable* list, int row) const
{
    const bool arriving = list == m_arrivals;
    const WatchedTableModel<ReservationView>* model = arriving ? m_arrivalLines : m_departureLines;
    const ReservationView& view = model->lineAt(row);
    CardLine line;
    line.title = view.customer.fullName;
    line.details = arriving ? arrivalLine(view.reservation, m_today) : departureLine(view.reservation, m_today);
    line.amount = view.room.roomNumber;
    line.amountPixelSize = 0;
    line.tappable = true;
    return line;
}

void ReceptionPage::scheduleRedraw()
{
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QTimer::singleShot(0, this, [this] {
        m_redrawPending = false;
        redraw();
    });
}

void ReceptionPage::armMidnight()
{
    const QDateTime now = SystemClock().now().toLocalTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    m_midnight->start(int(std::clamp<qint64>(now.msecsTo(midnight) + 500, 1000, 24 * 3600 * 1000)));
}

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

QString ReceptionPage::failureText() const
{
    return m_stack->currentWidget() == m_failure ? m_failure->text() : QString();
}

bool ReceptionPage::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

RoomCard* ReceptionPage::cardOf(const QString& roomNumber) const
{
    for (RoomCard* card : m_cards)
        if (card->number() == roomNumber)
            return card;
    return nullptr;
}

void ReceptionPage::redraw()
{
    HotelService& service = m_context.service<HotelService>();
    m_today = service.today();
    armMidnight();
    const QString shownDay = m_shownDay;
    const std::vector<ReservationView> shownMovements = m_movements;
    const ReceptionCounts shownCounts = m_counts;
    try {
        const QString establishment = m_context.requireSession().establishment.id;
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
    if (!m_board.empty())
        subtitle += QStringLiteral(" — ") + QString::number(m_counts.occupied) + ::tr(QStringLiteral(" chambre(s) occupée(s) sur "))
            + QString::number(m_board.size());
    m_scaffold->subtitleLabel()->setText(subtitle);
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
    if (!sameDay || shownCounts != m_counts)
        drawSummary();
    drawFloors();
    if (!sameDay || shownMovements != m_movements)
        drawPanel();
    m_shownDay = m_today;
    m_stack->setCurrentWidget(m_content);
}

void ReceptionPage::drawSummary()
{
    clearLayout(m_summary->layout());
    m_summaryTexts.clear();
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
        frame->show();
        m_summaryTexts << QString::number(tile.count) + QLatin1Char(' ') + label->text();
    }
}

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
            connect(card, &RoomCard::tapped, this, [this, card] { tap(card); });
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

void ReceptionPage::drawPanel()
{
    m_arrivalTexts.clear();
    m_departureTexts.clear();
    m_panelHeadings.clear();
    const auto section = [this](const QString& title, QLabel* heading, ListTable* list, bool arriving, QStringList& texts) {
        const auto* model = arriving ? m_arrivalLines : m_departureLines;
        const int count = model ? model->rowCount() : 0;
        const QString shown = ::tr(title) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
        heading->setText(shown);
        m_panelHeadings << shown;
        for (int row = 0; row < count; ++row) {
            const CardLine line = movementLine(list, row);
            texts << line.title + QStringLiteral(" | ") + line.details + QStringLiteral(" | ") + line.amount;
        }
    };
    section(QStringLiteral("Arrivées"), m_arrivalsHeading, m_arrivals, true, m_arrivalTexts);
    section(QStringLiteral("Départs"), m_departuresHeading, m_departures, false, m_departureTexts);
}

void ReceptionPage::tap(const RoomCard* card)
{
    const RoomCardContent& content = card->content();
    if (content.tap == CardTap::openReservation && content.reservationId)
        openReservation(*content.reservationId);
    else if (content.tap == CardTap::newReservation)
        emit newReservationRequested(card->roomId(), m_today);
}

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
