/*
 * Draws a bar chart by hand and answers questions about it from the same geometry. The constructor
 * fixes the scale from the points; then plotArea gives the drawing area, slotRect cuts it into
 * equal columns and barRect places a bar in its column. Painting and hit testing both go through
 * slotRect, so the hovered bar matches the drawn one. Rectangles are computed afresh from the
 * current size, so a resize needs no extra step.
 */
#include "shared/widgets/bar_series.h"

#include "core/i18n/app_language.h"
#include "core/theme/app_theme.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr qreal topMargin = 10;
constexpr qreal labelRowHeight = 24;
constexpr qreal noSalesRowHeight = 26;
// A bar takes this share of its slot, up to maxBarWidth: a 50 px slot gives 31 px, a 100 px slot
// gives 40 rather than 62.
constexpr qreal barShare = 0.62;
constexpr qreal maxBarWidth = 40;

const QString noSalesLine = QStringLiteral("Aucune vente sur la période.");

QLocale interfaceLocale()
{
    return QLocale(I18n::current() == AppLanguage::en ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
}

} // namespace

// The label format is settled here, while an absent tooltip format stays absent so that tooltipAt
// can choose one for the language in force at each call.
BarSeries::BarSeries(std::vector<BarPoint> points, Formatter formatter, std::optional<QString> tooltipFormat,
                     std::optional<QString> labelFormat, QWidget* parent)
    : QWidget(parent)
    , m_points(std::move(points))
    , m_formatter(std::move(formatter))
    , m_tooltipFormat(std::move(tooltipFormat))
    , m_labelFormat(labelFormat.value_or(QStringLiteral("d/MM")))
{
    setObjectName(QStringLiteral("barSeries"));
    // Without tracking, move events arrive only while a mouse button is held, and plain hovering
    // would do nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The scale starts at 0, so negative values never lower it, and a chart holding nothing above
    // 0 keeps a scale of 0.
    for (const BarPoint& point : m_points)
        m_scale = std::max(m_scale, point.value);
}

qreal BarSeries::barFraction(int index) const
{
    if (m_scale <= 0 || index < 0 || index >= static_cast<int>(m_points.size()))
        return 0;
    // With values 50 and 200 the scale is 200 and the fractions are 0.25 and 1. The casts come
    // before the division, which would otherwise truncate 0.25 to 0.
    return std::clamp(static_cast<qreal>(m_points[index].value) / static_cast<qreal>(m_scale), 0.0, 1.0);
}

int BarSeries::labelStep(int pointCount)
{
    // A ceiling in whole numbers: 30 points give 39 / 10 = 3 and 31 give 4. The lower bound turns
    // the 0 of an empty chart into 1, so the step can serve as a divisor.
    return std::clamp((pointCount + 9) / 10, 1, 1000);
}

QString BarSeries::labelAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_points.size()) || index % labelStep(int(m_points.size())) != 0)
        return {};
    return interfaceLocale().toString(m_points[index].day, m_labelFormat);
}

QString BarSeries::tooltipAt(int index) const
{
    // An index out of range throws here, whereas barFraction and labelAt answer it with 0 or an
    // empty text.
    const BarPoint& point = m_points.at(index);
    const QString format = m_tooltipFormat.value_or(
        I18n::current() == AppLanguage::en ? QStringLiteral("ddd, MMM d") : QStringLiteral("ddd d MMM"));
    const QString value = m_formatter ? m_formatter(point.value) : QString::number(point.value);
    return interfaceLocale().toString(point.day, format) + QLatin1Char('\n') + value;
}

QRectF BarSeries::plotArea() const
{
    // At a height of 220 the plot is 220 - 10 - 24 = 186 px tall, or 160 with the no-sales row; a
    // very low widget gives 0 instead of a negative height.
    const qreal bottomRows = labelRowHeight + (showsNoSales() ? noSalesRowHeight : 0);
    return QRectF(0, topMargin, width(), std::max<qreal>(height() - topMargin - bottomRows, 0));
}

QRectF BarSeries::slotRect(int index) const
{
    const QRectF plot = plotArea();
    // The divisor is at least 1 so that an empty chart does not divide by zero.
    const qreal slot = plot.width() / std::max<qsizetype>(m_points.size(), 1);
    return QRectF(plot.left() + slot * index, plot.top(), slot, plot.height());
}

QRectF BarSeries::barRect(int index) const
{
    const QRectF slot = slotRect(index);
    const qreal barWidth = std::min(slot.width() * barShare, maxBarWidth);
    const qreal barHeight = slot.height() * barFraction(index);
    return QRectF(slot.center().x() - barWidth / 2, slot.bottom() - barHeight, barWidth, barHeight);
}

// Tests the full height of the column, so a bar of height 0 still answers. On the edge shared by
// two columns the lower index wins, and the margin above and the rows below belong to no bar.
std::optional<int> BarSeries::barAt(const QPointF& position) const
{
    for (int index = 0; index < static_cast<int>(m_points.size()); ++index) {
        if (slotRect(index).contains(position))
            return index;
    }
    return std::nullopt;
}

void BarSeries::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::light();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotArea();

    const QColor orange = AppTheme::brandOrange();
    for (int index = 0; index < static_cast<int>(m_points.size()); ++index) {
        const QRectF bar = barRect(index);
        if (bar.height() <= 0)
            continue;
        // The corner never outgrows the bar: one that is 2 px tall gets a radius of at most 2. The
        // bottom corners stay square on the base line.
        const qreal radius = std::min({ 4.0, bar.width() / 2, bar.height() });
        QPainterPath shape;
        shape.moveTo(bar.bottomLeft());
        shape.lineTo(bar.left(), bar.top() + radius);
        shape.quadTo(bar.topLeft(), QPointF(bar.left() + radius, bar.top()));
        shape.lineTo(bar.right() - radius, bar.top());
        shape.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + radius));
        shape.lineTo(bar.bottomRight());
        shape.closeSubpath();
        painter.fillPath(shape, m_hovered == index ? orange.darker(115) : orange);
    }

    painter.setPen(QPen(theme.outline(), 1));
    // A 1 px pen centred on the half pixel fills one row of pixels; on a whole coordinate,
    // antialiasing would spread it over two.
    painter.drawLine(QPointF(plot.left(), plot.bottom() + 0.5), QPointF(plot.right(), plot.bottom() + 0.5));

    QFont small = font();
    small.setPixelSize(11);
    painter.setFont(small);
    painter.setPen(theme.secondaryText());
    for (int index = 0; index < static_cast<int>(m_points.size()); ++index) {
        const QString label = labelAt(index);
        if (label.isEmpty())
            continue;
        // Centred under the slot, on one line, free to spill over the neighbouring slots.
        const QRectF slot = slotRect(index);
        const QRectF box(slot.center().x() - 60, plot.bottom() + 4, 120, labelRowHeight - 4);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, label);
    }

    if (showsNoSales()) {
        QFont line = font();
        line.setPixelSize(13);
        painter.setFont(line);
        painter.drawText(QRectF(0, plot.bottom() + labelRowHeight, width(), noSalesRowHeight), Qt::AlignCenter,
                         noSalesLine);
    }
}

void BarSeries::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> hovered = barAt(event->position());
    // Repaints when the hovered bar changes, not at each move; the tooltip is refreshed at each
    // move so that it follows the pointer.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    if (m_hovered)
        QToolTip::showText(event->globalPosition().toPoint(), tooltipAt(*m_hovered), this);
    else
        QToolTip::hideText();
}

void BarSeries::leaveEvent(QEvent*)
{
    m_hovered.reset();
    QToolTip::hideText();
    update();
}
