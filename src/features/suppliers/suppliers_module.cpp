// The "suppliers" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/suppliers/suppliers_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/suppliers/presentation/pages/suppliers_page.h"

#include "core/modules/module_route.h"

#include <memory>

// Only describes the module: no page exists until a route's build function is called. The path
// "/suppliers" stands both in the menu entry and in the route, and the two must stay equal for the
// entry to lead to the page.
ModulePointer suppliersModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("suppliers"),
        .name = QStringLiteral("Fournisseurs"),
        .description = QStringLiteral("Fiches fournisseurs, dettes et avances."),
        .type = ModuleType::core,
        .icon = QStringLiteral("local_shipping"),
        .activities = { QStringLiteral("general_trade"), QStringLiteral("shop"), QStringLiteral("supermarket"),
                        QStringLiteral("restaurant"), QStringLiteral("bar"), QStringLiteral("pharmacy"),
                        QStringLiteral("wholesale"), QStringLiteral("production"), QStringLiteral("workshop") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Fournisseurs"), .icon = QStringLiteral("local_shipping"),
              .path = QStringLiteral("/suppliers"), .permission = QStringLiteral("suppliers.view"), .order = 31,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            [] {
                // Two steps: the outer function gives the route's description, and the inner one
                // makes a new page each time it is called. The route match is left unnamed because
                // the page takes nothing from the location.
                return ModuleRoute {
                    .path = QStringLiteral("/suppliers"),
                    .build = [](AppContext& context, const RouteMatch&, QWidget* parent) -> QWidget* {
                        // The page goes under the given parent and starts its query in its
                        // constructor.
                        return new SuppliersPage(context, parent);
                    },
                };
            },
        },
    });
}
