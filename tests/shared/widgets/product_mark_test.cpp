// The product mark and the about box.

#include "support/widget_test.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/about_box.h"
#include "shared/widgets/ostrel_logo.h"
#include "shared/widgets/ostrel_wordmark.h"
#include "core/constants/app_info.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {

// Checks the brand widgets against exact sizes, colours and texts, and the theme against the
// application that uses it. The wordmark is measured after layout, the logo is painted into an
// image whose pixels are searched, and the about box is read and closed by a handler set up before
// it opens. The theme tests compare the two themes by value, then look at what is in force on the
// application itself.
class ProductMarkTest : public WidgetTest
{
};

TEST_F(ProductMarkTest, WordmarkAtFortySetsTheNameAtTwentyFourPointEightAfterAGapOfTen)
{
    OstrelWordmark wordmark(40, QColor(Qt::white), window());
    wordmark.show();
    // Lets pending layout work run, since the positions of the logo and the name are read below.
    QCoreApplication::processEvents();

    // For a size of 40, the name is 0.62 of it (24.8) and the gap a quarter (10).
    EXPECT_DOUBLE_EQ(wordmark.nameFontSize(), 24.8);
    EXPECT_DOUBLE_EQ(wordmark.gap(), 10.0);
    EXPECT_EQ(wordmark.logo()->size(), QSize(40, 40));
    // `QRect::right()` is the last column inside the rectangle, not the one after it, hence the
    // extra 1. A logo in columns 0 to 39 and a name starting at 50 give 50 - 39 - 1 = 10.
    EXPECT_EQ(wordmark.nameLabel()->geometry().left() - wordmark.logo()->geometry().right() - 1, 10);
    const QFont font = wordmark.nameLabel()->font();
    // Turns points back into pixels: at 96 dpi, 18.6 points are 18.6 * 96 / 72 = 24.8 pixels. A
    // font sized in pixels would report -1 points and fail here.
    EXPECT_NEAR(font.pointSizeF() * wordmark.nameLabel()->logicalDpiY() / 72.0, 24.8, 0.01);
    EXPECT_EQ(font.weight(), QFont::ExtraBold);
    // The first two letters in the mark's colour, the rest in the brand orange.
    EXPECT_EQ(wordmark.nameLabel()->text(),
              QStringLiteral("<span style=\"color:#ffffff\">OS</span><span style=\"color:#ff8a00\">trel</span>"));
}

TEST_F(ProductMarkTest, WordmarkDefaultsToTheTextColourOnSurfaces)
{
    const OstrelWordmark wordmark(32);
    EXPECT_EQ(wordmark.color(), AppTheme::light().onSurface());
    EXPECT_EQ(wordmark.logo()->color(), AppTheme::light().onSurface());
}

TEST_F(ProductMarkTest, LogoPaintsItsMainColourAndTheOrangeAccent)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        OstrelLogoPainter(QColor::fromRgba(0xFF0B0B0B)).paint(painter, image.rect());
    }
    bool mainColour = false;
    bool orange = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Exact matches, so only fully opaque pixels count. Blended pixels along the edges
            // match neither colour, and one solid pixel of each is enough.
            mainColour = mainColour || pixel == 0xFF0B0B0B;
            orange = orange || pixel == 0xFFFF8A00;
        }
    }
    EXPECT_TRUE(mainColour);
    EXPECT_TRUE(orange);

    OstrelLogo logo(64, QColor::fromRgba(0xFF0B0B0B));
    EXPECT_EQ(logo.size(), QSize(64, 64));
}

TEST_F(ProductMarkTest, AboutBoxShowsVersionTaglineAndMakerAndCloses)
{
    QStringList texts;
    // Must be in place before `showAboutOstrel` is called. The texts are copied before the click,
    // as the labels may not outlive the box.
    answerNextDialog([&](QWidget* dialog) {
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    });
    showAboutOstrel(window());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // `contains` on a string list compares whole entries, so a label must hold exactly this text
    // and nothing more.
    EXPECT_TRUE(texts.contains(QStringLiteral("Version 1.0.0")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Le logiciel universel de gestion d'entreprise.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Développé par")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Brevane Soft (BVT)")));
    EXPECT_EQ(AppInfo::version(), QStringLiteral("1.0.0"));
    EXPECT_EQ(AppInfo::makerShortName(), QStringLiteral("BVT"));
}

TEST(AppThemeTest, BothThemesComeFromOneBuilderWithTheBrandColours)
{
    const AppTheme light = AppTheme::light();
    const AppTheme dark = AppTheme::dark();
    EXPECT_EQ(light.primary(), QColor::fromRgba(0xFFE67700));
    EXPECT_EQ(dark.primary(), QColor::fromRgba(0xFFFFB400));
    EXPECT_EQ(light.surface(), QColor(Qt::white));
    EXPECT_EQ(dark.surface(), QColor::fromRgba(0xFF1C1C1C));
    EXPECT_EQ(light.pageBackground(), QColor::fromRgba(0xFFF6F6F4));
    EXPECT_EQ(dark.pageBackground(), QColor::fromRgba(0xFF121212));
    EXPECT_EQ(light.error(), dark.error());
    EXPECT_EQ(light.tertiary(), QColor::fromRgba(0xFF0A7CFF));
    // Every colour name of the stylesheet is filled in.
    for (const AppTheme& theme : { light, dark }) {
        // A name left unfilled would leave an opening brace directly followed by `primary`; longer
        // names that begin the same way are caught too.
        EXPECT_FALSE(theme.styleSheet().contains(QLatin1Char('{') + QStringLiteral("primary")));
        EXPECT_EQ(theme.palette().color(QPalette::Window), theme.pageBackground());
        EXPECT_EQ(theme.palette().color(QPalette::Highlight), theme.primary());
    }
}

TEST_F(ProductMarkTest, LightThemeIsAppliedWhateverTheSystemUses)
{
    // The test applies nothing itself: the theme has to be in force already once the fixture is
    // set up.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppTheme::light().pageBackground());
    EXPECT_EQ(qApp->styleSheet(), AppTheme::light().styleSheet());
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Roboto"));
}

} // namespace
