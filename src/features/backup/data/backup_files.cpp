/*
 * Does the disk work behind the database copies: reading in chunks, exclusive creation, naming,
 * replacing and cleaning up. Digests and copies share one chunk reader, and refusals end in one
 * helper that throws. A new copy takes a free name, is filled under its temporary name, then moves
 * to the final one through a sync, a rename and a folder sync. No state is kept between calls, so
 * callers keep that order and remove what a failed step leaves behind.
 */
#include "features/backup/data/backup_files.h"

#include "features/backup/data/file_digest.h"

#include "core/errors/file_system_error.h"
#include "core/platform/private_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <functional>
#include <system_error>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The message shows the path with native separators, while the exception carries it as given.
// Being noreturn lets freeName end on this call without a return value.
[[noreturn]] void failOn(const QString& message, const QString& path)
{
    throw FileSystemError(message.arg(shown(path)), path);
}

void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        failOn(QStringLiteral("Impossible de lire le fichier « %1 »."), file.fileName());
}

// Hands every chunk of the file, in order, to `onChunk`.
void readChunks(const QString& path, const std::function<void(const char* bytes, qint64 count)>& onChunk)
{
    QFile file(path);
    openForReading(file);
    // One buffer serves the whole file, so the bytes handed to `onChunk` hold only until it
    // returns.
    QByteArray chunk(qsizetype(BackupFiles::chunkBytes), Qt::Uninitialized);
    for (;;) {
        // A negative count is a read error and zero is the end; a short read is passed on with its
        // real count, since the rest of the buffer is stale.
        const qint64 read = file.read(chunk.data(), BackupFiles::chunkBytes);
        if (read < 0)
            failOn(QStringLiteral("Impossible de lire le fichier « %1 »."), path);
        if (read == 0)
            return;
        onChunk(chunk.constData(), read);
    }
}

// The folder's names (a rename, a removal) go to the disk.
void syncFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFiles::syncToDisk(folder))
        failOn(QStringLiteral("Impossible d'écrire le dossier « %1 »."), folder);
}

} // namespace

QString BackupFiles::sha256Of(const QString& path)
{
    FileDigest digest;
    readChunks(path, [&digest](const char* bytes, qint64 count) { digest.addData(QByteArrayView(bytes, qsizetype(count))); });
    return digest.hexResult();
}

QString BackupFiles::timeStamp(const QDateTime& at, int microseconds)
{
    QString text = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The digits follow the milliseconds without a separator: .120 with 7 ends in "-120007", with
    // 0 in "-120".
    if (microseconds > 0)
        text += QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0'));
    text.replace(QLatin1Char(':'), QLatin1Char('-'));
    text.replace(QLatin1Char('.'), QLatin1Char('-'));
    return text;
}

QString BackupFiles::freeName(const QString& folder, const QString& prefix, const QDateTime& at)
{
    const QDir dir(folder);
    // A counter, not clock time: the plain name is tried first, then 001 to 999. The name is
    // looked up, not reserved; the exclusive creation that follows does the refusing.
    for (int microseconds = 0; microseconds < 1000; ++microseconds) {
        const QString path = dir.filePath(prefix + timeStamp(at, microseconds) + QStringLiteral(".sqlite"));
        // exists() follows links and is false for a dangling one, hence the separate link test.
        if (!QFileInfo::exists(path) && !QFileInfo::exists(path + partialSuffix) && !QFileInfo(path).isSymLink())
            return path;
    }
    failOn(QStringLiteral("Impossible de nommer une copie dans le dossier « %1 »."), folder);
}

void BackupFiles::ensurePrivateFolder(const QString& folder)
{
    if (!QDir().mkpath(folder) || !PrivateFiles::restrictToOwner(folder))
        failOn(QStringLiteral("Impossible de créer le dossier « %1 »."), folder);
}

void BackupFiles::createPrivateFile(const QString& path)
{
    QFile file(path);
    // NewOnly creates exclusively: an existing file or a link at the name is refused, never
    // followed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        failOn(QStringLiteral("Impossible de créer le fichier « %1 »."), path);
}

void BackupFiles::copyInto(const QString& source, const QString& target)
{
    // The target is created before the source is opened, so any later failure leaves a partial
    // file for the caller to remove.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        failOn(QStringLiteral("Impossible de créer le fichier « %1 »."), target);
    readChunks(source, [&](const char* bytes, qint64 count) {
        if (out.write(bytes, count) != count)
            failOn(QStringLiteral("Impossible d'écrire le fichier « %1 »."), target);
    });
    // A write error still held in Qt's buffer shows here; reaching the disk itself is left to
    // renameOver.
    if (!out.flush())
        failOn(QStringLiteral("Impossible d'écrire le fichier « %1 »."), target);
}

void BackupFiles::removeIfPresent(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (!QFile::remove(path))
        failOn(QStringLiteral("Impossible de supprimer le fichier « %1 »."), path);
    syncFolderOf(path);
}

void BackupFiles::renameOver(const QString& from, const QString& to)
{
    if (!PrivateFiles::syncToDisk(from))
        failOn(QStringLiteral("Impossible d'écrire le fichier « %1 »."), from);
    // Unlike QFile::rename, this replaces an existing target; the error code keeps failures within
    // FileSystemError.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    if (error)
        failOn(QStringLiteral("Impossible de remplacer le fichier « %1 »."), to);
    // A throw from here comes after the replacement: `to` already holds the new content and `from`
    // is gone.
    syncFolderOf(to);
}

void BackupFiles::writeWhole(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".ecriture");
    // A file left by an interrupted write would make the exclusive creation below refuse.
    removeIfPresent(temporary);
    try {
        createPrivateFile(temporary);
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            failOn(QStringLiteral("Impossible d'écrire le fichier « %1 »."), path);
        // Closed before the rename, which Windows can refuse for an open file.
        file.close();
        renameOver(temporary, path);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

void BackupFiles::removeLeftovers(const QString& folder)
{
    // An abandoned copy and one in progress look alike here, so this must run before the caller
    // creates its own partial file.
    const QDir dir(folder);
    // The copy, the engine's journal beside it ("<name>.partiel-journal") and what a conversion of
    // an imported plain file made beside it ("<name>.partiel.chiffrement").
    const QStringList patterns = { QStringLiteral("*") + partialSuffix, QStringLiteral("*") + partialSuffix + QStringLiteral("-*"),
                                   QStringLiteral("*") + partialSuffix + QStringLiteral(".*") };
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::System | QDir::Hidden))
        removeIfPresent(dir.filePath(name));
}
