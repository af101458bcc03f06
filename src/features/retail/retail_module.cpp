// The "retail" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/retail/retail_module.h"

#include "features/retail/application/retail_till_hooks.h"
#include "features/retail/presentation/pages/returns_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer retailModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("retail"),
        .name = QStringLiteral("Commerce de détail"),
        .description = QStringLiteral("Caisse rapide plein écran, raccourcis clavier, favoris, tickets en attente et "
                                      "retours clients."),
        .type = ModuleType::business,
        .icon = QStringLiteral("storefront"),
        .dependencies = { QStringLiteral("sales"), QStringLiteral("inventory") },
        .activities = { QStringLiteral("general_trade"), QStringLiteral("shop") },
        .actions = allPermissionActions(),
        .navigation = {
            // Beside the till in the main section: the rest of retail lives in the till itself.
            { .label = QStringLiteral("Retours clients"), .icon = QStringLiteral("assignment_return"),
              .path = QStringLiteral("/retail/returns"), .permission = QStringLiteral("retail.view"), .order = 12,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<ReturnsPage>(QStringLiteral("/retail/returns")),
        },
        // The till's held tickets, favourites and customer returns.
        .contributions = { addRetailTillHooks },
    });
}
