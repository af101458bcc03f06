#include "core/platform/installer_launcher.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex recorderMutex;
std::function<void(int)> recorder;

} // namespace

void InstallerLauncher::endProgram(int code)
{
    std::function<void(int)> instead;
    {
        const std::lock_guard lock(recorderMutex);
        instead = recorder;
    }
    if (instead) {
        instead(code);
        return;
    }
    // No destructor, no event-loop step and no exit handler: the installer may already be
    // waiting to replace this program's files.
    std::_Exit(code);
}

void InstallerLauncher::recordEndInstead(std::function<void(int)> newRecorder)
{
    const std::lock_guard lock(recorderMutex);
    recorder = std::move(newRecorder);
}
