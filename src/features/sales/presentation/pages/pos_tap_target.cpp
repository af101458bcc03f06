/*
 * Tells a tap from a long press: the left press starts a 600 ms timer if long presses are on, and
 * the release emits tapped unless the timer fired first.
 */
#include "features/sales/presentation/pages/pos_tap_target.h"

#include <QMouseEvent>

PosTapTarget::PosTapTarget(QWidget* parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    m_timer.setSingleShot(true);
    m_timer.setInterval(600);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        emit longPressed();
    });
}

void PosTapTarget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QFrame::mousePressEvent(event);
    m_pressed = true;
    m_longPressed = false;
    if (m_longPressOn)
        m_timer.start();
    event->accept();
}

void PosTapTarget::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped first, so a short press cannot turn into a long one afterwards.
    m_timer.stop();
    // Held 700 ms with long presses on, or released outside the widget, it is no tap.
    const bool tap = m_pressed && !m_longPressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (event->button() == Qt::LeftButton && tap && isEnabled())
        emit tapped();
    event->accept();
}
