#pragma once

// The labels and colours the hotel's screens share, and the few display helpers that go with
// them. Two status families are shown: the housekeeping status of a room (`hotel_rooms.status`)
// and the status of a reservation (`hotel_reservations.status`). Labels are French and pass
// through `tr` where they are shown; nothing here reads the database.

#include <QColor>
#include <QString>

class QWidget;
class StatusChip;

// The status colours of the hotel's screens (fully opaque RGB).
namespace HotelColors {
inline const QColor green { 0x3C, 0xB8, 0x0F };      // free, clean
inline const QColor blue { 0x0A, 0x7C, 0xFF };       // expected, confirmed
inline const QColor orange { 0xFF, 0x8A, 0x00 };     // occupied, in house, today
inline const QColor deepOrange { 0xFF, 0x57, 0x22 }; // leaving today
inline const QColor amber { 0xFF, 0x8F, 0x00 };      // to be cleaned
inline const QColor red { 0xF2, 0x23, 0x1F };        // maintenance, overdue, cancelled
inline const QColor grey { 0x9E, 0x9E, 0x9E };       // withdrawn, left, unknown
inline const QColor purple { 0x9C, 0x27, 0xB0 };     // no-show

// `color` at `alpha` opacity (0 to 1), for the tints of cards, cells and tiles.
inline QColor tint(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}
} // namespace HotelColors

// A status as the screens show it: its French label (untranslated) and its colour.
struct HotelStatusLook {
    QString label;
    QColor color;

    bool operator==(const HotelStatusLook&) const = default;
};

// Housekeeping: "clean" "Propre" green, "dirty" "À nettoyer" amber, "maintenance" "Maintenance"
// red, "inactive" "Retirée" grey; any other code is its own label, grey.
HotelStatusLook roomStatusLook(const QString& status);
QColor roomStatusColor(const QString& status);

// Reservations: "confirmed" "Confirmée" blue, "checked_in" "En séjour" orange, "checked_out"
// "Partie" grey, "cancelled" "Annulée" red, "no_show" "Non présentée" purple; any other code is
// its own label, red.
HotelStatusLook reservationStatusLook(const QString& status);
// The chip of a reservation status (its label translated by the chip).
StatusChip* reservationChip(const QString& status, QWidget* parent = nullptr);

// "{a} nuit" below 2 nights (0 and 1 included), else "{a} nuits"; translated.
QString nightsLabel(int nights);
