#include "core/platform/lock_holder.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's inode in decimal, the last part of the "major:minor:inode" of /proc/locks. The device
// part is left out: on layered file systems (containers) it is not the one stat gives.
QString lockKeyOf(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return QString::number(qulonglong(status.st_ino));
}

QString programName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace

std::optional<QString> programLocking(const QStringList& files)
{
    QSet<QString> keys;
    for (const QString& file : files)
        if (const QString key = lockKeyOf(file); !key.isEmpty())
            keys.insert(key);
    QFile locks(QStringLiteral("/proc/locks"));
    if (keys.isEmpty() || !locks.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "1: POSIX  ADVISORY  WRITE 4242 08:02:1234567 1073741824 1073741824"
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) == "->")
            continue;
        const qint64 pid = fields.at(4).toLongLong();
        const QString file = QString::fromLatin1(fields.at(5));
        if (pid <= 0 || pid == ::getpid() || !keys.contains(file.section(QLatin1Char(':'), -1)))
            continue;
        const QString name = programName(pid);
        return (name.isEmpty() ? QStringLiteral("?") : name) + QStringLiteral(" (processus %1)").arg(pid);
    }
    return std::nullopt;
}
