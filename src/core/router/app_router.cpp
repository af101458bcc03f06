/*
 * Holds the one current location and finds its route on demand. Both go and refresh pass a
 * candidate through guarded, then store the result before emitting navigated, because listeners
 * read currentRoute and currentMatch from the stored text. Only go consults the leave check.
 */
#include "core/router/app_router.h"

#include "core/router/route_location.h"

AppRouter::AppRouter(const ModuleRegistry& registry, StateSource state, std::vector<AppRoute> routes, QObject* parent)
    : QObject(parent), m_registry(registry), m_state(std::move(state)), m_routes(std::move(routes))
{
}

QString AppRouter::guarded(QString location) const
{
    // One reading of the state serves the whole chain of redirects. Set up but signed out,
    // "/sales?id=1" becomes "/login", which passes on the next turn; the query goes with the
    // replaced text.
    const GuardState state = m_state();
    // The guard's own rules end within two redirects; the bound only protects against a loop.
    for (int redirects = 0; redirects < 8; ++redirects) {
        const std::optional<QString> target = guardLocation(m_registry, state, parseLocation(location).path);
        if (!target)
            return location;
        location = *target;
    }
    return location;
}

void AppRouter::go(const QString& location)
{
    // The guard runs first, so the check below is given the place really reached. Paths are
    // compared without their queries: going from "/a?x=1" to "/a?x=2" asks nothing.
    const QString next = guarded(location.isEmpty() ? QStringLiteral("/") : location);
    // A navigation asked while the page answers (from its question) goes on without asking again.
    if (m_leaveCheck && !m_askingToLeave && parseLocation(next).path != matchedLocation()) {
        m_askingToLeave = true;
        const bool mayLeave = m_leaveCheck(next);
        m_askingToLeave = false;
        if (!mayLeave)
            return;
    }
    m_location = next;
    emit navigated();
}

void AppRouter::refresh()
{
    ++m_refreshes;
    const QString next = guarded(m_location);
    if (next == m_location)
        return;
    m_location = next;
    emit navigated();
}

QString AppRouter::matchedLocation() const
{
    return parseLocation(m_location).path;
}

const AppRoute* AppRouter::currentRoute() const
{
    const QString path = matchedLocation();
    for (const AppRoute& route : m_routes) {
        if (matchPattern(route.path, path))
            return &route;
    }
    return nullptr;
}

RouteMatch AppRouter::currentMatch() const
{
    const ParsedLocation parsed = parseLocation(m_location);
    RouteMatch match;
    match.location = parsed.path;
    match.queryParameters = parsed.query;
    // currentRoute has matched this same path with this same pattern, so the optional holds a
    // value.
    if (const AppRoute* route = currentRoute())
        match.pathParameters = *matchPattern(route->path, parsed.path);
    return match;
}
