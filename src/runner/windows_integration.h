#pragma once

// What the runner does for Windows alone, with no-op versions elsewhere:
//   - the console: attach to the parent's console (a start from a command prompt), else, only
//     under a debugger, open one of its own; the standard streams that have nowhere to go are
//     then reopened on "CONOUT$". A start from the desktop has no console;
//   - COM initialised as a single-threaded apartment on the interface thread before the
//     application, and uninitialised after its event loop (ComApartment, held by main);
//   - the right of the running copy to come to the foreground when a second start asks it to
//     (Windows gives it only to the process the user just started);
//   - the title bar drawn dark or light as the user's "AppsUseLightTheme" setting says
//     (HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize), through
//     DwmSetWindowAttribute's attribute 20: before the window is first shown, and again when
//     Windows reports a colour change (WM_DWMCOLORIZATIONCOLORCHANGED).
// Everything is called on the interface thread.

#include <QByteArray>
#include <QtGlobal>

class QWidget;

namespace WindowsIntegration {

void setUpConsole();

// Lets the process `processId` bring its window to the foreground (this process has the right,
// having just been started by the user).
void allowForeground(qint64 processId);

// Sets `window`'s title bar to the user's light or dark choice (its native window is made when
// missing); nothing when the setting cannot be read.
void applyTitleBarTheme(QWidget* window);

// True when the native `message` of `eventType` (as QWidget::nativeEvent receives them) reports
// that the system's colours changed.
bool isColourChange(const QByteArray& eventType, void* message);

} // namespace WindowsIntegration

// COM for the lifetime of the object, on the thread that makes it.
class ComApartment final
{
public:
    ComApartment();
    ~ComApartment();

    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_initialised = false;
};
