/*
 * Computes dates, occupancy and folio amounts for the hotel's value types, without touching the
 * database or keeping state beyond constant tables. Days travel as texts, become a QDate for
 * arithmetic or display, and return in the same format, which lets the occupancy and due-movement
 * rules compare them directly as strings. The folio methods derive their amounts from the folio's
 * own members on each call, so a changed deposit or segment shows at once.
 */
#include "features/hotel/domain/hotel_models.h"

#include "core/utils/calendar_day.h"

#include <array>

namespace {

// Year first and fixed width make text order equal date order: "2025-09-30" sorts before
// "2025-10-01". The < and <= comparisons on days below depend on it.
const QString dayFormat = QStringLiteral("yyyy-MM-dd");

// Abbreviations of January to December and of Monday to Sunday.
const std::array<QString, 12> months { QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                                       QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                                       QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
                                       QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.") };
const std::array<QString, 7> weekdays { QStringLiteral("lun."), QStringLiteral("mar."), QStringLiteral("mer."),
                                        QStringLiteral("jeu."), QStringLiteral("ven."), QStringLiteral("sam."),
                                        QStringLiteral("dim.") };

} // namespace

bool HotelReservationStatus::isOpen(const QString& status)
{
    return status == confirmed || status == checkedIn;
}

QString HotelDay::fromDate(const QDate& date)
{
    return date.toString(dayFormat);
}

QDate HotelDay::toDate(const QString& day)
{
    return isValid(day) ? QDate::fromString(day, dayFormat) : QDate();
}

QString HotelDay::add(const QString& day, int n)
{
    // Month ends carry over: "2025-01-30" plus 3 gives "2025-02-02". Text that does not parse
    // stays an invalid date throughout and comes out as an empty string.
    return fromDate(QDate::fromString(day, dayFormat).addDays(n));
}

int HotelDay::nights(const QString& from, const QString& to)
{
    // "2025-03-30" to "2025-04-02" gives 3. daysTo returns 0 when either date is invalid, so a
    // malformed day also reads as zero nights.
    return int(QDate::fromString(from, dayFormat).daysTo(QDate::fromString(to, dayFormat)));
}

QString HotelDay::display(const QString& day)
{
    return QDate::fromString(day, dayFormat).toString(QStringLiteral("dd/MM/yyyy"));
}

QString HotelDay::shortLabel(const QString& day)
{
    const QDate date = QDate::fromString(day, dayFormat);
    // An invalid date has month 0, and 0 - 1 turned into a size_t would make at() throw; the text
    // is returned unchanged instead.
    if (!date.isValid())
        return day;
    return QString::number(date.day()) + QLatin1Char(' ') + months.at(std::size_t(date.month() - 1));
}

QString HotelDay::withWeekday(const QString& day)
{
    const QDate date = QDate::fromString(day, dayFormat);
    if (!date.isValid())
        return day;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, the table from 0: "2025-01-06" is a
    // Monday, so index 0 gives "lun. 6 janv.".
    return weekdays.at(std::size_t(date.dayOfWeek() - 1)) + QLatin1Char(' ') + shortLabel(day);
}

bool HotelDay::isValid(const QString& text)
{
    return CalendarDay::isValid(text);
}

RoomOccupancy RoomBoardEntry::occupancy(const QString& today) const
{
    // A guest in house outranks an arrival: a room that one guest leaves today and another reaches
    // today is departing, not arriving.
    if (!inHouse)
        return arrival ? RoomOccupancy::arriving : RoomOccupancy::free;
    if (inHouse->checkOut < today)
        return RoomOccupancy::overdue;
    if (inHouse->checkOut == today)
        return RoomOccupancy::departing;
    return RoomOccupancy::occupied;
}

std::optional<QStringList> reservationStatusesFor(const QString& filter)
{
    // No list means no filter, which differs from an empty list: that would name no status at all.
    if (filter == QLatin1String("all"))
        return std::nullopt;
    if (filter == QLatin1String("active"))
        return QStringList { HotelReservationStatus::confirmed, HotelReservationStatus::checkedIn };
    return QStringList { filter };
}

std::vector<ReservationView> dueMovements(const std::vector<ReservationView>& reservations, const QString& today)
{
    std::vector<ReservationView> due;
    for (const ReservationView& view : reservations) {
        const HotelReservation& reservation = view.reservation;
        // With <= instead of ==, a confirmed reservation expected yesterday stays due until its
        // status changes. The two tests need different statuses, so a view is added at most once.
        const bool arrivalDue = reservation.status == HotelReservationStatus::confirmed && reservation.checkIn <= today;
        const bool departureDue = reservation.status == HotelReservationStatus::checkedIn && reservation.checkOut <= today;
        if (arrivalDue || departureDue)
            due.push_back(view);
    }
    return due;
}

QString NightSegment::to() const
{
    return HotelDay::add(from, nights);
}

qint64 StayFolio::heldDeposits() const
{
    qint64 held = 0;
    // Deposits already applied, refunded or retained are left out: 5000 held and 3000 refunded
    // give 5000, and a total of 12000 then leaves a balance of 7000.
    for (const FolioDeposit& entry : deposits)
        if (entry.deposit.status == HotelDepositStatus::held)
            held += entry.deposit.amount;
    return held;
}

qint64 StayFolio::balance() const
{
    return total - heldDeposits();
}

qint64 StayFolio::currentRate() const
{
    // The test must come first, since back() on an empty vector is undefined behaviour.
    return segments.empty() ? view.reservation.nightlyRate : segments.back().rate;
}

bool isOpenCharge(const HotelCharge& charge)
{
    return !charge.saleId && !charge.cancelledAt;
}
