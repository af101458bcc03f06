// The drawings of the trade modules: restaurant, hotel, pharmacy, workshop, beauty, laundry and
// production.

#include "shared/widgets/app_icons_drawing.h"

#include <QPainter>

namespace IconDrawing {

// Paints with the caller's pen and uses `color` for solid parts only. Rotated icons wrap their
// transform in save and restore, so the grid is intact afterwards. A kind this group does not own
// paints nothing and returns false.
bool drawTradeIcon(QPainter& p, AppIconKind kind, const QColor& color)
{
    switch (kind) {
    case AppIconKind::forkAndKnife: {
        QPainterPath fork;
        fork.moveTo(4.5, 3);
        fork.lineTo(4.5, 8);
        fork.quadTo(4.5, 11, 7.5, 11);
        fork.quadTo(10.5, 11, 10.5, 8);
        fork.lineTo(10.5, 3);
        // The middle tine is a separate stroke that runs on through the base of the fork at y = 11
        // and becomes the handle.
        fork.moveTo(7.5, 3);
        fork.lineTo(7.5, 21);
        p.drawPath(fork);
        QPainterPath knife;
        knife.moveTo(17, 21);
        knife.lineTo(17, 3);
        knife.quadTo(20, 5, 20, 10);
        knife.lineTo(20, 13.5);
        // The blade returns to its spine here and the path stays open, so below y = 13.5 only the
        // single line of the handle remains.
        knife.lineTo(17, 13.5);
        p.drawPath(knife);
        break;
    }
    case AppIconKind::table:
        p.drawRoundedRect(QRectF(2.5, 5.5, 19, 3.5), 1, 1);
        p.drawLine(QPointF(7, 9), QPointF(5.5, 20.5));
        p.drawLine(QPointF(17, 9), QPointF(18.5, 20.5));
        p.drawLine(QPointF(6.5, 13.5), QPointF(17.5, 13.5));
        break;
    case AppIconKind::soupPot: {
        QPainterPath pot;
        pot.moveTo(4.5, 11);
        pot.lineTo(19.5, 11);
        pot.lineTo(19.5, 16.5);
        pot.quadTo(19.5, 20.5, 15.5, 20.5);
        pot.lineTo(8.5, 20.5);
        pot.quadTo(4.5, 20.5, 4.5, 16.5);
        pot.closeSubpath();
        p.drawPath(pot);
        p.drawLine(QPointF(2.5, 12.5), QPointF(4.5, 12.5));
        p.drawLine(QPointF(19.5, 12.5), QPointF(21.5, 12.5));
        for (const qreal x : { 8.0, 12.0, 16.0 }) {
            QPainterPath steam;
            steam.moveTo(x, 8);
            // Control points 1.4 to either side bend the curve by half of that, 0.7. The steam
            // ends at y = 8, so 2-wide strokes leave one unit clear above the rim at 11.
            steam.quadTo(x - 1.4, 6.75, x, 5.5);
            steam.quadTo(x + 1.4, 4.25, x, 3);
            p.drawPath(steam);
        }
        break;
    }
    case AppIconKind::openBook: {
        QPainterPath book;
        book.moveTo(12, 6.5);
        book.quadTo(8, 4.5, 2.5, 5);
        book.lineTo(2.5, 18.5);
        book.quadTo(8, 18, 12, 20);
        book.quadTo(16, 18, 21.5, 18.5);
        book.lineTo(21.5, 5);
        book.quadTo(16, 4.5, 12, 6.5);
        // The outline has come back to the top of the spine, so this last segment draws the spine
        // itself in the same stroke.
        book.lineTo(12, 20);
        p.drawPath(book);
        break;
    }
    case AppIconKind::armchair:
        p.drawRoundedRect(QRectF(7, 3.5, 10, 9), 2, 2);
        p.drawPolyline(QPolygonF({ QPointF(4, 10), QPointF(4, 16.5), QPointF(20, 16.5), QPointF(20, 10) }));
        p.drawLine(QPointF(6.5, 16.5), QPointF(6.5, 20.5));
        p.drawLine(QPointF(17.5, 16.5), QPointF(17.5, 20.5));
        break;
    case AppIconKind::bed:
        // Seen from the side: the tall head post, the low foot post, the mattress between them
        // and the pillow on it.
        p.drawLine(QPointF(3, 5), QPointF(3, 20));
        p.drawLine(QPointF(21, 11), QPointF(21, 20));
        p.drawLine(QPointF(3, 12.5), QPointF(21, 12.5));
        p.drawLine(QPointF(3, 16.5), QPointF(21, 16.5));
        // The pillow's lower edge, 8 + 4.5 = 12.5, coincides with the mattress line, so it rests
        // on the bed.
        p.drawRoundedRect(QRectF(6, 8, 6, 4.5), 1.5, 1.5);
        break;
    case AppIconKind::roomService: {
        QPainterPath dome;
        dome.moveTo(4, 16.5);
        // The rectangle bounds the full circle around (12, 16.5). Starting at 180° and turning by
        // -180° goes clockwise over the top to (20, 16.5); a positive sweep would give the lower
        // half. Closing adds the flat base.
        dome.arcTo(QRectF(4, 8.5, 16, 16), 180, -180);
        dome.closeSubpath();
        p.drawPath(dome);
        p.drawLine(QPointF(2.5, 19.5), QPointF(21.5, 19.5));
        // The knob reaches down to y = 7.9 and the dome's stroke up to 7.5, so the two join.
        dot(p, QPointF(12, 6.3), 1.6, color);
        break;
    }
    case AppIconKind::pharmacyCross:
        p.drawPolygon(QPolygonF({ QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 9), QPointF(20.5, 9),
                                  QPointF(20.5, 15), QPointF(15, 15), QPointF(15, 20.5), QPointF(9, 20.5),
                                  QPointF(9, 15), QPointF(3.5, 15), QPointF(3.5, 9), QPointF(9, 9) }));
        break;
    case AppIconKind::pill: {
        p.save();
        p.translate(12, 12);
        // Negative angles turn counter-clockwise on screen: the pill is laid out flat around the
        // origin, and its right end then rises.
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-9, -4, 18, 8), 4, 4);
        QPainterPath end;
        end.addRoundedRect(QRectF(-9, -4, 9, 8), 4, 4);
        QPainterPath middle;
        // Squares off the inner side of the rounded end, so that the filled half stops in a
        // straight edge at the pill's middle, x = 0, instead of a second curve.
        middle.addRect(QRectF(-4, -4, 4, 8));
        p.fillPath(unite(end, middle), color);
        p.restore();
        break;
    }
    case AppIconKind::medicineBottle: {
        p.drawRoundedRect(QRectF(7.5, 2.5, 9, 3.5), 1, 1);
        p.drawRoundedRect(QRectF(5.5, 8, 13, 13.5), 2.5, 2.5);
        p.drawLine(QPointF(12, 11.5), QPointF(12, 18));
        p.drawLine(QPointF(8.75, 14.75), QPointF(15.25, 14.75));
        break;
    }
    case AppIconKind::wrench: {
        p.save();
        p.translate(12, 12);
        // Turns clockwise, carrying the head, drawn upright above the origin, to the upper right.
        p.rotate(45);
        QPainterPath handle;
        handle.addRoundedRect(QRectF(-2.2, -2, 4.4, 12.5), 2.2, 2.2);
        QPainterPath head;
        head.addEllipse(QPointF(0, -5.5), 5, 5);
        QPainterPath slot;
        // Starts at y = -11.5, beyond the head's top at -10.5, so the cut breaks through the rim
        // and opens the jaw; it ends half a unit past the head's centre.
        slot.addRect(QRectF(-1.7, -11.5, 3.4, 6.5));
        // Handle and head overlap between y = -2 and -0.5; uniting them removes the lines that
        // would cross there, and the slot is cut from the joined shape.
        p.drawPath(subtract(unite(handle, head), slot));
        p.restore();
        break;
    }
    case AppIconKind::car: {
        QPainterPath roof;
        roof.moveTo(5.5, 10.5);
        roof.lineTo(7.2, 6);
        roof.quadTo(7.7, 5, 8.8, 5);
        roof.lineTo(15.2, 5);
        roof.quadTo(16.3, 5, 16.8, 6);
        roof.lineTo(18.5, 10.5);
        p.drawPath(roof);
        p.drawRoundedRect(QRectF(3.5, 10.5, 17, 7.5), 2, 2);
        dot(p, QPointF(7.5, 14.25), 1.3, color);
        dot(p, QPointF(16.5, 14.25), 1.3, color);
        // The wheels come last because this wider pen stays on the painter: a body line drawn
        // after it would be 3 wide as well.
        p.setPen(linePen(color, 3));
        p.drawLine(QPointF(6.5, 18.5), QPointF(6.5, 20));
        p.drawLine(QPointF(17.5, 18.5), QPointF(17.5, 20));
        break;
    }
    case AppIconKind::scissors:
        p.drawEllipse(QPointF(6, 6.5), 2.8, 2.8);
        p.drawEllipse(QPointF(6, 17.5), 2.8, 2.8);
        p.drawLine(QPointF(8.3, 8.2), QPointF(20.5, 17.5));
        // The other blade mirrored about y = 12; they cross near x = 13.3.
        p.drawLine(QPointF(8.3, 15.8), QPointF(20.5, 6.5));
        break;
    case AppIconKind::washingMachine:
        p.drawRoundedRect(QRectF(5, 2.5, 14, 19), 2, 2);
        p.drawLine(QPointF(5, 7), QPointF(19, 7));
        // The strip between the strokes of the top edge and the header line is clear from y = 3.5
        // to 6; a radius of 1 at 4.8 fits inside it.
        dot(p, QPointF(8.2, 4.8), 1, color);
        dot(p, QPointF(11, 4.8), 1, color);
        p.drawEllipse(QPointF(12, 14.3), 4.2, 4.2);
        break;
    case AppIconKind::robotArm:
        // A polyline does not close itself, so the first point is repeated to finish the base.
        p.drawPolyline(QPolygonF({ QPointF(3.5, 20.5), QPointF(5, 18), QPointF(11, 18), QPointF(12.5, 20.5),
                                   QPointF(3.5, 20.5) }));
        p.drawEllipse(QPointF(8, 14.3), 1.8, 1.8);
        // The links end just outside the joint circles. Without a brush the circles hide nothing,
        // so a line run to their centres would show inside.
        p.drawLine(QPointF(9, 12.6), QPointF(11.8, 8.6));
        p.drawEllipse(QPointF(13, 6.8), 1.8, 1.8);
        p.drawLine(QPointF(14.8, 7.6), QPointF(18.5, 10));
        p.drawPolyline(QPolygonF({ QPointF(16.8, 14.5), QPointF(16.8, 11.5), QPointF(21, 11.5), QPointF(21, 14.5) }));
        break;
    default:
        return false;
    }
    return true;
}

} // namespace IconDrawing
