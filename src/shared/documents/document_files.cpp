#include "shared/documents/document_files.h"

#include "core/errors/file_system_error.h"
#include "core/platform/desktop_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>


namespace {

// Writes the file whole through a temporary sibling renamed over the target, so that an existing
// file is replaced only by a complete document.
QString writeDocument(const QString& folderPath, const QString& fileName, const QByteArray& bytes)
{
    if (!QDir().mkpath(folderPath))
        throw FileSystemError(
            QStringLiteral("Impossible de créer le dossier « %1 ».").arg(QDir::toNativeSeparators(folderPath)), folderPath);
    const QString path = QDir(folderPath).filePath(cleanDocumentFileName(fileName));
    QSaveFile file(path);
    // Without this a file held open elsewhere on Windows would be written in place, half replaced.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError(QStringLiteral("Impossible d'enregistrer le fichier « %1 » : %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()),
                              path);
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QString cleanDocumentFileName(const QString& fileName)
{
    QString cleaned = fileName;
    for (const QChar forbidden : QStringLiteral("\\/:*?\"<>|"))
        cleaned.replace(forbidden, QLatin1Char('_'));
    return cleaned;
}

QString writeToDocuments(const QString& folderName, const QString& fileName, const QByteArray& bytes)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return writeDocument(documents + QStringLiteral("/OStrel/") + folderName, fileName, bytes);
}

QString saveDocument(const QString& folderName, const QString& fileName, const QByteArray& bytes)
{
    const QString path = writeToDocuments(folderName, fileName, bytes);
    openWithSystem(path);
    return path;
}

QString openBytes(const QByteArray& bytes, const QString& fileName)
{
    const QString path = writeDocument(QDir::tempPath() + QStringLiteral("/ostrel"), fileName, bytes);
    openWithSystem(path);
    return path;
}

bool openWithSystem(const QString& target)
{
    // An absolute path is a file even when it looks like an address ("C:\…" has a "scheme" of one
    // letter); the rest is read as an address.
    const QUrl url = QFileInfo(target).isAbsolute() ? QUrl::fromLocalFile(target) : QUrl(target, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    return DesktopLauncher::open(url);
}

bool openExternal(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")
                              && scheme != QStringLiteral("mailto")))
        return false;
    if (scheme != QStringLiteral("mailto") && url.host().isEmpty())
        return false;
    return DesktopLauncher::open(url);
}
