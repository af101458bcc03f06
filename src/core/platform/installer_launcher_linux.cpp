// Starting an installer on Linux: the file is made executable by its owner alone, then started
// detached; each argument reaches it as one argument.

#include "core/platform/installer_launcher.h"

#include <QFile>
#include <QProcess>

bool InstallerLauncher::start(const QString& file, const QStringList& arguments)
{
    if (!QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    return QProcess::startDetached(file, arguments);
}
