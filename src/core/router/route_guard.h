#pragma once

// The redirect rule of every navigation: where a location may not be shown, where to go
// instead. It reads the values it is given at the time of the call and touches no database.

#include "core/modules/navigation_item.h"

#include <QSet>
#include <QString>

#include <optional>

class ModuleRegistry;
struct AppSession;

struct GuardState {
    bool configured = false;
    // The signed-in session, or null.
    const AppSession* session = nullptr;
    // The enabled module codes of the session's establishment, or nothing while not known yet.
    std::optional<QSet<QString>> enabledModules;
};

// The menu entry that governs a location, with its module's code.
struct GoverningEntry {
    QString moduleCode;
    NavigationItem item;
};

// Of every module in catalogue order, enabled or not, and each of its menu entries in order:
// the covering entry with the longest path (the first one on equal lengths).
std::optional<GoverningEntry> governingEntry(const ModuleRegistry& registry, const QString& location);

// The location to go to instead of `location` (a path without query), or nothing to let it
// through:
//   1. not set up: "/onboarding" passes, anything else goes there;
//   2. nobody signed in: "/login" passes, anything else goes there;
//   3. signed in on "/login" or "/onboarding": "/";
//   4. enabled modules not known yet: passes;
//   5./6. no menu entry governs the location: passes;
//   7. the governing entry's module is enabled and its right is held: passes;
//   8. otherwise "/" goes to "/welcome" and anything else to "/".
std::optional<QString> guardLocation(const ModuleRegistry& registry, const GuardState& state, const QString& location);
