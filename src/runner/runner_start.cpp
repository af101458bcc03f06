/*
 * Carries a start from the instance check to the event loop. runRunner settles whether this copy
 * may run, then runMainWindow loads the entry point, opens the window and runs the loop. Failures
 * to load or to open both end in failToStart, whose result becomes the exit code.
 */
#include "runner/runner_start.h"

#include "runner/app_loader.h"
#include "runner/main_window.h"
#include "runner/runner_arguments.h"
#include "runner/single_instance.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

constexpr QPoint initialOrigin(10, 10);
constexpr QSize initialSize(1366, 800);

int failToStart(const QString& reason)
{
    // The technical reason goes to stderr only; the box shows the general text.
    std::fprintf(stderr, "OStrel: %s\n", qPrintable(reason));
    QMessageBox::critical(nullptr, QStringLiteral("OStrel"), startFailureText());
    return 1;
}

} // namespace

ApplicationLoader applicationFrom(const QString& folder)
{
    // The folder is captured by value, and an empty one is resolved when the loader is called, not
    // here.
    return [folder](QString& errorText) -> OstrelCreateRootView {
        AppLoader loader;
        const OstrelCreateRootView entry = loader.load(folder.isEmpty() ? AppLoader::dataFolder() : folder);
        if (!entry)
            errorText = loader.errorText();
        return entry;
    };
}

QString startFailureText()
{
    return QStringLiteral("OStrel n'a pas pu démarrer son affichage.\n\n"
                          "Mettez à jour le pilote de la carte graphique et Windows, puis relancez OStrel. "
                          "Si le problème persiste, contactez le support : WhatsApp %1.")
        .arg(QStringLiteral(OSTREL_SUPPORT_PHONE));
}

int runMainWindow(const QStringList& processArguments, const ApplicationLoader& loader, SingleInstance* instance,
                  const std::function<void(MainWindow&)>& opened)
{
    const QStringList arguments = applicationArguments(processArguments);
    QString errorText;
    const OstrelCreateRootView createRootView = loader(errorText);
    if (!createRootView)
        return failToStart(errorText);

    MainWindow window;
    // Without an instance nothing can ask for the window, so there is nothing to connect.
    if (instance)
        QObject::connect(instance, &SingleInstance::raiseRequested, &window, &MainWindow::bringToFront);
    if (!window.open(QStringLiteral("OStrel"), initialOrigin, initialSize, createRootView, arguments))
        return failToStart(window.errorText());
    // An empty std::function would throw if called.
    if (opened)
        opened(window);
    return QApplication::exec();
}

int runRunner(const ApplicationLoader& loader)
{
    // Lives on this stack frame until runMainWindow returns, and so outlasts the window connected
    // to it.
    SingleInstance instance;
    const SingleInstance::Outcome outcome = instance.acquire();
    if (outcome == SingleInstance::Outcome::Deferred)
        return 0;
    // An outcome other than Deferred or Primary still starts the application, but with a null
    // instance.
    return runMainWindow(QCoreApplication::arguments(), loader,
                         outcome == SingleInstance::Outcome::Primary ? &instance : nullptr);
}
