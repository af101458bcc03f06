/*
 * Tries candidate families in order and returns the platform's fixed font with just its family
 * replaced, so size and other attributes stay the platform's. If no family passes the test, that
 * font comes back untouched.
 */
#include "core/theme/fixed_pitch_font.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace {

bool drawnFixedPitch(const QString& family)
{
    // QFontInfo describes the font Qt matched, not the one requested, so a substituted family
    // shows up under a different name.
    const QFontInfo info { QFont(family) };
    return info.fixedPitch() && info.family().compare(family, Qt::CaseInsensitive) == 0;
}

} // namespace

QFont fixedPitchFont(const QStringList& preferred)
{
    const QFont platform = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const auto chosen = [&platform](const QString& family) {
        QFont font = platform;
        font.setFamily(family);
        return font;
    };
    // The named families first; the installed ones are looked through only when none is drawn.
    QStringList candidates = preferred;
    candidates << QFontInfo(platform).family() << QStringLiteral("DejaVu Sans Mono");
    for (const QString& family : candidates)
        if (drawnFixedPitch(family))
            return chosen(family);
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && drawnFixedPitch(family))
            return chosen(family);
    return platform;
}
