/*
 * Paints on a transparent pixmap, so that the corners around the disc stay clear; a blank name
 * leaves the disc bare.
 */
#include "shared/widgets/initial_avatar.h"

#include <QFont>
#include <QPainter>

QPixmap initialAvatar(const QString& name, int size, const QColor& disc, const QColor& letter)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(0, 0, size, size));
    QFont font = painter.font();
    // The letter grows with the disc, 15 pixels for a size of 32, and stays above 0, which
    // setPixelSize() refuses.
    font.setPixelSize(qMax(1, size * 15 / 32));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(letter);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, name.trimmed().left(1).toUpper());
    return pixmap;
}
