// The fixed-pitch type: a preferred family is taken only when it is installed and drawn
// fixed-pitch; otherwise the choice falls to a family that is, whatever the machine's
// "monospace" resolves to. DejaVu Sans Mono and DejaVu Sans come with the program's packages.

#include "core/theme/fixed_pitch_font.h"

#include <QFontInfo>

#include <gtest/gtest.h>

TEST(FixedPitchFont, IsDrawnFixedPitchWhateverThePreferredFamilies)
{
    const struct {
        const char* what;
        QStringList preferred;
        QString expectedFamily;  // empty: any family drawn fixed-pitch
    } cases[] = {
        { "nothing preferred", {}, {} },
        { "an absent family", { QStringLiteral("Famille Absente Mono") }, {} },
        { "a proportional family", { QStringLiteral("DejaVu Sans") }, {} },
        { "fontconfig's alias, not a family", { QStringLiteral("monospace") }, {} },
        { "the first present fixed-pitch family",
          { QStringLiteral("Famille Absente Mono"), QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono") },
          QStringLiteral("DejaVu Sans Mono") },
    };
    for (const auto& c : cases) {
        const QFont font = fixedPitchFont(c.preferred);
        const QFontInfo drawn(font);
        EXPECT_TRUE(drawn.fixedPitch()) << c.what << ": " << qPrintable(drawn.family());
        EXPECT_EQ(drawn.family(), font.family()) << c.what;
        if (!c.expectedFamily.isEmpty()) {
            EXPECT_EQ(font.family(), c.expectedFamily) << c.what;
        }
    }
}
