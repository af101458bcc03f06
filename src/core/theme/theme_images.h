#pragma once

// The small pictures the stylesheet needs for its indicators (the chevron of drop-downs and
// menus, the tick of check boxes). Qt style sheets take images from files only, so they are
// drawn once per colour into a folder that lasts as long as the process, at one and two times
// the logical size (the "@2x" file serves high-density screens).

#include <QColor>
#include <QString>

enum class ThemeImage { chevronDown, checkMark };

// The path of `image` drawn in `colour`, for a stylesheet's url(...).
QString themeImagePath(ThemeImage image, const QColor& colour);
