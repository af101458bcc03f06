#pragma once

// A font made larger or smaller than another, whichever way its size was given: a style sheet's
// "font-size: 14px" leaves the point size unset (-1), so scaling that would ask for a size <= 0.

#include <QFont>

// `font` with its pixel size, or else its point size, times `factor` (above 0).
QFont scaledFont(QFont font, double factor);
