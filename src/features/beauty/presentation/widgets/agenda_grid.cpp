/*
 * Draws a day as one column per staff member and turns clicks into appointmentClicked or
 * slotClicked. display() rebuilds the name header and passes the data to the canvas, which keeps
 * it and repaints. The canvas computes the block rectangles on demand in blocks(), and both
 * painting and hit testing use them, so a click meets exactly what is drawn. Clicks leave the
 * canvas through two callbacks that the grid sets and re-emits as signals.
 */
#include "features/beauty/presentation/widgets/agenda_grid.h"

#include "features/beauty/domain/agenda_geometry.h"
#include "features/beauty/domain/salon_time.h"
#include "features/beauty/presentation/widgets/appointment_chip.h"

#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Keeps the low 32 bits of the stored number, read as alpha, red, green and blue.
QColor argb(qint64 value) { return QColor::fromRgba(static_cast<QRgb>(static_cast<quint32>(value))); }

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

} // namespace

// The painted day area: gutter, columns, blocks and the current-time line.
class AgendaCanvas final : public QWidget
{
public:
    explicit AgendaCanvas(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("agendaDayArea"));
        // The height is fixed, so the scroll area scrolls the day vertically, while the width
        // follows the viewport down to the minimum set below.
        setFixedHeight(static_cast<int>(AgendaGeometry::dayHeight));
        setMinimumWidth(AgendaGeometry::gutterWidth + 120);
        setMouseTracking(true);
    }

    // Replaces the whole day at once. update() only schedules a repaint, so several calls in a row
    // may end in a single one.
    void setData(const QDate& day, std::vector<BeautyStaffMember> staff, std::vector<AppointmentView> appointments,
                 bool canBook)
    {
        m_day = day;
        m_staff = std::move(staff);
        m_appointments = std::move(appointments);
        m_canBook = canBook;
        update();
    }

    // Shares the width right of the gutter equally: 900 pixels for three members give 300 each.
    // With no staff it is 0, which mouseReleaseEvent() tests before dividing by it.
    double columnWidth() const
    {
        return m_staff.empty() ? 0 : (width() - AgendaGeometry::gutterWidth) / static_cast<double>(m_staff.size());
    }

    // Gives the id and rectangle of each appointment whose member has a column, column by column;
    // one of a member not in `m_staff` gets no block.
    std::vector<std::pair<QString, QRectF>> blocks() const
    {
        std::vector<std::pair<QString, QRectF>> result;
        const double w = columnWidth();
        for (std::size_t column = 0; column < m_staff.size(); ++column) {
            const double left = AgendaGeometry::gutterWidth + column * w;
            // The open appointments of the member side by side where they overlap (booked on two
            // computers apart); the closed ones across the column, as always.
            std::vector<const AppointmentView*> open;
            // `open`, `spans` and the lanes computed from them run in parallel: the same index
            // stands for the same appointment in all three.
            std::vector<std::pair<qint64, qint64>> spans;
            for (const AppointmentView& view : m_appointments) {
                if (view.appointment.staffId != m_staff[column].id || !AppointmentStatus::isOpen(view.appointment.status))
                    continue;
                const qint64 start = view.appointment.startAt.toMSecsSinceEpoch();
                open.push_back(&view);
                // Minutes to milliseconds: 45 minutes add 2700000 to the start.
                spans.emplace_back(start, start + view.appointment.durationMinutes * 60000);
            }
            const std::vector<AgendaGeometry::Lane> lanes = AgendaGeometry::lanes(spans);
            for (const AppointmentView& view : m_appointments) {
                if (view.appointment.staffId != m_staff[column].id)
                    continue;
                AgendaGeometry::Lane lane;
                // Looks up by address, which works because both loops go over the same unchanged
                // vector by reference. A closed appointment isn't found and keeps the default
                // lane.
                if (const auto found = std::find(open.begin(), open.end(), &view); found != open.end())
                    lane = lanes[std::size_t(found - open.begin())];
                // Three pixels stay free on each side of the column. With w = 206 and two lanes,
                // each lane is 100 wide: the blocks start at left + 3 and left + 103 and are 98
                // wide, which leaves a gap of 2 between them.
                const double laneWidth = (w - 6) / lane.count;
                result.emplace_back(view.appointment.id,
                                    QRectF(left + 3 + lane.index * laneWidth, AgendaGeometry::blockTop(view.appointment.startAt.time()),
                                           laneWidth - (lane.count > 1 ? 2 : 0),
                                           AgendaGeometry::blockHeight(view.appointment.durationMinutes)));
            }
        }
        return result;
    }

    std::function<void(const QString&)> onAppointment;
    std::function<void(const QDateTime&, const QString&)> onSlot;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = AppTheme::light();
        const QColor divider = withAlpha(theme.outlineVariant(), 0.5);
        QFont labelFont = font();
        labelFont.setPixelSize(11);
        painter.setFont(labelFont);
        painter.setPen(theme.secondaryText());
        // Each label's baseline lies 12 pixels below its hour line, so the text hangs under the
        // line; 7 is padded to "07:00".
        for (int hour = AgendaGeometry::firstHour; hour <= AgendaGeometry::lastHourLine; ++hour)
            painter.drawText(QPointF(8, AgendaGeometry::hourY(hour) + 12),
                             QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));

        const double w = columnWidth();
        for (std::size_t column = 0; column < m_staff.size(); ++column) {
            const double left = AgendaGeometry::gutterWidth + column * w;
            painter.setPen(QPen(divider, 1));
            for (int hour = AgendaGeometry::firstHour; hour <= AgendaGeometry::lastHourLine; ++hour)
                painter.drawLine(QPointF(left, AgendaGeometry::hourY(hour)), QPointF(left + w, AgendaGeometry::hourY(hour)));
            painter.drawLine(QPointF(left, 0), QPointF(left, height()));
        }
        // viewOf() can't return null here, as the ids come from blocks() over the same list.
        for (const auto& [id, box] : blocks())
            paintBlock(painter, *viewOf(id), box);

        // Drawn last so that it crosses over the blocks, and only when nowLine() gives a position
        // for the day shown.
        if (const std::optional<double> y = AgendaGeometry::nowLine(m_day, SystemClock().now())) {
            painter.setPen(QPen(QColor(0xFFFF5252), 2));
            painter.drawLine(QPointF(AgendaGeometry::gutterWidth, *y), QPointF(width(), *y));
        }
    }

    // Acts on release of the left button. Blocks are tried before slots, and a hit ends the search
    // even without a handler, so a click on an appointment never starts a booking.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const QPointF at = event->position();
        for (const auto& [id, box] : blocks()) {
            if (box.contains(at)) {
                if (onAppointment)
                    onAppointment(id);
                return;
            }
        }
        const double w = columnWidth();
        if (!m_canBook || w <= 0 || at.x() < AgendaGeometry::gutterWidth)
            return;
        // Cuts the offset down to a column index: with columns 200 wide, 450 gives 2. At the far
        // right edge of three columns, 600 gives 3, which the next test refuses.
        const auto column = static_cast<std::size_t>((at.x() - AgendaGeometry::gutterWidth) / w);
        if (column < m_staff.size() && onSlot)
            onSlot(AgendaGeometry::slotStart(m_day, at.y()), m_staff[column].id);
    }

private:
    const AppointmentView* viewOf(const QString& id) const
    {
        for (const AppointmentView& view : m_appointments)
            if (view.appointment.id == id)
                return &view;
        return nullptr;
    }

    // Paints one block: tinted frame, optional status icon, a title of time and customer and, if
    // the appointment is long enough, its items below. Cancelled ones are grey, fainter and struck
    // through; the others take the staff member's colour.
    void paintBlock(QPainter& painter, const AppointmentView& view, const QRectF& box) const
    {
        const QString& status = view.appointment.status;
        const bool greyed = AppointmentStatus::isCancelled(status);
        const QColor colour = greyed ? QColor(0xFF9E9E9E) : argb(view.staff.color);
        painter.setPen(QPen(withAlpha(colour, 0.7), 1));
        painter.setBrush(withAlpha(colour, greyed ? 0.12 : 0.18));
        painter.drawRoundedRect(box, 6, 6);

        const AppointmentStatusLook look = appointmentStatusLook(status);
        QRectF text = box.adjusted(6, 3, -6, -3);
        if (look.blockIcon) {
            const QRectF icon(text.right() - 14, text.top() + 1, 14, 14);
            paintAppIcon(painter, icon, *look.blockIcon, look.color);
            // Narrows the title only, so that it ends 4 pixels before the icon.
            text.setRight(icon.left() - 4);
        }
        QFont title = font();
        title.setPixelSize(12);
        title.setBold(true);
        title.setStrikeOut(greyed);
        painter.setFont(title);
        painter.setPen(AppTheme::light().onSurface());
        const QFontMetrics titleMetrics(title);
        const QString first = hm(view.appointment.startAt) + QLatin1Char(' ') + view.appointment.customerName;
        painter.drawText(QRectF(text.left(), text.top(), text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                         titleMetrics.elidedText(first, Qt::ElideRight, static_cast<int>(text.width())));
        // A short appointment has room for the title alone.
        if (view.appointment.durationMinutes < AgendaGeometry::linesFromMinutes)
            return;
        QStringList descriptions;
        for (const BeautyAppointmentItem& item : view.items)
            descriptions << item.description;
        // Starts again from the widget's font, so the bold and the strike-out of the title don't
        // carry over.
        QFont small = font();
        small.setPixelSize(11);
        painter.setFont(small);
        const QFontMetrics smallMetrics(small);
        // Below the icon the text may use the full width again, hence box.right() instead of
        // text.right(). The height is two lines, or what the block has left under the title if
        // that is less.
        const QRectF lines(text.left(), text.top() + titleMetrics.height() + 1, box.right() - 6 - text.left(),
                           std::min<double>(2 * smallMetrics.height(), text.bottom() - text.top() - titleMetrics.height()));
        const QString joined = descriptions.join(QStringLiteral(", "));
        // Elides the text as one long line of nearly twice the width, then lets it wrap over two:
        // a width of 100 allows 192 pixels. The 8 held back allow for a first line that breaks
        // early at a word.
        const QString fitted = smallMetrics.elidedText(joined, Qt::ElideRight, static_cast<int>(lines.width() * 2 - 8));
        painter.drawText(lines, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, fitted);
    }

    QDate m_day;
    std::vector<BeautyStaffMember> m_staff;
    std::vector<AppointmentView> m_appointments;
    bool m_canBook = false;
};

AgendaGrid::AgendaGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("agendaGrid"));
    setProperty("role", "card");
    m_header = new QWidget(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_canvas = new AgendaCanvas(m_scroll);
    m_scroll->setWidget(m_canvas);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(m_header);
    layout->addWidget(m_scroll, 1);

    // The canvas has no signals of its own, so plain callbacks carry its clicks. Capturing `this`
    // is fine for as long as the canvas lives, since it belongs to this grid.
    m_canvas->onAppointment = [this](const QString& id) { emit appointmentClicked(id); };
    m_canvas->onSlot = [this](const QDateTime& start, const QString& staffId) { emit slotClicked(start, staffId); };
}

// Shows a day, replacing what was shown before. The header labels are made anew from `staff`,
// which must happen before the list is moved into the canvas.
void AgendaGrid::display(const QDate& day, std::vector<BeautyStaffMember> staff, std::vector<AppointmentView> appointments,
                      bool canBook)
{
    // The old layout has to go first: a widget holds one layout, and a second would not be
    // installed. Deleting a layout leaves its widgets alive, so the labels are deleted separately.
    delete m_header->layout();
    // Direct children only: a nested child is deleted along with its parent and would otherwise be
    // deleted twice.
    qDeleteAll(m_header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Leaves the width of the hour gutter free, so the names start where the columns do; equal
    // stretch then divides the rest as columnWidth() does.
    row->addSpacing(AgendaGeometry::gutterWidth);
    for (const BeautyStaffMember& member : staff) {
        auto* name = new QLabel(member.fullName, m_header);
        name->setObjectName(QStringLiteral("agendaColumnName"));
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("font-weight: bold; border-bottom: 3px solid %1; padding-bottom: 4px;")
                                .arg(argb(member.color).name()));
        row->addWidget(name, 1);
    }
    m_canvas->setData(day, std::move(staff), std::move(appointments), canBook);
}

QWidget* AgendaGrid::dayArea() const { return m_canvas; }

std::vector<std::pair<QString, QRectF>> AgendaGrid::blocks() const { return m_canvas->blocks(); }
