/*
 * Sizes a button from its label and draws it in the light theme's colours, leaving the painter's
 * state as it was.
 */
#include "features/backup/presentation/line_button.h"

#include "core/theme/app_theme.h"

#include <QFontMetrics>
#include <QPainter>

QSize lineButtonSize(const QFont& font, const QString& label)
{
    // Leaves 14 pixels at each side: a label 60 wide gives 88 by 30.
    return QSize(QFontMetrics(font).horizontalAdvance(label) + 28, 30);
}

void paintLineButton(QPainter& painter, const QRect& box, const QString& label, bool enabled)
{
    const AppTheme theme = AppTheme::light();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.outline(), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the 1-pixel outline on whole pixels, inside box.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setPen(enabled ? theme.primary() : theme.secondaryText());
    painter.drawText(box, Qt::AlignCenter, label);
    painter.restore();
}
