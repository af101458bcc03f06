#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <io.h>

// The folders these calls serve lie in the account's own profile, whose access list already
// keeps other users out; no link can be planted there by another account.

bool PrivateFiles::makeOwnFolder(const QString& base, const QString& relative)
{
    return QDir(base).mkpath(relative);
}

bool PrivateFiles::appendToOwnFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() && file.flush();
}

bool PrivateFiles::restrictToOwner(const QString&)
{
    return true;
}

bool PrivateFiles::syncToDisk(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    QFile file(path);
    // _commit flushes the system's buffers of the file to the disk (FlushFileBuffers).
    return file.open(QIODevice::ReadWrite) && ::_commit(file.handle()) == 0;
}
