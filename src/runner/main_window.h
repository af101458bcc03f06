#pragma once

#include "app/app_entry.h"

#include <QMainWindow>

// The runner's main window: sized in logical pixels, no larger than the work area of its
// screen and centred on it, never made smaller than its initial size, filled by the
// application's root view, with the product's icon and, on Windows, the title bar the user's
// light or dark setting asks for (again when Windows reports a colour change).
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Opens the window with the view that `createRootView` makes. Returns false, with errorText()
    // set, when the view could not be created; the window is then not shown.
    bool open(const QString& title, const QPoint& origin, const QSize& logicalSize, OstrelCreateRootView createRootView,
              const QStringList& arguments);

    // Brings the window back to the front for a second start: restored when minimised.
    void bringToFront();

    const QString& errorText() const { return m_errorText; }

    // The window rectangle for a requested size on a work area: the size capped to the area,
    // centred on it (divisions truncated).
    static QRect placement(const QRect& workArea, const QSize& requested);

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QString m_errorText;
};
