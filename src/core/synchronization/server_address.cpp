/*
 * A mutex guards one process-wide replacement text; readers get a copy of it, or the built-in
 * address while it is empty.
 */
#include "core/synchronization/server_address.h"

#include <mutex>

namespace {

std::mutex addressMutex;
QString replacement;

} // namespace

QString defaultAccountServerAddress()
{
    const std::lock_guard lock(addressMutex);
    return replacement.isEmpty() ? QString::fromLatin1(defaultAccountServerUrl) : replacement;
}

void replaceDefaultAccountServerAddress(const QString& address)
{
    const std::lock_guard lock(addressMutex);
    replacement = address;
}
