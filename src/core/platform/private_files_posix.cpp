#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isOwnFolder(const QByteArray& path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

} // namespace

bool PrivateFiles::makeOwnFolder(const QString& base, const QString& relative)
{
    QString path = QDir::cleanPath(base);
    for (const QString& part : QDir::cleanPath(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
        // Made now or found: either way it must be the user's own real folder, so that nobody
        // else can rename or replace what is made inside it.
        if (!isOwnFolder(name))
            return false;
    }
    return true;
}

bool PrivateFiles::appendToOwnFile(const QString& path, const QByteArray& bytes)
{
    // O_NOFOLLOW refuses a link at the name; O_NONBLOCK keeps a planted FIFO from blocking the
    // open, and the check below refuses it.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return false;
    struct stat status;
    bool written = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t count = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        done += written ? qsizetype(count) : 0;
    }
    return ::close(descriptor) == 0 && written;
}

bool PrivateFiles::restrictToOwner(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        return false;
    return ::chmod(name.constData(), S_ISDIR(status.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR)) == 0;
}

bool PrivateFiles::syncToDisk(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // A folder opens read-only; O_NOFOLLOW: the name's own file, never a link's target.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    int result = 0;
    do
        result = ::fsync(descriptor);
    while (result != 0 && errno == EINTR);
    ::close(descriptor);
    return result == 0;
}
