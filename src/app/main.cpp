// Entry point of the application library, resolved by the runner.

#include "app/app_entry.h"
#include "app/app_startup.h"
#include "core/startup/root_host.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/wheel_guard.h"

#include <QApplication>
#include <QDir>

#include <QStringList>
#include <QWidget>

extern "C" Q_DECL_EXPORT QWidget* ostrelCreateRootView(QWidget* window, const QStringList& arguments)
{
    Q_UNUSED(arguments);
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        applyLightTheme(*application, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets/fonts")));
        installWheelGuard(*application);
    }
    auto* host = new RootHost(window);
    AppStartup(*host).run();
    return host;
}

// Keeps the exported symbol's type in step with the runner's contract.
[[maybe_unused]] static constexpr OstrelCreateRootView checkedSignature = &ostrelCreateRootView;
