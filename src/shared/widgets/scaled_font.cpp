/*
 * Scales whichever size the font carries; 14 pixels times 0.8 rounds to 11, and pixels stay at
 * least 1.
 */
#include "shared/widgets/scaled_font.h"

#include <QtMath>

#include <algorithm>

QFont scaledFont(QFont font, double factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}
