#pragma once

// Starting a downloaded installer and leaving the way for it: the installer is started as a
// detached process (it outlives this program) with its arguments passed one by one, never
// through a command interpreter, and the program then ends at once with its exit code, without
// any other shutdown step, so that the installer can replace the program's files.
//
//   Linux    the file is made executable by its owner only (0700), then started with
//            QProcess::startDetached.
//   Windows  the .exe is started with the same call.
//
// Tests may set a process-wide recorder for the end of the program, which receives the exit
// code in place of ending the process; resetting it ends the program again. Setting and reading
// are thread-safe.

#include <QString>
#include <QStringList>

#include <functional>

namespace InstallerLauncher {

// Starts `file` detached with `arguments`, in order; false when it could not be started.
bool start(const QString& file, const QStringList& arguments);

// Ends the program at once with `code`, or hands `code` to the recorder and returns when one is
// set.
void endProgram(int code);

// From now on endProgram() passes its code to `recorder` and returns; an empty function ends the
// program again.
void recordEndInstead(std::function<void(int)> recorder);

} // namespace InstallerLauncher
