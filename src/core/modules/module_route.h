#pragma once

// A screen route that a module contributes to the router: a location pattern and the function
// that builds the screen for a location it matches.
//
// Contract with the router
//   - `path` is a location pattern beginning with "/": literal segments, and segments written
//     ":name" that match any one non-empty segment and are handed to the screen as path
//     parameters. It carries no query.
//   - The router matches the location's path (its query removed) against `path`, fills a
//     RouteMatch and calls `build`, with the run's provider container, on the user-interface
//     thread each time the page is shown.
//     `build` returns a new widget owned by `parent`; it never returns null and never reads the
//     database itself (the screen it builds does that through its services).
//   - Routes are flat: "/sales/history" is its own route, not a child of "/sales".

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
class QWidget;

// What the router hands to a screen builder for one matched location.
struct RouteMatch {
    // The matched location without its query, e.g. "/hotel/reservation/0190…".
    QString location;
    // The ":name" segments of the pattern by name, percent-decoded; every parameter of the
    // pattern is present (a segment is never empty).
    QHash<QString, QString> pathParameters;
    // The query of the location by name, percent-decoded; a name absent from the location is
    // absent here, a name given without a value maps to the empty text.
    QHash<QString, QString> queryParameters;

    // The value of a path parameter of the pattern; the empty text for a name the pattern lacks.
    QString pathParameter(const QString& name) const { return pathParameters.value(name); }
    // The value of a query parameter, or nothing when the location does not carry it.
    std::optional<QString> queryParameter(const QString& name) const
    {
        const auto found = queryParameters.constFind(name);
        if (found == queryParameters.constEnd())
            return std::nullopt;
        return *found;
    }

    bool operator==(const RouteMatch&) const = default;
};

// Builds the screen of a matched location as a child of `parent`, over the run's container.
using ScreenBuilder = std::function<QWidget*(AppContext& context, const RouteMatch& match, QWidget* parent)>;

struct ModuleRoute {
    QString path;
    ScreenBuilder build;
};

// Makes one new route each time it is called; a module keeps one per route, in route order.
using RouteBuilder = std::function<ModuleRoute()>;
