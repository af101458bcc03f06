/*
 * Paints a faint full ring with a stronger arc over it, and turns the arc with a timer that
 * showEvent starts and hideEvent stops.
 */
#include "features/auth/presentation/busy_spinner.h"

#include <QPainter>
#include <QPen>

BusySpinner::BusySpinner(int diameter, QColor color, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(std::move(color))
{
    setObjectName(QStringLiteral("busySpinner"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(30);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve degrees every 30 ms make a full turn in 30 ticks, about 0.9 s; the modulo keeps
        // the angle between 0 and 348.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(2.0, m_diameter / 9.0);
    // A pen is centred on its path, so half the stroke is taken off each side to keep the ring
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);

    QColor track = m_color;
    track.setAlphaF(0.25f);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(box);
    painter.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    // A quarter and a bit of the circle, turning clockwise (Qt's angles run anticlockwise).
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
