#pragma once

// The value types of the hotel: calendar days, the room board, reservation drafts and views,
// night segments, the stay folio and the choices of a room move. Money is in minor units of the
// organisation's currency, quantities in thousandths, prices tax included.
//
// Statuses, stored as text:
//   room         "clean" ⇄ "dirty" (housekeeping), "maintenance", "inactive" (withdrawn from sale)
//   reservation  "confirmed" ──checkIn──► "checked_in" ──checkOut──► "checked_out"
//                "confirmed" ──cancelReservation──► "cancelled" or "no_show"
//                ("checked_out", "cancelled" and "no_show" are final)
//   stay         "in_house" ──checkOut──► "checked_out"
//   deposit      "held" ──► "applied", "refunded" or "retained"
//   rate plan    "standard" (seasons, else the room's price) or "fixed" (the nightly rate)
// A stay covers the nights of [arrival, departure): the departure day is free for the next guest.

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace HotelRoomStatus {
inline const QString clean = QStringLiteral("clean");
inline const QString dirty = QStringLiteral("dirty");
inline const QString maintenance = QStringLiteral("maintenance");
inline const QString inactive = QStringLiteral("inactive");
} // namespace HotelRoomStatus

namespace HotelReservationStatus {
inline const QString confirmed = QStringLiteral("confirmed");
inline const QString checkedIn = QStringLiteral("checked_in");
inline const QString checkedOut = QStringLiteral("checked_out");
inline const QString cancelled = QStringLiteral("cancelled");
inline const QString noShow = QStringLiteral("no_show");
// "confirmed" and "checked_in": the reservations that hold their room.
bool isOpen(const QString& status);
} // namespace HotelReservationStatus

namespace HotelStayStatus {
inline const QString inHouse = QStringLiteral("in_house");
inline const QString checkedOut = QStringLiteral("checked_out");
} // namespace HotelStayStatus

namespace HotelDepositStatus {
inline const QString held = QStringLiteral("held");
inline const QString applied = QStringLiteral("applied");
inline const QString refunded = QStringLiteral("refunded");
inline const QString retained = QStringLiteral("retained");
} // namespace HotelDepositStatus

namespace HotelRatePlan {
inline const QString standard = QStringLiteral("standard");
inline const QString fixed = QStringLiteral("fixed");
} // namespace HotelRatePlan

// Calendar days written "YYYY-MM-DD", compared as texts. Day arithmetic works on dates alone, so
// no time of day or change of hour moves it. The month and weekday abbreviations are French
// whatever the interface language.
class HotelDay final
{
public:
    HotelDay() = delete;

    static QString fromDate(const QDate& date);
    // The date of a valid day; an invalid QDate otherwise.
    static QDate toDate(const QString& day);

    // `n` days later (earlier when negative).
    static QString add(const QString& day, int n);
    // Days from `from` to `to`, negative when `to` is earlier.
    static int nights(const QString& from, const QString& to);
    // "DD/MM/YYYY".
    static QString display(const QString& day);
    // "5 janv.": the day without a leading zero and the month's abbreviation.
    static QString shortLabel(const QString& day);
    // "lun. 5 janv.".
    static QString withWeekday(const QString& day);
    // Exactly "DDDD-DD-DD" and a real calendar day (2025-02-30 is not).
    static bool isValid(const QString& text);
};

// How a room stands today on the board, in this order.
enum class RoomOccupancy { free, arriving, occupied, departing, overdue };

// One sellable room of the board with its guest in house and today's arrival.
struct RoomBoardEntry {
    HotelRoom room;
    std::optional<HotelReservation> inHouse;   // the room's "checked_in" reservation
    std::optional<QString> inHouseGuest;       // that reservation's customer's full name
    std::optional<HotelReservation> arrival;   // a "confirmed" reservation arriving today
    std::optional<QString> arrivalGuest;

    // Independent of the housekeeping status.
    RoomOccupancy occupancy(const QString& today) const;

    bool operator==(const RoomBoardEntry&) const = default;
};

// What the reservation dialog collects.
struct ReservationDraft {
    QString customerId;
    QString roomId;
    QString checkIn;
    QString checkOut;
    int adults = 1;
    int children = 0;
    std::optional<qint64> nightlyRate;  // the negotiated rate; none with the standard plan
    QString ratePlan = HotelRatePlan::standard;
    std::optional<QString> source;
    std::optional<QString> notes;

    bool operator==(const ReservationDraft&) const = default;
};

// One reservation with its room and its customer: every reservation list holds these.
struct ReservationView {
    HotelReservation reservation;
    HotelRoom room;
    Customer customer;
    // The total of the sale that billed the stay, once it is billed.
    std::optional<qint64> invoiced;

    bool operator==(const ReservationView&) const = default;
};

// The reservations a status filter of the reservations list selects: "active" the confirmed and
// checked-in ones, "all" every status (none: no filter), any other value that one status.
std::optional<QStringList> reservationStatusesFor(const QString& filter);

// The arrivals and departures due on `today` or earlier, in the list's order: "confirmed" ones
// arriving on or before today and "checked_in" ones leaving on or before today.
std::vector<ReservationView> dueMovements(const std::vector<ReservationView>& reservations, const QString& today);

// A run of consecutive nights in one room at one price.
struct NightSegment {
    HotelRoom room;     // the room slept in
    QString from;       // the first night
    int nights = 1;
    qint64 rate = 0;    // each night's price

    // The day after the last night.
    QString to() const;

    bool operator==(const NightSegment&) const = default;
};

// One deposit of a reservation with the payment that brought it in and that payment's method.
struct FolioDeposit {
    HotelDeposit deposit;
    Payment payment;
    PaymentMethod method;

    bool operator==(const FolioDeposit&) const = default;
};

// The running account of one reservation, computed afresh each time.
struct StayFolio {
    ReservationView view;
    std::optional<HotelStay> stay;         // absent before check-in
    std::vector<HotelCharge> charges;      // every charge of the stay by charge date
    std::vector<FolioDeposit> deposits;    // every deposit by creation time
    std::optional<Sale> sale;              // the check-out sale
    qint64 total = 0;                      // the sale's total, else the folio lines' total
    std::vector<NightSegment> segments;
    qint64 touristTaxTotal = 0;

    // The amounts of the "held" deposits.
    qint64 heldDeposits() const;
    // total − heldDeposits: zero or negative when the deposits cover the folio.
    qint64 balance() const;
    // The last segment's rate, else the reservation's nightly rate.
    qint64 currentRate() const;

    bool operator==(const StayFolio&) const = default;
};

// An open charge: neither billed nor cancelled.
bool isOpenCharge(const HotelCharge& charge);

// How the nights after a room move are priced.
enum class MoveRateChoice {
    keep,  // as before the move (same pricing room and negotiated rate)
    room,  // by the new room's seasons and price
    rate,  // at a negotiated rate
};
