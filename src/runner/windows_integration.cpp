#include "runner/windows_integration.h"

#ifdef Q_OS_WIN

#include <QWidget>

#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

// Reopens `stream` on the console when it has nowhere to write (a program without a console
// starts with no standard files); a stream the parent redirected to a file keeps its file. When
// the reopen fails, standard output's descriptor is given to the stream.
void reopenOnConsole(FILE* stream)
{
    if (_fileno(stream) >= 0 && _get_osfhandle(_fileno(stream)) >= 0)
        return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0 && stream != stdout)
        _dup2(_fileno(stdout), _fileno(stream));
}

} // namespace

void WindowsIntegration::setUpConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!IsDebuggerPresent() || !AllocConsole())
            return;
    }
    reopenOnConsole(stdout);
    reopenOnConsole(stderr);
    // The C++ streams follow the C ones again.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
}

void WindowsIntegration::allowForeground(qint64 processId)
{
    if (processId > 0)
        AllowSetForegroundWindow(DWORD(processId));
}

void WindowsIntegration::applyTitleBarTheme(QWidget* window)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return;
    // DWMWA_USE_IMMERSIVE_DARK_MODE: 20 from Windows 10 20H1 on.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), 20, &dark, sizeof(dark));
}

bool WindowsIntegration::isColourChange(const QByteArray& eventType, void* message)
{
    return eventType == "windows_generic_MSG" && message
        && static_cast<const MSG*>(message)->message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

ComApartment::ComApartment()
    : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    if (m_initialised)
        CoUninitialize();
}

#else

// Elsewhere there is no console to attach, no COM and no title bar of the program's own.

void WindowsIntegration::setUpConsole() {}

void WindowsIntegration::allowForeground(qint64) {}

void WindowsIntegration::applyTitleBarTheme(QWidget*) {}

bool WindowsIntegration::isColourChange(const QByteArray&, void*)
{
    return false;
}

ComApartment::ComApartment() = default;

ComApartment::~ComApartment() = default;

#endif
