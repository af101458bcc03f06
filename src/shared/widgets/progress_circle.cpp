/*
 * The widget and the still pixmap both draw through paintArc, which needs only a box, a phase and
 * a colour. In the widget an endless animation supplies the phase from 0 to 1: each new value
 * schedules a repaint, and paintEvent reads the value back. Showing the widget starts the
 * animation and hiding it stops it.
 */
#include "shared/widgets/progress_circle.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int turnMs = 1100;

// The arc grows and shrinks as it turns, so that the motion reads as progress at any size.
void paintArc(QPainter& painter, const QRectF& box, qreal phase, const QColor& color)
{
    const qreal side = std::min(box.width(), box.height());
    // A tenth of the side, at least 2. A side of 40 gives a pen of 4 and a ring of 36: the pen
    // straddles the outline, so a ring of the full side would be clipped.
    const qreal width = std::max(2.0, side / 10.0);
    const QRectF ring(box.center().x() - (side - width) / 2, box.center().y() - (side - width) / 2, side - width,
                      side - width);
    // Goes from 60 degrees at phase 0 to 260 at phase 0.5, and back to 60 at phase 1.
    const qreal sweep = 60.0 + 200.0 * (0.5 - 0.5 * std::cos(phase * 2 * std::numbers::pi));
    const qreal start = 90.0 - phase * 360.0 * 1.5;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = color;
    track.setAlphaF(0.16f);
    painter.setPen(QPen(track, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // Qt takes sixteenths of a degree and counts anticlockwise, so the negative sweep draws
    // clockwise.
    painter.drawArc(ring, int(start * 16), int(-sweep * 16));
    painter.restore();
}

} // namespace

ProgressCircle::ProgressCircle(int diameter, QWidget* parent, QColor color)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(color.isValid() ? color : AppTheme::light().primary())
    , m_turn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("progressCircle"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(1.0);
    m_turn->setDuration(turnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize ProgressCircle::sizeHint() const { return { m_diameter, m_diameter }; }

bool ProgressCircle::isTurning() const { return m_turn->state() == QAbstractAnimation::Running; }

void ProgressCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintArc(painter, QRectF(rect()), m_turn->currentValue().toReal(), m_color);
}

void ProgressCircle::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void ProgressCircle::hideEvent(QHideEvent* event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

QPixmap progressArcPixmap(int size, qreal phase, const QColor& color, qreal devicePixelRatio)
{
    // Size 16 at ratio 2 allocates 32 by 32 device pixels; the ratio is set before painting so
    // that the arc is drawn in logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintArc(painter, QRectF(0, 0, size, size), phase, color);
    return pixmap;
}
