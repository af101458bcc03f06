#include "shared/documents/document_files.h"

#include "core/errors/file_system_error.h"
#include "core/platform/desktop_launcher.h"

#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <filesystem>
#include <system_error>


namespace {

[[noreturn]] void failToMake(const QString& folder)
{
    throw FileSystemError(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(QDir::toNativeSeparators(folder)), folder);
}

// `base`/`relative`, each folder of it the user's own and private (0700), made when missing;
// `base` must exist.
QString ownFolder(const QString& base, const QString& relative)
{
    const QString folder = QDir(base).filePath(relative);
    if (!PrivateFiles::makeOwnFolder(base, relative))
        failToMake(folder);
    QString path = QDir::cleanPath(base);
    for (const QString& part : QDir::cleanPath(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        // Folders of earlier versions, made readable by all, are the user's alone from now on.
        if (!PrivateFiles::restrictToOwner(path))
            failToMake(path);
    }
    return folder;
}

// Writes the file whole through a private temporary sibling (0600 from its first byte, never a
// link followed) renamed over the target once synced, so that an existing file is replaced only
// by a complete document and no other account ever reads one.
QString writeDocument(const QString& folderPath, const QString& fileName, const QByteArray& bytes)
{
    const QString path = QDir(folderPath).filePath(cleanDocumentFileName(fileName));
    const auto fail = [&path](const QString& reason) {
        throw FileSystemError(
            QStringLiteral("Impossible d'enregistrer le fichier « %1 » : %2").arg(QDir::toNativeSeparators(path), reason), path);
    };
    QString temporary;
    QFile file;
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        temporary = path + QStringLiteral(".%1.ecriture").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        file.setFileName(temporary);
        (void)file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!file.isOpen())
        fail(file.errorString());
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    const QString reason = file.errorString();
    file.close();
    if (!written || !PrivateFiles::syncToDisk(temporary)) {
        QFile::remove(temporary);
        fail(reason);
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()), std::filesystem::path(path.toStdU16String()), error);
    if (error) {
        QFile::remove(temporary);
        fail(QString::fromLocal8Bit(error.message()));
    }
    (void)PrivateFiles::syncToDisk(folderPath);
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QString privateTemporaryFolder()
{
    static QMutex guard;
    static QString chosen;
    const QMutexLocker locked(&guard);
    const QString system = QDir::tempPath();
    // Kept while it stays the user's own private folder (TMPDIR may change between calls).
    if (!chosen.isEmpty() && chosen.startsWith(system + QLatin1Char('/')) && QFileInfo(chosen).isDir()
        && PrivateFiles::makeOwnFolder(system, QFileInfo(chosen).fileName()))
        return chosen;
    // The account's own name first; a folder of that name that is not the user's own (made by
    // another account, a link) is never used, and a new one of a unique name is made instead.
    const QString name = QStringLiteral("ostrel-%1").arg(QDir::home().dirName());
    if (PrivateFiles::makeOwnFolder(system, name) && PrivateFiles::restrictToOwner(QDir(system).filePath(name))) {
        chosen = QDir(system).filePath(name);
        return chosen;
    }
    QTemporaryDir unique(QDir(system).filePath(name + QStringLiteral("-XXXXXX")));
    if (!unique.isValid())
        failToMake(QDir(system).filePath(name));
    unique.setAutoRemove(false);
    chosen = unique.path();
    return chosen;
}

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
    if (!QFileInfo(documents).isDir() && !QDir().mkpath(documents))
        failToMake(documents);
    return writeDocument(ownFolder(documents, QStringLiteral("OStrel/") + folderName), fileName, bytes);
}

QString saveDocument(const QString& folderName, const QString& fileName, const QByteArray& bytes)
{
    const QString path = writeToDocuments(folderName, fileName, bytes);
    openWithSystem(path);
    return path;
}

QString openBytes(const QByteArray& bytes, const QString& fileName)
{
    const QString path = writeDocument(privateTemporaryFolder(), fileName, bytes);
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
