/*
 * Turns the release of the left button within the frame's bounds into clicked(), so dragging out
 * before letting go cancels the click.
 */
#include "features/wholesale/presentation/widgets/clickable_frame.h"

#include <QMouseEvent>

ClickableFrame::ClickableFrame(QWidget* parent)
    : QFrame(parent)
{
    setProperty("role", "card");
    setCursor(Qt::PointingHandCursor);
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}
