/*
 * Turns the onboarding, login, welcome and module routes into the list the router takes, wrapping
 * each page builder so that it also receives the context.
 */
#include "app/app_routes.h"

#include "core/modules/module_registry.h"
#include "core/providers/app_context.h"
#include "features/auth/auth_module.h"
#include "features/onboarding/onboarding_module.h"
#include "features/shell/shell_module.h"

namespace {

// The router builds pages from a match alone; each route's builder gets the run's container here.
AppRoute bound(AppContext& context, ModuleRoute route, bool inShell)
{
    // The closure owns the page builder but holds the context by reference, so the context must
    // outlive every route made here, including the copies the router may keep.
    return {
        .path = std::move(route.path),
        .build = [&context, build = std::move(route.build)](const RouteMatch& match, QWidget* parent) {
            return build(context, match, parent);
        },
        .inShell = inShell,
    };
}

} // namespace

std::vector<AppRoute> applicationRoutes(AppContext& context)
{
    std::vector<AppRoute> routes;
    routes.push_back(bound(context, onboardingRoute(), false));
    routes.push_back(bound(context, loginRoute(), false));
    routes.push_back(bound(context, welcomeRoute(), true));
    for (ModuleRoute& route : context.moduleRegistry().routes())
        routes.push_back(bound(context, std::move(route), true));
    return routes;
}
