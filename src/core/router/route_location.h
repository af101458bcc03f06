#pragma once

// Locations are text paths with an optional query: "/hotel/reservation/42", "/purchases?supplier=7".

#include <QHash>
#include <QString>

#include <optional>

struct ParsedLocation {
    // The path without its query ("/" for an empty location).
    QString path;
    // Query parameters by name, percent-decoded; a name without "=" maps to the empty text.
    QHash<QString, QString> query;
};

ParsedLocation parseLocation(const QString& location);

// The ":name" segments of `pattern` by name when `path` matches it segment for segment (a
// parameter matches one non-empty segment), percent-decoded; nothing otherwise.
std::optional<QHash<QString, QString>> matchPattern(const QString& pattern, const QString& path);
