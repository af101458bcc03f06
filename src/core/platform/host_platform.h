#pragma once

// What the operating system says about this computer, as the `devices` row records it.

#include <QString>

#include <optional>

// "windows" on Windows, "linux" on Linux, the kernel's name elsewhere.
QString hostPlatformName();

// The computer's network host name; none when the system gives none.
std::optional<QString> networkHostName();
