#include "features/hotel/presentation/dialogs/rooms_dialog.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/widgets/desk_widgets.h"
#include "features/hotel/presentation/widgets/room_form.h"
#include "features/hotel/presentation/widgets/tappable_line.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/layout_utils.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>


QString roomLineDetails(const HotelRoom& room, const AppSession* session)
{
    const QString floor = room.floor ? ::tr(QStringLiteral(" — étage {a}"), { { QStringLiteral("a"), *room.floor } }) : QString();
    return ::tr(QStringLiteral("{a} pers.{b} — {c} la nuit"),
                { { QStringLiteral("a"), room.capacity },
                  { QStringLiteral("b"), floor },
                  { QStringLiteral("c"), formatMoney(session, room.pricePerNight) } });
}

RoomsDialog::RoomsDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Chambres")), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("roomsDialog"));
    m_list = new QWidget(this);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedSize(520, 440);
    body()->addWidget(scroll);
    m_add = addButton(::tr(QStringLiteral("Ajouter une chambre")), "text", QStringLiteral("addRoomButton"));
    m_add->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "filled", QStringLiteral("closeButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    if (const AppSession* session = m_context.currentSession()) {
        m_query = m_context.service<HotelService>().watchRooms(session->establishment.id, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &RoomsDialog::redraw);
    }
    redraw();
}

ActiveSwitch* RoomsDialog::switchOf(const QString& roomId) const
{
    for (ActiveSwitch* toggle : m_list->findChildren<ActiveSwitch*>())
        if (toggle->property("roomId").toString() == roomId && !toggle->parentWidget()->isHidden())
            return toggle;
    return nullptr;
}

QStringList RoomsDialog::rowTexts() const
{
    return shownLineTexts(m_rows, { QStringLiteral("roomTitle"), QStringLiteral("roomDetails") });
}

void RoomsDialog::redraw()
{
    m_rooms = m_query ? HotelService::roomsOf(*m_query) : std::vector<HotelRoom> {};
    clearLayout(m_rows);
    if (m_rooms.empty()) {
        auto* empty = new EmptyState(AppIconKind::bed, QStringLiteral("Aucune chambre."), nullptr, m_list);
        m_rows->addWidget(empty);
        empty->show();
    }
    const AppSession* session = m_context.currentSession();
    const AppTheme& theme = AppTheme::light();
    for (const HotelRoom& room : m_rooms) {
        auto* row = new TappableLine([this, room] { edit(room); }, m_list);
        row->setObjectName(QStringLiteral("roomLine"));
        auto* icon = new QLabel(row);
        icon->setPixmap(appIcon(AppIconKind::bed, theme.secondaryText()).pixmap(20, 20));
        auto* title = new QLabel(room.roomNumber + QStringLiteral(" — ") + room.roomType, row);
        title->setObjectName(QStringLiteral("roomTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        const QString details = roomLineDetails(room, session);
        auto* subtitle = new QLabel(details, row);
        subtitle->setObjectName(QStringLiteral("roomDetails"));
        subtitle->setProperty("role", "secondary");
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        text->addWidget(title);
        text->addWidget(subtitle);
        const bool onSale = room.status != HotelRoomStatus::inactive;
        auto* toggle = new ActiveSwitch(onSale, row);
        toggle->setProperty("roomId", room.id);
        toggle->setToolTip(onSale ? ::tr(QStringLiteral("Retirer de la vente")) : ::tr(QStringLiteral("Remettre en service")));
        connect(toggle, &ActiveSwitch::toggleRequested, this, [this, id = room.id](bool wanted) { setOnSale(id, wanted); });
        auto* layout = new QHBoxLayout(row);
        layout->addWidget(icon);
        layout->addLayout(text, 1);
        layout->addWidget(toggle);
        m_rows->addWidget(row);
        row->show();
    }
    m_rows->addStretch(1);
}

void RoomsDialog::setOnSale(const QString& roomId, bool onSale)
{
    const AppSession session = m_context.requireSession();
    HotelService& service = m_context.service<HotelService>();
    runGuarded(this, [&] {
        service.setRoomStatus(session, roomId, onSale ? HotelRoomStatus::clean : HotelRoomStatus::inactive);
    });
}

void RoomsDialog::edit(const std::optional<HotelRoom>& room)
{
    RoomForm form(room, m_rooms, m_context.currentSession(), this);
    form.limitToColumns(m_context.database().hotelRooms());
    form.setSubmit([&] { return save(form, room); });
    form.exec();
}

bool RoomsDialog::save(RoomForm& form, const std::optional<HotelRoom>& room)
{
    const RoomFormValues& values = *form.result();
    bool whole = false;
    int capacity = values.capacity.trimmed().toInt(&whole);
    if (!whole)
        capacity = 0;
    const AppSession session = m_context.requireSession();
    HotelService& service = m_context.service<HotelService>();
    return runGuarded(&form, [&] {
        const qint64 price = requireTypedMoney(&session, values.price);
        if (room)
            service.updateRoom(session, room->id, capacity, values.floor, room->notes, values.number, price, values.type);
        else
            service.createRoom(session, capacity, values.floor, values.number, price, values.type);
    });
}
