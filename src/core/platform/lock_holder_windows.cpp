#include "core/platform/lock_holder.h"

// Windows does not list the holders of byte-range locks to another process.
std::optional<QString> programLocking(const QStringList&)
{
    return std::nullopt;
}
