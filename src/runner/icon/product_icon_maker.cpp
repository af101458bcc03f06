// A build tool: draws the product's mark (the one the screens show) as the images of the
// program's icon, 16, 24, 32, 48, 64, 128 and 256 pixels square, 32 bits per pixel, and writes
// them as PNG files for the runner's resources and as one Windows icon file (each image
// PNG-compressed, as Windows reads them from Vista on) for icon group 101 of the executable.
//
// Usage: ostrel_product_icon_maker <output folder>
//   writes ostrel-<size>.png for each size and ostrel.ico.

#include "core/theme/app_theme.h"
#include "shared/widgets/ostrel_logo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <array>
#include <cstdio>

namespace {

constexpr std::array<int, 7> sizes { 16, 24, 32, 48, 64, 128, 256 };

QByteArray pngOf(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        OstrelLogoPainter(AppTheme::brandBlack()).paint(painter, QRectF(0, 0, size, size));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return bytes;
}

template <typename Value>
void append(QByteArray& out, Value value)
{
    const Value little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof(little));
}

// ICONDIR, then one ICONDIRENTRY per image, then the images.
QByteArray iconFileOf(const std::vector<QByteArray>& images)
{
    QByteArray out;
    append<quint16>(out, 0);
    append<quint16>(out, 1);
    append<quint16>(out, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        out.append(char(size >= 256 ? 0 : size));  // 0 stands for 256
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0));  // no palette
        out.append(char(0));
        append<quint16>(out, 1);   // colour planes
        append<quint16>(out, 32);  // bits per pixel
        append<quint32>(out, quint32(images[i].size()));
        append<quint32>(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        out.append(image);
    return out;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: ostrel_product_icon_maker <output folder>\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 1;
    std::vector<QByteArray> images;
    for (const int size : sizes) {
        images.push_back(pngOf(size));
        if (!write(folder.filePath(QStringLiteral("ostrel-%1.png").arg(size)), images.back()))
            return 1;
    }
    return write(folder.filePath(QStringLiteral("ostrel.ico")), iconFileOf(images)) ? 0 : 1;
}
