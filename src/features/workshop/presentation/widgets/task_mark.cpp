/*
 * Draws the circle, then the optional icon in its centre, on a transparent pixmap.
 */
#include "features/workshop/presentation/widgets/task_mark.h"

#include <QPainter>

QPixmap taskMark(int size, const QColor& color, std::optional<AppIconKind> inside)
{
    QPixmap mark(size, size);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6));
    painter.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    if (inside) {
        // A quarter of the size on each side: a mark of 20 has margins of 5 and an icon of 10.
        const qreal margin = size * 0.25;
        paintAppIcon(painter, QRectF(margin, margin, size - 2 * margin, size - 2 * margin), *inside, color);
    }
    return mark;
}
