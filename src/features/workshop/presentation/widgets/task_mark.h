#pragma once

// The status mark of a task row: a circle in the status colour, empty or holding an icon.

#include "shared/widgets/app_icons.h"

#include <QColor>
#include <QPixmap>

#include <optional>

QPixmap taskMark(int size, const QColor& color, std::optional<AppIconKind> inside = std::nullopt);
