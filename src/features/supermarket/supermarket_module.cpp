// The "supermarket" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/supermarket/supermarket_module.h"

#include "features/supermarket/application/supermarket_till_hooks.h"
#include "features/supermarket/presentation/pages/aisles_page.h"
#include "features/supermarket/presentation/pages/promotions_page.h"
#include "features/supermarket/presentation/pages/scales_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

// Builds a new descriptor on each call and returns it as shared and const, so holders can't alter
// it. A screen is declared twice, once in the navigation and once in the route builders, and the
// two are tied only by the path text: "/supermarket/aisles" must be spelled the same in both for
// the menu entry to reach AislesPage. A new screen needs both lines.
ModulePointer supermarketModule()
{
    // The three entries ask for the same right, "supermarket.view", and take orders 40 to 42, so
    // they follow one another in the business section. The till hooks are given as a function and
    // not called here: building the descriptor has no effect on the till.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("supermarket"),
        .name = QStringLiteral("Supermarché"),
        .description = QStringLiteral("Rayons, promotions programmées, codes-barres à poids variable et fichier "
                                      "articles des balances."),
        .type = ModuleType::business,
        .icon = QStringLiteral("local_grocery_store"),
        .dependencies = { QStringLiteral("retail") },
        .activities = { QStringLiteral("supermarket") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Rayons"), .icon = QStringLiteral("view_column"),
              .path = QStringLiteral("/supermarket/aisles"), .permission = QStringLiteral("supermarket.view"),
              .order = 40, .section = NavigationSection::business },
            { .label = QStringLiteral("Promotions"), .icon = QStringLiteral("local_offer"),
              .path = QStringLiteral("/supermarket/promotions"), .permission = QStringLiteral("supermarket.view"),
              .order = 41, .section = NavigationSection::business },
            { .label = QStringLiteral("Balances"), .icon = QStringLiteral("scale"),
              .path = QStringLiteral("/supermarket/scales"), .permission = QStringLiteral("supermarket.view"),
              .order = 42, .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<AislesPage>(QStringLiteral("/supermarket/aisles")),
            screenRoute<PromotionsPage>(QStringLiteral("/supermarket/promotions")),
            screenRoute<ScalesPage>(QStringLiteral("/supermarket/scales")),
        },
        // The till's promotions and variable-weight labels.
        .contributions = { addSupermarketTillHooks },
    });
}
