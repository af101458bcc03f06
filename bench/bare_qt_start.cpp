// The floors of the start-up benchmarks, a Qt program that links nothing of the application:
// without an argument it builds its application object, as the runner does first, and ends with
// code 0; with "window" it also shows an empty window of the main window's size before ending.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (QApplication::arguments().value(1) == QStringLiteral("window")) {
        QWidget window;
        window.resize(1366, 800);
        window.show();
        QApplication::processEvents();
    }
    return 0;
}
