/*
 * Decides whether a location may be shown and, if not, where to go. Set-up and sign-in are settled
 * first; then governingEntry finds the menu entry covering the path, and that entry's module and
 * right decide. A call answers for one step only, so the router asks again about each target.
 */
#include "core/router/route_guard.h"

#include "core/modules/module_registry.h"
#include "core/security/app_session.h"

std::optional<GoverningEntry> governingEntry(const ModuleRegistry& registry, const QString& location)
{
    std::optional<GoverningEntry> kept;
    for (const ModulePointer& module : registry.all()) {
        for (const NavigationItem& item : module->effectiveNavigation()) {
            if (!item.covers(location))
                continue;
            // For "/stock/count/5", an entry "/stock/count" (12 characters) replaces "/stock" (6);
            // the strict comparison keeps the earlier entry on a tie.
            if (!kept || item.path.size() > kept->item.path.size())
                kept = GoverningEntry { module->id(), item };
        }
    }
    return kept;
}

std::optional<QString> guardLocation(const ModuleRegistry& registry, const GuardState& state, const QString& location)
{
    const QString onboarding = QStringLiteral("/onboarding");
    const QString login = QStringLiteral("/login");
    const QString home = QStringLiteral("/");

    if (!state.configured)
        return location == onboarding ? std::nullopt : std::optional<QString>(onboarding);
    if (!state.session)
        return location == login ? std::nullopt : std::optional<QString>(login);
    if (location == login || location == onboarding)
        return home;
    if (!state.enabledModules)
        return std::nullopt;

    const std::optional<GoverningEntry> entry = governingEntry(registry, location);
    if (!entry)
        return std::nullopt;
    if (state.enabledModules->contains(entry->moduleCode) && state.session->can(entry->item.permission))
        return std::nullopt;
    // A refused "/" needs another target, since redirecting it to itself would loop.
    return location == home ? QStringLiteral("/welcome") : home;
}
