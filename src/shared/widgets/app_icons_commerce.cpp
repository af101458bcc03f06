// The drawings of selling, buying and stock: money, carts, documents, transport and storage.

#include "shared/widgets/app_icons_drawing.h"

#include <QPainter>

namespace IconDrawing {

namespace {

// A shopping cart's frame: the handle, the basket and two wheels. `rim` is the basket's top edge;
// the cart with the check-out arrow leaves it open.
void drawCart(QPainter& p, const QColor& color, bool rim)
{
    // An open line from the handle down the back of the basket, along its bottom and up the front
    // to (20.8, 7.5).
    QPolygonF frame({ QPointF(2.5, 3.5), QPointF(4.8, 3.5), QPointF(7.6, 15.5), QPointF(18.2, 15.5),
                      QPointF(20.8, 7.5) });
    // The added point lies almost on the slanted back, which is at x 5.73 at that height, so the
    // extra stroke closes the basket along y 7.5.
    if (rim)
        frame << QPointF(5.8, 7.5);
    p.drawPolyline(frame);
    dot(p, QPointF(8.8, 19.6), 1.7, color);
    dot(p, QPointF(17.2, 19.6), 1.7, color);
}

} // namespace

// Works like drawInterfaceIcon: true once the kind is drawn, false with nothing painted when it
// belongs to another group. The outlines count on the pen and the empty brush that drawIcon sets.
bool drawCommerceIcon(QPainter& p, AppIconKind kind, const QColor& color)
{
    switch (kind) {
    case AppIconKind::wallet: {
        p.drawPolyline(QPolygonF({ QPointF(5, 6.5), QPointF(15.5, 3.5), QPointF(16.5, 6.5) }));
        p.drawRoundedRect(QRectF(3.5, 6.5, 16, 14), 2.5, 2.5);
        QPainterPath pocket;
        pocket.addRoundedRect(QRectF(13, 10.5, 8.5, 6), 2, 2);
        // The pocket reaches from x 13 to 21.5 and so crosses the wallet's right edge at 19.5; the
        // knock-out has to come before the pocket's own outline.
        knockOut(p, pocket, 0);
        p.drawPath(pocket);
        dot(p, QPointF(16.3, 13.5), 1.2, color);
        break;
    }
    case AppIconKind::pointOfSale:
        p.drawRoundedRect(QRectF(5.5, 3, 9, 5), 1.5, 1.5);
        p.drawLine(QPointF(10, 8), QPointF(10, 10.5));
        p.drawRoundedRect(QRectF(3.5, 10.5, 17, 10), 2, 2);
        p.drawLine(QPointF(3.5, 16.5), QPointF(20.5, 16.5));
        // The keys sit at x 8, 12 and 16, halfway between the top of the base (10.5) and the line
        // at 16.5.
        for (int key = 0; key < 3; ++key)
            dot(p, QPointF(8 + 4 * key, 13.5), 1.1, color);
        break;
    case AppIconKind::shoppingCart:
        drawCart(p, color, true);
        break;
    case AppIconKind::cartCheckout:
        // Drawn without the rim, whose line at y 7.5 would run through the arrowhead, which spans
        // y 6.8 to 12.2.
        drawCart(p, color, false);
        p.drawLine(QPointF(8.5, 9.5), QPointF(15.5, 9.5));
        p.drawPolyline(QPolygonF({ QPointF(12.8, 6.8), QPointF(15.5, 9.5), QPointF(12.8, 12.2) }));
        break;
    case AppIconKind::basket: {
        QPainterPath body;
        body.moveTo(3, 10);
        body.lineTo(21, 10);
        body.lineTo(19, 19);
        body.quadTo(18.6, 20.5, 17, 20.5);
        body.lineTo(7, 20.5);
        body.quadTo(5.4, 20.5, 5, 19);
        body.closeSubpath();
        p.drawPath(body);
        // The two handles lean towards each other, mirrored about x 12, and start on the basket's
        // top edge.
        p.drawLine(QPointF(7.5, 10), QPointF(10.5, 3.5));
        p.drawLine(QPointF(16.5, 10), QPointF(13.5, 3.5));
        for (const qreal x : { 9.0, 12.0, 15.0 })
            p.drawLine(QPointF(x, 13.5), QPointF(x, 17));
        break;
    }
    case AppIconKind::priceTag: {
        QPainterPath tag;
        tag.moveTo(12.5, 3.5);
        tag.lineTo(20.5, 3.5);
        tag.lineTo(20.5, 11.5);
        tag.lineTo(11.5, 20.5);
        tag.lineTo(3.5, 12.5);
        tag.closeSubpath();
        p.drawPath(tag);
        // The hole is 4.2 units from both the top and the right edge, on the diagonal of the tag's
        // square corner.
        dot(p, QPointF(16.3, 7.7), 1.5, color);
        break;
    }
    case AppIconKind::priceChange:
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        drawCurrencySign(p, QPointF(8.5, 12), 9);
        // The two arrowheads mirror each other about y 12, the middle of the card.
        p.drawPolyline(QPolygonF({ QPointF(13.5, 10.5), QPointF(16, 8), QPointF(18.5, 10.5) }));
        p.drawPolyline(QPolygonF({ QPointF(13.5, 13.5), QPointF(16, 16), QPointF(18.5, 13.5) }));
        break;
    case AppIconKind::quote:
        drawFoldedPage(p);
        drawCurrencySign(p, QPointF(12, 14.3), 8.5);
        break;
    case AppIconKind::document:
        drawFoldedPage(p);
        p.drawLine(QPointF(8.5, 12.5), QPointF(15.5, 12.5));
        p.drawLine(QPointF(8.5, 16.5), QPointF(15.5, 16.5));
        break;
    case AppIconKind::returnForm:
        drawClipboard(p);
        p.drawLine(QPointF(8, 13.5), QPointF(16, 13.5));
        p.drawPolyline(QPolygonF({ QPointF(11, 10.5), QPointF(8, 13.5), QPointF(11, 16.5) }));
        break;
    case AppIconKind::truck: {
        p.drawRoundedRect(QRectF(2.5, 5.5, 12, 11), 1.5, 1.5);
        QPainterPath cab;
        // The cab is left open on its left, where the right edge of the load box at x 14.5 already
        // closes it.
        cab.moveTo(14.5, 9);
        cab.lineTo(18.3, 9);
        cab.lineTo(21.5, 12.8);
        cab.lineTo(21.5, 16.5);
        cab.lineTo(14.5, 16.5);
        p.drawPath(cab);
        // The wheels span y 15.8 to 20.2 and overlap the truck's lower edge at 16.5, so each is
        // knocked out before its ring is drawn. This loop must stay after the body and the cab.
        for (const QPointF wheel : { QPointF(7, 18), QPointF(17.5, 18) }) {
            QPainterPath tyre;
            tyre.addEllipse(wheel, 2.2, 2.2);
            knockOut(p, tyre, 1);
            p.drawPath(tyre);
        }
        break;
    }
    case AppIconKind::warehouse:
        p.drawPolyline(QPolygonF({ QPointF(3, 20.5), QPointF(3, 8.5), QPointF(12, 3.5), QPointF(21, 8.5),
                                   QPointF(21, 20.5) }));
        p.drawPolyline(QPolygonF({ QPointF(7.5, 20.5), QPointF(7.5, 12), QPointF(16.5, 12), QPointF(16.5, 20.5) }));
        p.drawLine(QPointF(7.5, 15.5), QPointF(16.5, 15.5));
        p.drawLine(QPointF(7.5, 19), QPointF(16.5, 19));
        break;
    case AppIconKind::scale: {
        QPainterPath pan;
        pan.moveTo(3.5, 5);
        pan.lineTo(20.5, 5);
        // With both control points at y 9 the curve goes down to 5/4 + 9 × 3/4 = 8, reached at x
        // 12: exactly where the stem below begins. Moving the controls means moving the stem.
        pan.cubicTo(19.5, 9, 4.5, 9, 3.5, 5);
        p.drawPath(pan);
        p.drawLine(QPointF(12, 8), QPointF(12, 11));
        p.drawRoundedRect(QRectF(4, 11, 16, 9.5), 2, 2);
        p.drawLine(QPointF(9, 15.75), QPointF(15, 15.75));
        break;
    }
    case AppIconKind::percent:
        p.drawEllipse(QPointF(7, 7), 2.5, 2.5);
        p.drawEllipse(QPointF(17, 17), 2.5, 2.5);
        p.drawLine(QPointF(18.5, 5.5), QPointF(5.5, 18.5));
        break;
    case AppIconKind::shelves:
        p.drawRoundedRect(QRectF(3, 4.5, 18, 15), 2, 2);
        p.drawLine(QPointF(9, 4.5), QPointF(9, 19.5));
        p.drawLine(QPointF(15, 4.5), QPointF(15, 19.5));
        break;
    case AppIconKind::boxTree:
        p.drawRoundedRect(QRectF(2.5, 3, 7.5, 4), 1.2, 1.2);
        p.drawRoundedRect(QRectF(14, 10, 7.5, 4), 1.2, 1.2);
        p.drawRoundedRect(QRectF(14, 17, 7.5, 4), 1.2, 1.2);
        // The trunk leaves the middle of the first box's lower edge (2.5 + 7.5 / 2 = 6.25) and
        // turns at y 19 into the middle of the last box; the branch at y 12 meets the middle of
        // the second.
        p.drawPolyline(QPolygonF({ QPointF(6.25, 7), QPointF(6.25, 19), QPointF(14, 19) }));
        p.drawLine(QPointF(6.25, 12), QPointF(14, 12));
        break;
    case AppIconKind::dashboard:
        // The right column is the left one turned upside down: tall over short, then short over
        // tall, with a gap of 2 between the tiles of a column and 3 between the columns.
        p.drawRoundedRect(QRectF(3.5, 3.5, 7, 9.5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3.5, 15, 7, 5.5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13.5, 3.5, 7, 5.5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13.5, 11, 7, 9.5), 1.5, 1.5);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace IconDrawing
