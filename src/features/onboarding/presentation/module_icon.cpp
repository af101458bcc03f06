/*
 * Turns a module's icon name into one of the application's shared drawings and paints it, either
 * straight into a given box or inside a tinted badge.
 */
#include "features/onboarding/presentation/module_icon.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/navigation_icon.h"

#include <QPainter>

void paintModuleIcon(QPainter& painter, const QRectF& box, const IconName& name, const QColor& color)
{
    paintAppIcon(painter, box, navigationIconKind(name).value_or(AppIconKind::inventory), color);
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
    // Half a pixel comes off each side: a 36 × 36 badge gives a 35 × 35 tile and, 8 further in, a
    // 19 × 19 icon.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(area, 9, 9);
    paintModuleIcon(painter, area.adjusted(8, 8, -8, -8), m_name, m_color);
}
