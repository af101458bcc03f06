/*
 * Lists the establishment's rooms with a switch for being on sale, and opens a form to add or
 * change one. A watched query feeds redraw, which keeps the rooms in m_rooms and turns them into
 * lines for the base dialog. Opening a line uses its position in that vector, whereas the sale
 * switch works with the room's id. Changes go to the service and come back to the list through the
 * query.
 */
#include "features/hotel/presentation/dialogs/rooms_dialog.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/widgets/room_form.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

// The floor part carries its own leading dash, so leaving it out leaves no gap: "2 pers. — étage 1
// — 80 € la nuit" becomes "2 pers. — 80 € la nuit".
QString roomLineDetails(const HotelRoom& room, const AppSession* session)
{
    const QString floor = room.floor ? ::tr(QStringLiteral(" — étage {a}"), { { QStringLiteral("a"), *room.floor } }) : QString();
    return ::tr(QStringLiteral("{a} pers.{b} — {c} la nuit"),
                { { QStringLiteral("a"), room.capacity },
                  { QStringLiteral("b"), floor },
                  { QStringLiteral("c"), formatMoney(session, room.pricePerNight) } });
}

RoomsDialog::RoomsDialog(AppContext& context, QWidget* parent)
    : SwitchListDialog({ .title = ::tr(QStringLiteral("Chambres")),
                         .addText = ::tr(QStringLiteral("Ajouter une chambre")),
                         .addName = QStringLiteral("addRoomButton"),
                         .icon = AppIconKind::bed,
                         .emptyText = QStringLiteral("Aucune chambre."),
                         .listSize = QSize(520, 440) },
                       parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("roomsDialog"));
    // Without a session there is no query, and redraw then shows an empty list.
    if (const AppSession* session = m_context.currentSession()) {
        m_query = m_context.service<HotelService>().watchRooms(session->establishment.id, this);
        connect(m_query, &WatchedQuery::resultsChanged, this, &RoomsDialog::redraw);
    }
    redraw();
}

void RoomsDialog::redraw()
{
    m_rooms = m_query ? HotelService::roomsOf(*m_query) : std::vector<HotelRoom> {};
    const AppSession* session = m_context.currentSession();
    std::vector<SwitchListLine> lines;
    lines.reserve(m_rooms.size());
    for (const HotelRoom& room : m_rooms) {
        // Whatever is not "inactive" counts as on sale here, including "dirty" and "maintenance".
        const bool onSale = room.status != HotelRoomStatus::inactive;
        lines.push_back({ .id = room.id,
                          .title = room.roomNumber + QStringLiteral(" — ") + room.roomType,
                          .details = roomLineDetails(room, session),
                          .on = onSale,
                          .switchTip = onSale ? ::tr(QStringLiteral("Retirer de la vente"))
                                              : ::tr(QStringLiteral("Remettre en service")) });
    }
    showLines(lines);
}

// `index` is a position in m_rooms, which holds because redraw pushes exactly one line per room in
// the same order. Skipping or sorting lines there would open the wrong room. No index means a new
// room.
void RoomsDialog::openLine(std::optional<std::size_t> index)
{
    // A copy: the list is read again while the form is open.
    edit(index ? std::optional<HotelRoom>(m_rooms.at(*index)) : std::nullopt);
}

void RoomsDialog::setOnSale(const QString& roomId, bool onSale)
{
    const AppSession session = m_context.requireSession();
    HotelService& service = m_context.service<HotelService>();
    runGuarded(this, [&] {
        // The status before withdrawal is not kept: a "dirty" room taken off sale and put back
        // becomes "clean".
        service.setRoomStatus(session, roomId, onSale ? HotelRoomStatus::clean : HotelRoomStatus::inactive);
    });
}

void RoomsDialog::edit(const std::optional<HotelRoom>& room)
{
    RoomForm form(room, m_rooms, m_context.currentSession(), this);
    form.limitToColumns(m_context.database().hotelRooms());
    // Capturing by reference works because exec blocks in this scope, so `form` and `room` outlive
    // each call. The handler must be set before exec.
    form.setSubmit([&] { return save(form, room); });
    form.exec();
}

bool RoomsDialog::save(RoomForm& form, const std::optional<HotelRoom>& room)
{
    // Requires a form that already holds its values, since the result is dereferenced without a
    // test.
    const RoomFormValues& values = *form.result();
    bool whole = false;
    // Spaces around the number are accepted: " 3 " gives 3. Empty text, "abc" or "2.5" gives 0,
    // and an unreadable price becomes -1 below; both are passed to the service as they are.
    int capacity = values.capacity.trimmed().toInt(&whole);
    if (!whole)
        capacity = 0;
    const AppSession session = m_context.requireSession();
    const qint64 price = parseMoney(&session, values.price).value_or(-1);
    HotelService& service = m_context.service<HotelService>();
    // Guarded with the form, not the list dialog, as the widget concerned; the returned flag tells
    // the form whether the save went through.
    return runGuarded(&form, [&] {
        // An update hands the room's present notes back unchanged, because none are taken from the
        // form's values.
        if (room)
            service.updateRoom(session, room->id, capacity, values.floor, room->notes, values.number, price, values.type);
        else
            service.createRoom(session, capacity, values.floor, values.number, price, values.type);
    });
}
