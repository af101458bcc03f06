#pragma once

// What an area without a module of its own (the shops, printing, e-mail, loyalty, messaging,
// mobile money…) adds to the screens that the modules make: routes and settings cards. The module
// catalogue hands one per such area to the registry, beside the modules, so that the router and the
// settings screen receive them the same way as a module's own; nothing registers itself.

#include "core/modules/module_route.h"
#include "core/modules/settings_card.h"

#include <vector>

struct AreaContribution {
    std::vector<RouteBuilder> routeBuilders;
    SettingsCardList settingsCards;
};
