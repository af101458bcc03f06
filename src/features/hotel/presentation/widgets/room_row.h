#pragma once

// One row of the planning grid, painted rather than made of widgets: the room's label (a dot in
// its housekeeping colour, the number in bold, the type), one cell per day shown and one bar per
// reservation of the room (two open ones that share nights, booked on two computers apart, each
// on half the row's height). The row also answers what lies under a point: a bar (the topmost,
// the last painted) or a day cell that may be booked.
//
// Coordinates are the row's own: x from the row's left edge (the label column first, then the
// day cells), y from its top; the row is Planning::rowHeight high.

#include <QColor>
#include <QDate>
#include <QRectF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

class QPainter;
class QPointF;

// A reservation as the planning draws it.
struct PlanningStay {
    QString reservationId;
    QString number;      // the reservation number ("RES-…")
    QString guest;       // the customer's full name
    QString status;      // a reservation status code
    QDate arrival;
    QDate departure;     // the day after the last night

    bool operator==(const PlanningStay&) const = default;
};

// What a tap on the row reaches.
struct RowTapBar {
    QString reservationId;
    bool operator==(const RowTapBar&) const = default;
};
struct RowTapDay {
    QDate day;
    bool operator==(const RowTapDay&) const = default;
};
using RowTap = std::variant<RowTapBar, RowTapDay>;

class RoomRow final
{
public:
    struct Room {
        QString id;
        QString number;
        QString type;
        QString status; // housekeeping status code
    };

    // `days`: the 14 days shown from the first; `dayWidth`: one column's width; `canBook`: the
    // session may book ("hotel.create").
    RoomRow(Room room, QDate firstDay, double dayWidth, QDate today, std::vector<PlanningStay> stays, bool canBook);

    const Room& room() const { return m_room; }
    const std::vector<PlanningStay>& stays() const { return m_stays; }
    double width() const;

    // A bar's box in row coordinates (before clipping to the day cells).
    QRectF barRect(const PlanningStay& stay) const;
    // Whether the cell of `day` books a new reservation when tapped: the session may book, the
    // day is today or later and the room is not in maintenance.
    bool canBookDay(const QDate& day) const;
    // What a tap at `point` reaches: a bar first, else a bookable day; nothing elsewhere.
    std::optional<RowTap> tapAt(const QPointF& point) const;
    // The tooltip of the bar under `point` ("name — number", then the stay's days, nights and
    // status), or nothing.
    std::optional<QString> toolTipAt(const QPointF& point) const;

    // Paints the row with its top-left corner at the painter's origin.
    void paint(QPainter& painter) const;

private:
    const PlanningStay* stayAt(const QPointF& point) const;

    Room m_room;
    QDate m_firstDay;
    double m_dayWidth;
    QDate m_today;
    std::vector<PlanningStay> m_stays;
    bool m_canBook;
};

// The tooltip of `stay`'s bar.
QString planningToolTip(const PlanningStay& stay);
