// The drawn icons: every icon name of the module catalogue has a drawing of its own, every drawing
// paints something of its own, and a gallery of the whole set (light and on the sidebar's dark)
// goes to the build tree's artefacts folder for review.

#include "support/screenshots.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/navigation_icon.h"
#include "modules/modules.h"
#include "shared/widgets/app_icons.h"

#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainter>

#include <map>

#include <gtest/gtest.h>

namespace {

// Each icon name of the catalogue, with where it is used ("<module>" for the module's own icon,
// "<module>: <label>" for a menu entry).
QMap<IconName, QStringList> catalogueIconNames()
{
    QMap<IconName, QStringList> names;
    const ModuleRegistry registry = buildModuleRegistry();
    for (const ModulePointer& module : registry.all()) {
        names[module->icon()].append(module->id());
        for (const NavigationItem& item : module->effectiveNavigation())
            names[item.icon].append(module->id() + QStringLiteral(": ") + item.label);
    }
    return names;
}

QImage rendered(const QIcon& icon, int side)
{
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage rendered(AppIconKind kind, int side = 48)
{
    return rendered(appIcon(kind, Qt::black), side);
}

// The share of the image's area covered by ink, counting partly covered pixels by their alpha.
double inkShare(const QImage& image)
{
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) / 255.0;
    return ink / (image.width() * image.height());
}

TEST(NavigationIconTest, EveryCatalogueNameHasADrawingOfItsOwn)
{
    const QMap<IconName, QStringList> names = catalogueIconNames();
    ASSERT_GE(names.size(), 50);
    std::map<AppIconKind, IconName> owners;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const std::optional<AppIconKind> kind = navigationIconKind(it.key());
        if (!kind) {
            ADD_FAILURE() << "no drawing for " << it.key().toStdString() << ", used by "
                          << it.value().join(QStringLiteral(", ")).toStdString();
            continue;
        }
        EXPECT_NE(*kind, AppIconKind::arrowRight) << it.key().toStdString() << " is drawn as the fallback arrow";
        if (const auto [owner, inserted] = owners.emplace(*kind, it.key()); !inserted)
            ADD_FAILURE() << it.key().toStdString() << " shares its drawing with " << owner->second.toStdString();
    }
}

TEST(NavigationIconTest, UnknownNameFallsBackToTheArrow)
{
    for (const IconName& name : { QStringLiteral("no_such_icon"), QString(), QStringLiteral("Settings") }) {
        EXPECT_EQ(navigationIconKind(name), std::nullopt) << name.toStdString();
        EXPECT_EQ(rendered(navigationIcon(name, Qt::black), 24), rendered(AppIconKind::arrowRight, 24))
            << name.toStdString();
    }
    // while a known name is painted with its own drawing.
    EXPECT_EQ(rendered(navigationIcon(QStringLiteral("bed"), Qt::black), 24), rendered(AppIconKind::bed, 24));
}

// A kind whose case is missing paints nothing, and one that falls into a neighbour's drawing
// paints the same picture twice; both show here. The ink share also keeps the set's weight even:
// an outline of 2-unit strokes covers between a twentieth (a lone chevron) and two fifths (a
// framed drawing) of its square; a shape filled by mistake covers far more.
TEST(AppIconsTest, EveryKindPaintsItsOwnPictureOfEvenWeight)
{
    QHash<QByteArray, int> pictures;
    for (const AppIconKind kind : allAppIconKinds()) {
        const QImage image = rendered(kind);
        const double share = inkShare(image);
        EXPECT_GT(share, 0.05) << "kind " << static_cast<int>(kind) << " is too light";
        EXPECT_LT(share, 0.40) << "kind " << static_cast<int>(kind) << " is too heavy";
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        if (pictures.contains(bytes))
            ADD_FAILURE() << "kind " << static_cast<int>(kind) << " paints the picture of kind " << pictures.value(bytes);
        pictures.insert(bytes, static_cast<int>(kind));
    }
}

// A sheet of every icon: each at `side` pixels and at the sidebar's 20 px beside it, first on the
// light page, then on the sidebar's #0B0B0B in its dimmed grey and its selected orange; under
// each icon, the catalogue names drawn with it (or the kind's number).
QImage iconSheet(int side, int columns)
{
    std::map<AppIconKind, QStringList> labels;
    for (const IconName& name : catalogueIconNames().keys())
        if (const std::optional<AppIconKind> kind = navigationIconKind(name))
            labels[*kind].append(name);

    const std::vector<AppIconKind>& kinds = allAppIconKinds();
    const QSize cell(side + 92, side + 52);
    const int rows = (static_cast<int>(kinds.size()) + columns - 1) / columns;
    const int half = rows * cell.height() + 24;
    QImage sheet(columns * cell.width() + 24, 2 * half, QImage::Format_ARGB32);
    const AppTheme theme = AppTheme::light();
    QPainter painter(&sheet);
    painter.fillRect(QRect(0, 0, sheet.width(), half), theme.pageBackground());
    painter.fillRect(QRect(0, half, sheet.width(), half), QColor::fromRgba(0xFF0B0B0B));
    QFont font;
    font.setPixelSize(10);
    painter.setFont(font);
    for (int index = 0; index < static_cast<int>(kinds.size()); ++index) {
        const AppIconKind kind = kinds[index];
        const QString label = labels[kind].join(QStringLiteral("\n"));
        for (const bool dark : { false, true }) {
            const QPoint origin(12 + index % columns * cell.width(),
                                12 + index / columns * cell.height() + (dark ? half : 0));
            const QColor main = dark ? QColor::fromRgba(0xFFA3A3A3) : theme.onSurface();
            const QColor selected = dark ? QColor::fromRgba(0xFFFF8A00) : theme.onSurface();
            paintAppIcon(painter, QRectF(origin + QPoint(20, 4), QSizeF(side, side)), kind, main);
            paintAppIcon(painter, QRectF(origin + QPoint(side + 36, 4 + side / 2 - 10), QSizeF(20, 20)), kind, selected);
            painter.setPen(dark ? QColor(255, 255, 255, 150) : theme.onSurface());
            painter.drawText(QRect(origin + QPoint(0, side + 10), QSize(cell.width() - 6, 40)),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                             label.isEmpty() ? QString::number(index) : label);
        }
    }
    return sheet;
}

TEST(AppIconsTest, Gallery)
{
    EXPECT_TRUE(iconSheet(40, 10).save(artefactPath(QStringLiteral("icons.png"))));
    // The same at a size where every stroke can be judged.
    EXPECT_TRUE(iconSheet(96, 8).save(artefactPath(QStringLiteral("icons_large.png"))));
}

} // namespace
