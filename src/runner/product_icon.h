#pragma once

// The product's icon, the window icon of the runner on every platform: the images of the
// product's mark at productIconSizes, compiled into the runner's resources at build time (and,
// on Windows, into icon group 101 of the executable).

#include <QIcon>

#include <array>

inline constexpr std::array<int, 7> productIconSizes { 16, 24, 32, 48, 64, 128, 256 };

QIcon productIcon();
