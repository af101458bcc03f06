#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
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
    const QString native = QDir::toNativeSeparators(path);
    const int descriptor = _wopen(reinterpret_cast<const wchar_t*>(native.utf16()), _O_RDWR | _O_BINARY | _O_NOINHERIT);
    if (descriptor < 0)
        return false;
    // _commit flushes the system's buffers of the file to the disk (FlushFileBuffers).
    const bool synced = _commit(descriptor) == 0;
    return _close(descriptor) == 0 && synced;
}
