// The drawings of the screens' own marks, arrows, files and controls, and the painting of any
// kind: each is drawn on a transparent layer of its own, then laid onto the target.

#include "shared/widgets/app_icons.h"

#include "shared/widgets/app_icons_drawing.h"

#include "core/theme/app_theme.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QImage>
#include <QPixmap>

#include <cmath>

namespace {

using IconDrawing::linePen;

// Sets the line pen and an empty brush itself before drawing the ring, and leaves them set: the
// tick and the bars drawn right after it rely on them. With a radius of 9 around (12, 12) the ring
// runs from 3 to 21 on the grid.
void circleMark(QPainter& p, const QColor& color)
{
    p.setPen(linePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9, 9);
}

} // namespace

namespace IconDrawing {

// Draws the kind if it is one of the cases below and returns true; for any other kind it draws
// nothing and returns false, which lets drawIcon try the next group. Coordinates are in grid
// units, and the cases that set no pen use the one drawIcon has set.
bool drawInterfaceIcon(QPainter& p, AppIconKind kind, const QColor& color)
{
    switch (kind) {
    case AppIconKind::checkCircle:
        circleMark(p, color);
        p.drawPolyline(QPolygonF({ QPointF(7.8, 12.3), QPointF(10.7, 15.2), QPointF(16.3, 9.3) }));
        break;
    case AppIconKind::infoCircle:
        circleMark(p, color);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // The dot is a filled disc, so the pen goes off first; a 2-unit outline would add 1 to its
        // radius of 1.3.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 7.6), 1.3, 1.3);
        break;
    case AppIconKind::errorCircle:
        circleMark(p, color);
        p.drawLine(QPointF(12, 7), QPointF(12, 12.8));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 16.5), 1.3, 1.3);
        break;
    case AppIconKind::attachFile: {
        QPainterPath clip;
        clip.moveTo(16.5, 6.5);
        clip.lineTo(16.5, 16);
        // The angles of arcTo count anticlockwise from three o'clock, so a sweep of -180 runs
        // clockwise: here from (16.5, 16) through the bottom to (7.5, 16). Each arc of the clip
        // starts where the line before it ended; otherwise arcTo would add a straight join.
        clip.arcTo(QRectF(7.5, 11.5, 9, 9), 0, -180);
        clip.lineTo(7.5, 5.5);
        clip.arcTo(QRectF(7.5, 2.5, 6, 6), 180, -180);
        clip.lineTo(13.5, 15.5);
        clip.arcTo(QRectF(10.5, 14, 3, 3), 0, -180);
        clip.lineTo(10.5, 7);
        p.drawPath(clip);
        break;
    }
    case AppIconKind::addPhoto: {
        QPainterPath body;
        // The frame starts at (13, 6) and stops at (19, 12), leaving its upper right corner open
        // for the plus sign centred on (19, 5.5).
        body.moveTo(13, 6);
        body.lineTo(5, 6);
        body.quadTo(3, 6, 3, 8);
        body.lineTo(3, 18);
        body.quadTo(3, 20, 5, 20);
        body.lineTo(17, 20);
        body.quadTo(19, 20, 19, 18);
        body.lineTo(19, 12);
        p.drawPath(body);
        p.drawEllipse(QPointF(11, 13.5), 3, 3);
        p.drawLine(QPointF(19, 2.5), QPointF(19, 8.5));
        p.drawLine(QPointF(16, 5.5), QPointF(22, 5.5));
        break;
    }
    case AppIconKind::pdfFile: {
        drawFoldedPage(p);
        // The plate is filled without an outline, on top of the page. A pen has to be set again
        // before the text, since drawText writes with the pen and shows nothing without one.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(2.5, 11.5, 14, 6.5), 1.5, 1.5);
        QFont font;
        // Five pixels mean five grid units here, as the layer's painter is scaled: on a 48-pixel
        // layer the letters are set at 10 pixels.
        font.setPixelSize(5);
        font.setBold(true);
        p.setFont(font);
        p.setPen(AppTheme::onColour());
        p.drawText(QRectF(2.5, 11.5, 14, 6.5), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    case AppIconKind::close:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case AppIconKind::visibility:
    case AppIconKind::visibilityOff: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        // A quadratic curve with level ends rises only halfway to its control point: from y 12
        // with the control at 1.5, the upper lid peaks at 6.75, and the lower one mirrors it at
        // 17.25.
        eye.quadTo(12, 1.5, 21.5, 12);
        eye.quadTo(12, 22.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (kind == AppIconKind::visibilityOff) {
            // The strike stands out of the eye by a gap of the background's width.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            // Clearing ignores the pen's colour, so only the width matters: 4.2 units under a
            // 2-unit strike leave 1.1 clear on each side.
            p.setPen(linePen(color, 4.2));
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
            // Normal painting must return before the strike itself, which would otherwise erase as
            // well.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setPen(linePen(color));
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        }
        break;
    }
    case AppIconKind::calendar:
        drawCalendarPage(p);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                dot(p, QPointF(8 + 4 * column, 13.5 + 3.5 * row), 1.05, color);
        break;
    case AppIconKind::arrowUp:
        p.drawLine(QPointF(12, 19), QPointF(12, 5.5));
        p.drawPolyline(QPolygonF({ QPointF(6.5, 11), QPointF(12, 5.5), QPointF(17.5, 11) }));
        break;
    case AppIconKind::arrowDown:
        p.drawLine(QPointF(12, 5), QPointF(12, 18.5));
        p.drawPolyline(QPolygonF({ QPointF(6.5, 13), QPointF(12, 18.5), QPointF(17.5, 13) }));
        break;
    case AppIconKind::arrowRight:
        p.drawLine(QPointF(5, 12), QPointF(18.5, 12));
        p.drawPolyline(QPolygonF({ QPointF(13, 6.5), QPointF(18.5, 12), QPointF(13, 17.5) }));
        break;
    case AppIconKind::inbox: {
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3, 3);
        QPainterPath tray;
        tray.moveTo(3.5, 13.5);
        tray.lineTo(8, 13.5);
        tray.quadTo(9, 16.5, 12, 16.5);
        tray.quadTo(15, 16.5, 16, 13.5);
        tray.lineTo(20.5, 13.5);
        p.drawPath(tray);
        break;
    }
    case AppIconKind::payments:
        p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
        p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
        // A line of zero length still leaves a round spot thanks to the pen's round caps; with
        // flat caps nothing would show. The two spots lie opposite each other about the centre of
        // the note.
        p.drawLine(QPointF(6, 9.5), QPointF(6, 9.5));
        p.drawLine(QPointF(18, 14.5), QPointF(18, 14.5));
        break;
    case AppIconKind::receipt: {
        QPainterPath slip;
        slip.moveTo(5, 3);
        slip.lineTo(19, 3);
        slip.lineTo(19, 21);
        // The torn edge runs from right to left, each tooth 3.5 wide with its notch at y 19.5: x
        // goes 19, 15.5, 12, 8.5 and ends at 5, right under the starting corner, so closing the
        // path draws a straight left side.
        for (int tooth = 0; tooth < 4; ++tooth) {
            const qreal x = 19 - 3.5 * tooth;
            slip.lineTo(x - 1.75, 19.5);
            slip.lineTo(x - 3.5, 21);
        }
        slip.closeSubpath();
        p.drawPath(slip);
        p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        p.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
        break;
    }
    case AppIconKind::people:
        p.drawEllipse(QPointF(9, 8), 3.3, 3.3);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: this arc
        // goes from 30° to 150° on a circle of radius 6 around (9, 19.5), so the shoulders end at
        // y 16.5.
        p.drawArc(QRectF(3, 13.5, 12, 12), 30 * 16, 120 * 16);
        // The head behind stays open on its left, beside the front one: the arc starts at the
        // bottom (-90°) and turns through the right side to 110°, just past the top.
        p.drawArc(QRectF(14, 4.7, 6.6, 6.6), -90 * 16, 200 * 16);
        p.drawArc(QRectF(14.5, 13.5, 7.5, 12), 20 * 16, 70 * 16);
        break;
    case AppIconKind::inventory: {
        QPainterPath box;
        box.moveTo(12, 2.8);
        box.lineTo(20.5, 7.3);
        box.lineTo(20.5, 16.7);
        box.lineTo(12, 21.2);
        box.lineTo(3.5, 16.7);
        box.lineTo(3.5, 7.3);
        box.closeSubpath();
        p.drawPath(box);
        p.drawPolyline(QPolygonF({ QPointF(3.5, 7.3), QPointF(12, 11.8), QPointF(20.5, 7.3) }));
        p.drawLine(QPointF(12, 11.8), QPointF(12, 21.2));
        // The tape crosses the top face between the middles of two opposite edges, about (7.75, 5)
        // and (16.25, 9.55).
        p.drawLine(QPointF(7.8, 5), QPointF(16.3, 9.6));
        break;
    }
    case AppIconKind::storefront: {
        QPainterPath awning;
        awning.moveTo(4.5, 3.5);
        awning.lineTo(19.5, 3.5);
        awning.lineTo(21, 8.5);
        // Three scallops drawn from right to left, each made of two curves that meet at y 11: the
        // joints stand at x 15.5 and 8.5, the lowest points at 18.5, 12 and 5.5.
        awning.quadTo(21, 11, 18.5, 11);
        awning.quadTo(15.5, 11, 15.5, 8.5);
        awning.quadTo(15.5, 11, 12, 11);
        awning.quadTo(8.5, 11, 8.5, 8.5);
        awning.quadTo(8.5, 11, 5.5, 11);
        awning.quadTo(3, 11, 3, 8.5);
        awning.closeSubpath();
        p.drawPath(awning);
        p.drawPolyline(QPolygonF({ QPointF(5, 11.5), QPointF(5, 20.5), QPointF(19, 20.5), QPointF(19, 11.5) }));
        p.drawPolyline(QPolygonF({ QPointF(10, 20.5), QPointF(10, 15.5), QPointF(14, 15.5), QPointF(14, 20.5) }));
        break;
    }
    case AppIconKind::barChart:
        p.drawLine(QPointF(6, 19.5), QPointF(6, 12));
        p.drawLine(QPointF(12, 19.5), QPointF(12, 5));
        p.drawLine(QPointF(18, 19.5), QPointF(18, 9));
        p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
        break;
    case AppIconKind::add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case AppIconKind::search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        break;
    case AppIconKind::lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2.5, 2.5);
        // The upper half of an ellipse centred on (12, 8) ends at x 8 and 16; the two short lines
        // carry it down to the body at y 10.5.
        p.drawArc(QRectF(8, 3.5, 8, 9), 0, 180 * 16);
        p.drawLine(QPointF(8, 8), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 8), QPointF(16, 10.5));
        p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
        break;
    case AppIconKind::cloudOff: {
        const QPainterPath cloud = cloudPath();
        p.drawPath(cloud);
        // Two passes as for visibilityOff: a wide band is erased, then the strike is drawn within
        // it. The mode has to be set back between the two.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(linePen(color, 4.2));
        p.drawLine(QPointF(4, 3.5), QPointF(20.5, 21));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(linePen(color));
        p.drawLine(QPointF(4, 3.5), QPointF(20.5, 21));
        break;
    }
    case AppIconKind::openInNew:
        // The window's outline leaves its upper right corner open, from (11, 4.5) round to (19.5,
        // 13), so that the arrow can leave through it.
        p.drawPolyline(QPolygonF(
            { QPointF(11, 4.5), QPointF(6, 4.5), QPointF(4.5, 6), QPointF(4.5, 18), QPointF(6, 19.5),
              QPointF(18, 19.5), QPointF(19.5, 18), QPointF(19.5, 13) }));
        p.drawLine(QPointF(12.5, 11.5), QPointF(19.5, 4.5));
        p.drawPolyline(QPolygonF({ QPointF(14.5, 4.5), QPointF(19.5, 4.5), QPointF(19.5, 9.5) }));
        break;
    case AppIconKind::chevronLeft:
        p.drawPolyline(QPolygonF({ QPointF(14.5, 6), QPointF(8.5, 12), QPointF(14.5, 18) }));
        break;
    case AppIconKind::chevronRight:
        p.drawPolyline(QPolygonF({ QPointF(9.5, 6), QPointF(15.5, 12), QPointF(9.5, 18) }));
        break;
    case AppIconKind::person:
        p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
        p.drawArc(QRectF(4.5, 14, 15, 13), 30 * 16, 120 * 16);
        break;
    case AppIconKind::personAdd:
        p.drawEllipse(QPointF(10, 8), 3.8, 3.8);
        p.drawArc(QRectF(2.5, 14, 15, 13), 30 * 16, 120 * 16);
        p.drawLine(QPointF(19, 7), QPointF(19, 13));
        p.drawLine(QPointF(16, 10), QPointF(22, 10));
        break;
    case AppIconKind::download:
        p.drawLine(QPointF(12, 4), QPointF(12, 15));
        p.drawPolyline(QPolygonF({ QPointF(7.5, 10.5), QPointF(12, 15), QPointF(16.5, 10.5) }));
        p.drawLine(QPointF(5, 19.5), QPointF(19, 19.5));
        break;
    case AppIconKind::mail:
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({ QPointF(3.8, 7.2), QPointF(12, 12.8), QPointF(20.2, 7.2) }));
        break;
    case AppIconKind::send: {
        // A paper plane flying right, its fold along the middle line.
        QPainterPath plane;
        plane.moveTo(3.5, 4.5);
        plane.lineTo(20.5, 12);
        plane.lineTo(3.5, 19.5);
        plane.lineTo(6, 12);
        plane.closeSubpath();
        p.drawPath(plane);
        p.drawLine(QPointF(6, 12), QPointF(12, 12));
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace IconDrawing

namespace {

// Sets the pen and the empty brush that the drawings start from, then tries the four groups in
// turn; the || stops at the first that knows the kind. A new kind therefore needs a case in one of
// them.
void drawIcon(QPainter& p, AppIconKind kind, const QColor& color)
{
    p.setPen(linePen(color));
    p.setBrush(Qt::NoBrush);
    const bool drawn = IconDrawing::drawInterfaceIcon(p, kind, color) || IconDrawing::drawCommerceIcon(p, kind, color)
        || IconDrawing::drawOfficeIcon(p, kind, color) || IconDrawing::drawTradeIcon(p, kind, color);
    // Checked in debug builds only: in a release build a kind without a drawing gives an empty
    // icon.
    Q_ASSERT_X(drawn, "drawIcon", "an icon kind without drawing");
}

// Paints on demand at the requested size, so that the icon stays sharp at any scale.
class PaintedIconEngine final : public QIconEngine
{
public:
    PaintedIconEngine(AppIconKind kind, QColor color)
        : m_kind(kind)
        , m_color(std::move(color))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        // The opacity is multiplied, not replaced, so a colour that is already half transparent
        // drops to 19 %.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38f);
        paintAppIcon(*painter, rect, m_kind, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap holds size × scale real pixels but is painted in units of `size`, because the
        // ratio is set before the painter opens: a size of 24 at scale 2 gives 48 pixels, and
        // paint() still receives a 24 × 24 box. The transparent fill is needed, as a new pixmap's
        // content is undefined.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The copy carries the kind and the colour, which are the engine's whole state; the caller
    // owns it.
    QIconEngine* clone() const override { return new PaintedIconEngine(m_kind, m_color); }

private:
    AppIconKind m_kind;
    QColor m_color;
};

} // namespace

void paintAppIcon(QPainter& painter, const QRectF& box, AppIconKind kind, const QColor& color)
{
    // Drawn on a transparent layer first: the struck-out icons clear a gap around their strike,
    // which must not punch through whatever lies under the icon.
    const qreal side = std::min(box.width(), box.height());
    // An empty box would give a layer without pixels, on which no painter can work.
    if (side <= 0)
        return;
    // The layer is made in the target's real pixels and rounded up: a side of 20.5 at a ratio of
    // 1.5 is 30.75, so 31 pixels, and one grid unit becomes 31/24 of a pixel.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    QImage layer(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is changed and drawn; an image should
        // not be used while a painter is still active on it.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.scale(pixels / 24.0, pixels / 24.0);
        drawIcon(layerPainter, kind, color);
    }
    layer.setDevicePixelRatio(ratio);
    painter.save();
    // Rounding up can leave the layer slightly larger than its place (31 pixels onto 30.75), so it
    // is scaled smoothly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Centres the square in the box: in one of 40 × 20 at the origin the side is 20 and the icon
    // covers x 10 to 30.
    painter.drawImage(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), layer);
    painter.restore();
}

QIcon appIcon(AppIconKind kind, const QColor& color)
{
    // The QIcon takes ownership of the engine and deletes it.
    return QIcon(new PaintedIconEngine(kind, color));
}

const std::vector<AppIconKind>& allAppIconKinds()
{
    // robotArm closes the enumeration; a kind added after it takes its place here.
    static const std::vector<AppIconKind> kinds = [] {
        std::vector<AppIconKind> all;
        // Relies on the enumerators having no values of their own, so that they count up from 0
        // without a gap; the list is built on the first call, and the reference stays valid
        // afterwards.
        for (int kind = 0; kind <= static_cast<int>(AppIconKind::robotArm); ++kind)
            all.push_back(static_cast<AppIconKind>(kind));
        return all;
    }();
    return kinds;
}
