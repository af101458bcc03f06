#pragma once

#include "core/modules/navigation_item.h"
#include "shared/widgets/app_icons.h"

#include <QColor>
#include <QIcon>

#include <optional>

// The drawing that stands for a menu entry's icon name (a Material Symbols name): every name of
// the module catalogue has one of its own, a few other common names share the nearest one, and
// any other name has none.
std::optional<AppIconKind> navigationIconKind(const IconName& name);

// The icon of navigationIconKind(name); a right arrow for a name without drawing, so that an
// entry never shows up bare.
QIcon navigationIcon(const IconName& name, const QColor& color);
