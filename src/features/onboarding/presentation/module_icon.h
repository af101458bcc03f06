#pragma once

// The icon of a module, drawn from the name its descriptor gives (a Material Symbols name such
// as "point_of_sale"), in the outlined style of the application's icons: a 24 × 24 grid with
// round caps and 2-unit strokes (the shared drawings of the menu). Names without a drawing
// show a box.

#include "core/modules/navigation_item.h"

#include <QColor>
#include <QWidget>

class QPainter;

// Paints the icon of `name` filling `box` (the grid is centred and scaled to fit).
void paintModuleIcon(QPainter& painter, const QRectF& box, const IconName& name, const QColor& color);

// The icon on a rounded square tinted with its colour: the badge of a module row.
class ModuleIconBadge final : public QWidget
{
    Q_OBJECT

public:
    ModuleIconBadge(IconName name, QColor color, QWidget* parent = nullptr);

    const IconName& iconName() const { return m_name; }

    QSize sizeHint() const override { return { 36, 36 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconName m_name;
    QColor m_color;
};
