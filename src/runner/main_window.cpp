/*
 * Hosts the application's root view in a top-level window. open() creates the view first and
 * touches the window only once that has succeeded, then chooses a screen, places the window and
 * shows it. After that, nativeEvent keeps the title bar in step with the system colours.
 */
#include "runner/main_window.h"

#include "runner/product_icon.h"
#include "runner/windows_integration.h"

#include <QGuiApplication>
#include <QScreen>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
}

QRect MainWindow::placement(const QRect& workArea, const QSize& requested)
{
    // On a work area of 1920 × 1040 at (0, 0), a request for 1366 × 800 gives (277, 120) with its
    // size unchanged; on 1280 × 720 it fills the area.
    const int width = std::min(workArea.width(), requested.width());
    const int height = std::min(workArea.height(), requested.height());
    return { workArea.left() + (workArea.width() - width) / 2, workArea.top() + (workArea.height() - height) / 2,
             width, height };
}

bool MainWindow::open(const QString& title, const QPoint& origin, const QSize& logicalSize,
                      OstrelCreateRootView createRootView, const QStringList& arguments)
{
    QWidget* view = createRootView(this, arguments);
    if (!view) {
        m_errorText = QStringLiteral("the application did not create its view");
        return false;
    }
    // The window takes ownership of the view and deletes it with itself.
    setCentralWidget(view);
    setWindowTitle(title);
    setWindowIcon(productIcon());

    // Qt sizes widgets in logical pixels and scales them by the screen's ratio itself; the origin
    // only chooses the screen.
    QScreen* screen = QGuiApplication::screenAt(origin);
    // No screen contains the origin in some monitor layouts; screenAt then gives null.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect frame = placement(screen->availableGeometry(), logicalSize);
    setMinimumSize(frame.size());
    setGeometry(frame);
    WindowsIntegration::applyTitleBarTheme(this);
    show();
    return true;
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (WindowsIntegration::isColourChange(eventType, message))
        WindowsIntegration::applyTitleBarTheme(this);
    // The message still goes on to Qt, which needs it for its own handling.
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::bringToFront()
{
    // Restored to the state it had before it was minimised (maximised stays maximised).
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
