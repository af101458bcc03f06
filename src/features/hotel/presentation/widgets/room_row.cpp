/*
 * Lays out one room's line of the planning, paints it and answers hit tests on it. barRect is the
 * single source of a bar's box: paint fills it and stayAt tests it, so a bar answers where it is
 * drawn. tapAt and toolTipAt both ask stayAt, and tapAt falls back to the day cell when no bar is
 * hit. The constructor sets all the state and the methods are const, working out geometry again at
 * each call.
 */
#include "features/hotel/presentation/widgets/room_row.h"

#include "features/hotel/domain/hotel_models.h"
#include "features/hotel/presentation/hotel_labels.h"
#include "features/hotel/presentation/widgets/planning_geometry.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

// Nights are the days between the two dates: arrival on the 10th and departure on the 12th give 2.
// The status label is translated on its own before it is put into the sentence.
QString planningToolTip(const PlanningStay& stay)
{
    return stay.guest + QStringLiteral(" — ") + stay.number + QLatin1Char('\n')
        + ::tr(QStringLiteral("du {a} au {b} ({c}) — {d}"),
               { { QStringLiteral("a"), HotelDay::display(HotelDay::fromDate(stay.arrival)) },
                 { QStringLiteral("b"), HotelDay::display(HotelDay::fromDate(stay.departure)) },
                 { QStringLiteral("c"), nightsLabel(int(stay.arrival.daysTo(stay.departure))) },
                 { QStringLiteral("d"), ::tr(reservationStatusLook(stay.status).label) } });
}

RoomRow::RoomRow(Room room, QDate firstDay, double dayWidth, QDate today, std::vector<PlanningStay> stays, bool canBook)
    : m_room(std::move(room))
    , m_firstDay(firstDay)
    , m_dayWidth(dayWidth)
    , m_today(today)
    , m_stays(std::move(stays))
    , m_canBook(canBook)
{
}

double RoomRow::width() const
{
    return Planning::labelWidth + Planning::dayCount * m_dayWidth;
}

// The result depends on the order of m_stays as well as on the dates, so reordering the list can
// swap the two halves of a shared row. A stay that is not open keeps the full height.
QRectF RoomRow::barRect(const PlanningStay& stay) const
{
    const Planning::BarGeometry bar = Planning::barGeometry(m_firstDay, stay.arrival, stay.departure, m_dayWidth);
    double top = Planning::barInset;
    double height = Planning::rowHeight - 2 * Planning::barInset;
    // Two open reservations of the room made on two computers apart share nights until one is
    // moved: each bar takes half the row, the first listed above, so that both stay in sight.
    if (HotelReservationStatus::isOpen(stay.status)) {
        bool shared = false;
        bool below = false;
        bool seenSelf = false;
        // The stay is recognised by its reservation id, not its address, so a copy of a listed
        // stay gets the same box.
        for (const PlanningStay& other : m_stays) {
            if (other.reservationId == stay.reservationId) {
                seenSelf = true;
                continue;
            }
            // Departure days are exclusive: stays 10–12 and 12–14 do not overlap, since 12 < 12 is
            // false, while 10–13 and 12–14 share the night of the 12th.
            if (HotelReservationStatus::isOpen(other.status) && other.arrival < stay.departure && stay.arrival < other.departure) {
                shared = true;
                // An overlapping stay met before this one in the list takes the upper half and
                // pushes this one down.
                below = below || !seenSelf;
            }
        }
        if (shared) {
            height /= 2;
            if (below)
                top += height;
        }
    }
    return QRectF(Planning::labelWidth + bar.left, top, bar.width, height);
}

// Whether the day is already taken is not tested here; tapAt looks for a bar first.
bool RoomRow::canBookDay(const QDate& day) const
{
    return m_canBook && day >= m_today && m_room.status != HotelRoomStatus::maintenance;
}

const PlanningStay* RoomRow::stayAt(const QPointF& point) const
{
    // Same horizontal limits as the clip in paint: the part of a bar hidden under the label column
    // or past the last day must not answer.
    if (point.x() < Planning::labelWidth || point.x() >= width())
        return nullptr;
    // The last painted bar lies on top.
    for (auto stay = m_stays.rbegin(); stay != m_stays.rend(); ++stay)
        if (barRect(*stay).contains(point))
            return &*stay;
    return nullptr;
}

std::optional<RowTap> RoomRow::tapAt(const QPointF& point) const
{
    // stayAt checks only x itself, and the day lookup below uses only x, so the row's height has
    // to be checked here.
    if (point.y() < 0 || point.y() >= Planning::rowHeight)
        return std::nullopt;
    if (const PlanningStay* stay = stayAt(point))
        return RowTapBar { stay->reservationId };
    const std::optional<int> index = Planning::dayAt(point.x() - Planning::labelWidth, m_dayWidth);
    if (!index)
        return std::nullopt;
    // Index 0 is the first day shown: index 3 in a row starting on 1 May gives 4 May.
    const QDate day = m_firstDay.addDays(*index);
    if (!canBookDay(day))
        return std::nullopt;
    return RowTapDay { day };
}

std::optional<QString> RoomRow::toolTipAt(const QPointF& point) const
{
    if (const PlanningStay* stay = stayAt(point))
        return planningToolTip(*stay);
    return std::nullopt;
}

// The order matters: cells come before the bars that cover them, and the label before the clip
// that would cut it off. The save and restore pair keeps fonts, pens and the clip from reaching
// the caller's next drawing.
void RoomRow::paint(QPainter& painter) const
{
    const AppTheme& theme = AppTheme::light();
    const double cellsRight = width();
    const bool maintenance = m_room.status == HotelRoomStatus::maintenance;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Label: dot, number in bold, two spaces, type.
    painter.setPen(Qt::NoPen);
    painter.setBrush(roomStatusColor(m_room.status));
    painter.drawEllipse(QPointF(14, Planning::rowHeight / 2.0), 5, 5);
    QFont bold = painter.font();
    bold.setBold(true);
    const QFontMetricsF boldMetrics(bold);
    const QString number = m_room.number;
    // Measured in bold, as the number is drawn, to find where the type starts. A number too wide
    // for the label leaves typeBox no width, and the type is then skipped.
    const double numberWidth = boldMetrics.horizontalAdvance(number + QStringLiteral("  "));
    const QRectF labelBox(26, 0, Planning::labelWidth - 30, Planning::rowHeight);
    painter.setFont(bold);
    painter.setPen(theme.onSurface());
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter, boldMetrics.elidedText(number, Qt::ElideRight, labelBox.width()));
    QFont plain = bold;
    plain.setBold(false);
    painter.setFont(plain);
    painter.setPen(theme.secondaryText());
    const QRectF typeBox = labelBox.adjusted(numberWidth, 0, 0, 0);
    if (typeBox.width() > 0)
        painter.drawText(typeBox, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(plain).elidedText(m_room.type, Qt::ElideRight, typeBox.width()));

    // Cells.
    for (int index = 0; index < Planning::dayCount; ++index) {
        const QRectF cell(Planning::labelWidth + index * m_dayWidth, 0, m_dayWidth, Planning::rowHeight);
        // Maintenance wins over today's tint, so a room in maintenance shows no mark for today.
        if (maintenance)
            painter.fillRect(cell, HotelColors::tint(HotelColors::red, 0.05));
        else if (m_firstDay.addDays(index) == m_today)
            painter.fillRect(cell, HotelColors::tint(HotelColors::orange, 0.05));
        painter.setPen(QPen(HotelColors::tint(theme.outlineVariant(), 0.5), 1));
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
    }
    painter.setPen(QPen(theme.outlineVariant(), 1));
    // Half a unit above the bottom edge, so that the line one unit thick stays wholly inside the
    // row.
    painter.drawLine(QPointF(0, Planning::rowHeight - 0.5), QPointF(cellsRight, Planning::rowHeight - 0.5));

    // Bars, clipped at the edges of the day cells.
    painter.setClipRect(QRectF(Planning::labelWidth, 0, cellsRight - Planning::labelWidth, Planning::rowHeight));
    QFont name = plain;
    name.setPointSize(12);
    name.setWeight(QFont::DemiBold);
    painter.setFont(name);
    const QFontMetricsF nameMetrics(name);
    // Painted in list order, which stayAt walks backwards to find the topmost bar; change both
    // together.
    for (const PlanningStay& stay : m_stays) {
        const bool left = stay.status == HotelReservationStatus::checkedOut;
        const QRectF box = barRect(stay);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        painter.fillPath(path, HotelColors::tint(reservationStatusLook(stay.status).color, left ? 0.25 : 0.85));
        painter.setPen(left ? theme.onSurface() : QColor(Qt::white));
        const QRectF text = box.adjusted(8, 0, -6, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(stay.guest, Qt::ElideRight, text.width()));
    }
    painter.restore();
}
