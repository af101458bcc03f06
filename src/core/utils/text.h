#pragma once

#include <QString>

#include <optional>

// A typed optional text as stored: trimmed, or absent when nothing but blanks was typed.
std::optional<QString> trimmedOrAbsent(const QString& text);
std::optional<QString> trimmedOrAbsent(const std::optional<QString>& text);
