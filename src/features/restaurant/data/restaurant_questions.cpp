// The questions asked before a booking is saved and before a party sits, moves or changes its
// covers: what the rules accept but a person confirms first. One rule for every screen.

#include "features/restaurant/data/restaurant_service.h"

#include "core/database/date_time_codec.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"

#include <QLocale>

#include <algorithm>

namespace {

// A party without a booking is taken to stay as long as a booking does by default.
constexpr qint64 defaultStayMinutes = 120;

QString hoursMinutes(const QDateTime& at) { return QLocale(I18n::localeName()).toString(at.time(), QStringLiteral("HH:mm")); }

// Whether two slots meet, as the schema's slot rule tests it: the minutes from `otherStart` to
// `start`, rounded, lie strictly between minus this slot's length and the other's length.
bool meets(const QDateTime& start, qint64 minutes, const QDateTime& otherStart, qint64 otherMinutes)
{
    const qint64 seconds = otherStart.secsTo(start);
    const qint64 distance = seconds >= 0 ? (seconds + 30) / 60 : -((-seconds + 30) / 60);
    return distance > -minutes && distance < otherMinutes;
}

QString seatsQuestion(PartyMoveKind kind, const RestaurantTable& table, int covers)
{
    const TranslationArguments args { { QStringLiteral("a"), table.tableNumber },
                                 { QStringLiteral("b"), table.capacity },
                                 { QStringLiteral("c"), covers } };
    switch (kind) {
    case PartyMoveKind::open:
        return tr(QStringLiteral("La table {a} compte {b} places : ouvrir pour {c} couverts ?"), args);
    case PartyMoveKind::covers:
        return tr(QStringLiteral("La table {a} compte {b} places : passer à {c} couverts ?"), args);
    case PartyMoveKind::transfer:
        return tr(QStringLiteral("La table {a} compte {b} places : y transférer {c} couverts ?"), args);
    case PartyMoveKind::seat:
        return tr(QStringLiteral("La table {a} compte {b} places : y installer {c} couverts ?"), args);
    }
    return {};
}

} // namespace

QStringList RestaurantService::bookingQuestions(const AppSession& session, const TableBookingDraft& draft,
                                                const std::optional<QString>& bookingId)
{
    QStringList questions;
    std::optional<RestaurantReservation> stored;
    if (bookingId)
        stored = m_database.restaurantReservations().findById(*bookingId);
    // A start left as it was is not asked about again once its time has gone by (a late party's
    // booking is still edited).
    if ((!stored || stored->reservedAt != draft.reservedAt) && startsInThePast(draft.reservedAt))
        questions << tr(QStringLiteral("La réservation de {a} du {b} à {c} commence avant maintenant : l'enregistrer quand même ?"),
                        { { QStringLiteral("a"), draft.customerName.trimmed() },
                          { QStringLiteral("b"), draft.reservedAt.toString(QStringLiteral("dd/MM/yyyy")) },
                          { QStringLiteral("c"), hoursMinutes(draft.reservedAt) } });
    if (!draft.tableId)
        return questions;
    const std::optional<RestaurantTable> table = activeTable(session, *draft.tableId);
    if (!table)
        return questions;  // the write refuses it
    // A seated party takes no part in the slot rule; while its order is open it is still at the
    // table, at least until now.
    const QDateTime now = m_clock.now();
    const SqlRows seated = m_database.customSelect(
        QStringLiteral("SELECT r.id, r.customer_name, r.reserved_at, r.duration_minutes, o.opened_at "
                       "FROM restaurant_reservations r JOIN restaurant_orders o ON o.id = r.order_id "
                       "WHERE r.table_id = ? AND r.status = 'seated' AND r.deleted_at IS NULL AND o.status = 'open' "
                       "ORDER BY julianday(o.opened_at), r.rowid"),
        { *draft.tableId });
    for (const SqlRow& row : seated) {
        if (bookingId && row.at(0).toString() == *bookingId)
            continue;
        const QDateTime since = DateTimeCodec::fromSql(row.at(4).toString()).toLocalTime();
        const QDateTime booked = DateTimeCodec::fromSql(row.at(2).toString()).toLocalTime();
        const QDateTime until = std::max(booked.addSecs(row.at(3).toLongLong() * 60), now);
        const QDateTime from = std::min(booked, since);
        if (!meets(draft.reservedAt, draft.durationMinutes, from, from.secsTo(until) / 60))
            continue;
        questions << tr(QStringLiteral("La table {a} est occupée par {b} (installé à {c}, commande en cours) : "
                                       "enregistrer la réservation quand même ?"),
                        { { QStringLiteral("a"), table->tableNumber },
                          { QStringLiteral("b"), row.at(1).toString() },
                          { QStringLiteral("c"), hoursMinutes(since) } });
    }
    return questions;
}

QStringList RestaurantService::partyQuestions(const AppSession& session, const PartyMove& move)
{
    QStringList questions;
    std::optional<QString> tableId = move.tableId;
    int covers = move.covers;
    const QDateTime now = m_clock.now();
    QDateTime slotEnd = now.addSecs(defaultStayMinutes * 60);
    std::optional<QString> ownBooking;
    QString party;
    if (move.kind == PartyMoveKind::covers || move.kind == PartyMoveKind::transfer) {
        if (!move.orderId)
            return questions;
        const std::optional<RestaurantOrder> order = m_database.restaurantOrders().findById(*move.orderId);
        if (!order)
            return questions;  // the write refuses it
        if (move.kind == PartyMoveKind::covers)
            tableId = order->tableId;
        else
            covers = int(order->covers);
        // The party's stay: its booking's duration from when it sat down, else the default.
        const std::optional<RestaurantReservation> booking =
            m_database.restaurantReservations().selectOne(QStringLiteral("order_id = ? AND status = 'seated' AND deleted_at IS NULL"), { order->id });
        ownBooking = booking ? std::optional<QString>(booking->id) : std::nullopt;
        slotEnd = order->openedAt.addSecs((booking ? booking->durationMinutes : defaultStayMinutes) * 60);
    }
    if (move.kind == PartyMoveKind::seat) {
        if (!move.bookingId)
            return questions;
        const std::optional<RestaurantReservation> booking = m_database.restaurantReservations().findById(*move.bookingId);
        if (!booking)
            return questions;
        if (!tableId)
            tableId = booking->tableId;
        covers = int(booking->covers);
        ownBooking = booking->id;
        party = booking->customerName;
        slotEnd = now.addSecs(booking->durationMinutes * 60);
    }
    if (!tableId)
        return questions;
    const std::optional<RestaurantTable> table = activeTable(session, *tableId);
    if (!table)
        return questions;  // the write refuses it
    if (covers > table->capacity)
        questions << seatsQuestion(move.kind, *table, covers);
    if (move.kind != PartyMoveKind::transfer && move.kind != PartyMoveKind::seat)
        return questions;
    const qint64 minutes = now.secsTo(slotEnd) / 60;
    if (minutes <= 0)
        return questions;
    // The booked bookings of the table that could meet the slot (none lasts more than 720 minutes).
    const std::vector<RestaurantReservation> booked = m_database.restaurantReservations().select(
        QStringLiteral("table_id = ? AND status = 'booked' AND deleted_at IS NULL "
                       "AND julianday(reserved_at) > julianday(?) - 1 AND julianday(reserved_at) < julianday(?)"),
        { *tableId, DateTimeCodec::toSql(now), DateTimeCodec::toSql(slotEnd) }, QStringLiteral("julianday(reserved_at), rowid"));
    for (const RestaurantReservation& other : booked) {
        if (other.id == ownBooking || !meets(now, minutes, other.reservedAt, other.durationMinutes))
            continue;
        const TranslationArguments args { { QStringLiteral("a"), table->tableNumber },
                                     { QStringLiteral("b"), hoursMinutes(other.reservedAt) },
                                     { QStringLiteral("c"), other.customerName },
                                     { QStringLiteral("d"), other.covers },
                                     { QStringLiteral("e"), party } };
        questions << (move.kind == PartyMoveKind::seat
                          ? tr(QStringLiteral("La table {a} est réservée à {b} pour {c} ({d} couvert(s)) : y installer {e} quand même ?"), args)
                          : tr(QStringLiteral("La table {a} est réservée à {b} pour {c} ({d} couvert(s)) : y transférer la commande quand même ?"),
                               args));
    }
    return questions;
}
