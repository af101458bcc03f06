/*
 * Keeps the days, rooms and stays it is given and turns them into one RoomRow per room, which then
 * serves painting, taps and tooltips alike. setContent and resizeEvent both go through buildRows,
 * because the rows are built for one day width. The grid deals with the header and with finding
 * the row under a point; what lies inside a row is asked of the row, in coordinates that start at
 * the row's top.
 */
#include "features/hotel/presentation/widgets/planning_grid.h"

#include "features/hotel/presentation/hotel_labels.h"
#include "features/hotel/presentation/widgets/planning_geometry.h"

#include "core/theme/app_theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

PlanningGrid::PlanningGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("planningGrid"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PlanningGrid::setContent(Content content)
{
    m_content = std::move(content);
    buildRows();
    // The size hints depend on the number of rows, so the surrounding layout has to ask for them
    // again.
    updateGeometry();
    update();
}

double PlanningGrid::dayWidth() const
{
    return Planning::dayWidth(width());
}

void PlanningGrid::buildRows()
{
    m_rows.clear();
    // Without days the first day is an invalid date, which the rows receive as it is.
    const QDate first = m_content.days.empty() ? QDate() : m_content.days.front().date;
    m_rows.reserve(m_content.rooms.size());
    // A room with no matching entry in `stays` gets an empty list instead of a read past the end.
    for (std::size_t index = 0; index < m_content.rooms.size(); ++index)
        m_rows.emplace_back(m_content.rooms[index], first, dayWidth(), m_content.today,
                            index < m_content.stays.size() ? m_content.stays[index] : std::vector<PlanningStay> {},
                            m_content.canBook);
}

// The extra pixel leaves room for the line under the header: row 0 starts at 45, row 1 at 91. For
// an index equal to the number of rows this is the bottom of the grid.
int PlanningGrid::rowTop(int index) const
{
    return Planning::headerHeight + 1 + index * Planning::rowHeight;
}

QPoint PlanningGrid::cellCentre(int index, const QDate& day) const
{
    const QDate first = m_content.days.empty() ? QDate() : m_content.days.front().date;
    const double w = dayWidth();
    // With columns 60 wide, the fourth day (3 after the first) is centred at 150 + 180 + 30 = 360.
    return QPoint(int(Planning::labelWidth + first.daysTo(day) * w + w / 2), rowTop(index) + Planning::rowHeight / 2);
}

std::optional<QPoint> PlanningGrid::barCentre(const QString& reservationId) const
{
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        for (const PlanningStay& stay : m_rows[index].stays())
            if (stay.reservationId == reservationId) {
                QRectF box = m_rows[index].barRect(stay);
                // A bar may run past the last column, so it is cut to the day cells first; the
                // centre then lies on its visible part.
                box = box.intersected(QRectF(Planning::labelWidth, 0, m_rows[index].width() - Planning::labelWidth,
                                             Planning::rowHeight));
                return box.center().toPoint() + QPoint(0, rowTop(int(index)));
            }
    return std::nullopt;
}

std::optional<RowTap> PlanningGrid::tapAt(const QPoint& point, QString* roomId) const
{
    // Tested before the division, which rounds towards zero and would place a point just above the
    // first row in row 0.
    if (point.y() < rowTop(0))
        return std::nullopt;
    const int index = (point.y() - rowTop(0)) / Planning::rowHeight;
    if (index < 0 || index >= int(m_rows.size()))
        return std::nullopt;
    const RoomRow& row = m_rows[std::size_t(index)];
    // Written as soon as a row is hit, even when the row then reports no tap.
    if (roomId)
        *roomId = row.room().id;
    return row.tapAt(QPointF(point.x(), point.y() - rowTop(index)));
}

QSize PlanningGrid::sizeHint() const
{
    // Prefers 60 per day, 150 + 14 × 60 = 990 in all; the minimum below comes to 766.
    return QSize(int(Planning::labelWidth + Planning::dayCount * 60), rowTop(int(m_rows.size())));
}

QSize PlanningGrid::minimumSizeHint() const
{
    return QSize(int(Planning::labelWidth + Planning::dayCount * Planning::minimumDayWidth), rowTop(int(m_rows.size())));
}

bool PlanningGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint point = help->pos();
        // The header gives -1, so no row is asked and a tooltip still showing is hidden.
        const int index = point.y() >= rowTop(0) ? (point.y() - rowTop(0)) / Planning::rowHeight : -1;
        std::optional<QString> tip;
        if (index >= 0 && index < int(m_rows.size()))
            tip = m_rows[std::size_t(index)].toolTipAt(QPointF(point.x(), point.y() - rowTop(index)));
        if (tip)
            QToolTip::showText(help->globalPos(), *tip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void PlanningGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QString roomId;
    const std::optional<RowTap> tap = tapAt(event->position().toPoint(), &roomId);
    if (!tap)
        return;
    // Whatever is not a bar is read as a day; std::get would throw if RowTap held a third kind.
    if (const auto* bar = std::get_if<RowTapBar>(&*tap))
        emit reservationTapped(bar->reservationId);
    else
        emit dayTapped(roomId, std::get<RowTapDay>(*tap).day);
}

void PlanningGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    buildRows();
}

void PlanningGrid::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::light();
    QPainter painter(this);
    const double w = dayWidth();
    const double right = Planning::labelWidth + Planning::dayCount * w;
    // Header: weekday over the short day, today bold on an orange tint, a thin left border each.
    QFont plain = font();
    QFont bold = plain;
    bold.setBold(true);
    for (std::size_t index = 0; index < m_content.days.size(); ++index) {
        const PlanningDay& day = m_content.days[index];
        const QRectF cell(Planning::labelWidth + double(index) * w, 0, w, Planning::headerHeight);
        const bool today = day.date == m_content.today;
        // Filled before the border is drawn, which would otherwise be covered by the tint.
        if (today)
            painter.fillRect(cell, HotelColors::tint(HotelColors::orange, 0.12));
        painter.setPen(QPen(theme.outlineVariant(), 1));
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
        painter.setFont(today ? bold : plain);
        painter.setPen(today ? theme.onSurface() : theme.secondaryText());
        painter.drawText(cell, Qt::AlignCenter, day.weekday + QLatin1Char('\n') + day.shortText);
    }
    painter.setPen(QPen(theme.outline(), 1));
    painter.drawLine(QPointF(0, Planning::headerHeight + 0.5), QPointF(right, Planning::headerHeight + 0.5));
    painter.setFont(plain);
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        painter.save();
        // The row paints from its own top at 0; tapAt and the tooltip subtract the same offset, so
        // the three must change together.
        painter.translate(0, rowTop(int(index)));
        m_rows[index].paint(painter);
        painter.restore();
    }
}
