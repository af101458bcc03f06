/*
 * Draws an indicator with QPainter, saves it as PNG files in a temporary folder and returns the
 * path of the normal-size one. The file name carries shape and colour, so a repeated request finds
 * its file and draws nothing.
 */
#include "core/theme/theme_images.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

namespace {

constexpr int logicalSize = 12;

QTemporaryDir& imageFolder()
{
    // Created on first use; being static, it is removed with its contents when the process exits
    // normally.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/ostrel-theme-XXXXXX"));
    return folder;
}

QImage draw(ThemeImage image, const QColor& colour, int scale)
{
    QImage picture(logicalSize * scale, logicalSize * scale, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lets the paths below use the same 0 to 12 coordinates at either scale.
    painter.scale(scale, scale);
    QPen pen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath path;
    switch (image) {
    case ThemeImage::chevronDown:
        path.moveTo(2.5, 4.5);
        path.lineTo(6.0, 8.0);
        path.lineTo(9.5, 4.5);
        break;
    case ThemeImage::checkMark:
        path.moveTo(2.2, 6.4);
        path.lineTo(4.9, 9.0);
        path.lineTo(9.8, 3.4);
        break;
    }
    painter.drawPath(path);
    return picture;
}

} // namespace

QString themeImagePath(ThemeImage image, const QColor& colour)
{
    QTemporaryDir& folder = imageFolder();
    // The alpha digits keep colours that differ only in opacity apart; mid(1) drops the "#",
    // giving names like "chevron-ff336699".
    const QString name = (image == ThemeImage::chevronDown ? QStringLiteral("chevron-") : QStringLiteral("check-"))
                         + colour.name(QColor::HexArgb).mid(1);
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!QFile::exists(path)) {
        draw(image, colour, 1).save(path);
        draw(image, colour, 2).save(folder.filePath(name + QStringLiteral("@2x.png")));
    }
    return path;
}
