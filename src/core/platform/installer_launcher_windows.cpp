// Starting an installer on Windows: the .exe is started detached with its arguments, each quoted
// by QProcess as one argument, never through the command interpreter.

#include "core/platform/installer_launcher.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QProcess>

bool InstallerLauncher::start(const QString& file, const QStringList& arguments)
{
    return QProcess::startDetached(QDir::toNativeSeparators(file), arguments);
}

#endif
