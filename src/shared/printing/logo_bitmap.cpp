/*
 * Turns an encoded picture into black and white dots in two passes: the first finds its size, the
 * second decodes it at the size the receipt allows. Each dot is then judged on its opacity and
 * brightness.
 */
#include "shared/printing/logo_bitmap.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

constexpr int maxRows = 160;

std::optional<QImage> decode(const QByteArray& bytes, std::optional<QSize> scaledSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (scaledSize)
        reader.setScaledSize(*scaledSize);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The picture's size as a full decode would give it, read from its header when the format
// tells it (a receipt prints the logo every time); a full decode otherwise.
std::optional<QSize> pictureSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    if (size.isValid()) {
        // The header gives the size before rotation. Width and height are swapped only when the
        // reader would apply a quarter turn itself, so the result agrees with what decode returns.
        if (reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
            size.transpose();
        return size;
    }
    const std::optional<QImage> image = decode(bytes, std::nullopt);
    if (!image)
        return std::nullopt;
    return image->size();
}

} // namespace

std::optional<MonoBitmap> logoBitmap(const QByteArray& bytes, int maxWidth)
{
    if (bytes.isEmpty() || maxWidth < 8)
        return std::nullopt;
    const std::optional<QSize> original = pictureSize(bytes);
    if (!original || original->width() < 1 || original->height() < 1)
        return std::nullopt;

    const double w = original->width();
    const double h = original->height();
    // The tightest of the three limits wins and keeps the proportions: 800x400 with a maxWidth of
    // 384 gives min(1, 0.48, 0.4), so 320x160. The clamps then keep a very thin picture at no
    // fewer than 8 dots by 1.
    const double scale = std::min({ 1.0, maxWidth / w, maxRows / h });
    const int width = std::clamp(int(std::lround(w * scale)), 8, maxWidth);
    const int height = std::clamp(int(std::lround(h * scale)), 1, maxRows);

    std::optional<QImage> scaled = decode(bytes, QSize(width, height));
    if (!scaled)
        return std::nullopt;
    QImage pixels = scaled->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // The predicate below reads exactly width by height pixels, so a picture decoded at another
    // size must be brought to it or the reads would leave its rows.
    if (pixels.width() != width || pixels.height() != height)
        pixels = pixels.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // This format stores red, green, blue, alpha in that byte order on every platform. The weights
    // add up to 1000: opaque pure green gives 149 and prints black, pure yellow gives 225 and
    // stays white.
    return MonoBitmap::fromPredicate(width, height, [&pixels](int x, int y) {
        const uchar* pixel = pixels.constScanLine(y) + 4 * x;
        if (pixel[3] < 128)
            return false;
        return (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2]) / 1000 < 150;
    });
}
