#include "features/onboarding/presentation/module_icon.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

using Glyph = std::function<void(QPainter&)>;

QPen linePen(const QColor& color)
{
    return QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void roundedBox(QPainter& p, qreal x, qreal y, qreal w, qreal h, qreal r = 2)
{
    p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

void dashboard(QPainter& p)
{
    roundedBox(p, 4, 4, 7, 9, 1.5);
    roundedBox(p, 13, 4, 7, 5, 1.5);
    roundedBox(p, 4, 15, 7, 5, 1.5);
    roundedBox(p, 13, 11, 7, 9, 1.5);
}

void till(QPainter& p)
{
    roundedBox(p, 6, 3, 12, 7, 1.5);
    p.drawLine(QPointF(12, 10), QPointF(12, 12));
    roundedBox(p, 3, 12, 18, 9, 2);
    p.drawLine(QPointF(7, 16.5), QPointF(11, 16.5));
    p.drawLine(QPointF(14, 16.5), QPointF(17, 16.5));
}

void box(QPainter& p)
{
    roundedBox(p, 3, 4, 18, 5, 1.5);
    QPainterPath body;
    body.moveTo(5, 9);
    body.lineTo(5, 18);
    body.quadTo(5, 20, 7, 20);
    body.lineTo(17, 20);
    body.quadTo(19, 20, 19, 18);
    body.lineTo(19, 9);
    p.drawPath(body);
    p.drawLine(QPointF(10, 13), QPointF(14, 13));
}

void warehouse(QPainter& p)
{
    p.drawPolyline(QPolygonF({ QPointF(3, 20), QPointF(3, 8.5), QPointF(12, 4), QPointF(21, 8.5), QPointF(21, 20) }));
    p.drawLine(QPointF(7, 20), QPointF(7, 12));
    p.drawLine(QPointF(7, 12), QPointF(17, 12));
    p.drawLine(QPointF(17, 12), QPointF(17, 20));
    p.drawLine(QPointF(7, 16), QPointF(17, 16));
}

void cart(QPainter& p)
{
    p.drawPolyline(QPolygonF({ QPointF(2.5, 4), QPointF(5, 4), QPointF(7.5, 15), QPointF(18, 15), QPointF(20.5, 7.5),
                               QPointF(6, 7.5) }));
    p.drawEllipse(QPointF(9, 19), 1.4, 1.4);
    p.drawEllipse(QPointF(17, 19), 1.4, 1.4);
}

void truck(QPainter& p)
{
    roundedBox(p, 2.5, 6, 11, 10, 1);
    p.drawPolyline(QPolygonF({ QPointF(13.5, 9), QPointF(18, 9), QPointF(21.5, 12.5), QPointF(21.5, 16), QPointF(19.5, 16) }));
    p.drawEllipse(QPointF(7, 17.5), 2, 2);
    p.drawEllipse(QPointF(17.5, 17.5), 2, 2);
}

void wallet(QPainter& p)
{
    roundedBox(p, 3, 6, 18, 14, 2.5);
    p.drawLine(QPointF(5.5, 6), QPointF(16, 3.5));
    roundedBox(p, 14, 11, 7, 4, 1.5);
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(16.8, 13), 0.6, 0.6);
    p.setBrush(Qt::NoBrush);
}

void idBadge(QPainter& p)
{
    roundedBox(p, 3, 5, 18, 15, 2);
    p.drawLine(QPointF(10, 5), QPointF(10, 3));
    p.drawLine(QPointF(14, 5), QPointF(14, 3));
    p.drawEllipse(QPointF(9, 11.5), 2, 2);
    p.drawLine(QPointF(6, 17), QPointF(12, 17));
    p.drawLine(QPointF(14.5, 11), QPointF(18, 11));
    p.drawLine(QPointF(14.5, 15), QPointF(18, 15));
}

void gear(QPainter& p, QPointF centre, qreal outer, qreal inner)
{
    for (int tooth = 0; tooth < 8; ++tooth) {
        const qreal angle = tooth * M_PI / 4;
        p.drawLine(QPointF(centre.x() + std::cos(angle) * inner, centre.y() + std::sin(angle) * inner),
                   QPointF(centre.x() + std::cos(angle) * outer, centre.y() + std::sin(angle) * outer));
    }
    p.drawEllipse(centre, inner, inner);
}

void settings(QPainter& p)
{
    gear(p, QPointF(12, 12), 9, 6);
    p.drawEllipse(QPointF(12, 12), 2.2, 2.2);
}

void accounts(QPainter& p)
{
    p.drawEllipse(QPointF(9.5, 8), 3.5, 3.5);
    p.drawArc(QRectF(3, 14, 13, 12), 30 * 16, 120 * 16);
    QPen thin = p.pen();
    thin.setWidthF(1.6);
    p.setPen(thin);
    gear(p, QPointF(18, 17), 3.6, 2.2);
}

void shield(QPainter& p)
{
    QPainterPath outline;
    outline.moveTo(12, 3);
    outline.lineTo(19.5, 6);
    outline.lineTo(19.5, 11.5);
    outline.cubicTo(19.5, 16, 16.5, 19.5, 12, 21);
    outline.cubicTo(7.5, 19.5, 4.5, 16, 4.5, 11.5);
    outline.lineTo(4.5, 6);
    outline.closeSubpath();
    p.drawPath(outline);
    p.drawPolyline(QPolygonF({ QPointF(8.8, 12), QPointF(11, 14.2), QPointF(15.3, 9.8) }));
}

QPainterPath cloudPath()
{
    QPainterPath cloud;
    cloud.moveTo(7, 19);
    cloud.cubicTo(4, 19, 2.5, 16.8, 2.5, 14.8);
    cloud.cubicTo(2.5, 12.5, 4.3, 10.8, 6.5, 10.8);
    cloud.cubicTo(7.2, 7.5, 9.6, 5.5, 12.5, 5.5);
    cloud.cubicTo(16, 5.5, 18.3, 8, 18.6, 11);
    cloud.cubicTo(20.4, 11.3, 21.5, 12.9, 21.5, 14.9);
    cloud.cubicTo(21.5, 17.2, 19.8, 19, 17.5, 19);
    cloud.closeSubpath();
    return cloud;
}

void cloudSync(QPainter& p)
{
    p.drawPath(cloudPath());
    p.drawArc(QRectF(9, 10.5, 6, 6), 20 * 16, 160 * 16);
    p.drawPolyline(QPolygonF({ QPointF(13.2, 11.2), QPointF(14.8, 11.2), QPointF(14.8, 9.6) }));
}

void cloudUpload(QPainter& p)
{
    p.drawPath(cloudPath());
    p.drawLine(QPointF(12, 16.5), QPointF(12, 10.5));
    p.drawPolyline(QPolygonF({ QPointF(9.5, 13), QPointF(12, 10.5), QPointF(14.5, 13) }));
}

void basket(QPainter& p)
{
    p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
    p.drawPolyline(QPolygonF({ QPointF(4.5, 10), QPointF(6.5, 19.5), QPointF(17.5, 19.5), QPointF(19.5, 10) }));
    p.drawLine(QPointF(8, 10), QPointF(11, 4));
    p.drawLine(QPointF(16, 10), QPointF(13, 4));
    p.drawLine(QPointF(12, 13), QPointF(12, 16.5));
    p.drawLine(QPointF(8.8, 13), QPointF(9.3, 16.5));
    p.drawLine(QPointF(15.2, 13), QPointF(14.7, 16.5));
}

void cutlery(QPainter& p)
{
    p.drawLine(QPointF(7, 3), QPointF(7, 21));
    p.drawLine(QPointF(4.5, 3), QPointF(4.5, 8));
    p.drawLine(QPointF(9.5, 3), QPointF(9.5, 8));
    p.drawArc(QRectF(4.5, 5, 5, 5), 180 * 16, 180 * 16);
    QPainterPath knife;
    knife.moveTo(17, 21);
    knife.lineTo(17, 3);
    knife.cubicTo(14.5, 5, 14, 9, 14.5, 13);
    knife.lineTo(17, 13);
    p.drawPath(knife);
}

void bed(QPainter& p)
{
    p.drawLine(QPointF(3, 6), QPointF(3, 19));
    p.drawLine(QPointF(21, 19), QPointF(21, 14));
    p.drawLine(QPointF(3, 15), QPointF(21, 15));
    p.drawEllipse(QPointF(7, 11.2), 1.9, 1.9);
    QPainterPath mattress;
    mattress.moveTo(11, 15);
    mattress.lineTo(11, 10);
    mattress.lineTo(18, 10);
    mattress.quadTo(21, 10, 21, 13);
    mattress.lineTo(21, 14);
    p.drawPath(mattress);
}

void pharmacy(QPainter& p)
{
    roundedBox(p, 3.5, 3.5, 17, 17, 3);
    p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
    p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
}

void wrench(QPainter& p)
{
    QPainterPath head;
    head.moveTo(14.5, 9.5);
    head.lineTo(17, 7);
    head.lineTo(19.5, 9.5);
    head.cubicTo(21.6, 7.4, 21.1, 4, 18.7, 3);
    head.lineTo(16.5, 5.2);
    head.lineTo(14, 2.7);
    head.cubicTo(12, 4.8, 12.3, 8, 14.5, 9.5);
    p.drawPath(head);
    p.drawLine(QPointF(13.6, 10.4), QPointF(4.8, 19.2));
}

void scissors(QPainter& p)
{
    p.drawEllipse(QPointF(6.5, 7), 3, 3);
    p.drawEllipse(QPointF(6.5, 17), 3, 3);
    p.drawLine(QPointF(9, 8.6), QPointF(20.5, 17.5));
    p.drawLine(QPointF(9, 15.4), QPointF(20.5, 6.5));
}

void washer(QPainter& p)
{
    roundedBox(p, 4, 2.5, 16, 19, 2.5);
    p.drawLine(QPointF(4, 7), QPointF(20, 7));
    p.drawEllipse(QPointF(12, 14), 4, 4);
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(7.5, 4.8), 0.5, 0.5);
    p.setBrush(Qt::NoBrush);
}

void handshake(QPainter& p)
{
    p.drawPolyline(QPolygonF({ QPointF(2, 9), QPointF(5, 7), QPointF(9, 8.5) }));
    p.drawPolyline(QPolygonF({ QPointF(22, 9), QPointF(19, 7), QPointF(14, 7.5), QPointF(10, 11), QPointF(11.5, 12.5),
                               QPointF(14.5, 10.5) }));
    p.drawPolyline(QPolygonF({ QPointF(4.5, 14), QPointF(10.5, 19.5), QPointF(12, 19.5) }));
    p.drawPolyline(QPolygonF({ QPointF(14.5, 10.5), QPointF(19.5, 15) }));
    p.drawLine(QPointF(7.5, 16.8), QPointF(10, 14.5));
    p.drawLine(QPointF(10, 18.5), QPointF(12.5, 16.3));
    p.drawLine(QPointF(13.5, 19), QPointF(17.5, 15.5));
}

void factory(QPainter& p)
{
    QPainterPath outline;
    outline.moveTo(3, 20);
    outline.lineTo(3, 10);
    outline.lineTo(8, 13);
    outline.lineTo(8, 10);
    outline.lineTo(13, 13);
    outline.lineTo(13, 10);
    outline.lineTo(16, 12);
    outline.lineTo(16, 4);
    outline.lineTo(20, 4);
    outline.lineTo(20, 20);
    outline.closeSubpath();
    p.drawPath(outline);
    p.drawLine(QPointF(7, 17), QPointF(9, 17));
    p.drawLine(QPointF(12, 17), QPointF(14, 17));
}

// Icons the shared set already draws keep its drawing.
Glyph shared(AppIconKind kind, const QColor& color)
{
    return [kind, color](QPainter& p) { paintAppIcon(p, QRectF(0, 0, 24, 24), kind, color); };
}

Glyph glyphOf(const IconName& name, const QColor& color)
{
    static const QHash<QString, void (*)(QPainter&)> drawn = {
        { QStringLiteral("dashboard"), dashboard },
        { QStringLiteral("point_of_sale"), till },
        { QStringLiteral("inventory_2"), box },
        { QStringLiteral("warehouse"), warehouse },
        { QStringLiteral("shopping_cart"), cart },
        { QStringLiteral("local_shipping"), truck },
        { QStringLiteral("account_balance_wallet"), wallet },
        { QStringLiteral("badge"), idBadge },
        { QStringLiteral("manage_accounts"), accounts },
        { QStringLiteral("policy"), shield },
        { QStringLiteral("cloud_sync"), cloudSync },
        { QStringLiteral("cloud_upload"), cloudUpload },
        { QStringLiteral("settings"), settings },
        { QStringLiteral("local_grocery_store"), basket },
        { QStringLiteral("restaurant"), cutlery },
        { QStringLiteral("bed"), bed },
        { QStringLiteral("local_pharmacy"), pharmacy },
        { QStringLiteral("build"), wrench },
        { QStringLiteral("content_cut"), scissors },
        { QStringLiteral("local_laundry_service"), washer },
        { QStringLiteral("handshake"), handshake },
        { QStringLiteral("precision_manufacturing"), factory },
    };
    if (name == QLatin1String("people"))
        return shared(AppIconKind::people, color);
    if (name == QLatin1String("payments"))
        return shared(AppIconKind::payments, color);
    if (name == QLatin1String("bar_chart"))
        return shared(AppIconKind::barChart, color);
    if (name == QLatin1String("storefront"))
        return shared(AppIconKind::storefront, color);
    return drawn.value(name, box);
}

} // namespace

void paintModuleIcon(QPainter& painter, const QRectF& box, const IconName& name, const QColor& color)
{
    const qreal side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    painter.setPen(linePen(color));
    painter.setBrush(Qt::NoBrush);
    glyphOf(name, color)(painter);
    painter.restore();
}

ModuleIconBadge::ModuleIconBadge(IconName name, QColor color, QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ModuleIconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blend(AppTheme::light().surface(), m_color, 0.12));
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(area, 9, 9);
    paintModuleIcon(painter, area.adjusted(8, 8, -8, -8), m_name, m_color);
}
