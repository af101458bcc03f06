#pragma once

// The SHA-256 digest of a file's content, read in blocks (the file is never held in memory).

#include <QString>

#include <optional>

// Lower-case hexadecimal; nothing when the file cannot be read to its end.
std::optional<QString> sha256OfFile(const QString& path);
