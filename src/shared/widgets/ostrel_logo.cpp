/*
 * Draws the mark from vector shapes, so it stays sharp at any size. OstrelLogoPainter holds the
 * colour and draws into whatever painter and box it is given; OstrelLogo is a fixed-size widget
 * that keeps one, replaces it when the colour changes and passes it its own rectangle on a paint
 * event.
 */
#include "shared/widgets/ostrel_logo.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

void OstrelLogoPainter::paint(QPainter& painter, const QRectF& box) const
{
    const qreal side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scaling, so it is in the box's units. A 200 × 100 box at the
    // origin gives a side of 100 and a shift of 50 to the right.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 100.0, side / 100.0);

    // The tile, with its top-right corner cut round so that the spark sits in the notch.
    QPainterPath tile;
    tile.addRoundedRect(QRectF(4, 4, 92, 92), 24, 24);
    QPainterPath notch;
    notch.addEllipse(QPointF(80, 20), 19, 19);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawPath(tile.subtracted(notch));

    const QColor orange = AppTheme::brandOrange();
    painter.setBrush(orange);
    // Same centre as the notch with radius 12 against 19: a ring 7 units wide stays unpainted
    // around the spark.
    painter.drawEllipse(QPointF(80, 20), 12, 12);

    // Three rising bars standing on a common line.
    const qreal base = 78;
    const qreal width = 13;
    const qreal heights[] = { 20, 32, 44 };
    for (int bar = 0; bar < 3; ++bar) {
        // Left edges fall at 22, 42 and 62 and tops at 58, 46 and 34, so the tallest bar stays
        // below the spark, which ends at 32.
        const qreal left = 22 + bar * 20;
        painter.drawRoundedRect(QRectF(left, base - heights[bar], width, heights[bar]), 4, 4);
    }
    painter.restore();
}

OstrelLogo::OstrelLogo(int size, QColor color, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_painter(std::move(color))
{
    setObjectName(QStringLiteral("ostrelLogo"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OstrelLogo::setColor(const QColor& color)
{
    if (color == m_painter.color())
        return;
    m_painter = OstrelLogoPainter(color);
    update();
}

void OstrelLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_painter.paint(painter, rect());
}
