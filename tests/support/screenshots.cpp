#include "support/screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Sampling every 7th pixel of every 7th row finds a drawn frame, text or border on any screen.
bool holdsMoreThanOneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

QString artefactPath(const QString& name)
{
    // The program's file name rather than the application name, which start-up may change.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QDir folder(QStringLiteral(OSTREL_TEST_ARTEFACTS_DIR "/") + program);
    EXPECT_TRUE(folder.mkpath(QStringLiteral("."))) << folder.path().toStdString();
    return folder.filePath(name);
}

void saveScreenshot(QWidget* widget, const QString& name)
{
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(artefactPath(name))) << name.toStdString();
    EXPECT_TRUE(holdsMoreThanOneColour(image)) << name.toStdString() << " is blank";
}
