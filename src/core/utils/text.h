#pragma once

#include <QString>

#include <optional>

// A typed optional text as stored: trimmed, or absent when nothing but blanks was typed.
std::optional<QString> trimmedOrAbsent(const QString& text);
std::optional<QString> trimmedOrAbsent(const std::optional<QString>& text);

// `text` as a LIKE pattern's literal part, for a statement that says ESCAPE '\': the backslash,
// "%" and "_" typed by a user match themselves, not any character.
QString likeLiteral(const QString& text);
