// The runner: the console and COM on Windows, the Qt application, then the start of
// runner_start.h (one copy per user session, the main window with the application of data/).

#include "runner/runner_start.h"
#include "runner/windows_integration.h"

#include <QApplication>

int main(int argc, char** argv)
{
#ifndef Q_OS_WIN
    // The time zone is read once: without TZ, every local-time conversion looks at /etc/localtime
    // again (a zone change on the computer then applies from the next start).
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
    WindowsIntegration::setUpConsole();
    // Before the application, which starts the interface thread's COM use; released after it.
    const ComApartment com;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OStrel"));
    return runRunner(applicationFrom());
}
