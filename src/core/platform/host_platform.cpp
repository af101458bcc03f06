/*
 * Reports the system's name, fixed at build time on Windows and Linux, and the host name.
 */
#include "core/platform/host_platform.h"

#include <QSysInfo>

QString hostPlatformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

std::optional<QString> networkHostName()
{
    const QString name = QSysInfo::machineHostName().trimmed();
    // A blank name counts as none.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
