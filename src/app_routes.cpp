/*
 * Builds the route table, three fixed pages and then the routes of each registered module in
 * registry order, where each entry holds a function that creates its page later, when given a
 * parent.
 */
#include "app_routes.h"

#include "core/modules/module_registry.h"
#include "core/providers/app_context.h"
#include "features/auth/application/session_notifier.h"
#include "features/auth/presentation/login_page.h"
#include "features/onboarding/presentation/onboarding_page.h"
#include "features/shell/presentation/welcome_page.h"

std::vector<AppRoute> applicationRoutes(AppContext& context)
{
    std::vector<AppRoute> routes;
    // The lambdas here keep a reference to the context, not a copy, so it must outlive the
    // returned routes.
    routes.push_back({QStringLiteral("/onboarding"),
                      [&context](const RouteMatch&, QWidget* parent) { return new OnboardingPage(context, parent); },
                      false});
    routes.push_back({QStringLiteral("/login"),
                      [&context](const RouteMatch&, QWidget* parent) { return new LoginPage(context, parent); },
                      false});
    routes.push_back({QStringLiteral("/welcome"),
                      [&context](const RouteMatch&, QWidget* parent) {
                          // Read when the page is built, not when the table is, so the name
                          // follows the current session; without one it is empty.
                          const auto& session = context.sessionNotifier().session();
                          return new WelcomePage(session ? session->user.fullName : QString(), parent);
                      },
                      true});
    for (const ModulePointer& module : context.moduleRegistry().all()) {
        for (ModuleRoute& route : module->routes())
            routes.push_back({std::move(route.path), std::move(route.build), true});
    }
    return routes;
}
