#pragma once

// Start-up: from the library's entry to the application shown inside its provider container.
// In one fixed order it resolves the folders, proves the engine encrypts, obtains the database
// key (or hands over to the recovery screen when the key is lost), applies a pending restore,
// encrypts a plain database, copies an old-schema database aside, builds the database, the
// module registry and the reference rows (which opens and upgrades the file), loads the
// interface language and reads whether the computer is set up. A failure before the
// application is shown ends on the failure screen, with an entry in "demarrage.log".
//
// Everything runs on the user-interface thread, one step after another.

#include "core/startup/app_directories.h"

#include <QString>

#include <functional>

class RootHost;

class AppStartup final
{
public:
    using FolderResolver = std::function<AppDirectories()>;

    // `resolve` gives the folders (AppDirectories::resolve in the program; a temporary folder in
    // tests).
    explicit AppStartup(RootHost& host, FolderResolver resolve = &AppDirectories::resolve);

    // Steps 1 to 18. Returns once the host shows the application, the recovery screen or the
    // failure screen; never throws.
    void run();

private:
    void boot(const AppDirectories& directories);
    // Steps 8 to 18; throws on failure. Also the recovery screen's continuation.
    void start(const AppDirectories& directories, const QString& key);
    void enterStep(int number, const QString& name);

    RootHost& m_host;
    FolderResolver m_resolve;
    QString m_step;
};
