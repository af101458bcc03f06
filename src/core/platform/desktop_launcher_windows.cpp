// Revealing a file on Windows: Explorer started with the two arguments "/select," and the file's
// native path, which opens its folder with the file selected. Each argument reaches Explorer as
// one argument (QProcess quotes it), never through the command interpreter. When Explorer cannot
// be started the folder is opened instead.

#include "core/platform/desktop_launcher.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

bool DesktopLauncher::showInFileManager(const QString& filePath)
{
    const QFileInfo file(filePath);
    if (QProcess::startDetached(QStringLiteral("explorer"),
                                { QStringLiteral("/select,"), QDir::toNativeSeparators(file.absoluteFilePath()) }))
        return true;
    return open(QUrl::fromLocalFile(file.absolutePath()));
}

#endif
