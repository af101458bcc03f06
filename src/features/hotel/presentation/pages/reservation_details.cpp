/*
 * Builds the whole card once, in the constructor, from a StayFolio and a rate that is already
 * text; no method here refreshes it afterwards. Each fact goes through line(), which appends a
 * grid row and files the value's label in m_values under its displayed caption. value() reads that
 * map back, so it answers just for the lines whose data was present. rateText() is static and uses
 * nothing but its arguments, so it can be called without a card.
 */
#include "features/hotel/presentation/pages/reservation_details.h"

#include "features/hotel/presentation/hotel_labels.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/status_chip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// A minimum in pixels: a longer caption can still widen the column.
constexpr int labelWidth = 110;

// The pattern is fixed, so the day comes before the month in English too, and 2:07 in the
// afternoon reads 14:07.
QString timeText(const QDateTime& time)
{
    const QLocale locale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    return locale.toString(time, QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

ReservationDetails::ReservationDetails(const StayFolio& folio, const QString& currentRate, QWidget* parent)
    : QFrame(parent)
    , m_lines(new QGridLayout)
{
    setObjectName(QStringLiteral("reservationDetails"));
    setFrameShape(QFrame::StyledPanel);
    const HotelReservation& reservation = folio.view.reservation;
    const Customer& customer = folio.view.customer;
    const HotelRoom& room = folio.view.room;

    auto* heading = new QLabel(::tr(QStringLiteral("Séjour")), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    auto* head = new QHBoxLayout;
    head->addWidget(heading, 1);
    head->addWidget(reservationChip(reservation.status, this));
    // Adding head and m_lines, both created without a parent, hands them to the card's own layout.
    // The stretch keeps the lines at the top when the card is taller than they are.
    auto* column = new QVBoxLayout(this);
    column->addLayout(head);
    column->addLayout(m_lines);
    column->addStretch(1);
    m_lines->setColumnMinimumWidth(1, labelWidth);
    m_lines->setColumnStretch(2, 1);

    line(AppIconKind::person, ::tr(QStringLiteral("Client")), customer.fullName);
    if (customer.phone && !customer.phone->isEmpty())
        line(AppIconKind::person, ::tr(QStringLiteral("Téléphone")), *customer.phone);
    line(AppIconKind::bed, ::tr(QStringLiteral("Chambre")), room.roomNumber + QStringLiteral(" — ") + room.roomType);
    line(AppIconKind::calendar, ::tr(QStringLiteral("Arrivée")), HotelDay::withWeekday(reservation.checkIn));
    // The caption changes at check-out, so value() must be asked for the caption that matches the
    // status.
    line(AppIconKind::calendar,
         reservation.status == HotelReservationStatus::checkedOut ? ::tr(QStringLiteral("Départ")) : ::tr(QStringLiteral("Départ prévu")),
         HotelDay::withWeekday(reservation.checkOut));
    line(AppIconKind::eventNote, ::tr(QStringLiteral("Nuits")), nightsLabel(int(HotelDay::nights(reservation.checkIn, reservation.checkOut))));
    // Two adults and one child read "2 adulte(s), 1 enfant(s)"; with no children the second part
    // is left out.
    QString party = QString::number(reservation.adults) + QStringLiteral(" adulte(s)");
    if (reservation.children > 0)
        party += ::tr(QStringLiteral(", {a} enfant(s)"), { { QStringLiteral("a"), reservation.children } });
    line(AppIconKind::people, ::tr(QStringLiteral("Personnes")), party);
    line(AppIconKind::priceTag, ::tr(QStringLiteral("Tarif")), rateText(folio, currentRate));
    // The departure time is nested in the stay, so it cannot appear without the arrival time.
    if (folio.stay) {
        line(AppIconKind::checkCircle, ::tr(QStringLiteral("Installé le")), timeText(folio.stay->actualCheckIn));
        if (folio.stay->actualCheckOut)
            line(AppIconKind::checkCircle, ::tr(QStringLiteral("Parti le")), timeText(*folio.stay->actualCheckOut));
    }
    if (reservation.notes && !reservation.notes->isEmpty())
        line(AppIconKind::eventNote, ::tr(QStringLiteral("Remarques")), *reservation.notes);
    if (reservation.cancelReason && !reservation.cancelReason->isEmpty())
        line(AppIconKind::errorCircle, ::tr(QStringLiteral("Motif")), *reservation.cancelReason);
}

QString ReservationDetails::rateText(const StayFolio& folio, const QString& currentRate)
{
    const HotelReservation& reservation = folio.view.reservation;
    // A standard plan gets the general wording before arrival and again after check-out. With a
    // rate of "25 000", a guest in house on that plan reads "25 000 / nuit", and a fixed plan adds
    // " (négocié)" in any status.
    if (reservation.ratePlan == HotelRatePlan::standard && reservation.status != HotelReservationStatus::checkedIn)
        return ::tr(QStringLiteral("Standard (saisons comprises)"));
    QString text = currentRate + QStringLiteral(" / nuit");
    if (reservation.ratePlan == HotelRatePlan::fixed)
        text += ::tr(QStringLiteral(" (négocié)"));
    return text;
}

void ReservationDetails::line(AppIconKind icon, const QString& label, const QString& value)
{
    // An empty grid already counts one row, so the first line lands in row 1 and row 0 stays
    // empty. Later calls append below, which makes the order of the calls the order on screen.
    const int row = m_lines->rowCount();
    auto* mark = new QLabel(this);
    mark->setPixmap(appIcon(icon, AppTheme::light().secondaryText()).pixmap(16, 16));
    auto* caption = new QLabel(label, this);
    caption->setProperty("role", "hint");
    auto* shown = new QLabel(value, this);
    shown->setObjectName(QStringLiteral("detailValue"));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Top alignment keeps the icon and the caption level with the first line of a value that
    // wraps.
    m_lines->addWidget(mark, row, 0, Qt::AlignTop);
    m_lines->addWidget(caption, row, 1, Qt::AlignTop);
    m_lines->addWidget(shown, row, 2);
    // Captions must differ: a repeated one would replace the earlier label in the map while both
    // lines stayed on screen.
    m_values.insert(label, shown);
}

std::optional<QString> ReservationDetails::value(const QString& label) const
{
    // An unknown caption yields a null pointer and so nothing, while a line shown with an empty
    // value yields an empty string.
    const QLabel* shown = m_values.value(label);
    return shown ? std::optional<QString>(shown->text()) : std::nullopt;
}
