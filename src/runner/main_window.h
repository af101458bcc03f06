#pragma once

#include <QMainWindow>

// The runner's main window: sized in logical pixels, no larger than the work area of its
// screen and centred on it, never made smaller than its initial size, filled by the
// application's root view.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Opens the window with the application's view. Returns false, with errorText() set, when
    // the application or its view could not be created; the window is then not shown.
    bool open(const QString& title, const QPoint& origin, const QSize& logicalSize, const QStringList& arguments);

    // Brings the window back to the front for a second start: restored when minimised.
    void bringToFront();

    const QString& errorText() const { return m_errorText; }

    // The window rectangle for a requested size on a work area: the size capped to the area,
    // centred on it (divisions truncated).
    static QRect placement(const QRect& workArea, const QSize& requested);

private:
    QString m_errorText;
};
