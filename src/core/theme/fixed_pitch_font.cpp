#include "core/theme/fixed_pitch_font.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace {

bool drawnFixedPitch(const QString& family)
{
    const QFontInfo info { QFont(family) };
    return info.fixedPitch() && info.family().compare(family, Qt::CaseInsensitive) == 0;
}

} // namespace

QFont fixedPitchFont(const QStringList& preferred)
{
    const QFont platform = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QStringList candidates = preferred;
    candidates << QFontInfo(platform).family() << QStringLiteral("DejaVu Sans Mono");
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : installed)
        if (QFontDatabase::isFixedPitch(family))
            candidates << family;
    for (const QString& family : candidates)
        if (drawnFixedPitch(family)) {
            QFont font = platform;
            font.setFamily(family);
            return font;
        }
    return platform;
}
