#pragma once

// The organisation's logo as a one-bit picture for receipt printers.

#include "core/printing/escpos.h"

#include <QByteArray>

#include <optional>

// The PNG or JPEG in `bytes` (first frame) scaled down to at most `maxWidth` dots by 160 rows
// (never enlarged, except to the minimum width of 8 dots), black where a dot is at least half
// opaque and darker than 150 on the 0–255 luma scale. Nothing when there are no bytes, they do
// not decode, the picture is empty or `maxWidth` is below 8: a receipt then prints without logo.
// Synchronous: it decodes on the calling thread.
std::optional<MonoBitmap> logoBitmap(const QByteArray& bytes, int maxWidth);
