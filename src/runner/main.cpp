// The runner: one copy per user session, the main window, the application loaded from data/.

#include "runner/main_window.h"
#include "runner/single_instance.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

void showStartFailure()
{
    QMessageBox::critical(nullptr, QStringLiteral("OStrel"),
        QStringLiteral("OStrel n'a pas pu démarrer son affichage.\n\n"
                       "Mettez à jour le pilote de la carte graphique et Windows, puis relancez OStrel. "
                       "Si le problème persiste, contactez le support : WhatsApp %1.")
            .arg(QStringLiteral(OSTREL_SUPPORT_PHONE)));
}

} // namespace

int main(int argc, char** argv)
{
#ifndef Q_OS_WIN
    // The time zone is read once: without TZ, every local-time conversion looks at /etc/localtime
    // again (a zone change on the computer then applies from the next start).
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OStrel"));

    SingleInstance instance;
    if (instance.acquire() == SingleInstance::Outcome::Deferred)
        return 0;

    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();

    MainWindow window;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, &MainWindow::bringToFront);
    if (!window.open(QStringLiteral("OStrel"), QPoint(10, 10), QSize(1366, 800), arguments)) {
        std::fprintf(stderr, "OStrel: %s\n", qPrintable(window.errorText()));
        showStartFailure();
        return 1;
    }
    return application.exec();
}
