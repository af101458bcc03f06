#pragma once

#include "core/modules/navigation_item.h"

#include <QColor>
#include <QIcon>

// The drawn icon that stands for a menu entry's icon name (a Material Symbols name); names
// without a drawing of their own get the nearest one.
QIcon navigationIcon(const IconName& name, const QColor& color);
