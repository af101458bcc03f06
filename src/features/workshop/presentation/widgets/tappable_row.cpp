#include "features/workshop/presentation/widgets/tappable_row.h"

#include <QMouseEvent>

void TappableRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        // The page may be rebuilt by what the tap opens: the call is the last use of this row.
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
