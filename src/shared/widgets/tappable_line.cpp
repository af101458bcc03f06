/*
 * Runs the stored action when the left button is released; other buttons and an empty action do
 * nothing.
 */
#include "shared/widgets/tappable_line.h"

#include <QMouseEvent>

TappableLine::TappableLine(std::function<void()> tapped, QWidget* parent)
    : QFrame(parent)
    , m_tapped(std::move(tapped))
{
    setCursor(Qt::PointingHandCursor);
}

void TappableLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_tapped)
        m_tapped();
}
