#include "shared/widgets/ostrel_logo.h"

#include <QPainter>

OstrelLogo::OstrelLogo(int size, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_colour(colour)
{
    setFixedSize(size, size);
}

void OstrelLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(width() / 100.0, height() / 100.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(QRectF(8, 8, 84, 84), 24, 24);
    painter.setBrush(QColor(0xFFFF8A00));
    painter.drawEllipse(QRectF(30, 30, 40, 40));
}
