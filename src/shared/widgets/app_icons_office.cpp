// The drawings of people, planning and administration: teams, accounts, calendars, tasks, sync
// and settings.

#include "shared/widgets/app_icons_drawing.h"

#include <QPainter>

namespace IconDrawing {

namespace {

// A person's head and shoulders: the head of `headRadius` at `head`, the shoulders an arc of
// `width` below it.
void drawPerson(QPainter& p, QPointF head, qreal headRadius, qreal width)
{
    p.drawEllipse(head, headRadius, headRadius);
    // Leaves 2 units between head and shoulders. A head at (9.5, 7.5) of radius 3.5 with width 14
    // gives a circle from y = 13 to 27.
    const qreal top = head.y() + headRadius + 2;
    // drawArc counts in sixteenths of a degree: this is the cap from 30° to 150°, so the shoulders
    // span about 87 % of `width`, 12.1 units for 14.
    p.drawArc(QRectF(head.x() - width / 2, top, width, width), 30 * 16, 120 * 16);
}

} // namespace

// Strokes rely on the pen the caller has set; `color` serves only the solid fills, which ignore
// that pen. A kind from another group reaches the default case, which paints nothing and returns
// false, so the caller can tell that the icon is still to be drawn.
bool drawOfficeIcon(QPainter& p, AppIconKind kind, const QColor& color)
{
    switch (kind) {
    case AppIconKind::groups: {
        QPainterPath middle;
        middle.moveTo(6.5, 19.5);
        middle.lineTo(6.5, 18);
        middle.quadTo(6.5, 14, 12, 14);
        middle.quadTo(17.5, 14, 17.5, 18);
        middle.lineTo(17.5, 19.5);
        p.drawEllipse(QPointF(12, 8), 3, 3);
        p.drawPath(middle);
        p.drawEllipse(QPointF(5, 10.2), 1.9, 1.9);
        p.drawEllipse(QPointF(19, 10.2), 1.9, 1.9);
        QPainterPath sides;
        sides.moveTo(1.5, 19.5);
        sides.lineTo(1.5, 17.8);
        sides.quadTo(1.5, 15, 4, 14.6);
        // A second move in the same path starts the right-hand neighbour, the left one mirrored
        // about x = 12; keep both in step.
        sides.moveTo(22.5, 19.5);
        sides.lineTo(22.5, 17.8);
        sides.quadTo(22.5, 15, 20, 14.6);
        p.drawPath(sides);
        break;
    }
    case AppIconKind::badge: {
        p.drawRoundedRect(QRectF(2.5, 6.5, 19, 14), 2, 2);
        QPainterPath tab;
        tab.addRoundedRect(QRectF(9.5, 3, 5, 5.5), 1.2, 1.2);
        // The card's top edge at y = 6.5 passes behind the tab, which spans 3 to 8.5. Margin 0
        // clears only the inside, since the tab's own stroke covers its border.
        knockOut(p, tab, 0);
        p.drawPath(tab);
        p.drawEllipse(QPointF(8, 12.3), 1.8, 1.8);
        p.drawArc(QRectF(4.5, 16, 7, 6), 20 * 16, 140 * 16);
        p.drawLine(QPointF(14, 12.5), QPointF(18, 12.5));
        p.drawLine(QPointF(14, 16.5), QPointF(18, 16.5));
        break;
    }
    case AppIconKind::manageAccounts: {
        drawPerson(p, QPointF(9.5, 7.5), 3.5, 14);
        const QPainterPath gear = gearPath(QPointF(17.5, 17), 3.4, 5, 6);
        // The gear overlaps the shoulder, so a band of 1.2 is erased first; filling without a
        // stroke then keeps the gear at its exact radius and the band visible.
        knockOut(p, gear, 1.2);
        p.fillPath(gear, color);
        QPainterPath hole;
        hole.addEllipse(QPointF(17.5, 17), 1.4, 1.4);
        // Has to follow the fill, because it pierces the gear by erasing it; margin 0 keeps the
        // hole at radius 1.4.
        knockOut(p, hole, 0);
        break;
    }
    case AppIconKind::policy: {
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(19.5, 5.5);
        shield.lineTo(19.5, 11);
        // The two curves mirror each other about x = 12 and meet in the shield's point at (12,
        // 21.5).
        shield.cubicTo(19.5, 16, 16, 19.5, 12, 21.5);
        shield.cubicTo(8, 19.5, 4.5, 16, 4.5, 11);
        shield.lineTo(4.5, 5.5);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawEllipse(QPointF(11.3, 11), 2.7, 2.7);
        // Starts just outside the lens, whose rim lies at about (13.2, 12.9) in this direction, so
        // the handle does not enter the glass.
        p.drawLine(QPointF(13.4, 13.1), QPointF(15.8, 15.5));
        break;
    }
    case AppIconKind::cloudSync:
        // Two opposed half-arrows inside the cloud: what is sent and what comes back.
        p.drawPath(cloudPath());
        p.drawLine(QPointF(9, 11.2), QPointF(15.5, 11.2));
        p.drawLine(QPointF(13.5, 9.2), QPointF(15.5, 11.2));
        p.drawLine(QPointF(9, 14.8), QPointF(15.5, 14.8));
        p.drawLine(QPointF(9, 14.8), QPointF(11, 16.8));
        break;
    case AppIconKind::cloudUpload: {
        const QPainterPath cloud = cloudPath();
        p.drawPath(cloud);
        QPainterPath stem;
        stem.moveTo(12, 11.5);
        stem.lineTo(12, 21);
        // Opens the cloud's underside from x = 10.2 to 13.8. The 2-wide stem then fills 11 to 13,
        // leaving 0.8 clear on each side; drawing the stem earlier would erase it.
        knockOut(p, stem, 1.8);
        p.drawLine(QPointF(12, 11.5), QPointF(12, 21));
        p.drawPolyline(QPolygonF({ QPointF(9, 14.5), QPointF(12, 11.5), QPointF(15, 14.5) }));
        break;
    }
    case AppIconKind::settings:
        p.drawPath(gearPath(QPointF(12, 12), 6.6, 9.2, 8));
        p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
        break;
    case AppIconKind::extension: {
        // A puzzle piece: knobs bulging out of its top and right, a socket cut into its bottom.
        QPainterPath body;
        body.addRoundedRect(QRectF(3.5, 8.5, 13, 12), 1.5, 1.5);
        QPainterPath knobs;
        // Each knob overlaps the body by 0.4 (this one reaches y = 8.9, the body starts at 8.5),
        // which joins them through a neck about 2.9 wide. Without an overlap they would stay
        // separate outlines.
        knobs.addEllipse(QPointF(10, 6.1), 2.8, 2.8);
        knobs.addEllipse(QPointF(18.9, 14.5), 2.8, 2.8);
        QPainterPath socket;
        socket.addEllipse(QPointF(10, 21.6), 2.6, 2.6);
        // Uniting first removes the edges inside the knobs' necks. The socket then bites 1.5 into
        // the body, up to y = 19, and the whole piece is stroked as a single outline.
        p.drawPath(subtract(unite(body, knobs), socket));
        break;
    }
    case AppIconKind::calendarToday:
        drawCalendarPage(p);
        // A fill has no stroke around it, so the day mark is exactly 4.4 wide and stays clear of
        // the page's border.
        p.fillRect(QRectF(6.8, 12.8, 4.4, 4.4), color);
        break;
    case AppIconKind::eventNote:
        drawCalendarPage(p);
        p.drawLine(QPointF(7.5, 14), QPointF(16.5, 14));
        p.drawLine(QPointF(7.5, 17), QPointF(13, 17));
        break;
    case AppIconKind::eventBusy:
        drawCalendarPage(p);
        p.drawLine(QPointF(9.8, 13), QPointF(14.2, 17.4));
        p.drawLine(QPointF(14.2, 13), QPointF(9.8, 17.4));
        break;
    case AppIconKind::clipboard:
        drawClipboard(p);
        p.drawLine(QPointF(8.5, 11), QPointF(15.5, 11));
        p.drawLine(QPointF(8.5, 14.5), QPointF(15.5, 14.5));
        p.drawLine(QPointF(8.5, 18), QPointF(12.5, 18));
        break;
    case AppIconKind::checklist:
        p.drawPolyline(QPolygonF({ QPointF(3, 7.5), QPointF(5, 9.5), QPointF(8.5, 5.5) }));
        p.drawLine(QPointF(12, 7.5), QPointF(21, 7.5));
        // The first row moved down by 8.5; shift both the tick and its line together.
        p.drawPolyline(QPolygonF({ QPointF(3, 16), QPointF(5, 18), QPointF(8.5, 14) }));
        p.drawLine(QPointF(12, 16), QPointF(21, 16));
        break;
    case AppIconKind::autorenew:
        // The arcs run from 30° to 170° and from 210° to 350°. The 40° gaps between them leave
        // room for the arrow heads, and the second arc is the first turned by half a circle.
        drawArcArrow(p, QPointF(12, 12), 7.5, 30, 140, 2.6);
        drawArcArrow(p, QPointF(12, 12), 7.5, 210, 140, 2.6);
        break;
    case AppIconKind::handshake: {
        // Two cuffs and, between them, the clasped hands as a lozenge over the wrists: the upper
        // hand's edge and the lower hand's fingers run across it.
        p.drawLine(QPointF(2.5, 7.5), QPointF(2.5, 15.5));
        p.drawLine(QPointF(21.5, 7.5), QPointF(21.5, 15.5));
        p.drawPolyline(QPolygonF({ QPointF(2.5, 9), QPointF(7, 9), QPointF(10.5, 5.5), QPointF(13.5, 5.5),
                                   QPointF(17, 9), QPointF(21.5, 9) }));
        QPainterPath lower;
        lower.moveTo(21.5, 14);
        lower.lineTo(17.7, 14);
        lower.lineTo(12.7, 19);
        // Rounds the lowest corner of the lozenge, which would otherwise come to a point at (12,
        // 19.7).
        lower.quadTo(12, 19.7, 11.3, 19);
        lower.lineTo(6.3, 14);
        lower.lineTo(2.5, 14);
        p.drawPath(lower);
        p.drawLine(QPointF(10.5, 5.5), QPointF(15.5, 10.5));
        p.drawLine(QPointF(8.8, 11), QPointF(12.8, 15));
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace IconDrawing
