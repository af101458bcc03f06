/*
 * Passes each target to the recorder if one is set, else to the desktop.
 */
#include "core/platform/desktop_launcher.h"

#include <QDesktopServices>

#include <mutex>

namespace {

std::mutex recorderMutex;
std::function<bool(const QUrl&)> recorder;

} // namespace

bool DesktopLauncher::open(const QUrl& target)
{
    std::function<bool(const QUrl&)> instead;
    {
        // Copied under the lock but called after its release, so a recorder may call recordInstead
        // without deadlock.
        const std::lock_guard lock(recorderMutex);
        instead = recorder;
    }
    if (instead)
        return instead(target);
    return QDesktopServices::openUrl(target);
}

void DesktopLauncher::recordInstead(std::function<bool(const QUrl&)> newRecorder)
{
    const std::lock_guard lock(recorderMutex);
    recorder = std::move(newRecorder);
}
