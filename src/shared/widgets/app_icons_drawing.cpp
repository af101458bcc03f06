/*
 * Supplies the shapes and brushwork from which the icon drawings are composed. Path builders only
 * return outlines, which callers can merge with unite and subtract before stroking, or hand to
 * knockOut to erase room for the stroke drawn next. Draw helpers paint at once with the pen, brush
 * and transform the painter already carries. Those that change painter state put it back, so calls
 * can follow one another in the order the strokes should overlap. Coordinates are grid units with
 * y growing downwards.
 */
#include "shared/widgets/app_icons_drawing.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>

namespace IconDrawing {

// Round caps and joins make the ink reach half the width past each end point: a 2-wide line
// starting at x = 3 covers from x = 2.
QPen linePen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void dot(QPainter& p, QPointF centre, qreal radius, const QColor& color)
{
    p.save();
    // The current pen would widen the disc by half its width, turning a radius of 1.6 into 2.6
    // under a 2-wide pen.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void knockOut(QPainter& p, const QPainterPath& shape, qreal margin)
{
    p.save();
    // Clear mode erases whatever the source colour is, so the black below never shows; it needs a
    // layer with an alpha channel.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // A zero-width pen would still be drawn, one pixel wide.
    if (margin > 0)
        p.setPen(QPen(Qt::black, 2 * margin, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p.setPen(Qt::NoPen);
    // The brush clears the inside, while the pen straddles the outline: a margin of 1.5 gives a
    // 3-wide pen, half of it outside. For a bare line, which has no inside, only the pen clears.
    p.setBrush(Qt::black);
    p.drawPath(shape);
    p.restore();
}

QPainterPath cloudPath()
{
    QPainterPath cloud;
    cloud.moveTo(7, 18.5);
    cloud.quadTo(3, 18.5, 3, 14.8);
    cloud.quadTo(3, 11.3, 6.7, 11);
    cloud.quadTo(7.5, 6, 12.5, 6);
    cloud.quadTo(16.8, 6, 17.9, 10.2);
    cloud.quadTo(21.5, 10.8, 21.5, 14.5);
    cloud.quadTo(21.5, 18.5, 17.5, 18.5);
    // Closing adds the flat underside, from (17.5, 18.5) back to (7, 18.5).
    cloud.closeSubpath();
    return cloud;
}

void drawFoldedPage(QPainter& p)
{
    QPainterPath page;
    page.moveTo(13.5, 3);
    page.lineTo(7, 3);
    page.quadTo(5, 3, 5, 5);
    page.lineTo(5, 19);
    page.quadTo(5, 21, 7, 21);
    page.lineTo(17, 21);
    page.quadTo(19, 21, 19, 19);
    page.lineTo(19, 8.5);
    // Closing draws the slanted edge of the cut corner, from (19, 8.5) to (13.5, 3).
    page.closeSubpath();
    p.drawPath(page);
    p.drawPolyline(QPolygonF({ QPointF(13.5, 3), QPointF(13.5, 8.5), QPointF(19, 8.5) }));
}

void drawClipboard(QPainter& p)
{
    p.drawRoundedRect(QRectF(4.5, 4.5, 15, 16.5), 2.5, 2.5);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(8.5, 2.5, 7, 4), 1.2, 1.2);
    // The board's top edge at y = 4.5 would otherwise run through the clip, which spans 2.5 to
    // 6.5.
    knockOut(p, clip, 0.6);
    p.drawPath(clip);
}

void drawCalendarPage(QPainter& p)
{
    p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
    p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
    p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
    p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
}

void drawArcArrow(QPainter& p, QPointF centre, qreal radius, qreal startDegrees, qreal sweepDegrees, qreal head)
{
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    // Without this move, arcTo would first draw a line from the path's origin to the start of the
    // arc.
    arc.arcMoveTo(circle, startDegrees);
    arc.arcTo(circle, startDegrees, sweepDegrees);
    p.drawPath(arc);

    // The head's two barbs lean back from the tangent at the arc's end, in the grid's y-down axes.
    const qreal end = qDegreesToRadians(startDegrees + sweepDegrees);
    // Angles grow counter-clockwise while y grows downwards, hence the minus before the sine.
    // Centre (12, 12), radius 7.5 and an end at 170° put the tip near (4.6, 10.7).
    const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
    const qreal turn = sweepDegrees > 0 ? 1 : -1;
    // The unit tangent at the tip; the sign of the sweep makes it point the way the arc travels.
    const QPointF forward(-std::sin(end) * turn, -std::cos(end) * turn);
    const QPointF outward(std::cos(end), -std::sin(end));
    // Each barb goes `head` back and `head` sideways, so it leans 45° and is about 1.41 × `head`
    // long.
    p.drawPolyline(QPolygonF({ tip - head * forward + head * outward, tip, tip - head * forward - head * outward }));
}

namespace {

// The scale at which the set operations run, so that their flattening stays below a hundredth
// of a grid unit.
const QTransform fine = QTransform::fromScale(100, 100);
const QTransform back = QTransform::fromScale(0.01, 0.01);

} // namespace

QPainterPath unite(const QPainterPath& a, const QPainterPath& b)
{
    // Both operands are enlarged before the operation and only the result is shrunk, so callers
    // stay in grid units.
    return back.map(fine.map(a).united(fine.map(b)));
}

QPainterPath subtract(const QPainterPath& a, const QPainterPath& b)
{
    return back.map(fine.map(a).subtracted(fine.map(b)));
}

QPainterPath gearPath(QPointF centre, qreal rootRadius, qreal tipRadius, int teeth)
{
    // Each tooth spans 40 % of its pitch at the root and 25 % at the tip.
    const qreal pitch = 2 * M_PI / teeth;
    const auto at = [centre](qreal radius, qreal angle) {
        return QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    };
    QPainterPath gear;
    for (int tooth = 0; tooth < teeth; ++tooth) {
        // Starting at -90° points the first tooth straight up. With 8 teeth the pitch is 45°: the
        // root corners lie 10.8° either side of the middle and the tip corners 5.85°.
        const qreal middle = tooth * pitch - M_PI / 2;
        const QPointF points[] = { at(rootRadius, middle - 0.24 * pitch), at(tipRadius, middle - 0.13 * pitch),
                                   at(tipRadius, middle + 0.13 * pitch), at(rootRadius, middle + 0.24 * pitch) };
        if (tooth == 0)
            gear.moveTo(points[0]);
        else
            gear.lineTo(points[0]);
        for (int corner = 1; corner < 4; ++corner)
            gear.lineTo(points[corner]);
    }
    // Joins the last tooth to the first with a straight segment, like the gaps between the others.
    gear.closeSubpath();
    return gear;
}

void drawCurrencySign(QPainter& p, QPointF centre, qreal height)
{
    const qreal h = height / 2;
    const qreal w = height * 0.3;
    const qreal x = centre.x();
    const qreal y = centre.y();
    QPainterPath s;
    // The S is unchanged by a half turn about the centre, so a change to the first curve needs its
    // mirror in the third.
    s.moveTo(x + w, y - h * 0.55);
    s.cubicTo(x + w * 0.8, y - h * 0.8, x - w, y - h * 0.85, x - w, y - h * 0.35);
    s.cubicTo(x - w, y + h * 0.05, x + w, y - h * 0.05, x + w, y + h * 0.35);
    s.cubicTo(x + w, y + h * 0.85, x - w * 0.8, y + h * 0.8, x - w, y + h * 0.55);
    p.drawPath(s);
    // The bar is only two stubs, ending at three quarters of the half height, about where the S
    // peaks, so it never crosses the letter.
    p.drawLine(QPointF(x, y - h), QPointF(x, y - h * 0.75));
    p.drawLine(QPointF(x, y + h * 0.75), QPointF(x, y + h));
}

} // namespace IconDrawing
