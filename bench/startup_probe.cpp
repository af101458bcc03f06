// A program for the start-up benchmark: "bare" shows an empty window of the main window's size
// and ends (the floor of any Qt program); "app" starts the application through the library's
// entry, as the runner does, and ends with code 0 once the login screen is shown (1 otherwise).

#include "app/app.h"
#include "core/router/app_router.h"
#include "core/startup/root_host.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

extern "C" QWidget* ostrelCreateRootView(QWidget* window, const QStringList& arguments);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();

    QWidget window;
    window.resize(1366, 800);
    if (arguments.value(1) == QStringLiteral("bare")) {
        window.show();
        QApplication::processEvents();
        return 0;
    }
    auto* host = qobject_cast<RootHost*>(ostrelCreateRootView(&window, {}));
    window.show();
    QApplication::processEvents();
    const auto* app = host ? qobject_cast<OstrelApp*>(host->root()) : nullptr;
    return app && app->router().location() == QStringLiteral("/login") ? 0 : 1;
}
